// kelm-snapshot: opens Kelm's editor in a real window and writes a picture of it as PNG.
//
//   kelm-snapshot --out editor.png [--scale 1.0] [--set <parameter id>=<value>]...
//                 [--pref <key>=<value>]...
//
// --scale is the window scale (0.75 … 2.0), --set gives a parameter its plain value
// before the editor opens, --pref stores a user preference first. The preferences
// live in a temporary home folder, never the user's own. Exits non-zero when the
// picture could not be made or written.
#include "EditorHandle.h"
#include "XvfbDisplay.h"

#include "EditorPrefs.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <cstdio>
#include <memory>

namespace
{
struct Options
{
    juce::File out;
    float scale = 1.0f;
    juce::StringPairArray parameters;
    juce::StringPairArray prefs;
};

bool splitPair (const juce::String& text, juce::StringPairArray& into)
{
    if (! text.containsChar ('='))
        return false;
    into.set (text.upToFirstOccurrenceOf ("=", false, false), text.fromFirstOccurrenceOf ("=", false, false));
    return true;
}

bool parseArguments (const juce::StringArray& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto hasValue = i + 1 < args.size();

        if (arg == "--out" && hasValue)
            options.out = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (arg == "--scale" && hasValue)
            options.scale = args[++i].getFloatValue();
        else if (arg == "--set" && hasValue)
        {
            if (! splitPair (args[++i], options.parameters))
                return false;
        }
        else if (arg == "--pref" && hasValue)
        {
            if (! splitPair (args[++i], options.prefs))
                return false;
        }
        else
            return false;
    }
    return options.out != juce::File();
}

int run (const Options& options)
{
    auto& prefs = kelm::getAppPrefs();
    for (const auto& key : options.prefs.getAllKeys())
        prefs.setValue (key, options.prefs[key]);
    prefs.setValue (kelm::prefKeys::uiScale, (double) options.scale);
    prefs.saveIfNeeded();

    KelmAudioProcessor processor;
    for (const auto& id : options.parameters.getAllKeys())
    {
        auto* parameter = processor.apvts.getParameter (id);
        if (parameter == nullptr)
        {
            std::fprintf (stderr, "kelm-snapshot: no parameter \"%s\"\n", id.toRawUTF8());
            return 2;
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (options.parameters[id].getFloatValue()));
    }

    kelm::test::EditorPtr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->addToDesktop (0);
    editor->setVisible (true);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    editor.reset();

    if (! options.out.getParentDirectory().createDirectory())
        return 3;

    options.out.deleteFile();
    juce::FileOutputStream stream (options.out);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::fprintf (stderr, "kelm-snapshot: cannot write %s\n", options.out.getFullPathName().toRawUTF8());
        return 3;
    }

    std::printf ("%s: %d x %d\n", options.out.getFullPathName().toRawUTF8(), image.getWidth(),
                 image.getHeight());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    if (! parseArguments (args, options))
    {
        std::fprintf (stderr, "usage: kelm-snapshot --out FILE.png [--scale S] [--set ID=VALUE]... "
                              "[--pref KEY=VALUE]...\n");
        return 64;
    }

    const kelm::test::TemporaryHome home;
    const kelm::test::XvfbDisplay display;
    if (! display.isAvailable())
    {
        std::fprintf (stderr, "kelm-snapshot: no X display: %s\n", display.getError().c_str());
        return 1;
    }

    kelm::test::installHostXErrorHandler();
    const juce::ScopedJuceInitialiser_GUI juce;
    return run (options);
}
