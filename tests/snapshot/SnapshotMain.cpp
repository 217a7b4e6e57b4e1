// kelm-snapshot: opens Kelm's editor in a real window and writes a picture of it as PNG.
//
//   kelm-snapshot --out editor.png [--scale 1.0] [--set <parameter id>=<value>]...
//                 [--pref <key>=<value>]... [--link | --unlink] [--channel A|B]
//                 [--no-spectra] [--signal tones] [--hover <x>,<y>]
//                 [--reference <reference.png>]
//
// --scale is the window scale (0.75 … 2.0). --set gives a parameter its plain value
// before the editor opens and again once it is open, after --link, --unlink and
// --channel. --pref stores a user preference first. --link and --unlink click the EQ
// panel's link on or off once the editor is open (linking copies channel A to B);
// --channel picks the channel being edited. --no-spectra hides both spectra. --signal plays a test signal through
// the plug-in at 48 kHz (a low, a middle and a high tone over a little noise) and lets
// the spectra take it in, so the picture shows them. --hover shows the read-out for the
// pointer at (x, y) in the EQ panel. The preferences live in a temporary home folder,
// never the user's own. --reference compares the picture with a reference picture made
// earlier by this program: it passes (printing "matches its reference") when at most
// maxDifferingPixels pixels differ by more than pixelTolerance in any channel, and
// fails otherwise, so that a visible change of the editor fails until the reference is
// deliberately renewed. With KELM_RENEW_SNAPSHOTS=1 in the environment the picture is
// written over the reference instead. Exits non-zero when the picture could not be
// made or written, or does not match its reference.
#include "EditorHandle.h"
#include "XvfbDisplay.h"

#include "editor/PluginEditor.h"
#include "editor/panel/GraphGeometry.h"
#include "editor/panel/SpectrumView.h"
#include "editor/prefs/EditorPrefs.h"
#include "processor/PluginProcessor.h"

#include <cmath>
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
    bool link = false;
    bool unlink = false;
    int channel = 0;
    bool hideSpectra = false;
    bool signal = false;
    bool hover = false;
    juce::Point<int> hoverPos;
    juce::File reference;
};

/** How far a channel of a pixel may stray from the reference (the renderer's rounding)
    and how many pixels may stray further: a few, never a handle, a line or a label. */
constexpr int pixelTolerance = 8;
constexpr int maxDifferingPixels = 24;

/** Pixels of two pictures of one size that differ by more than the tolerance in any
    channel; every pixel when the sizes differ. */
int countDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y);
            const auto cb = pb.getPixelColour (x, y);
            const auto off = [] (juce::uint8 u, juce::uint8 v) { return std::abs (u - v) > pixelTolerance; };
            if (off (ca.getRed(), cb.getRed()) || off (ca.getGreen(), cb.getGreen())
                || off (ca.getBlue(), cb.getBlue()) || off (ca.getAlpha(), cb.getAlpha()))
                ++count;
        }
    return count;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

/** Compares the picture with its reference, or renews the reference; 0 when it holds. */
int checkReference (const juce::Image& image, const juce::File& reference)
{
    if (juce::SystemStats::getEnvironmentVariable ("KELM_RENEW_SNAPSHOTS", {}).isNotEmpty())
    {
        if (! writePng (image, reference))
        {
            std::fprintf (stderr, "kelm-snapshot: cannot write %s\n",
                          reference.getFullPathName().toRawUTF8());
            return 3;
        }
        std::printf ("renewed its reference %s\n", reference.getFullPathName().toRawUTF8());
        return 0;
    }

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    if (! expected.isValid())
    {
        std::fprintf (stderr, "kelm-snapshot: cannot read the reference %s\n",
                      reference.getFullPathName().toRawUTF8());
        return 4;
    }
    const auto differing = countDifferingPixels (image, expected);
    if (differing > maxDifferingPixels)
    {
        std::printf ("%d pixels differ from its reference %s (at most %d may)\n", differing,
                     reference.getFullPathName().toRawUTF8(), maxDifferingPixels);
        return 5;
    }
    std::printf ("matches its reference (%d pixels differ)\n", differing);
    return 0;
}

/** The test signal: three tones over a little white noise, the same on both channels,
    played at this rate in blocks of this size. */
constexpr double signalRate = 48000.0;
constexpr int signalBlock = 512;
/** Enough blocks for the spectra to settle on the signal. */
constexpr int signalAnalyses = 8;
struct Tone
{
    double freq, amplitude;
};
constexpr Tone signalTones[] = { { 110.0, 0.5 }, { 1000.0, 0.25 }, { 6000.0, 0.1 } };
constexpr float signalNoise = 0.02f;

/** Plays the test signal through the processor with the editor open, and ticks the EQ
    panel's spectrum timer once per analysis block, as its timer would. */
