/*
 * Presents an LV2 plug-in as a stereo effect. A two-in, two-out plug-in runs as one instance over
 * both channels. A one-in, one-out plug-in runs as two instances, one per channel. Control changes
 * go to every instance.
 */
#include "Lv2HostDetail.h"

namespace kelm::lv2
{
std::unique_ptr<StereoPlugin> StereoPlugin::load (World& world, const std::string& uri, double sampleRate,
                                                  int maxBlockSize, std::string* error)
{
    auto first = Plugin::load (world, uri, sampleRate, maxBlockSize, error);
    if (first == nullptr)
        return nullptr;

    const int ins = first->numAudioInputs();
    const int outs = first->numAudioOutputs();
    auto result = std::unique_ptr<StereoPlugin> (new StereoPlugin());
    result->instances.push_back (std::move (first));
    // A mono plug-in gets a second instance for the right channel; if that load fails, the whole
    // stereo plug-in fails.
    if (ins == 1 && outs == 1)
    {
        auto second = Plugin::load (world, uri, sampleRate, maxBlockSize, error);
        if (second == nullptr)
            return nullptr;
        result->instances.push_back (std::move (second));
    }
    else if (ins != 2 || outs != 2)
    {
        setError (error, uri + " has " + std::to_string (ins) + " audio inputs and " + std::to_string (outs)
                             + " outputs; a stereo effect needs 2 and 2, or 1 and 1");
        return nullptr;
    }
    return result;
}

int StereoPlugin::findControl (const std::string& symbol) const
{
    // Every instance is loaded from the same URI, so the handle looked up on the first one is
    // passed to all of them.
    return instances.front()->findControl (symbol);
}

bool StereoPlugin::setControl (const std::string& symbol, float value)
{
    bool ok = true;
    for (auto& p : instances)
        ok = p->setControl (symbol, value) && ok;
    return ok;
}

void StereoPlugin::setControl (int handle, float value) noexcept
{
    for (auto& p : instances)
        p->setControl (handle, value);
}

bool StereoPlugin::queuePatchSet (uint32_t propertyUrid, float value) noexcept
{
    bool ok = true;
    for (auto& p : instances)
        ok = p->queuePatchSet (propertyUrid, value) && ok;
    return ok;
}

void StereoPlugin::process (const float* inL, const float* inR, float* outL, float* outR,
                            int numSamples) noexcept
{
    if (instances.size() == 1)
    {
        const float* in[]{ inL, inR };
        float* out[]{ outL, outR };
        instances.front()->process (in, out, numSamples);
        return;
    }
    // Dual mono: each instance sees its own channel as a one-element array.
    instances[0]->process (&inL, &outL, numSamples);
    instances[1]->process (&inR, &outR, numSamples);
}
} // namespace kelm::lv2
