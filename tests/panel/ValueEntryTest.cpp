/*
 * Tests how typed text becomes a strip parameter value. parseValue reads lenient text with
 * optional units, clamps it to the parameter's range, and otherwise reports whether the text was
 * empty, not a number or in another field's unit. fieldText shows a value as the read-out does and
 * must parse back close to it, and problemText turns a problem into a message that starts with the
 * field's name. For a handle's dialog, handleFields gives the parameters a clicked zone drives,
 * and readHandleFields compares each typed field with the text shown. It produces writes only for
 * changed fields and none at all once any field is bad.
 */
#include "editor/panel/ValueEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace kelm::edit;
using kelm::StripParam;

namespace
{
// Placeholder expected value for refused rows; it is never compared, because the value check runs
// only when no problem is expected.
constexpr float refused = -1.0f;

struct EntryCase
{
    StripParam param;
    const char* text; // UTF-8
    float expected;   // refused when the problem is not none
    // Defaults to none, so accepted rows list only the parameter, the text and the value.
    EntryProblem problem = EntryProblem::none;
};

TEST (ValueEntry, ReadsTypedValuesLenientlyAndHoldsThemInTheParameterRange)
{
    const auto F = StripParam::midF, G = StripParam::midG, Q = StripParam::midQ;
    // The clamped rows pin the ranges: frequency 20 to 20000 Hz, gain -12 to +12 dB, bell Q 0.3 to
    // 17.31 and pass-filter Q 0.3 to 10. For example, "40" gives 17.31 on midQ but 10 on hpQ.
    const EntryCase cases[] = {
        // Frequency: plain hertz, "k" and "kHz" in any case and spacing.
        { F, "2000", 2000.0f },
        { F, "2000 Hz", 2000.0f },
        { F, "2000hz", 2000.0f },
        { F, "2k", 2000.0f },
        { F, "2 kHz", 2000.0f },
        { F, "2.5k", 2500.0f },
        { F, "1.2 khz", 1200.0f },
        { F, "1.00 kHz", 1000.0f }, // as the field shows it
        { F, " 3 ", 20.0f },        // clamped at the bottom
        { F, ".5k", 500.0f },
        { F, "100000", 20000.0f }, // clamped at the top
        { F, "-2k", 20.0f },
        { F, "30k", 20000.0f },
        { StripParam::lp, "8 k Hz", 8000.0f },
        // Gain: dB or nothing; a minus, a unicode minus or a plus.
        { G, "-3", -3.0f },
        { G, "-3 dB", -3.0f },
        { G, "+4.5dB", 4.5f },
        { G,
          "\xe2\x88\x92"
          "3 dB",
          -3.0f },
        { G, "- 3", -3.0f },
        { G, "+0.0 dB", 0.0f },
        { G, "-40", -12.0f },
        { G, "15 DB", 12.0f },
        { StripParam::bassTiltG, "-12.5", -12.0f },
        // Q: a plain number, or after "Q"; the bell's goes higher than a pass filter's.
        { Q, "0.7", 0.7f },
        { Q, "Q 0.7", 0.7f },
        { Q, "q: 2", 2.0f },
        { Q, "Q=1.5", 1.5f },
        { Q, "0.71", 0.71f },
        { Q, "0.1", 0.3f },
        { Q, "40", 17.31f },
        { StripParam::hpQ, "40", 10.0f },
        { StripParam::lpQ, "0", 0.3f },
        // Units that belong to another field.
        { F, "3 dB", refused, EntryProblem::wrongUnit },
        { G, "2k", refused, EntryProblem::wrongUnit },
        { G, "2 kHz", refused, EntryProblem::wrongUnit },
        { Q, "2 Hz", refused, EntryProblem::wrongUnit },
        { Q, "0.7 dB", refused, EntryProblem::wrongUnit },
        // Nothing, garbage and what is not a finite number.
        { F, "", refused, EntryProblem::empty },
        { G, "   ", refused, EntryProblem::empty },
        { F, "abc", refused, EntryProblem::notANumber },
        { F, "2 apples", refused, EntryProblem::notANumber },
        { F, "2 3", refused, EntryProblem::notANumber },
        { F, "2..5k", refused, EntryProblem::notANumber },
        { F, "k", refused, EntryProblem::notANumber },
        { F, "inf", refused, EntryProblem::notANumber },
        { G, "-inf", refused, EntryProblem::notANumber },
        { Q, "nan", refused, EntryProblem::notANumber },
        { F, "1e3", refused, EntryProblem::notANumber },
        { G, "+-3", refused, EntryProblem::notANumber },
        { G, "dB 3", refused, EntryProblem::notANumber },
        { Q, "Q", refused, EntryProblem::notANumber },
    };

    for (const auto& c : cases)
    {
        // Read as UTF-8 so that the multi-byte unicode minus in the gain rows stays one character.
        const auto text = juce::String::fromUTF8 (c.text);
        const auto parsed = parseValue (c.param, text);
        EXPECT_EQ (parsed.problem, c.problem) << "\"" << c.text << "\"";
        if (c.problem == EntryProblem::none)
        {
            // The tolerance is relative: about 0.02 at 20000 Hz and about 1.7e-6 at a Q of 0.7.
            EXPECT_NEAR (parsed.value, c.expected, 1.0e-6f * (1.0f + std::abs (c.expected)))
                << "\"" << c.text << "\"";
        }
    }

    // A 1 followed by 400 zeros overflows a float, so it must be refused as not a number rather
    // than clamped to 20000 as "100000" is.
    EXPECT_EQ (parseValue (StripParam::midF, "1" + juce::String::repeatedString ("0", 400)).problem,
               EntryProblem::notANumber)
        << "a decimal too long for a float";
}

TEST (ValueEntry, FieldsShowTheirValueAsTheReadOutDoesAndReadItBack)
{
    const struct
    {
        StripParam param;
        float value;
        const char* text;
    } cases[] = { { StripParam::midF, 1000.0f, "1.00 kHz" }, { StripParam::hp, 120.0f, "120 Hz" },
                  { StripParam::midG, 3.0f, "+3.0 dB" },     { StripParam::trebTiltG, -4.5f, "-4.5 dB" },
                  { StripParam::midQ, 0.707f, "0.71" },      { StripParam::lpQ, 2.0f, "2.00" } };
    // The text must match exactly, and it must read back within 0.01, because formatting rounds:
    // 0.707 shows as "0.71".
    for (const auto& c : cases)
    {
        EXPECT_EQ (fieldText (c.param, c.value), c.text);
        const auto back = parseValue (c.param, fieldText (c.param, c.value));
        ASSERT_TRUE (back.isValid()) << c.text;
        EXPECT_NEAR (back.value, c.value, 0.01f) << c.text;
    }
}

TEST (ValueEntry, ProblemsNameTheFieldAndWhy)
{
    // Each message names the field first and then gives example input that would be accepted.
    EXPECT_EQ (problemText (StripParam::midF, EntryProblem::notANumber),
               "Frequency: type a number, like 2k or 2000 Hz");
    EXPECT_EQ (problemText (StripParam::bassTiltG, EntryProblem::wrongUnit),
               "Gain: in dB only, like -3 or +4.5 dB");
    EXPECT_EQ (problemText (StripParam::hpQ, EntryProblem::empty), "Q: empty; type a number, like 0.7 or 2");
    // No problem gives an empty message.
    EXPECT_EQ (problemText (StripParam::midQ, EntryProblem::none), "");
}

//==============================================================================
TEST (HandleDialogRules, EachHandleOffersTheValuesItDrives)
{
    using P = StripParam;
    // The bell and its Q zone open the same three fields; the pass filters offer frequency and Q,
    // and the tilts offer frequency and gain.
    const struct
    {
        HitZone zone;
        std::vector<StripParam> params;
    } cases[] = { { HitZone::bell, { P::midF, P::midG, P::midQ } },
                  { HitZone::bellQ, { P::midF, P::midG, P::midQ } },
                  { HitZone::highPass, { P::hp, P::hpQ } },
                  { HitZone::lowPass, { P::lp, P::lpQ } },
                  { HitZone::bassTilt, { P::bassTiltF, P::bassTiltG } },
                  { HitZone::trebleTilt, { P::trebTiltF, P::trebTiltG } } };
    for (const auto& c : cases)
    {
        const auto fields = handleFields (c.zone);
        ASSERT_TRUE (fields.has_value());
        // The dialog's name is streamed only to label a failure.
        EXPECT_EQ (fields->params, c.params) << fields->name;
    }
    // The empty zone has no dialog, so no fields are returned.
    EXPECT_FALSE (handleFields (HitZone::none).has_value());
}

TEST (HandleDialogRules, OnlyChangedFieldsWriteAndTheFirstBadFieldStopsAll)
{
    // Dereferenced without a check, since the previous test shows the bell zone has fields.
    const auto bell = *handleFields (HitZone::bell);
    // The texts the dialog showed when it opened, in field order: frequency, gain, Q.
    const juce::StringArray shown{ "1.00 kHz", "+0.0 dB", "0.71" };

    struct Case
    {
        const char* situation;
        juce::StringArray typed;
        std::vector<std::pair<Role, float>> writes;
        // -1 means no field is bad; otherwise it is the index of the first bad entry in typed.
        int problemField = -1;
    };
    // A field counts as changed only when its trimmed text differs from the shown text. A Q shown
    // as "0.71" left alone writes nothing, while "1000" typed over "1.00 kHz" writes 1000 even
    // though the value is the same.
    const Case cases[] = {
        { "untouched: nothing, though the shown Q is rounded", shown, {} },
        { "spaces around the shown text count as untouched", { " 1.00 kHz ", "+0.0 dB", "0.71" }, {} },
        { "one field changed", { "1.00 kHz", "-3", "0.71" }, { { Role::bellGain, -3.0f } } },
        { "all changed, in field order",
          { "2k", "+4.5 dB", "Q 2" },
          { { Role::bellFreq, 2000.0f }, { Role::bellGain, 4.5f }, { Role::bellQ, 2.0f } } },
        { "retyping the shown value writes it",
          { "1000", "+0.0 dB", "0.71" },
          { { Role::bellFreq, 1000.0f } } },
        { "a bad gain", { "2k", "2k", "0.71" }, {}, 1 },
        { "the first bad field is named", { "x", "+0.0 dB", "" }, {}, 0 },
    };
    for (const auto& c : cases)
    {
        const auto answer = readHandleFields (bell, c.typed, shown);
        EXPECT_EQ (answer.problemField, c.problemField) << c.situation;
        // A message is present exactly when a field is named as bad.
        EXPECT_EQ (answer.problem.isEmpty(), c.problemField < 0) << c.situation;
        // In "a bad gain" the changed frequency is valid, yet no write is returned, because one
        // bad field stops every write.
        ASSERT_EQ (answer.writes.size(), c.writes.size()) << c.situation;
        for (size_t i = 0; i < c.writes.size(); ++i)
        {
            EXPECT_EQ (answer.writes[i].role, c.writes[i].first) << c.situation;
            EXPECT_FLOAT_EQ (answer.writes[i].value, c.writes[i].second) << c.situation;
        }
    }
    // The message for the bad field is the same text problemText gives for a gain with the wrong
    // unit.
    EXPECT_EQ (readHandleFields (bell, { "1.00 kHz", "2k", "0.71" }, shown).problem,
               "Gain: in dB only, like -3 or +4.5 dB");
}
} // namespace
