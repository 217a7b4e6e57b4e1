/*
 * Tests that a UserEdit, built from a list of parameter pointers, begins a host gesture for each
 * distinct non-null parameter before any value is written and ends them all when it goes out of
 * scope. It also tests that the writes made while the edit lasts count as a single undo step. A
 * HostLog listener attached to every processor parameter records gesture and value events as
 * strings, so their order can be compared with an expected list. The fixture owns a fresh
 * processor and looks parameters up by ID.
 */
#include "editor/panel/UserEdit.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** Records, in order, the gestures and value changes that reach the host. */
struct HostLog final : juce::AudioProcessorParameter::Listener
{
    // Listens to every parameter the processor reports, not only the ones an edit names, so a
    // stray event from any other parameter would also show in the log.
    explicit HostLog (juce::AudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    // Detaches from the same list; the log holds a reference, so it must be destroyed before the
    // processor, as it is in each test's scope.
    ~HostLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        // The new value is ignored because the tests check only the order and the parameter index.
        events.push_back ("set " + std::to_string (index));
    }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ((starting ? "begin " : "end ") + std::to_string (index));
    }

    juce::AudioProcessor& processor;
    std::vector<std::string> events;
};

class UserEditTest : public testing::Test
{
protected:
    juce::RangedAudioParameter* parameter (const char* id)
    {
        return processor.parameterState().getParameter (id);
    }
    float raw (const char* id) { return processor.parameterState().getRawParameterValue (id)->load(); }

    KelmAudioProcessor processor;
};

TEST_F (UserEditTest, BeginsEveryGestureBeforeTheFirstWriteAndEndsThemTogether)
{
    auto* a = parameter ("outMidFA");
    auto* b = parameter ("outMidFB");
    auto* mix = parameter ("mix");
    HostLog log (processor);
    {
        // The list holds a null and a second copy of a, so the edit keeps three entries: a, b and
        // mix, and begins their gestures here.
        const kelm::panel::UserEdit edit ({ a, nullptr, b, a, mix });
        EXPECT_EQ (edit.getParameters().size(), 3u) << "null and repeated entries are skipped";
        a->setValueNotifyingHost (0.3f);
        b->setValueNotifyingHost (0.3f);
        // Three begins plus two sets make five; any end event arriving early would raise the
        // count.
        EXPECT_EQ (log.events.size(), 5u) << "no gesture has ended while the edit lasts";
    }

    // The log records processor indices, so the expected strings are built from each parameter's
    // own index rather than from fixed numbers.
    const auto index = [] (juce::RangedAudioParameter* p) { return std::to_string (p->getParameterIndex()); };
    // The ends come in the same order as the begins, once the closing brace destroys the edit; mix
    // gets a begin and an end with no set.
    const std::vector<std::string> expected{ "begin " + index (a),   "begin " + index (b),
                                             "begin " + index (mix), "set " + index (a),
                                             "set " + index (b),     "end " + index (a),
                                             "end " + index (b),     "end " + index (mix) };
    EXPECT_EQ (log.events, expected);
}

TEST_F (UserEditTest, AnEditOverSeveralParametersIsOneUndoStep)
{
    const auto before = processor.undoSteps();
    {
        const kelm::panel::UserEdit edit (
            { parameter ("outMidGA"), parameter ("outMidGB"), parameter ("mix") });
        for (const auto* id : { "outMidGA", "outMidGB", "mix" })
            parameter (id)->setValueNotifyingHost (0.25f);
    }
    // Three writes inside one edit must add exactly one undo step.
    ASSERT_EQ (processor.undoSteps(), before + 1);

    // One undo must restore all three values at once, to the starting values these checks expect:
    // both gains 0 and mix 1.
    processor.undo();
    EXPECT_FLOAT_EQ (raw ("outMidGA"), 0.0f);
    EXPECT_FLOAT_EQ (raw ("outMidGB"), 0.0f);
    EXPECT_FLOAT_EQ (raw ("mix"), 1.0f);
}

} // namespace
