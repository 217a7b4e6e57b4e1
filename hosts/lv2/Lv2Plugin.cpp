/*
 * Loads one LV2 plug-in through lilv, instantiates it and runs it block by block. Plugin::load
 * builds an Impl in a fixed order: find the plug-in, check its required features, set up the URID,
 * options and bounded-block features, describe the ports, move the lv2:control atom input to the
 * front, instantiate, connect every port, then activate. Between runs, the forge writes queued
 * patch:Set events into the first atom input. process reconnects audio ports only when the
 * caller's pointers change, marks atom outputs as empty chunks, runs, then reopens the input
 * sequence. lastOutputPatchSets reads back what the plug-in wrote to its atom outputs.
 */
#include "Lv2HostDetail.h"

namespace kelm::lv2
{
struct Plugin::Impl
{
    // Storage for one atom port, rounded up to whole 8-byte words; port is the index into ports,
    // used by connectAll and orderAtomInputs.
    struct AtomBuffer
    {
        uint32_t port = 0;
        std::vector<uint64_t> storage; // 8-byte aligned, as atoms require
        uint32_t capacity() const noexcept
        {
            // Bytes, not words: 8192 words give 65536 bytes.
            return static_cast<uint32_t> (storage.size() * sizeof (uint64_t));
        }
        LV2_Atom_Sequence* sequence() noexcept
        {
            return reinterpret_cast<LV2_Atom_Sequence*> (storage.data());
        }
        const LV2_Atom_Sequence* sequence() const noexcept
        {
            return reinterpret_cast<const LV2_Atom_Sequence*> (storage.data());
        }
    };

    // The world's Impl supplies the URID map and the lilv world; it must outlive this plug-in.
    World::Impl& world;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::string uri, name;
    int maxBlock = 0;

    std::vector<PortInfo> ports;
    // Sized once in describePorts and never resized afterwards, so the slot addresses handed to
    // connect_port in connectAll stay valid for the instance's life.
    std::vector<float> controls;         // by port index; only control ports use theirs
    // A handle is a position in this list, which holds control inputs in port order and does not
    // change after load.
    std::vector<uint32_t> controlInputs; // handle -> port index
    std::vector<uint32_t> audioIns, audioOuts;
    // The buffers currently connected to the audio ports; they start as nullptr, so the first
    // process call connects the caller's buffers in place of scratch.
    std::vector<const float*> connectedIns;
    std::vector<float*> connectedOuts;
    std::vector<AtomBuffer> atomIns, atomOuts;
    // At least max(maxBlock, 4096) floats, shared by every CV and unknown port and by the audio
    // ports until process connects real buffers.
    std::vector<float> scratch; // CV and unknown ports: silence in, ignored out

    // Options and features: they live here because the plug-in may keep pointers to them.
    int32_t minBlockLength = 1, maxBlockLength = 0, nominalBlockLength = 0, sequenceSize = 0;
    float sampleRateOption = 0.0f;
    // Five instance options plus an all-zero terminator; each value points at a member of this
    // Impl, so it stays addressable for as long as the plug-in lives.
    std::array<LV2_Options_Option, 6> options{};
    LV2_Feature mapFeature{}, unmapFeature{}, optionsFeature{}, boundedFeature{};
    // Four features and the null terminator that lilv_plugin_instantiate expects.
    std::array<const LV2_Feature*, 5> features{};

    // The sequence frame stays pushed between resetInputs and the next run, so each forged event
    // also grows the size in the sequence header.
    LV2_Atom_Forge forge{};
    LV2_Atom_Forge_Frame sequenceFrame{};
    LV2_URID atomChunk = 0, atomSequence = 0, atomFloat = 0, atomInt = 0, atomObject = 0;
    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0;

    explicit Impl (World::Impl& w)
        : world (w)
    {
    }

