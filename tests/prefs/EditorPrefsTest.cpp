/*
 * Tests the editor preferences. The shared settings file lives in the user's home, and the readers
 * fall back to each option's default on missing or unreadable text. The chooser start folder
 * prefers the last folder, then documents, then home. Window sizing converts between a UI scale
 * and a window size built from a 1220 x 636 design size, with the scale held between 0.75 and 2.
 * The AppPrefsFile fixture works on the real shared object but refuses to run unless home is the
 * temporary folder, and it empties both file and memory around each test; the other tests feed
 * plain PropertySets to the readers and never touch that file.
 */
#include "editor/prefs/EditorPrefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
using namespace kelm;

// The JUCE home location, which the test main points at a fresh temporary folder through HOME
// before any test runs.
juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

/** Puts the shared preferences back to "no file on disk, nothing in memory". */
class AppPrefsFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // Refuse to run against anything but the temporary home the test main made.
        ASSERT_TRUE (homeFolder().getFullPathName().startsWith ("/tmp/kelm-prefs-home-"));
        // The settings file must also lie inside that home, so the deletes below only ever remove
        // a file this run created.
        ASSERT_TRUE (getAppPrefs().getFile().isAChildOf (homeFolder()));
        // Every test starts with no file on disk and nothing in memory.
        forgetEverything();
    }

    // Clears again so the next test starts from the same empty state.
    void TearDown() override { forgetEverything(); }

    static void forgetEverything()
    {
        // Saving the cleared set first leaves nothing pending for a later save to write.
        getAppPrefs().clear();
        getAppPrefs().saveIfNeeded();
        // Deleting before the reload leaves the reload no file to read.
        getAppPrefs().getFile().deleteFile();
        getAppPrefs().reload();
    }

    /** Writes the file as another process (or an earlier run) would have left it. */
    static void writeFileAndReload (const std::string& content)
    {
        // Clears first, so nothing left in memory can later be saved over the content written
        // below.
        forgetEverything();
        auto file = getAppPrefs().getFile();
        // On a fresh home the settings folder may not exist yet.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
        // Makes the shared object read what was just written.
        getAppPrefs().reload();
    }

    static std::string storedScaleDocument (const juce::String& value)
    {
        // Builds the file's layout: a PROPERTIES root with one VALUE child whose name and val
        // attributes hold the scale text.
        juce::XmlElement root ("PROPERTIES");
        auto* entry = root.createNewChildElement ("VALUE");
        entry->setAttribute ("name", prefKeys::uiScale);
        entry->setAttribute ("val", value);
        return root.toString().toStdString();
    }

    /** What a fresh reader of the file on disk sees, independent of the shared object. */
    static std::unique_ptr<juce::PropertiesFile> readBackFromDisk()
    {
        // A second PropertiesFile built from the same options reads the file afresh, so a value
        // held only in the shared object's memory would not show.
        return std::make_unique<juce::PropertiesFile> (appPrefsOptions());
    }
};

TEST_F (AppPrefsFile, IsOneSharedKelmSettingsFileInTheUsersHome)
{
    // Each call returns the same object.
    EXPECT_EQ (&getAppPrefs(), &getAppPrefs());
    EXPECT_EQ (getAppPrefs().getFile(), homeFolder().getChildFile (".Kelm").getChildFile ("Kelm.settings"));

    // Key names are case-sensitive: a differently spelt key is a different preference.
    storePref (getAppPrefs(), "UISCALE", 1.5);
    // "UISCALE" differs only in case, so the stored 1.5 is ignored and the scale keeps its default
    // of 1.0.
    EXPECT_EQ (readUiScale (getAppPrefs()), 1.0f);
}

