/*
 * Supplies the EQ panel's parameter ID list, built on first call and then shared by every caller.
 * It also keeps each spectrum tap enabled only while its spectrum is shown. The two setters store
 * the flag, update the tap when the editor has set one, and repaint.
 */
#include "OutFilterRow.h"

#include "EditorColours.h"
#include "Parameters.h"

const juce::StringArray& OutFilterRow::eqParameterIds()
{
    // Stem by stem, strip A before strip B: outHpA, outHpB, outHpQA, outHpQB, …
    static const juce::StringArray list = []
    {
        juce::StringArray result;
        for (const auto* stem : kelm::stripParamStems)
            for (const auto* suffix : kelm::stripSuffixes)
                result.add (juce::String (stem) + suffix);
        return result;
    }();
    return list;
}

OutFilterRow::OutFilterRow (const juce::String& titleText, juce::AudioProcessorValueTreeState& state,
                            const juce::StringArray& parameterIds)
    : title (titleText)
    , apvts (state)
    , ids (parameterIds)
{
    jassert (ids.size() == numParameterIds);
    setName (title);
}

OutFilterRow::~OutFilterRow()
{
    // The taps belong to the processor, so the panel disarms them here rather than freeing them;
    // this stops the audio thread from handing blocks to a panel that is gone.
    for (auto* tap : { inputTap, outputTap })
        if (tap != nullptr)
            tap->enabled.store (false);
}

void OutFilterRow::paint (juce::Graphics& g)
{
    g.fillAll (kelm::colours::editorBackground);
}

void OutFilterRow::setInputSpectrumVisible (bool shouldShow)
{
    showInputSpectrum = shouldShow;
    if (inputTap != nullptr)
        inputTap->enabled.store (shouldShow);
    repaint();
}

void OutFilterRow::setOutputSpectrumVisible (bool shouldShow)
{
    showOutputSpectrum = shouldShow;
    if (outputTap != nullptr)
        outputTap->enabled.store (shouldShow);
    repaint();
}