    // A non-null instance was activated by load immediately after connectAll, so it is deactivated
    // before being freed.
    ~Impl()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    void setUpFeatures (double sampleRate)
    {
        atomChunk = world.map (LV2_ATOM__Chunk);
        atomSequence = world.map (LV2_ATOM__Sequence);
        atomFloat = world.map (LV2_ATOM__Float);
        atomInt = world.map (LV2_ATOM__Int);
        atomObject = world.map (LV2_ATOM__Object);
        patchSet = world.map (LV2_PATCH__Set);
        patchProperty = world.map (LV2_PATCH__property);
        patchValue = world.map (LV2_PATCH__value);

        // Max and nominal block length both equal the caller's maxBlock, with a minimum of 1,
        // matching the 1..maxBlockSize range that process accepts.
        maxBlockLength = maxBlock;
        nominalBlockLength = maxBlock;
        sampleRateOption = static_cast<float> (sampleRate);
        // Builds an instance-scoped option of type atom:Int whose value points at the given
        // member.
        const auto intOption = [this] (const char* key, const int32_t* value) {
            return LV2_Options_Option{ LV2_OPTIONS_INSTANCE, 0,       world.map (key),
                                       sizeof (int32_t),     atomInt, value };
        };
        options[0] = intOption (LV2_BUF_SIZE__minBlockLength, &minBlockLength);
        options[1] = intOption (LV2_BUF_SIZE__maxBlockLength, &maxBlockLength);
        options[2] = intOption (LV2_BUF_SIZE__nominalBlockLength, &nominalBlockLength);
        options[3] = intOption (LV2_BUF_SIZE__sequenceSize, &sequenceSize);
        options[4] = { LV2_OPTIONS_INSTANCE, 0,         world.map (LV2_PARAMETERS__sampleRate),
                       sizeof (float),       atomFloat, &sampleRateOption };
        options[5] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        mapFeature = { LV2_URID__map, &world.mapFeature };
        unmapFeature = { LV2_URID__unmap, &world.unmapFeature };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        // boundedBlockLength carries no data; its presence is the promise.
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };
        // The forge uses the same map as the plug-in, so the URIDs it writes agree with the ones
        // the plug-in compares against.
        lv2_atom_forge_init (&forge, &world.mapFeature);
    }

    // Gathers every required feature URI missing from providedFeatures into one comma-separated
    // list, so the error names all of them at once rather than only the first.
    bool checkRequiredFeatures (std::string* error) const
    {
        LilvNodes* required = lilv_plugin_get_required_features (plugin);
        std::string missing;
        for (auto* it = lilv_nodes_begin (required); ! lilv_nodes_is_end (required, it);
             it = lilv_nodes_next (required, it))
        {
            const std::string feature = lilv_node_as_uri (lilv_nodes_get (required, it));
            if (std::none_of (providedFeatures.begin(), providedFeatures.end(),
                              [&] (const char* f) { return feature == f; }))
                missing += (missing.empty() ? "" : ", ") + feature;
        }
        lilv_nodes_free (required);
        if (missing.empty())
            return true;
        setError (error, uri + " requires features this host lacks: " + missing);
        return false;
    }

    void describePorts()
    {
        LilvWorld* w = world.world;
        const Node audioClass{ lilv_new_uri (w, LV2_CORE__AudioPort) };
        const Node controlClass{ lilv_new_uri (w, LV2_CORE__ControlPort) };
        const Node cvClass{ lilv_new_uri (w, LV2_CORE__CVPort) };
        const Node atomClass{ lilv_new_uri (w, LV2_ATOM__AtomPort) };
        const Node inputClass{ lilv_new_uri (w, LV2_CORE__InputPort) };
        const Node designationPredicate{ lilv_new_uri (w, LV2_CORE__designation) };
        const Node minimumSizePredicate{ lilv_new_uri (w, LV2_RESIZE_PORT__minimumSize) };

        // lilv fills the three arrays by port index, with NaN where a port declares no value.
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> mins (numPorts), maxs (numPorts), defs (numPorts);
        lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxs.data(), defs.data());

        ports.resize (numPorts);
        controls.assign (numPorts, 0.0f);
        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            auto& info = ports[i];
            info.index = i;
            info.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            if (const Node portName{ lilv_port_get_name (plugin, port) })
                info.name = lilv_node_as_string (portName.get());
            // Any port that is not an input is treated as an output.
            info.isInput = lilv_port_is_a (plugin, port, inputClass.get());
            info.minimum = mins[i];
            info.maximum = maxs[i];
            info.defaultValue = defs[i];
            if (const Node designation{ lilv_port_get (plugin, port, designationPredicate.get()) })
                if (lilv_node_is_uri (designation.get()))
                    info.designation = lilv_node_as_uri (designation.get());

