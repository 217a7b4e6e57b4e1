#pragma once

#include <array>
#include <string>

// The one home of Kelm's parameter IDs, names, ranges and defaults. JUCE-free, so
// the DSP library, the processor, the hosts and the tests all read the same table.
namespace kelm
{
namespace limits
{
inline constexpr float minFreq = 20.0f;
inline constexpr float maxFreq = 20000.0f;
/** Places 632.456 Hz (the geometric mean of 20 Hz and 20 kHz) at normalised 0.5. */
inline constexpr float freqSkew = 0.19889389f;
inline constexpr float minGain = -12.0f;
inline constexpr float maxGain = 12.0f;
inline constexpr float minQ = 0.3f;
inline constexpr float maxQ = 10.0f;
inline constexpr float maxMidQ = 17.31f;
inline constexpr int maxDeltaMode = 2;
} // namespace limits

enum class ParamKind
{
    floating,
    integer,
    boolean
};

struct ParamSpec
{
    std::string id;
    std::string name;
    ParamKind kind;
    float start;
    float end;
    float skew;
    float defaultValue;
};

/** The per-strip parameters in host order; the ID is the stem plus "A" or "B". */
enum class StripParam
{
    hp,
    hpQ,
    midF,
    midG,
    midQ,
    lp,
    lpQ,
    delta,
    bassTiltF,
    bassTiltG,
    trebTiltF,
    trebTiltG,
    eqModeX
};

inline constexpr int numStripParams = 13;
inline constexpr int numStrips = 2;
inline constexpr int numParameters = numStrips * numStripParams + 3;

inline constexpr std::array<const char*, numStripParams> stripParamStems{
    "outHp",    "outHpQ",       "outMidF",      "outMidG",      "outMidQ",      "outLp",     "outLpQ",
    "outDelta", "outBassTiltF", "outBassTiltG", "outTrebTiltF", "outTrebTiltG", "outEqModeX"
};
inline constexpr std::array<const char*, numStrips> stripSuffixes{ "A", "B" };

namespace paramIds
{
inline constexpr const char* bypass = "bypass";
inline constexpr const char* msMode = "msMode";
inline constexpr const char* mix = "mix";
} // namespace paramIds

inline constexpr int bypassIndex = numStrips * numStripParams;
inline constexpr int msModeIndex = bypassIndex + 1;
inline constexpr int mixIndex = bypassIndex + 2;

constexpr int parameterIndex (StripParam p, int strip) noexcept
{
    return strip * numStripParams + static_cast<int> (p);
}

std::string stripParamId (StripParam p, int strip);

/** All 29 parameters in host order. */
const std::array<ParamSpec, numParameters>& parameterTable();

} // namespace kelm
