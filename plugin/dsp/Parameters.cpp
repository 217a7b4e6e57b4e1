/*
 * Builds the host-ordered parameter table once. buildTable expands the thirteen per-strip rows for
 * each of the two strips into IDs and display names carrying an "A" or "B" suffix, then fills the
 * three global entries after both strip blocks. parameterTable hands every caller that one static
 * copy.
 */
#include "dsp/Parameters.h"

namespace kelm
{
// Stem and suffix are read by index with no bounds check, so p must be a declared StripParam and
// strip must be 0 or 1. For example, midG on strip 1 gives "outMidG" + "B" = "outMidGB".
std::string stripParamId (StripParam p, int strip)
{
    return std::string (stripParamStems[static_cast<size_t> (p)])
           + stripSuffixes[static_cast<size_t> (strip)];
}

namespace
{
// One per-strip parameter before a strip suffix is added: its display stem, kind, range, skew and
// default, all in real units.
struct StripRow
{
    const char* name;
    ParamKind kind;
    float start, end, skew, defaultValue;
};

// The geometric mean of 20 Hz and 20 kHz, which the frequency skew places at the middle of the
// control.
constexpr float defaultMidFreq = 632.456f;
constexpr float defaultPassQ = 0.707f;
constexpr float defaultMidQ = 0.7f;

// Rows must follow StripParam order, because buildTable casts each row's index to a StripParam.
// Moving a row without moving its enumerator would give one parameter another's range. Delta is an
// integer running from 0 to maxDeltaMode.
constexpr std::array<StripRow, numStripParams> stripRows{ {
    { "HP Freq", ParamKind::floating, limits::minFreq, limits::maxFreq, limits::freqSkew, limits::minFreq },
    { "HP Q", ParamKind::floating, limits::minQ, limits::maxQ, 1.0f, defaultPassQ },
    { "Mid Freq", ParamKind::floating, limits::minFreq, limits::maxFreq, limits::freqSkew, defaultMidFreq },
    { "Mid Gain", ParamKind::floating, limits::minGain, limits::maxGain, 1.0f, 0.0f },
    { "Mid Q", ParamKind::floating, limits::minQ, limits::maxMidQ, 1.0f, defaultMidQ },
    { "LP Freq", ParamKind::floating, limits::minFreq, limits::maxFreq, limits::freqSkew, limits::maxFreq },
    { "LP Q", ParamKind::floating, limits::minQ, limits::maxQ, 1.0f, defaultPassQ },
    { "Delta", ParamKind::integer, 0.0f, float (limits::maxDeltaMode), 1.0f, 0.0f },
    { "Bass Tilt Freq", ParamKind::floating, limits::minFreq, limits::maxFreq, limits::freqSkew, 250.0f },
    { "Bass Tilt Gain", ParamKind::floating, limits::minGain, limits::maxGain, 1.0f, 0.0f },
    { "Treb Tilt Freq", ParamKind::floating, limits::minFreq, limits::maxFreq, limits::freqSkew, 4000.0f },
    { "Treb Tilt Gain", ParamKind::floating, limits::minGain, limits::maxGain, 1.0f, 0.0f },
    { "EQ Mode X", ParamKind::boolean, 0.0f, 1.0f, 1.0f, 0.0f },
} };

std::array<ParamSpec, numParameters> buildTable()
{
    std::array<ParamSpec, numParameters> table;
    for (int strip = 0; strip < numStrips; ++strip)
    {
        for (int i = 0; i < numStripParams; ++i)
        {
            const auto& row = stripRows[static_cast<size_t> (i)];
            const auto p = static_cast<StripParam> (i);
            // Each strip is a block of 13 consecutive entries, placed by parameterIndex. For
            // example, strip 1 hpQ lands at 1 * 13 + 1 = 14, with ID "outHpQB" and name "HP Q B".
            table[static_cast<size_t> (parameterIndex (p, strip))] = {
                stripParamId (p, strip),
                std::string (row.name) + " " + stripSuffixes[static_cast<size_t> (strip)],
                row.kind,
                row.start,
                row.end,
                row.skew,
                row.defaultValue
            };
        }
    }
    // The global entries follow both strip blocks at indices 26, 27 and 28, making 29 in all.
    table[bypassIndex] = { paramIds::bypass, "Bypass", ParamKind::boolean, 0.0f, 1.0f, 1.0f, 0.0f };
    table[msModeIndex] = { paramIds::msMode, "M/S Mode", ParamKind::boolean, 0.0f, 1.0f, 1.0f, 0.0f };
    table[mixIndex] = { paramIds::mix, "Mix", ParamKind::floating, 0.0f, 1.0f, 1.0f, 1.0f };
    return table;
}
} // namespace

const std::array<ParamSpec, numParameters>& parameterTable()
{
    // A function-local static, so the table is built on the first call with thread-safe
    // initialisation, and every later call returns the same reference.
    static const auto table = buildTable();
    return table;
}
} // namespace kelm
