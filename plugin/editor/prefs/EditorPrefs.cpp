/*
 * Keeps the user's preferences in a per-user XML settings file owned by a process-wide singleton,
 * and works out the editor window's sizes from the design canvas. getAppPrefs creates the holder
 * on first call, which sets the storage options before the file object is made. The readers take
 * any PropertySet, parse stored text strictly and fall back to a default on anything unusable.
 * storePref writes and saves at once. The sizing functions derive window size, scale, limits,
 * aspect ratio and layout bands from designWidth and designHeight.
 */
#include "editor/prefs/EditorPrefs.h"

#include <cmath>

namespace kelm
{
namespace
{
/** A whole stored value read as a number: optional whitespace and sign, at least one
    digit, nothing but whitespace after it. Reads with '.' as the decimal point whatever
    the process locale is. */
bool parseStoredNumber (const juce::String& stored, double& result)
{
    // Trimming first leaves nothing after the number when the stored text has only trailing
    // whitespace, so the end test below holds.
    const auto text = stored.trim();

    if (text.isEmpty())
        return false;

    auto start = text.getCharPointer();
    auto end = start;
    // readDoubleValue advances end past what it read, and the span start…end is the consumed text.
    const auto value = juce::CharacterFunctions::readDoubleValue (end);

    // A span with no digit, such as one made of a sign or a point alone, is refused even if
    // something was consumed.
    if (! juce::String (start, end).containsAnyOf ("0123456789"))
        return false;

    // Anything left after the number refuses the whole value: "1.5x" fails, "1.25" gives 1.25 and
    // "abc" fails.
    if (! end.isEmpty())
        return false;

    result = value;
    return true;
}

bool isIntegerText (const juce::String& text)
{
    // At most one leading sign and then only digits: "+1" and "-0" pass, while "-", "1.0" and ""
    // do not.
    const auto digits = text.startsWithChar ('-') || text.startsWithChar ('+') ? text.substring (1) : text;
    return digits.isNotEmpty() && digits.containsOnly ("0123456789");
}
} // namespace

juce::PropertiesFile::Options appPrefsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Kelm";
    options.filenameSuffix = "settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

namespace
{
/** Holds the process's preferences. JUCE deletes it when the plug-in's last use of JUCE
    ends (the module is unloaded), after saving anything still pending; a later call of
    getAppPrefs reads the file afresh. Message thread only. */
struct AppPrefsHolder : public juce::DeletedAtShutdown
{
    // The options are set here, before getAppPrefs first asks for the user settings, so the file
    // object is created with them.
    AppPrefsHolder() { properties.setStorageParameters (appPrefsOptions()); }
    // Clearing the instance lets the next getInstance build a fresh holder that rereads the file.
    ~AppPrefsHolder() override { clearSingletonInstance(); }