TEST_F (AppPrefsFile, NoFileGivesEveryDefaultAndTheFirstWriteCreatesIt)
{
    // SetUp has deleted the file, so every reader below sees its default.
    ASSERT_FALSE (getAppPrefs().getFile().exists());

    EXPECT_EQ (readUiScale (getAppPrefs()), 1.0f);
    EXPECT_FALSE (readPerfMode (getAppPrefs()));
    EXPECT_TRUE (readShowBranding (getAppPrefs()));
    EXPECT_TRUE (readShowInSpec (getAppPrefs()));
    EXPECT_TRUE (readShowOutSpec (getAppPrefs()));
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // No folder has been stored, so the given fallback comes back.
    EXPECT_EQ (readLastFileChooserDir (getAppPrefs(), documents), documents);

    // The default window stores its scale straight away, without the deferred-save delay.
    const auto size = windowSizeForScale (readUiScale (getAppPrefs()));
    // Scale 1.0 opens at width 1220, which maps back to 1.0. The file check right after shows that
    // storePref writes to disk at once.
    storePref (getAppPrefs(), prefKeys::uiScale, (double) scaleForWidth (size.width));

    ASSERT_TRUE (getAppPrefs().getFile().existsAsFile());
    const auto xml = juce::parseXML (getAppPrefs().getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    EXPECT_EQ (readBackFromDisk()->getDoubleValue (prefKeys::uiScale), 1.0);
}

TEST_F (AppPrefsFile, StoredScaleIsClampedAndTheOpenedWidthIsWhatGoesBack)
{
    struct Case
    {
        const char* stored;
        WindowSize opened;
        double writtenBack;
    };

    // The stored scale is clamped before sizing, and what is written back comes from the opened
    // width. For example, 1.001 opens at 1221 x 637 (1220 x 1.001 = 1221.22 and 636 x 1.001 =
    // 636.64, rounded), so 1221 / 1220 is stored, not 1.001.
    const Case cases[] = {
        { "3.0", { 2440, 1272 }, 2.0 },
        { "0.5", { 915, 477 }, 0.75 },
        { "1.001", { 1221, 637 }, (double) (1221.0f / 1220.0f) },
        { "1.5", { 1830, 954 }, 1.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        writeFileAndReload (storedScaleDocument (c.stored));

        const auto opened = windowSizeForScale (readUiScale (getAppPrefs()));
        EXPECT_EQ (opened, c.opened);

        // Stores the scale for the opened width, not the text that was read.
        storePref (getAppPrefs(), prefKeys::uiScale, (double) scaleForWidth (opened.width));
        EXPECT_DOUBLE_EQ (readBackFromDisk()->getDoubleValue (prefKeys::uiScale), c.writtenBack);
    }

    // Pins that quotient, showing that the value written back differs from the stored 1.001.
    EXPECT_NEAR (1221.0f / 1220.0f, 1.0008197, 1e-7);
}

TEST_F (AppPrefsFile, UnreadableFileGivesTheDefaults)
{
    // Non-XML text, XML cut off mid-element, raw bytes and an empty file. The explicit length of
    // 11 keeps the embedded zero byte, which would otherwise end the string early.
    const std::string contents[] = { "not xml at all", "<PROPERTIES><VALUE name=\"uiScale\"",
                                     std::string ("\xff\xfe\x00\x01garbage", 11), "" };

    for (const auto& content : contents)
    {
        // Traced by size, since some of these contents do not print.
        SCOPED_TRACE (juce::String (content.size()) + " bytes");
        writeFileAndReload (content);
        EXPECT_EQ (readUiScale (getAppPrefs()), 1.0f);
        EXPECT_FALSE (readPerfMode (getAppPrefs()));
        EXPECT_TRUE (readShowBranding (getAppPrefs()));
    }
}

TEST_F (AppPrefsFile, LastFileChooserDirGoesThroughTheFile)
{
    // A folder inside the temporary home, so creating and deleting it touches nothing else.
    const auto folder = homeFolder().getChildFile ("exports");
    ASSERT_TRUE (folder.createDirectory());

    storeLastFileChooserDir (getAppPrefs(), folder);
    // The stored text is the folder's full path.
    EXPECT_EQ (readBackFromDisk()->getValue (prefKeys::lastFileChooserDir), folder.getFullPathName());
    // Read through a fresh reader, the stored folder wins, so the empty fallback is never used.
    EXPECT_EQ (readLastFileChooserDir (*readBackFromDisk(), juce::File()), folder);

    // A folder removed since it was stored is not offered again.
    ASSERT_TRUE (folder.deleteRecursively());
    // Once the folder is gone, the fallback passed in is returned instead.
    EXPECT_EQ (readLastFileChooserDir (getAppPrefs(), homeFolder()), homeFolder());
}

//==============================================================================
struct BoolOption
{
    // Key under which the option is stored.
    const char* key;
    // Value read when the key is absent or its text is not read as a bool.
    bool fallback;
    std::function<bool (const juce::PropertySet&)> read;
};

TEST (BoolOptions, DefaultsAndWhatEachStoredTextMeans)
{
    const BoolOption options[] = {
        { prefKeys::perfMode, false, readPerfMode },
        { prefKeys::showBranding, true, readShowBranding },
        { prefKeys::showInSpec, true, readShowInSpec },
        { prefKeys::showOutSpec, true, readShowOutSpec },
    };

    // nullptr stands for the stored text being the option's own default.
    struct Case
    {
        const char* stored;
        const bool* expected;
    };

    // Static so their addresses can be kept in the rows below.
    static constexpr bool on = true, off = false;
    // Whole numbers with optional surrounding spaces count as on when nonzero and off when zero,
    // and true or false are read in any case. Anything else gives the option's default, so "yes"
    // reads as off for perfMode but as on for showBranding.
    const Case cases[] = {
        { "1", &on },       { "0", &off },     { " 1 ", &on },   { "-1", &on },      { "2", &on },
        { "true", &on },    { "FALSE", &off }, { "", nullptr },  { "yes", nullptr }, { "on", nullptr },
        { "0.5", nullptr }, { "1x", nullptr }, { "-", nullptr },
    };

    for (const auto& option : options)
    {
        SCOPED_TRACE (option.key);
        // An empty set must give the fallback.
        const juce::PropertySet absent;
        EXPECT_EQ (option.read (absent), option.fallback);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.stored);
            juce::PropertySet prefs;
            prefs.setValue (option.key, c.stored);
            EXPECT_EQ (option.read (prefs), c.expected != nullptr ? *c.expected : option.fallback);
        }

        // What the buttons write reads back unchanged.
        for (const bool value : { true, false })
        {
            juce::PropertySet prefs;
            // Stores a bool directly, as the buttons do, rather than text.
            prefs.setValue (option.key, value);
            EXPECT_EQ (option.read (prefs), value);
        }
    }
}