            // Tested in this order; a port in none of these classes keeps PortType::other and is
            // connected to scratch.
            if (lilv_port_is_a (plugin, port, audioClass.get()))
                info.type = PortType::audio;
            else if (lilv_port_is_a (plugin, port, controlClass.get()))
                info.type = PortType::control;
            else if (lilv_port_is_a (plugin, port, atomClass.get()))
                info.type = PortType::atom;
            else if (lilv_port_is_a (plugin, port, cvClass.get()))
                info.type = PortType::cv;

            switch (info.type)
            {
                case PortType::audio:
                    (info.isInput ? audioIns : audioOuts).push_back (i);
                    break;
                case PortType::control:
                    if (info.isInput)
                    {
                        controlInputs.push_back (i);
                        controls[i] = initialControlValue (info);
                    }
                    break;
                case PortType::atom:
                {
                    // At least 64 KiB, raised to the port's resize-port minimumSize: 100000 bytes
                    // gives (100000 + 7) / 8 = 12500 words.
                    size_t capacity = defaultAtomCapacity;
                    if (const Node minimumSize{ lilv_port_get (plugin, port, minimumSizePredicate.get()) })
                        capacity =
                            std::max (capacity, static_cast<size_t> (lilv_node_as_int (minimumSize.get())));
                    AtomBuffer buffer;
                    buffer.port = i;
                    buffer.storage.assign ((capacity + sizeof (uint64_t) - 1) / sizeof (uint64_t), 0);
                    (info.isInput ? atomIns : atomOuts).push_back (std::move (buffer));
                    break;
                }
                case PortType::cv:
                case PortType::other:
                    break;
            }
        }
        // The plug-in reads this through options[3] when it is instantiated. orderAtomInputs has
        // not run yet, so this is the first atom input in port order. With no atom input, the
        // default is 64 KiB.
        sequenceSize =
            static_cast<int32_t> (atomIns.empty() ? defaultAtomCapacity : atomIns.front().capacity());
        connectedIns.assign (audioIns.size(), nullptr);
        connectedOuts.assign (audioOuts.size(), nullptr);
        // Kept at 4096 floats or more even for small blocks.
        scratch.assign (static_cast<size_t> (std::max (maxBlock, 4096)), 0.0f);
    }

    /** The declared default; the host bypass (lv2:enabled) on, free-wheeling off. */
    static float initialControlValue (const PortInfo& info)
    {
        // Bypass and free-wheeling ignore the declared default. Otherwise a port with no default
        // but a minimum of -1 starts at -1, and one with neither starts at 0.
        if (info.designation == LV2_CORE__enabled)
            return 1.0f;
        if (info.designation == LV2_CORE__freeWheeling)
            return 0.0f;
        if (! std::isnan (info.defaultValue))
            return info.defaultValue;
        return std::isnan (info.minimum) ? 0.0f : info.minimum;
    }

    /** Puts the patch:Set queue in the first atom input (the one with lv2:control designation if any). */
    void orderAtomInputs()
    {
        // stable_partition keeps port order among the rest; with no lv2:control input the order is
        // unchanged and the first atom input receives the queue.
        const auto isControl = [this] (const AtomBuffer& b)
        { return ports[b.port].designation == LV2_CORE__control; };
        std::stable_partition (atomIns.begin(), atomIns.end(), isControl);
    }

    // Must run after orderAtomInputs. Audio ports sit on scratch until process connects real
    // buffers, and resetInputs leaves every input holding a valid empty sequence before activate
    // and the first run.
    void connectAll()
    {
        for (uint32_t i = 0; i < ports.size(); ++i)
        {
            const auto type = ports[i].type;
            if (type == PortType::control)
                lilv_instance_connect_port (instance, i, &controls[i]);
            else if (type == PortType::cv || type == PortType::other)
                lilv_instance_connect_port (instance, i, scratch.data());
        }
        for (auto& b : atomIns)
            lilv_instance_connect_port (instance, b.port, b.storage.data());
        for (auto& b : atomOuts)
            lilv_instance_connect_port (instance, b.port, b.storage.data());
        for (size_t i = 0; i < audioIns.size(); ++i)
            lilv_instance_connect_port (instance, audioIns[i], scratch.data());
        for (size_t i = 0; i < audioOuts.size(); ++i)
            lilv_instance_connect_port (instance, audioOuts[i], scratch.data());
        resetInputs();
    }

    /** Empties every input sequence and starts a new one for queued messages. */
    void resetInputs() noexcept
    {
        for (size_t i = 0; i < atomIns.size(); ++i)
        {
            auto& b = atomIns[i];
            // Only the front input is forged into; the others get a bare header whose size covers
            // just the body (unit and pad), meaning no events.
            if (i == 0)
            {
                lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (b.storage.data()),
                                           b.capacity());
                // Unit 0 means event times are in frames; the frame is left open for
                // queuePatchSet.
                lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
            }
            else
            {
                auto* seq = b.sequence();
                seq->atom = { static_cast<uint32_t> (sizeof (LV2_Atom_Sequence_Body)), atomSequence };
                seq->body = { 0, 0 };
            }
        }
    }

    // Each output is announced as an atom:Chunk covering its free space, so 65536 bytes of storage
    // offers 65528 after the 8-byte header; the plug-in overwrites it with its sequence.
    void prepareOutputs() noexcept
    {
        for (auto& b : atomOuts)
            b.sequence()->atom = { b.capacity() - static_cast<uint32_t> (sizeof (LV2_Atom)), atomChunk };
    }

    bool queuePatchSet (LV2_URID property, float value, uint32_t frame) noexcept
    {
        // Requires at least 160 free bytes, so one 72-byte event always fits; a message that would
        // not fit is refused with false, not truncated.
        if (atomIns.empty() || forge.size - forge.offset < patchSetReserve)
            return false;
        LV2_Atom_Forge_Frame object;
        // Events are appended in call order and never sorted, which is why frames must not
        // decrease within a block.
        lv2_atom_forge_frame_time (&forge, frame);
        lv2_atom_forge_object (&forge, &object, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
        return true;
    }

    // Linear search over control inputs only; output control ports never match.
    int findControl (const std::string& symbol) const
    {
        for (size_t h = 0; h < controlInputs.size(); ++h)
            if (ports[controlInputs[h]].symbol == symbol)
                return static_cast<int> (h);
        return -1;
    }
};

