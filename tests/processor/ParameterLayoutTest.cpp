/*
 * Checks that the processor exposes its parameters to the host exactly as `parameterTable()`
 * describes them, with each one's kind, stepping and the skewed middle of the frequency ranges.
 * Both tests read the fixture's `processor` and its `raw` value lookup.
 */
#include "ProcessorFixture.h"

using namespace kelm;

using ParameterLayout = kelm::test::ProcessorFixture;

// Walks the table and the host's parameter list side by side, so both position and content must
// agree. The test also checks that each parameter's stored plain value starts at the table
// default.
TEST_F (ParameterLayout, HostSeesTheTableInOrderWithDefaults)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable()[static_cast<size_t> (i)];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID().toStdString(), info.id);
        EXPECT_EQ (p->getName (100).toStdString(), info.name);
        EXPECT_EQ (p->getParameterIndex(), i);
        // `getDefaultValue()` is normalised to 0..1, so it is mapped back into the parameter's own
        // range before it is compared with the table default.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), info.defaultValue) << info.id;
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, info.start);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, info.end);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        // `raw` reads the plain value from the parameter state rather than from the host object,
        // so this confirms the state itself starts at the default.
        EXPECT_FLOAT_EQ (raw (info.id), info.defaultValue);
    }
    // The parameter the host treats as bypass must be the same object that sits at `bypassIndex`
    // in the list.
    EXPECT_EQ (processor.getBypassParameter(), params[bypassIndex]);
    EXPECT_EQ (params[bypassIndex]->getName (100), "Bypass");
}

// The five frequency parameters share a skew, so half-way along the normalised range gives the
// same plain value for each.
TEST_F (ParameterLayout, KindsStepsAndTheSkewedFrequencyMiddle)
{
    for (const auto* id : { "outHpA", "outMidFB", "outLpA", "outBassTiltFB", "outTrebTiltFA" })
    {
        auto* p = processor.parameterState().getParameter (id);
        EXPECT_NEAR (p->convertFrom0to1 (0.5f), 632.456f, 0.001f) << id;
    }

    auto* delta = processor.parameterState().getParameter ("outDeltaA");
    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (delta), nullptr);
    // Requests that are out of range, fractional or above the top must each settle on one of the
    // three integer steps 0, 1 or 2.
    for (const float v : { -1.0f, 0.0f, 0.6f, 1.4f, 2.0f, 7.0f })
    {
        delta->setValueNotifyingHost (delta->convertTo0to1 (v));
        const float got = raw ("outDeltaA");
        EXPECT_TRUE (got == 0.0f || got == 1.0f || got == 2.0f) << v;
    }

    for (const auto* id : { "outEqModeXA", "outEqModeXB", "bypass", "msMode" })
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (processor.parameterState().getParameter (id)),
                   nullptr)
            << id;
    EXPECT_EQ (processor.parameterState().state.getType().toString(), "KelmState");
}
