#pragma once

// Private to the host library: lilv helpers and the world's internals shared by
// its source files.

#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace kelm::lv2
{
namespace detail
{
constexpr auto rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr auto rdfValueUri = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
constexpr auto unitsUnit = "http://lv2plug.in/ns/extensions/units#unit";
constexpr size_t defaultAtomCapacity = 65536;
/** A patch:Set event with a URID property and a float value takes 72 bytes; leave room for one more. */
constexpr uint32_t patchSetReserve = 160;

/** Features this host provides or that need nothing from it. */
const std::array<const char*, 5> providedFeatures{ LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                                   LV2_BUF_SIZE__boundedBlockLength,
                                                   LV2_CORE__hardRTCapable };

/** Owns a lilv node and frees it. */
struct Node
{
    LilvNode* node = nullptr;
    Node() = default;
    explicit Node (LilvNode* n)
        : node (n)
    {
    }
    ~Node()
    {
        if (node != nullptr)
            lilv_node_free (node);
    }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    const LilvNode* get() const noexcept { return node; }
    explicit operator bool() const noexcept { return node != nullptr; }
};

float nodeAsFloat (const LilvNode* n);

/** lilv takes only absolute folders (a relative one crashes it): anchors each entry of a
    colon-separated list at the working directory, and a leading ~ at HOME. */
std::string absoluteSearchPath (const std::string& path);

void setError (std::string* error, const std::string& text);
} // namespace detail

using namespace detail;

struct World::Impl
{
    LilvWorld* world = nullptr;
    std::string path;

    mutable std::mutex mapLock;
    std::unordered_map<std::string, uint32_t> ids;
    std::deque<std::string> uris; // URID n is uris[n - 1]; a deque keeps the strings in place

    LV2_URID_Map mapFeature{ this, &Impl::mapUri };
    LV2_URID_Unmap unmapFeature{ this, &Impl::unmapUri };

    uint32_t map (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mapLock);
        const auto [it, added] = ids.emplace (uri, static_cast<uint32_t> (uris.size() + 1));
        if (added)
            uris.emplace_back (uri);
        return it->second;
    }

    const char* unmap (uint32_t urid) const
    {
        const std::lock_guard<std::mutex> lock (mapLock);
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<Impl*> (handle)->map (uri);
    }

    static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        return static_cast<const Impl*> (handle)->unmap (urid);
    }

    const LilvPlugin* findPlugin (const std::string& uri) const
    {
        const Node uriNode{ lilv_new_uri (world, uri.c_str()) };
        return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode.get());
    }
};

namespace detail
{
/** What the state functions (Lv2State.cpp) need of a world and a loaded plug-in. */
struct Access
{
    struct PluginParts
    {
        World::Impl& world;
        const LilvPlugin* plugin;
        LilvInstance* instance;
        /** The features the plug-in was instantiated with, null-terminated. */
        const LV2_Feature* const* features;
    };

    static World::Impl& impl (World& world) noexcept { return *world.impl; }
    /** Defined next to Plugin::Impl. */
    static PluginParts parts (Plugin& plugin) noexcept;
};
} // namespace detail
} // namespace kelm::lv2
