#pragma once

#include "editor/prefs/UiScale.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The user's application preferences (one per-user Kelm.settings shared by every
    instance in the process) and the pure sizing rules of the editor window. Everything
    here runs on the message thread. */
namespace kelm
{
/** The complete set of preference keys the program uses. */
namespace prefKeys
{
inline constexpr const char* uiScale = "uiScale";
inline constexpr const char* perfMode = "optPerfMode";
inline constexpr const char* showBranding = "optShowBranding";
inline constexpr const char* showInSpec = "optShowInSpec";
inline constexpr const char* showOutSpec = "optShowOutSpec";
inline constexpr const char* lastFileChooserDir = "lastFileChooserDir";
} // namespace prefKeys

/** Defaults of the keys when they are absent or hold something unusable. */
namespace prefDefaults
{
inline constexpr float uiScale = 1.0f;
inline constexpr bool perfMode = false;
inline constexpr bool showBranding = true;
inline constexpr bool showInSpec = true;
inline constexpr bool showOutSpec = true;
} // namespace prefDefaults

/** Where and how Kelm.settings is kept: application "Kelm", suffix "settings", per
    user, case-sensitive keys, XML, 3000 ms before a deferred save, no process lock. */
juce::PropertiesFile::Options appPrefsOptions();

/** The process-wide user preferences. The first call sets the storage options; the
    object then lives until the plug-in is unloaded. A missing or unreadable file gives
    an empty set, so every reader below falls back to its default. */
juce::PropertiesFile& getAppPrefs();

/** Reads "uiScale": a finite number, clamped to 0.75 … 2.0 in float; absent, empty,
    not a number or not finite gives 1.0. */
float readUiScale (const juce::PropertySet& prefs);

/** Reads a bool option: an integer (non-zero is on, as written by `setValue` with a
    bool) or "true" / "false" in any case; anything else gives `fallback`. */
bool readBoolPref (const juce::PropertySet& prefs, juce::StringRef key, bool fallback);

bool readPerfMode (const juce::PropertySet& prefs);
bool readShowBranding (const juce::PropertySet& prefs);
bool readShowInSpec (const juce::PropertySet& prefs);
bool readShowOutSpec (const juce::PropertySet& prefs);

/** The folder a file chooser starts in: the stored "lastFileChooserDir" when it is an
    absolute path naming an existing directory, otherwise `fallback`. */
juce::File readLastFileChooserDir (const juce::PropertySet& prefs, const juce::File& fallback);

/** The folder a file chooser starts in: `lastUsed` when it is an existing folder, else
    `documents` when that exists, else `home`. A chooser never opens on a folder that is
    not there, such as a user's missing Documents folder. */
juce::File chooserStartFolder (const juce::File& lastUsed, const juce::File& documents,
                               const juce::File& home);

/** The same with the user's own documents and home folders. */
juce::File chooserStartFolder (const juce::File& lastUsed);

/** Writes one preference and saves it at once instead of after the deferred-save delay.
    A file that cannot be written keeps the value in memory for the rest of the process. */
void storePref (juce::PropertiesFile& prefs, juce::StringRef key, const juce::var& value);

/** Stores the full path of `folder` as "lastFileChooserDir" and saves. */
void storeLastFileChooserDir (juce::PropertiesFile& prefs, const juce::File& folder);

//==============================================================================
/** Clamps a stored scale to 0.75 … 2.0 in float; a value that is not finite gives 1.0. */
float clampUiScale (double stored) noexcept;

struct WindowSize
{
    int width = 0;
    int height = 0;

    bool operator== (const WindowSize& other) const noexcept
    {
        return width == other.width && height == other.height;
    }
};

/** The window for a scale: the design size times the scale, each product in float
    rounded to the nearest integer (1.001 gives 1221 × 637). */
WindowSize windowSizeForScale (float scale) noexcept;

/** The scale a window width stands for: width / 1220 in float, not clamped. */
float scaleForWidth (int width) noexcept;

/** Size limits of the window: three quarters (by integer arithmetic) and twice the
    design size, 915 × 477 to 2440 × 1272. */
struct WindowLimits
{
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
};

WindowLimits windowLimits() noexcept;

/** The fixed width-to-height ratio of the window, 1220 / 636 in double. */
double windowAspectRatio() noexcept;

/** Gives a constrainer the fixed aspect ratio, then the size limits. */
void applyWindowConstraints (juce::ComponentBoundsConstrainer& constrainer);

/** The bands of the design canvas, cut from the top in order and each clipped to what is
    left: a 20 px margin, the 38 px top bar, a 58 px bottom margin, and the EQ panel in
    the remainder between the top bar and the bottom margin. */
struct EditorBands
{
    juce::Rectangle<int> topBar;
    juce::Rectangle<int> eqPanel;
};

EditorBands layoutEditorBands (juce::Rectangle<int> content) noexcept;
} // namespace kelm
