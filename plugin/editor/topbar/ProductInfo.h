#pragma once

#include <string_view>

// What Kelm tells the user about itself: its version and the project's own addresses,
// as the main menu and the about box show them. Change an address here and every menu
// item that opens it follows.
namespace kelm::product
{
/** Shown by the about box. The plug-in build checks it against the build's version. */
inline constexpr const char* version = "1.0.0";

#ifdef JucePlugin_VersionString
static_assert (std::string_view (JucePlugin_VersionString) == std::string_view (version),
               "kelm::product::version must follow the VERSION given to the plug-in build");
#endif

/** Where the about box's contact line points. */
inline constexpr const char* contactAddress = "kelm@corvane.invalid";
} // namespace kelm::product

/** The web addresses the main menu opens in the default browser. An empty address is not
    configured yet: its item is shown disabled. */
namespace kelm::links
{
/** The maker's blog. */
inline constexpr const char* makerBlog = "https://kelm.corvane.invalid/blog";
/** The product page. */
inline constexpr const char* productPage = "https://kelm.corvane.invalid/";
/** The project wiki ("Help"). */
inline constexpr const char* wiki = "https://kelm.corvane.invalid/wiki";
/** The project's video channel: announced, not there yet. */
inline constexpr const char* videos = "";
/** The project's discussions page ("Community"). */
inline constexpr const char* discussions = "https://kelm.corvane.invalid/discussions";
/** The bug tracker ("Report a bug or suggest a feature"). */
inline constexpr const char* bugTracker = "https://kelm.corvane.invalid/bugs";
/** The installers page ("Check for updates"). */
inline constexpr const char* installers = "https://kelm.corvane.invalid/releases";
} // namespace kelm::links

/** Where an installed copy of Kelm keeps its README, looked for in this order below the
    user's home folder (scripts/install.sh) and below the system prefixes (the Debian
    package installs into /usr). */
namespace kelm::manual
{
inline constexpr const char* userDocFolder = ".local/share/doc/Kelm";
inline constexpr const char* systemDocFolders[] = { "/usr/local/share/doc/kelm", "/usr/share/doc/kelm" };
inline constexpr const char* fileName = "README.md";
} // namespace kelm::manual