Plugin::Plugin (std::unique_ptr<Impl> i)
    : impl (std::move (i))
{
}

Plugin::~Plugin() = default;

std::unique_ptr<Plugin> Plugin::load (World& world, const std::string& uri, double sampleRate,
                                      int maxBlockSize, std::string* error)
{
    // Impl binds to the world's Impl by reference, so the world must outlive the returned Plugin.
    auto impl = std::make_unique<Impl> (*world.impl);
    impl->uri = uri;
    impl->plugin = world.impl->findPlugin (uri);
    if (impl->plugin == nullptr)
    {
        setError (error, "no LV2 plug-in " + uri + " in " + world.searchPath());
        return nullptr;
    }
    // Checked after the lookup, so a missing plug-in is reported first.
    if (maxBlockSize < 1 || sampleRate <= 0.0)
    {
        setError (error, "invalid sample rate or block size");
        return nullptr;
    }
    impl->maxBlock = maxBlockSize;
    if (const Node pluginName{ lilv_plugin_get_name (impl->plugin) })
        impl->name = lilv_node_as_string (pluginName.get());
    if (! impl->checkRequiredFeatures (error))
        return nullptr;

    impl->setUpFeatures (sampleRate);
    impl->describePorts();
    // Must precede connectAll, whose resetInputs points the forge at the front atom input.
    impl->orderAtomInputs();

    // The feature and option arrays live inside Impl, which moves into Plugin through its
    // unique_ptr without relocating, so pointers the plug-in keeps stay valid.
    impl->instance = lilv_plugin_instantiate (impl->plugin, sampleRate, impl->features.data());
    if (impl->instance == nullptr)
    {
        setError (error, uri + " failed to instantiate");
        return nullptr;
    }
    impl->connectAll();
    lilv_instance_activate (impl->instance);
    return std::unique_ptr<Plugin> (new Plugin (std::move (impl)));
}

const std::string& Plugin::uri() const noexcept
{
    return impl->uri;
}

const std::string& Plugin::name() const noexcept
{
    return impl->name;
}

int Plugin::maxBlockSize() const noexcept
{
    return impl->maxBlock;
}

