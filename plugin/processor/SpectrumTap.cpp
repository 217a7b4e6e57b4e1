/*
 * Averages the incoming channels into a mono ring of size samples; each time the ring wraps, it
 * copies the ring into fftData if the reader has taken the last block (ready is false), and
 * otherwise drops that block.
 */
#include "processor/SpectrumTap.h"

#include <algorithm>
#include <cstring>

namespace kelm
{
SpectrumTap::SpectrumTap()
{
    std::fill (std::begin (spectrumDb), std::end (spectrumDb), floorDb);
}

void SpectrumTap::feed (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! enabled.load (std::memory_order_acquire))
        return;

    // With one channel the sample is kept as is; with n channels each is weighted 1/n.
    const float k = numChannels >= 2 ? 1.0f / static_cast<float> (numChannels) : 1.0f;
    // Clamped so that whatever the stored index holds, writes stay inside fifo.
    int index = std::clamp (fifoIndex.load (std::memory_order_relaxed), 0, size - 1);

    for (int i = 0; i < numSamples; ++i)
    {
        float v = 0.0f;
        if (numChannels > 0)
        {
            v = channels[0][i];
            for (int ch = 1; ch < numChannels; ++ch)
                v += channels[ch][i];
            v *= k;
        }
        fifo[index] = v;

        if (++index == size)
        {
            index = 0;
            if (! ready.load (std::memory_order_acquire))
            {
                // Fills only the first half of fftData.
                std::memcpy (fftData, fifo, sizeof (fifo));
                // Release pairs with the reader's acquire, so the copied samples are visible
                // before ready reads true.
                ready.store (true, std::memory_order_release);
            }
        }
    }
    fifoIndex.store (index, std::memory_order_relaxed);
}
} // namespace kelm