TEST (UiScale, StoredTextIsReadStrictlyAndClamped)
{
    struct Case
    {
        const char* stored;
        float expected;
    };

    // The stored text may carry surrounding spaces and an exponent, and finite values are clamped
    // to 0.75 to 2, so "1e300" gives 2. "1e999" overflows and, like nan, inf, a comma decimal or
    // trailing letters, gives the default of 1.0.
    const Case cases[] = {
        { "1.25", 1.25f },  { " 1.5 ", 1.5f },   { "1e0", 1.0f },  { "2", 2.0f },    { "0.75", 0.75f },
        { "2.0001", 2.0f }, { "0.7499", 0.75f }, { "0", 0.75f },   { "-3", 0.75f },  { "1e300", 2.0f },
        { "", 1.0f },       { "abc", 1.0f },     { "1.5x", 1.0f }, { "1,5", 1.0f },  { "-", 1.0f },
        { ".", 1.0f },      { "nan", 1.0f },     { "inf", 1.0f },  { "-inf", 1.0f }, { "1e999", 1.0f },
    };

    EXPECT_EQ (readUiScale (juce::PropertySet()), 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        juce::PropertySet prefs;
        prefs.setValue (prefKeys::uiScale, c.stored);
        EXPECT_EQ (readUiScale (prefs), c.expected);
    }

    // A NaN or a negative infinity becomes 1.0, not a bound.
    EXPECT_EQ (clampUiScale (std::numeric_limits<double>::quiet_NaN()), 1.0f);
    EXPECT_EQ (clampUiScale (-std::numeric_limits<double>::infinity()), 1.0f);
}