int Plugin::numAudioInputs() const noexcept
{
    return static_cast<int> (impl->audioIns.size());
}

int Plugin::numAudioOutputs() const noexcept
{
    return static_cast<int> (impl->audioOuts.size());
}

bool Plugin::hasAtomInput() const noexcept
{
    return ! impl->atomIns.empty();
}

const std::vector<PortInfo>& Plugin::ports() const noexcept
{
    return impl->ports;
}

// Queries the world on every call: each property the plug-in lists as patch:writable yields one
// entry with its label, range, default, unit, port properties and scale points. Nothing is cached.
std::vector<ParameterInfo> Plugin::parameters() const
{
    LilvWorld* w = impl->world.world;
    const Node writable{ lilv_new_uri (w, LV2_PATCH__writable) };
    const Node label{ lilv_new_uri (w, rdfsLabel) };
    const Node minimum{ lilv_new_uri (w, LV2_CORE__minimum) };
    const Node maximum{ lilv_new_uri (w, LV2_CORE__maximum) };
    const Node defaultValue{ lilv_new_uri (w, LV2_CORE__default) };
    const Node unit{ lilv_new_uri (w, unitsUnit) };
    const Node portProperty{ lilv_new_uri (w, LV2_CORE__portProperty) };
    const Node scalePoint{ lilv_new_uri (w, LV2_CORE__scalePoint) };
    const Node rdfValue{ lilv_new_uri (w, rdfValueUri) };

    std::vector<ParameterInfo> result;
    LilvNodes* properties =
        lilv_world_find_nodes (w, lilv_plugin_get_uri (impl->plugin), writable.get(), nullptr);
    for (auto* it = lilv_nodes_begin (properties); ! lilv_nodes_is_end (properties, it);
         it = lilv_nodes_next (properties, it))
    {
        const LilvNode* property = lilv_nodes_get (properties, it);
        ParameterInfo info;
        info.uri = lilv_node_as_uri (property);
        // A property without an rdfs:label keeps an empty label.
        if (const Node n{ lilv_world_get (w, property, label.get(), nullptr) })
            info.label = lilv_node_as_string (n.get());
        const Node lo{ lilv_world_get (w, property, minimum.get(), nullptr) };
        const Node hi{ lilv_world_get (w, property, maximum.get(), nullptr) };
        const Node def{ lilv_world_get (w, property, defaultValue.get(), nullptr) };
        info.minimum = nodeAsFloat (lo.get());
        info.maximum = nodeAsFloat (hi.get());
        info.defaultValue = nodeAsFloat (def.get());
        // A unit given as a literal rather than a URI is left empty.
        if (const Node u{ lilv_world_get (w, property, unit.get(), nullptr) };
            u && lilv_node_is_uri (u.get()))
            info.unit = lilv_node_as_uri (u.get());

        LilvNodes* flags = lilv_world_find_nodes (w, property, portProperty.get(), nullptr);
        LILV_FOREACH (nodes, p, flags)
        if (const LilvNode* n = lilv_nodes_get (flags, p); lilv_node_is_uri (n))
            info.properties.emplace_back (lilv_node_as_uri (n));
        lilv_nodes_free (flags);
        std::sort (info.properties.begin(), info.properties.end());

        LilvNodes* points = lilv_world_find_nodes (w, property, scalePoint.get(), nullptr);
        LILV_FOREACH (nodes, p, points)
        {
            const LilvNode* point = lilv_nodes_get (points, p);
            ScalePoint sp;
            // A scale point without rdf:value keeps 0.
            if (const Node v{ lilv_world_get (w, point, rdfValue.get(), nullptr) })
                sp.value = nodeAsFloat (v.get());
            if (const Node l{ lilv_world_get (w, point, label.get(), nullptr) })
                sp.label = lilv_node_as_string (l.get());
            info.scalePoints.push_back (std::move (sp));
        }
        lilv_nodes_free (points);
        // Points declared 2, 0, 1 come out 0, 1, 2; std::sort is not stable, so points sharing a
        // value have no set order.
        std::sort (info.scalePoints.begin(), info.scalePoints.end(),
                   [] (const ScalePoint& a, const ScalePoint& b) { return a.value < b.value; });
        result.push_back (std::move (info));
    }
    lilv_nodes_free (properties);
    return result;
}

