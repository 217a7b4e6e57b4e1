#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace kelm
{
/** A capture ring of mono samples handed from the audio thread to the spectrum
    display in whole, non-overlapping blocks. The audio thread writes `fftData`
    only while `ready` is false; the reader touches it only while `ready` is true. */
struct SpectrumTap
{
    static constexpr int fftOrder = 11;
    static constexpr int size = 1 << fftOrder;
    static constexpr float floorDb = -90.0f;

    SpectrumTap();

    /** Audio thread: appends the channel average of each sample; hands a full ring
        over when the reader has taken the previous one, otherwise drops it. */
    void feed (const float* const* channels, int numChannels, int numSamples) noexcept;

    std::atomic<bool> enabled{ false };
    juce::dsp::FFT fft{ fftOrder };
    juce::dsp::WindowingFunction<float> window{ static_cast<size_t> (size),
                                                juce::dsp::WindowingFunction<float>::hann, true };
    float fifo[size]{};
    float fftData[2 * size]{};
    float spectrumDb[size / 2];
    std::atomic<int> fifoIndex{ 0 };
    std::atomic<bool> ready{ false };
};
} // namespace kelm