TEST (LastFileChooserDir, OnlyAnExistingAbsoluteFolderIsUsed)
{
    const auto fallback = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto existing = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // A real file, so that a stored path naming a file rather than a folder can be tested.
    const auto aFile = existing.getNonexistentChildFile ("kelm-prefs", ".txt");
    ASSERT_TRUE (aFile.replaceWithText ("x"));

    struct Case
    {
        juce::String stored;
        juce::File expected;
    };

    // Only an absolute path to an existing directory is used; relative paths, empty text, missing
    // folders and a file path give the fallback.
    const Case cases[] = {
        { existing.getFullPathName(), existing },
        { "", fallback },
        { "relative/folder", fallback },
        { "exports", fallback },
        { existing.getChildFile ("kelm-no-such-folder").getFullPathName(), fallback },
        { aFile.getFullPathName(), fallback },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        juce::PropertySet prefs;
        prefs.setValue (prefKeys::lastFileChooserDir, c.stored);
        EXPECT_EQ (readLastFileChooserDir (prefs, fallback), c.expected);
    }

    EXPECT_EQ (readLastFileChooserDir (juce::PropertySet(), fallback), fallback);
    // Removes the file created above.
    aFile.deleteFile();
}

TEST (ChooserStartFolder, TheLastFolderElseDocumentsElseHome)
{
    // A unique folder under temp, so each case controls which of its paths exist.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kelm-chooser-start", {});
    const auto last = root.getChildFile ("last");
    const auto documents = root.getChildFile ("Documents");
    const auto home = root.getChildFile ("home");
    const auto aFile = root.getChildFile ("file.xml");
    const auto missing = root.getChildFile ("missing");
    ASSERT_TRUE (last.createDirectory() && documents.createDirectory() && home.createDirectory());
    ASSERT_TRUE (aFile.replaceWithText ("x"));

    struct Case
    {
        const char* what;
        juce::File lastUsed, documents, expected;
    };
    // The last folder wins if it is a directory, then documents if it is a directory, and home
    // otherwise.
    const Case cases[] = {
        { "last folder there", last, documents, last },
        { "last folder gone", missing, documents, documents },
        { "never used", juce::File(), documents, documents },
        { "last is a file", aFile, documents, documents },
        { "no documents folder", missing, missing, home },
        { "documents is a file", juce::File(), aFile, home },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooserStartFolder (c.lastUsed, c.documents, home), c.expected) << c.what;

    // The user's own folders: the temporary home has a Documents folder or not.
    const auto userDocuments = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The one-argument form uses the user's own documents and home; the temporary home may or may
    // not have a documents folder.
    EXPECT_EQ (chooserStartFolder (missing), userDocuments.isDirectory() ? userDocuments : homeFolder());
    // An existing last folder is returned whatever documents and home are.
    EXPECT_EQ (chooserStartFolder (last), last);
    root.deleteRecursively();
}

