#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A small LV2 host on lilv, enough to run an effect plug-in offline: Kelm itself
// (parameters as patch:Set messages on its atom input) and plain control-port
// plug-ins alike. No JUCE here, so the tests and the benchmarks can load a JUCE
// plug-in from its bundle next to a JUCE processor of their own.
namespace kelm::lv2
{
namespace detail
{
struct Access;
}

enum class PortType
{
    audio,
    control,
    atom,
    cv,
    other
};

struct PortInfo
{
    uint32_t index = 0;
    std::string symbol;
    std::string name;
    PortType type = PortType::other;
    bool isInput = false;
    /** The port's lv2:designation URI, empty when it has none. */
    std::string designation;
    /** Control ports only; NaN where the plug-in declares no value. */
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
};

/** A labelled value of an enumeration (lv2:scalePoint). */
struct ScalePoint
{
    float value = 0.0f;
    std::string label;
};

/** A property the plug-in accepts through patch:Set (an lv2:Parameter it lists as patch:writable). */
struct ParameterInfo
{
    std::string uri;
    std::string label;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    /** The units:unit URI, empty when none is declared. */
    std::string unit;
    /** The lv2:portProperty URIs (lv2:toggled, pprop:logarithmic, ...), sorted. */
    std::vector<std::string> properties;
    /** The scale points in the order of their values. */
    std::vector<ScalePoint> scalePoints;
};

/** A patch:Set that a plug-in wrote to its atom output. */
struct PatchSet
{
    std::string property;
    float value = 0.0f;
};

/** The lilv world and the URID map shared by every plug-in loaded from it. It must outlive them. */
class World
{
public:
    /** lv2Path is a colon-separated list of folders; relative ones are taken from the working
        directory. With an empty path the search follows LV2_PATH, or lilv's default (~/.lv2
        and the system folders). */
    explicit World (const std::string& lv2Path = {});
    ~World();

    World (const World&) = delete;
    World& operator= (const World&) = delete;

    uint32_t map (const std::string& uri);
    std::string unmap (uint32_t urid) const;

    bool hasPlugin (const std::string& uri) const;
    /** The search path in effect, for messages. */
    const std::string& searchPath() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
    friend class Plugin;
    friend struct detail::Access;
};

/** One instantiated and activated plug-in with all of its ports connected. */
class Plugin
{
public:
    /** Returns nullptr and fills error when the plug-in is missing, needs a feature this
        host lacks, or fails to instantiate. */
    static std::unique_ptr<Plugin> load (World& world, const std::string& uri, double sampleRate,
                                         int maxBlockSize, std::string* error = nullptr);
    ~Plugin();

    Plugin (const Plugin&) = delete;
    Plugin& operator= (const Plugin&) = delete;

    const std::string& uri() const noexcept;
    const std::string& name() const noexcept;
    int maxBlockSize() const noexcept;
    int numAudioInputs() const noexcept;
    int numAudioOutputs() const noexcept;
    bool hasAtomInput() const noexcept;
    const std::vector<PortInfo>& ports() const noexcept;
    std::vector<ParameterInfo> parameters() const;

    /** A handle for setControl (int, float), or -1 when there is no control input of that symbol. */
    int findControl (const std::string& symbol) const;
    bool setControl (const std::string& symbol, float value);
    void setControl (int handle, float value) noexcept;
    /** The current value of a control port, input or output (e.g. "latency"); NaN if absent. */
    float controlValue (const std::string& symbol) const;

    /** Queues a patch:Set (the value as an atom:Float) for the next process() call, at sample
        `frame` of that block; frames must not decrease within a block. Returns false when the
        plug-in has no atom input or the queue is full. */
    bool queuePatchSet (uint32_t propertyUrid, float value, uint32_t frame = 0) noexcept;
    bool queuePatchSet (const std::string& propertyUri, float value, uint32_t frame = 0);

    /** Runs one block of 1 to maxBlockSize() samples. in and out hold numAudioInputs() and
        numAudioOutputs() channel pointers; an output must not alias an input. The queued
        patch:Set messages are delivered at their frames and the queue is emptied. */
    void process (const float* const* in, float* const* out, int numSamples) noexcept;

    /** The patch:Set messages the plug-in wrote during the last process() call. */
    std::vector<PatchSet> lastOutputPatchSets() const;

    struct Impl;

private:
    explicit Plugin (std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl;
    friend struct detail::Access;
};

/** A stereo effect: one stereo plug-in, or two instances (left, right) of a mono one. */
class StereoPlugin
{
public:
    static std::unique_ptr<StereoPlugin> load (World& world, const std::string& uri, double sampleRate,
                                               int maxBlockSize, std::string* error = nullptr);

    int numInstances() const noexcept { return static_cast<int> (instances.size()); }
    Plugin& instance (int i) noexcept { return *instances[static_cast<size_t> (i)]; }

    /** Control and patch:Set calls apply to every instance. */
    int findControl (const std::string& symbol) const;
    bool setControl (const std::string& symbol, float value);
    void setControl (int handle, float value) noexcept;
    bool queuePatchSet (uint32_t propertyUrid, float value) noexcept;

    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

private:
    std::vector<std::unique_ptr<Plugin>> instances;
};

} // namespace kelm::lv2
