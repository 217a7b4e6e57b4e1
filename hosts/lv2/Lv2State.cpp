/*
 * Saves and restores LV2 plug-in state through lilv, keeping Turtle text as the stored form.
 * saveState and restoreState work through a loaded plug-in's own state interface. makeState and
 * findStateProperty go through PropertyBag instead: its state interface writes a chosen list of
 * properties, or captures one key, so a state can be built or read without running the plug-in.
 * Each lilv state is held by State and freed when the call returns.
 */
#include "Lv2State.h"

#include "Lv2HostDetail.h"

#include <lv2/state/state.h>

#include <cstring>

namespace kelm::lv2
{
// Property types are compared with this as string content, so a type must be exactly this URI text
// for the zero-byte handling to apply.
const char* const stringType = LV2_ATOM__String;

namespace
{
/** The subject of the state in the Turtle text; any URI will do, lilv needs one. */
constexpr auto stateSubject = "urn:corvane:kelm-host:state";
// Passed to every save and restore, marking values as plain bytes that can move between machines.
constexpr uint32_t portableFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;

/** Owns a lilv state and frees it. */
struct State
{
    LilvState* state = nullptr;
    explicit State (LilvState* s)
        : state (s)
    {
    }
    ~State()
    {
        if (state != nullptr)
            lilv_state_free (state);
    }
    // Copying is deleted so a state is never freed twice.
    State (const State&) = delete;
    State& operator= (const State&) = delete;
};

std::string toTurtle (World::Impl& world, const State& state)
{
    // A state with no properties yields empty text rather than Turtle, which is the empty result
    // saveState promises for plug-ins that save nothing.
    if (state.state == nullptr || lilv_state_get_num_properties (state.state) == 0)
        return {};
    char* text = lilv_state_to_string (world.world, &world.mapFeature, &world.unmapFeature, state.state,
                                       stateSubject, nullptr);
    // lilv allocated the text, so it is copied and then released with lilv_free; a null return
    // becomes empty text.
    std::string result = text != nullptr ? text : "";
    lilv_free (text);
    return result;
}

/** A stand-in plug-in instance whose state interface saves a given set of properties, and
    records the property with a given key when a state is restored into it. lilv reaches
    a state's properties only through an instance's state interface, so this is how the
    host puts properties of its own into a state and reads them back out. */
class PropertyBag
{
public:
    explicit PropertyBag (World::Impl& w)
        : world (w)
    {
    }

    // The instance's handle is this object, so the static callbacks can cast it back; the bag must
    // outlive every lilv call that uses the instance.
    LilvInstance* instance() noexcept { return &lilvInstance; }

    std::vector<StateProperty> toSave;
    std::string wantedKey;
    std::optional<StateProperty> found;

private:
    static LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                                  uint32_t, const LV2_Feature* const*)
    {
        auto& bag = *static_cast<PropertyBag*> (handle);
        for (const auto& p : bag.toSave)
        {
            // LV2 strings carry their terminating zero byte.
            const bool isText = p.type == stringType;
            // Text is stored with size + 1 so the zero byte that c_str() guarantees goes along:
            // "abc" reaches lilv as 4 bytes. The first failing store ends the save with its
            // status.
            const auto status =
                store (state, bag.world.map (p.key.c_str()), p.value.c_str(),
                       p.value.size() + (isText ? 1 : 0), bag.world.map (p.type.c_str()), portableFlags);
            if (status != LV2_STATE_SUCCESS)
                return status;
        }
        return LV2_STATE_SUCCESS;
    }

    static LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                                     LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
    {
        auto& bag = *static_cast<PropertyBag*> (handle);
        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const auto* data = static_cast<const char*> (
            retrieve (state, bag.world.map (bag.wantedKey.c_str()), &size, &type, &flags));
        // A missing key leaves found empty, which findStateProperty returns as nullopt.
        if (data == nullptr)
            return LV2_STATE_ERR_NO_PROPERTY;
        const char* typeUri = bag.world.unmap (type);
        StateProperty p{ bag.wantedKey, typeUri != nullptr ? typeUri : "", std::string (data, size) };
        // Undoes the extra byte added in save: a 4-byte "abc\0" comes back as "abc".
        if (p.type == stringType && ! p.value.empty() && p.value.back() == '\0')
            p.value.pop_back();
        bag.found = std::move (p);
        return LV2_STATE_SUCCESS;
    }

    static const void* extensionData (const char* uri)
    {
        // One static interface serves every bag, because the callbacks find their bag through the
        // handle.
        static const LV2_State_Interface stateInterface{ &save, &restore };
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr;
    }

    World::Impl& world;
    const LV2_Descriptor descriptor{ "urn:corvane:kelm-host:property-bag",
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     &extensionData };
    LilvInstance lilvInstance{ &descriptor, this, nullptr };
};
} // namespace

std::string saveState (Plugin& plugin)
{
    const auto parts = Access::parts (plugin);
    // With null directories and no port-value callback, only the plug-in's own properties are
    // captured.
    const State state{ lilv_state_new_from_instance (parts.plugin, parts.instance, &parts.world.mapFeature,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     portableFlags, parts.features) };
    return toTurtle (parts.world, state);
}

bool restoreState (Plugin& plugin, const std::string& turtle)
{
    const auto parts = Access::parts (plugin);
    const State state{ lilv_state_new_from_string (parts.world.world, &parts.world.mapFeature,
                                                   turtle.c_str()) };
    // The URI check keeps a state made for another plug-in from reaching this instance.
    if (state.state == nullptr
        || lilv_instance_get_extension_data (parts.instance, LV2_STATE__interface) == nullptr
        || ! lilv_node_equals (lilv_state_get_plugin_uri (state.state), lilv_plugin_get_uri (parts.plugin)))
        return false;
    // No port setter is given, so ports keep the values the host set.
    lilv_state_restore (state.state, parts.instance, nullptr, nullptr, portableFlags, parts.features);
    return true;
}

std::string makeState (World& world, const std::string& pluginUri,
                       const std::vector<StateProperty>& properties)
{
    auto& w = Access::impl (world);
    const LilvPlugin* plugin = w.findPlugin (pluginUri);
    if (plugin == nullptr)
        return {};
    PropertyBag bag (w);
    bag.toSave = properties;
    // The bag poses as an instance of plugin, so the state records pluginUri and holds exactly the
    // properties in toSave.
    const State state{ lilv_state_new_from_instance (plugin, bag.instance(), &w.mapFeature, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, portableFlags,
                                                     nullptr) };
    return toTurtle (w, state);
}

std::optional<StateProperty> findStateProperty (World& world, const std::string& turtle,
                                                const std::string& key)
{
    auto& w = Access::impl (world);
    const State state{ lilv_state_new_from_string (w.world, &w.mapFeature, turtle.c_str()) };
    if (state.state == nullptr)
        return std::nullopt;
    PropertyBag bag (w);
    bag.wantedKey = key;
    // Restoring into the bag runs its restore callback, which fetches only wantedKey.
    lilv_state_restore (state.state, bag.instance(), nullptr, nullptr, portableFlags, nullptr);
    return bag.found;
}
} // namespace kelm::lv2