//==============================================================================
TEST (WindowSizing, SizeForScale)
{
    struct Case
    {
        float scale;
        WindowSize size;
    };

    // The size is the 1220 x 636 design size times the scale, rounded: 0.75 gives 915 x 477 and
    // 1.001 gives 1221 x 637.
    const Case cases[] = {
        { 1.0f, { 1220, 636 } },  { 1.001f, { 1221, 637 } }, { 0.75f, { 915, 477 } },
        { 2.0f, { 2440, 1272 } }, { 1.5f, { 1830, 954 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        EXPECT_EQ (windowSizeForScale (c.scale), c.size);
    }
}

TEST (WindowSizing, EveryAllowedWidthReopensAtTheSameWidth)
{
    const auto limits = windowLimits();

    // Every whole width in the limits must survive width to scale to clamp to width, so no width a
    // user drags to can reopen one pixel off.
    for (int width = limits.minWidth; width <= limits.maxWidth; ++width)
    {
        const auto stored = (double) scaleForWidth (width);
        ASSERT_EQ (windowSizeForScale (clampUiScale (stored)).width, width) << "width " << width;
    }

    // A width outside the limits is stored as it is and clamped only when reopened.
    EXPECT_EQ (scaleForWidth (3660), 3.0f);
    // The clamp to 2.0 on reopening brings it back to 2440 x 1272.
    EXPECT_EQ (windowSizeForScale (clampUiScale (scaleForWidth (3660))), (WindowSize{ 2440, 1272 }));
}

TEST (WindowSizing, ConstrainerKeepsTheRatioAndTheLimits)
{
    juce::ComponentBoundsConstrainer constrainer;
    // The limits are the design size at scales 0.75 and 2, and the ratio is the design size's own.
    applyWindowConstraints (constrainer);

    EXPECT_EQ (constrainer.getMinimumWidth(), 915);
    EXPECT_EQ (constrainer.getMinimumHeight(), 477);
    EXPECT_EQ (constrainer.getMaximumWidth(), 2440);
    EXPECT_EQ (constrainer.getMaximumHeight(), 1272);
    EXPECT_DOUBLE_EQ (constrainer.getFixedAspectRatio(), 1220.0 / 636.0);

    struct Case
    {
        int width, height;
        int expectedWidth;
    };

    // Corner drags from the design size; heights follow the ratio.
    const Case cases[] = {
        { 5000, 3000, 2440 }, { 400, 200, 915 }, { 1500, 636, 1500 }, { 2440, 1272, 2440 }, { 915, 477, 915 },
    };

    const juce::Rectangle<int> screen (0, 0, 8000, 8000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        juce::Rectangle<int> bounds (100, 100, c.width, c.height);
        // The previous bounds are the design size, and the flags stretch the bottom and right
        // edges only, as a bottom-right corner drag does.
        constrainer.checkBounds (bounds, { 100, 100, 1220, 636 }, screen, false, false, true, true);

        // One pixel of slack allows for rounding when the ratio is applied.
        EXPECT_NEAR (bounds.getWidth(), c.expectedWidth, 1);
        EXPECT_GE (bounds.getWidth(), 915);
        EXPECT_LE (bounds.getWidth(), 2440);
        EXPECT_GE (bounds.getHeight(), 477);
        EXPECT_LE (bounds.getHeight(), 1272);
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 1220.0 / 636.0, 0.005);
    }
}

TEST (EditorBandsLayout, BandsAreCutInOrderAndClipped)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> topBar;
        juce::Rectangle<int> eqPanel;
    };

    // The top bar starts at y 20 and is 38 tall, with the panel below it from 58. At heights 636
    // and 140, 58 pixels stay below the panel; at 100 the panel shrinks to zero, at 50 the top bar
    // is cut to 30, and at 10 the top bar starts at 10 with no height.
    const Case cases[] = {
        { 636, { 0, 20, 1220, 38 }, { 0, 58, 1220, 520 } }, { 140, { 0, 20, 1220, 38 }, { 0, 58, 1220, 24 } },
        { 100, { 0, 20, 1220, 38 }, { 0, 58, 1220, 0 } },   { 50, { 0, 20, 1220, 30 }, { 0, 50, 1220, 0 } },
        { 10, { 0, 10, 1220, 0 }, { 0, 10, 1220, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        const auto bands = layoutEditorBands ({ 0, 0, 1220, c.height });
        EXPECT_EQ (bands.topBar, c.topBar);
        EXPECT_EQ (bands.eqPanel, c.eqPanel);
    }
}
} // namespace