void playSignal (KelmAudioProcessor& processor, OutFilterRow& row)
{
    juce::AudioBuffer<float> buffer (2, signalBlock);
    juce::MidiBuffer midi;
    juce::Random noise (1);
    int64_t n = 0;
    const int blocksPerAnalysis = kelm::graph::spectrumFftSize / signalBlock;

    for (int block = 0; block < signalAnalyses * blocksPerAnalysis; ++block)
    {
        for (int i = 0; i < signalBlock; ++i, ++n)
        {
            double v = 0.0;
            for (const auto& tone : signalTones)
                v += tone.amplitude
                     * std::sin (juce::MathConstants<double>::twoPi * tone.freq * (double) n / signalRate);
            const auto sample = (float) v + signalNoise * (2.0f * noise.nextFloat() - 1.0f);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        processor.processBlock (buffer, midi);
        if ((block + 1) % blocksPerAnalysis == 0)
            row.timerCallback();
    }
}

/** Gives each --set parameter its plain value; false, with a message, for an unknown ID. */
bool applyParameters (KelmAudioProcessor& processor, const Options& options)
{
    for (const auto& id : options.parameters.getAllKeys())
    {
        auto* parameter = processor.parameterState().getParameter (id);
        if (parameter == nullptr)
        {
            std::fprintf (stderr, "kelm-snapshot: no parameter \"%s\"\n", id.toRawUTF8());
            return false;
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (options.parameters[id].getFloatValue()));
    }
    return true;
}

/** Shows the read-out as the pointer at `pos` over an empty part of the graph would. */
void showReadout (OutFilterRow& row, juce::Point<int> pos)
{
    const auto layout = kelm::graph::layoutForPanel (row.getWidth(), row.getHeight());
    row.hoverActive = true;
    row.hoverPos = pos;
    row.hoverFreq = kelm::graph::xToFrequency (layout, (float) pos.x);
    row.hoverDb = kelm::graph::yToLevel (layout, (float) pos.y);
}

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
        else if (arg == "--link")
            options.link = true;
        else if (arg == "--unlink")
            options.unlink = true;
        else if (arg == "--no-spectra")
            options.hideSpectra = true;
        else if (arg == "--channel" && hasValue && (args[i + 1] == "A" || args[i + 1] == "B"))
            options.channel = args[++i] == "B" ? 1 : 0;
        else if (arg == "--signal" && hasValue && args[i + 1] == "tones")
        {
            options.signal = true;
            ++i;
        }
        else if (arg == "--hover" && hasValue && args[i + 1].containsChar (','))
        {
            const auto& pos = args[++i];
            options.hover = true;
            options.hoverPos = { pos.upToFirstOccurrenceOf (",", false, false).getIntValue(),
                                 pos.fromFirstOccurrenceOf (",", false, false).getIntValue() };
        }
        else if (arg == "--reference" && hasValue)
            options.reference = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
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
    if (options.signal)
    {
        // As a host does: the rate and block size first, then the preparation.
        processor.setRateAndBufferSizeDetails (signalRate, signalBlock);
        processor.prepareToPlay (signalRate, signalBlock);
    }
    if (! applyParameters (processor, options))
        return 2;

    kelm::test::EditorPtr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->addToDesktop (0);
    editor->setVisible (true);

    auto& row = dynamic_cast<KelmAudioProcessorEditor&> (*editor).outFilterRow;
    if (options.link || options.unlink)
        row.setLinked (options.link);
    if (options.channel == 1 && row.controls().tabB.onClick != nullptr)
        row.controls().tabB.onClick();
    // Linking copies channel A's mode and delta to B, and unlinking does not give them
    // back: the values are given once more, so that every one holds in the picture
    // (a value given to one channel of a linked pair ends the link, as it would from a host).
    applyParameters (processor, options);
    // The buttons follow their parameters through the message queue, which the picture
    // does not wait for: they are brought up to date here.
    row.syncDeltaButtonsFromParam();
    row.syncEqModeXButtonFromParam();
    if (options.hideSpectra)
    {
        row.setInputSpectrumVisible (false);
        row.setOutputSpectrumVisible (false);
    }
    if (options.signal)
        playSignal (processor, row);
    if (options.hover)
        showReadout (row, options.hoverPos);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    editor.reset();

    if (! writePng (image, options.out))
    {
        std::fprintf (stderr, "kelm-snapshot: cannot write %s\n", options.out.getFullPathName().toRawUTF8());
        return 3;
    }

    std::printf ("%s: %d x %d\n", options.out.getFullPathName().toRawUTF8(), image.getWidth(),
                 image.getHeight());
    return options.reference == juce::File() ? 0 : checkReference (image, options.reference);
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
        std::fprintf (
            stderr,
            "usage: kelm-snapshot --out FILE.png [--scale S] [--set ID=VALUE]... "
            "[--pref KEY=VALUE]... [--link | --unlink] [--channel A|B] [--no-spectra] [--signal tones] "
            "[--hover X,Y] [--reference REFERENCE.png]\n");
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
