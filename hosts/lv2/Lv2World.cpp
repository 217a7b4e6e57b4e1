/*
 * Builds the lilv world that plug-ins are loaded from, settling its search path before loading,
 * and holds small helpers shared across the host.
 */
#include "Lv2HostDetail.h"

namespace kelm::lv2
{
namespace detail
{
float nodeAsFloat (const LilvNode* n)
{
    // Missing or non-numeric nodes come back as NaN rather than as a number.
    if (n != nullptr && (lilv_node_is_float (n) || lilv_node_is_int (n)))
        return lilv_node_as_float (n);
    return std::numeric_limits<float>::quiet_NaN();
}

std::string absoluteSearchPath (const std::string& path)
{
    std::string result;
    size_t start = 0;
    while (start <= path.size())
    {
        // Splits on ':' and skips empty entries. With HOME=/h and current directory /w,
        // "~/a::b/../c" becomes "/h/a:/w/c".
        const size_t end = std::min (path.find (':', start), path.size());
        std::string entry = path.substr (start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        if (entry[0] == '~')
        {
            const char* home = std::getenv ("HOME");
            entry = std::string (home != nullptr ? home : "") + entry.substr (1);
        }
        std::error_code ec;
        const auto absolute = std::filesystem::absolute (entry, ec);
        // An entry that cannot be made absolute is kept as written.
        result += (result.empty() ? "" : ":") + (ec ? entry : absolute.lexically_normal().string());
    }
    return result;
}

void setError (std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}
} // namespace detail

World::World (const std::string& lv2Path)
    : impl (std::make_unique<Impl>())
{
    impl->world = lilv_world_new();
    const char* env = std::getenv ("LV2_PATH");
    // The constructor argument wins over LV2_PATH.
    const std::string requested = ! lv2Path.empty() ? lv2Path : env != nullptr ? env : "";
    if (! requested.empty())
    {
        impl->path = absoluteSearchPath (requested);
        const Node pathNode{ lilv_new_string (impl->world, impl->path.c_str()) };
        // The option has to be set before lilv_world_load_all, which reads the path.
        lilv_world_set_option (impl->world, LILV_OPTION_LV2_PATH, pathNode.get());
    }
    else
    {
        // No option is set, so lilv keeps its own default path; this string only feeds searchPath.
        impl->path = "~/.lv2:/usr/local/lib/lv2:/usr/lib/lv2";
    }
    lilv_world_load_all (impl->world);
}

World::~World()
{
    lilv_world_free (impl->world);
}

uint32_t World::map (const std::string& uri)
{
    return impl->map (uri.c_str());
}

std::string World::unmap (uint32_t urid) const
{
    const char* uri = impl->unmap (urid);
    return uri != nullptr ? uri : std::string();
}

bool World::hasPlugin (const std::string& uri) const
{
    return impl->findPlugin (uri) != nullptr;
}

const std::string& World::searchPath() const
{
    return impl->path;
}
} // namespace kelm::lv2
