/*
 * Checks the parameter table that hosts see: its size and, for a sample of indices, each entry's
 * id, display name, kind, range, skew and default. It then checks that every channel-B strip entry
 * copies its channel-A counterpart with the trailing letter swapped. The rows show channel A at
 * indices 0 to 12, channel B from 13, and the three global parameters at 26 to 28.
 */
#include "dsp/Parameters.h"

#include <gtest/gtest.h>

using namespace kelm;

TEST (ParameterTable, HostOrderIdsNamesRangesAndDefaults)
{
    struct Row
    {
        int index;
        const char* id;
        const char* name;
        ParamKind kind;
        float start, end, skew, def;
    };
    const float fs = limits::freqSkew;
    // Indices are table positions read directly, so any reordering of the table fails here. The
    // mid-frequency default 632.456 is the geometric mean of 20 and 20000.
    const Row rows[] = {
        { 0, "outHpA", "HP Freq A", ParamKind::floating, 20, 20000, fs, 20 },
        { 1, "outHpQA", "HP Q A", ParamKind::floating, 0.3f, 10, 1, 0.707f },
        { 2, "outMidFA", "Mid Freq A", ParamKind::floating, 20, 20000, fs, 632.456f },
        { 3, "outMidGA", "Mid Gain A", ParamKind::floating, -12, 12, 1, 0 },
        { 4, "outMidQA", "Mid Q A", ParamKind::floating, 0.3f, 17.31f, 1, 0.7f },
        { 5, "outLpA", "LP Freq A", ParamKind::floating, 20, 20000, fs, 20000 },
        { 6, "outLpQA", "LP Q A", ParamKind::floating, 0.3f, 10, 1, 0.707f },
        { 7, "outDeltaA", "Delta A", ParamKind::integer, 0, 2, 1, 0 },
        { 8, "outBassTiltFA", "Bass Tilt Freq A", ParamKind::floating, 20, 20000, fs, 250 },
        { 9, "outBassTiltGA", "Bass Tilt Gain A", ParamKind::floating, -12, 12, 1, 0 },
        { 10, "outTrebTiltFA", "Treb Tilt Freq A", ParamKind::floating, 20, 20000, fs, 4000 },
        { 11, "outTrebTiltGA", "Treb Tilt Gain A", ParamKind::floating, -12, 12, 1, 0 },
        { 12, "outEqModeXA", "EQ Mode X A", ParamKind::boolean, 0, 1, 1, 0 },
        { 13, "outHpB", "HP Freq B", ParamKind::floating, 20, 20000, fs, 20 },
        { 17, "outMidQB", "Mid Q B", ParamKind::floating, 0.3f, 17.31f, 1, 0.7f },
        { 20, "outDeltaB", "Delta B", ParamKind::integer, 0, 2, 1, 0 },
        { 25, "outEqModeXB", "EQ Mode X B", ParamKind::boolean, 0, 1, 1, 0 },
        { 26, "bypass", "Bypass", ParamKind::boolean, 0, 1, 1, 0 },
        { 27, "msMode", "M/S Mode", ParamKind::boolean, 0, 1, 1, 0 },
        { 28, "mix", "Mix", ParamKind::floating, 0, 1, 1, 1 },
    };

    const auto& table = parameterTable();
    // Exactly 29 entries: two strips of 13 plus bypass, M/S mode and mix.
    ASSERT_EQ (table.size(), 29u);
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.id);
        const auto& p = table[static_cast<size_t> (r.index)];
        EXPECT_EQ (p.id, r.id);
        EXPECT_EQ (p.name, r.name);
        EXPECT_EQ (p.kind, r.kind);
        EXPECT_FLOAT_EQ (p.start, r.start);
        EXPECT_FLOAT_EQ (p.end, r.end);
        EXPECT_FLOAT_EQ (p.skew, r.skew);
        EXPECT_FLOAT_EQ (p.defaultValue, r.def);
    }
}

TEST (ParameterTable, StripBMirrorsStripA)
{
    const auto& table = parameterTable();
    // Strip B starts numStripParams entries later, and its id and name are A's with the last
    // character replaced by "B". For example, "outHpA" at 0 becomes "outHpB" at 13, and "HP Freq
    // A" becomes "HP Freq B".
    for (int i = 0; i < numStripParams; ++i)
    {
        const auto& a = table[static_cast<size_t> (i)];
        const auto& b = table[static_cast<size_t> (i + numStripParams)];
        EXPECT_EQ (a.id.substr (0, a.id.size() - 1) + "B", b.id);
        EXPECT_EQ (a.name.substr (0, a.name.size() - 1) + "B", b.name);
        EXPECT_EQ (a.kind, b.kind);
        EXPECT_EQ (a.start, b.start);
        EXPECT_EQ (a.end, b.end);
        EXPECT_EQ (a.defaultValue, b.defaultValue);
    }
}