int Plugin::findControl (const std::string& symbol) const
{
    return impl->findControl (symbol);
}

// Returns false for unknown symbols and for output control ports, which have no handle.
bool Plugin::setControl (const std::string& symbol, float value)
{
    const int handle = impl->findControl (symbol);
    if (handle < 0)
        return false;
    setControl (handle, value);
    return true;
}

// The handle must come from findControl; the plug-in sees the new value on its next run because
// the port reads this slot directly.
void Plugin::setControl (int handle, float value) noexcept
{
    impl->controls[impl->controlInputs[static_cast<size_t> (handle)]] = value;
}

// Scans every control port, outputs included, since each is connected to its own slot in controls.
float Plugin::controlValue (const std::string& symbol) const
{
    for (const auto& p : impl->ports)
        if (p.type == PortType::control && p.symbol == symbol)
            return impl->controls[p.index];
    return std::numeric_limits<float>::quiet_NaN();
}

bool Plugin::queuePatchSet (uint32_t propertyUrid, float value, uint32_t frame) noexcept
{
    return impl->queuePatchSet (propertyUrid, value, frame);
}

bool Plugin::queuePatchSet (const std::string& propertyUri, float value, uint32_t frame)
{
    // Mapping may add a new URID under the world's lock, so this overload allocates and is not
    // noexcept.
    return impl->queuePatchSet (impl->world.map (propertyUri.c_str()), value, frame);
}

// Reconnects an audio port only when the caller passes a different buffer than last time, so
// steady buffers cost no connect calls.
void Plugin::process (const float* const* in, float* const* out, int numSamples) noexcept
{
    auto& d = *impl;
    for (size_t i = 0; i < d.audioIns.size(); ++i)
    {
        if (d.connectedIns[i] != in[i])
        {
            // LV2 passes every port as void*; the plug-in only reads its inputs.
            lilv_instance_connect_port (d.instance, d.audioIns[i], const_cast<float*> (in[i]));
            d.connectedIns[i] = in[i];
        }
    }
    for (size_t i = 0; i < d.audioOuts.size(); ++i)
    {
        if (d.connectedOuts[i] != out[i])
        {
            lilv_instance_connect_port (d.instance, d.audioOuts[i], out[i]);
            d.connectedOuts[i] = out[i];
        }
    }
    // Outputs must be re-marked before every run, because the previous run replaced the chunk
    // header with a sequence.
    d.prepareOutputs();
    // The count is clamped to [0, maxBlock]: asking for 8192 samples with maxBlock 4096 runs 4096.
    lilv_instance_run (d.instance, static_cast<uint32_t> (std::clamp (numSamples, 0, d.maxBlock)));
    // Discards the messages just delivered and reopens the sequence, so anything queued before the
    // next process call goes into that block.
    d.resetInputs();
}

Access::PluginParts Access::parts (Plugin& plugin) noexcept
{
    auto& d = *plugin.impl;
    return { d.world, d.plugin, d.instance, d.features.data() };
}

// Reads only output buffers whose header the plug-in turned into a sequence, keeping object events
// of type patch:Set with both property and an atom:Float value; a property URID the world cannot
// unmap gives an empty string.
std::vector<PatchSet> Plugin::lastOutputPatchSets() const
{
    std::vector<PatchSet> result;
    for (const auto& b : impl->atomOuts)
    {
        const auto* seq = b.sequence();
        // A buffer still holding the chunk header from prepareOutputs was not written this run.
        if (seq->atom.type != impl->atomSequence)
            continue;
        LV2_ATOM_SEQUENCE_FOREACH (seq, event)
        {
            if (event->body.type != impl->atomObject)
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != impl->patchSet)
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, impl->patchProperty, &property, impl->patchValue, &value, 0);
            if (property == nullptr || value == nullptr || value->type != impl->atomFloat)
                continue;
            const auto propertyUrid = reinterpret_cast<const LV2_Atom_URID*> (property)->body;
            const char* propertyUri = impl->world.unmap (propertyUrid);
            result.push_back ({ propertyUri != nullptr ? propertyUri : "",
                                reinterpret_cast<const LV2_Atom_Float*> (value)->body });
        }
    }
    return result;
}
} // namespace kelm::lv2
