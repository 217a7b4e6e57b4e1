// The plug-in's two entry points: the formats' wrappers create the processor here, and
// the processor creates its editor here. They are the only place where the processor and
// the editor meet, so that the processor's folder never includes the editor.
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessorEditor* KelmAudioProcessor::createEditor()
{
    return new KelmAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelmAudioProcessor();
}
