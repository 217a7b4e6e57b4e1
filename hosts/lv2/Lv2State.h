#pragma once

#include "Lv2Host.h"

#include <optional>
#include <string>
#include <vector>

// Saving and restoring a plug-in's state the way a session host does it with lilv:
// the plug-in's LV2 state interface fills a lilv state, which the host keeps as Turtle
// text, and a state read back from such text is handed to the plug-in to restore.
// Port values are not part of these states; this host sets its ports itself.
namespace kelm::lv2
{
/** One property of a plug-in's state: its key and type URIs and its bytes. */
struct StateProperty
{
    std::string key;
    std::string type;
    std::string value;
};

/** The plug-in's current state as Turtle text; empty when the plug-in has no state
    interface or saves nothing. */
std::string saveState (Plugin& plugin);

/** Hands a state saved by saveState or made by makeState to the plug-in; false when the
    text holds no state or the plug-in has no state interface. */
bool restoreState (Plugin& plugin, const std::string& turtle);

/** Turtle text of a state of the plug-in `pluginUri` that holds exactly these properties,
    as if the plug-in had saved them; empty when the plug-in is not in the world. */
std::string makeState (World& world, const std::string& pluginUri,
                       const std::vector<StateProperty>& properties);

/** The property with this key in a state's Turtle text, if it has one. */
std::optional<StateProperty> findStateProperty (World& world, const std::string& turtle,
                                                const std::string& key);

/** The type of text properties (atom:String). Their values are held here without the
    zero byte that LV2 appends to a string. */
extern const char* const stringType;
} // namespace kelm::lv2