    juce::ApplicationProperties properties;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL_INLINE (AppPrefsHolder)
    JUCE_DECLARE_NON_COPYABLE (AppPrefsHolder)
};
} // namespace

juce::PropertiesFile& getAppPrefs()
{
    // Never null once storage parameters are set: the file object is created on demand.
    return *AppPrefsHolder::getInstance()->properties.getUserSettings();
}

float readUiScale (const juce::PropertySet& prefs)
{
    double stored = 0.0;

    if (! parseStoredNumber (prefs.getValue (prefKeys::uiScale), stored))
        return prefDefaults::uiScale;

    // "3" gives 2.0 and "0.5" gives 0.75.
    return clampUiScale (stored);
}

bool readBoolPref (const juce::PropertySet& prefs, juce::StringRef key, bool fallback)
{
    const auto text = prefs.getValue (key).trim();

    if (isIntegerText (text))
        return text.getLargeIntValue() != 0;

    if (text.equalsIgnoreCase ("true"))
        return true;

    if (text.equalsIgnoreCase ("false"))
        return false;

    return fallback;
}

bool readPerfMode (const juce::PropertySet& prefs)
{
    return readBoolPref (prefs, prefKeys::perfMode, prefDefaults::perfMode);
}

bool readShowBranding (const juce::PropertySet& prefs)
{
    return readBoolPref (prefs, prefKeys::showBranding, prefDefaults::showBranding);
}

bool readShowInSpec (const juce::PropertySet& prefs)
{
    return readBoolPref (prefs, prefKeys::showInSpec, prefDefaults::showInSpec);
}

bool readShowOutSpec (const juce::PropertySet& prefs)
{
    return readBoolPref (prefs, prefKeys::showOutSpec, prefDefaults::showOutSpec);
}

juce::File readLastFileChooserDir (const juce::PropertySet& prefs, const juce::File& fallback)
{
    const auto stored = prefs.getValue (prefKeys::lastFileChooserDir);

    // A relative path cannot name a juce::File; a hand-edited value must not reach it.
    if (stored.isEmpty() || ! juce::File::isAbsolutePath (stored))
        return fallback;

    // A path to an existing file rather than a folder also gives the fallback.
    const juce::File folder (stored);
    return folder.isDirectory() ? folder : fallback;
}

juce::File chooserStartFolder (const juce::File& lastUsed, const juce::File& documents,
                               const juce::File& home)
{
    if (lastUsed.isDirectory())
        return lastUsed;
    return documents.isDirectory() ? documents : home;
}

juce::File chooserStartFolder (const juce::File& lastUsed)
{
    return chooserStartFolder (lastUsed, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                               juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

void storePref (juce::PropertiesFile& prefs, juce::StringRef key, const juce::var& value)
{
    prefs.setValue (key, value);
    prefs.saveIfNeeded();
}

void storeLastFileChooserDir (juce::PropertiesFile& prefs, const juce::File& folder)
{
    storePref (prefs, prefKeys::lastFileChooserDir, folder.getFullPathName());
}

//==============================================================================
float clampUiScale (double stored) noexcept
{
    // The value is cast to float only after the finiteness test. A finite double such as 1e300
    // becomes float infinity and clamps to 2.0, while -1e300 clamps to 0.75.
    if (! std::isfinite (stored))
        return prefDefaults::uiScale;

    const auto scale = (float) stored;

    if (scale < minUiScale)
        return minUiScale;

    if (scale > maxUiScale)
        return maxUiScale;

    return scale;
}

WindowSize windowSizeForScale (float scale) noexcept
{
    // Scale 1.5 gives 1830 × 954.
    return { juce::roundToInt ((float) designWidth * scale),
             juce::roundToInt ((float) designHeight * scale) };
}

float scaleForWidth (int width) noexcept
{
    // 1830 gives 1.5, and 3000 gives about 2.459 because the result is not clamped.
    return (float) width / (float) designWidth;
}

WindowLimits windowLimits() noexcept
{
    // 1220 × 3 / 4 = 915 and 636 × 3 / 4 = 477, both exact in integer arithmetic; the maximum is
    // 2440 × 1272.
    return { designWidth * 3 / 4, designHeight * 3 / 4, designWidth * 2, designHeight * 2 };
}

double windowAspectRatio() noexcept
{
    return (double) designWidth / (double) designHeight;
}

void applyWindowConstraints (juce::ComponentBoundsConstrainer& constrainer)
{
    const auto limits = windowLimits();
    constrainer.setFixedAspectRatio (windowAspectRatio());
    constrainer.setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
}

EditorBands layoutEditorBands (juce::Rectangle<int> content) noexcept
{
    // On the 1220 × 636 canvas the top bar spans y 20 to 58. The bottom 58 px are dropped, which
    // leaves the EQ panel at y 58 with height 636 − 20 − 38 − 58 = 520.
    content.removeFromTop (20);
    EditorBands bands;
    bands.topBar = content.removeFromTop (38);
    content.removeFromBottom (58);
    bands.eqPanel = content;
    return bands;
}
} // namespace kelm
