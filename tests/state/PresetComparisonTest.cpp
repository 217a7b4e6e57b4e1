/*
 * Checks trees::samePreset, which decides whether two preset trees hold the same values, and that
 * the modified marker agrees with it after resets. presetWith builds a KelmState tree with two
 * PARAM children and can add an extra root property. Each case is compared in both orders, so the
 * result must not depend on which tree comes first. The in-processor test moves every parameter
 * away from its default and back through the normalised form.
 */
#include "StateTestSupport.h"

#include "state/StateTrees.h"

using namespace kelm;
using namespace kelm::test;

namespace
{
// midF is passed as text, so a case can write the same number another way or give something that
// is not a number.
juce::ValueTree presetWith (const char* midF, const char* extra = nullptr)
{
    juce::ValueTree preset{ "KelmState" };
    preset.appendChild (juce::ValueTree{ "PARAM", { { "id", "outMidFA" }, { "value", midF } } }, nullptr);
    preset.appendChild (juce::ValueTree{ "PARAM", { { "id", "outMidGA" }, { "value", 3.0 } } }, nullptr);
    if (extra != nullptr)
        preset.setProperty (extra, 1, nullptr);
    return preset;
}
} // namespace

TEST (PresetComparison, ValuesMayDifferByARoundingStepAndNothingElse)
{
    const auto base = presetWith ("250");
    struct Case
    {
        const char* what;
        juce::ValueTree other;
        bool same;
    };
    // 249.99985 lies within a rounding step of 250 and counts as the same; 250.01 differs by more
    // and does not.
    const Case cases[] = {
        { "the same text", presetWith ("250"), true },
        { "the value a skewed range lands on", presetWith ("249.99985"), true },
        { "the same number written otherwise", presetWith ("2.5e2"), true },
        { "a hundredth of a hertz off", presetWith ("250.01"), false },
        { "another property", presetWith ("250", "extra"), false },
        { "not a number", presetWith ("250Hz"), false },
        { "a parameter missing",
          []
          {
              auto p = presetWith ("250");
              // Removing child 1 drops the outMidGA PARAM.
              p.removeChild (1, nullptr);
              return p;
          }(),
          false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (trees::samePreset (base, c.other), c.same) << c.what;
        EXPECT_EQ (trees::samePreset (c.other, base), c.same) << c.what;
    }
}

using PresetComparisonInProcessor = StateFixture;

TEST_F (PresetComparisonInProcessor, AResetToTheDefaultLeavesInitUnmodifiedForEveryParameter)
{
    // A reset sets the default through the parameter's normalised form, which on a
    // skewed range cannot always hold the default exactly.
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (ranged->getParameterID());
        // The parameter first goes to the end farther from its default, so the reset is a real
        // change: a default of 0.7 goes to 0, a default of 0.3 goes to 1.
        ranged->setValueNotifyingHost (ranged->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
        ranged->setValueNotifyingHost (ranged->getDefaultValue());
        EXPECT_FALSE (processor.isPresetModified());
    }
}
