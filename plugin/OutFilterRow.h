#pragma once

#include "Parameters.h"
#include "SpectrumTap.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The EQ panel: the strip being edited as an interactive graph with its controls. It
    works in design coordinates (1220 × 520); the editor scales it with the window. */
class OutFilterRow : public juce::Component
{
public:
    /** The strip parameter IDs the editor hands over: stem by stem in host order, strip
        A before strip B (outHpA, outHpB, outHpQA, …), 26 in all. */
    static constexpr int numParameterIds = kelm::numStrips * kelm::numStripParams;
    static const juce::StringArray& eqParameterIds();

    OutFilterRow (const juce::String& title, juce::AudioProcessorValueTreeState& state,
                  const juce::StringArray& parameterIds);
    ~OutFilterRow() override;

    void paint (juce::Graphics& g) override;

    /** Shows or hides the input (pre-EQ) and output (post-EQ) spectra; a shown spectrum
        arms its tap so the audio thread starts handing blocks over. */
    void setInputSpectrumVisible (bool shouldShow);
    void setOutputSpectrumVisible (bool shouldShow);

    /** Set by the editor: called with the spectra the user picked. */
    std::function<void (bool showInput, bool showOutput)> onSpectrumVisibilityChanged;

    const juce::String title;
    juce::AudioProcessorValueTreeState& apvts;
    const juce::StringArray ids;

    /** The processor's spectrum taps, set by the editor; not owned. */
    kelm::SpectrumTap* inputTap = nullptr;
    kelm::SpectrumTap* outputTap = nullptr;

    bool showBranding = true;
    bool showInputSpectrum = false;
    bool showOutputSpectrum = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutFilterRow)
};
