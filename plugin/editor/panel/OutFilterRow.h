#pragma once

#include "dsp/Parameters.h"
#include "editor/panel/ControlColumn.h"
#include "editor/panel/GraphEditing.h"
#include "editor/panel/GraphPainter.h"
#include "editor/panel/LinkState.h"
#include "editor/panel/PanelParameters.h"
#include "editor/panel/UserEdit.h"
#include "editor/widgets/DragTooltipProvider.h"
#include "editor/widgets/KelmSlider.h"
#include "processor/SpectrumTap.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelm::panel
{
/** The processor's spectrum taps the panel shows; not owned. Without a tap its spectrum
    is simply not drawn. */
struct SpectrumTaps
{
    SpectrumTap* input = nullptr;
    SpectrumTap* output = nullptr;
};
} // namespace kelm::panel

/** The EQ panel: both channels' equalisers in one graph, and the control column
    (kelm::panel::ControlColumn: the channel tabs, Link, the L/R–M/S switch, the mix knob
    with its captions, and the delta and P/X buttons). It works in design coordinates
    (1220 × 520); the editor scales it with the window.

    The panel edits the eleven continuous filter parameters of the channel being edited
    through eleven invisible sliders bound by attachments; every other control writes its
    parameter directly. It writes parameters only when the user edits in it, and each
    edit is one host gesture over everything it writes (so one undo step); changes from
    the host, presets, undo and state restores only change what it shows. The link and
    M/S rules live in kelm::panel::LinkState. Implementation: structure, binding and
    painting in OutFilterRow.cpp (the graph's layers are kelm::panel::GraphPainter's), the
    spectra in PanelSpectra.cpp and mouse editing in GraphMouse.cpp. */
class OutFilterRow : public juce::Component,
                     public juce::TooltipClient,
                     public DragTooltipProvider,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public juce::Timer
{
public:
    /** The strip parameter IDs the editor hands over: stem by stem in host order, strip
        A before strip B (outHpA, outHpB, outHpQA, …), 26 in all. */
    static constexpr int numParameterIds = kelm::numStrips * kelm::numStripParams;
    static const juce::StringArray& eqParameterIds();

    /** The eleven continuous filter roles carried by the hidden sliders. */
    static constexpr int numRoles = kelm::panel::numFilterRoles;

    using SpectrumTaps = kelm::panel::SpectrumTaps;

    OutFilterRow (const juce::String& title, juce::AudioProcessorValueTreeState& state,
                  const juce::StringArray& parameterIds, SpectrumTaps taps = {});
    ~OutFilterRow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;
    bool isDraggingForTooltip() const override;
    juce::String getDragTooltip() const override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    //==============================================================================
    void rebindAttachments();
    /** The user switches the link on (channel B takes channel A's values) or off
        (channel B gets back what it held when the link began). */
    void setLinked (bool on);
    /** "msMode" stands at `ms`, whoever set it: the labels follow, and the link shows
        what holds. Writes nothing. */
    void onMsModeChanged (bool ms);
    /** The user edits channel `channel` (a tab click); refused for B while linked. */
    void selectChannel (int channel);
    // User edits, each one gesture over all it writes. While linked, what they write
    // to channel A goes to channel B too.
    void copyChannelParams (int from, int to);
    void resetChannelDefaults (int channel);
    void resetBellTrio (int channel);
    void syncEqModeXButtonFromParam();
    void syncDeltaButtonsFromParam();
    void updateDeltaTooltips();

    /** Shows or hides the input (pre-EQ) and output (post-EQ) spectrum; a shown spectrum
        arms its tap and keeps the 33 ms analysis timer running. */
    void setInputSpectrumVisible (bool shouldShow);
    void setOutputSpectrumVisible (bool shouldShow);

    //==============================================================================
    /** Set by the editor: called with the spectra the user picked. */
    std::function<void (bool showInput, bool showOutput)> onSpectrumVisibilityChanged;

    juce::AudioProcessorValueTreeState& apvts;
    const juce::String title;

    std::unique_ptr<juce::Drawable> yinyang;
    juce::Image brandingImage;

    bool showBranding = true;
    bool showInputSpectrum = false;
    bool showOutputSpectrum = false;

    /** The cursor read-out over an empty part of the graph. */
    bool hoverActive = false;
    float hoverFreq = 0.0f;
    float hoverDb = 0.0f;
    juce::Point<int> hoverPos;
    /** The panel's area the read-out was last shown in; empty while it is not shown. A
        move repaints only this and the read-out's new area. */
    juce::Rectangle<int> hoverArea;

    std::array<KelmSlider, numRoles> paramSliders;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numRoles>
        paramAttachments;

    /** The tabs, Link, the L/R–M/S switch, the mix knob and the delta and P/X buttons. */
    kelm::panel::ControlColumn& controls() noexcept { return column; }

    /** The link and the labelling as shown, and what the user's clicks write. */
    const kelm::panel::LinkState& linkState() const noexcept { return link; }
    bool isLinked() const noexcept { return link.isLinked(); }
    bool isMidSide() const noexcept { return link.isMidSide(); }
    /** The channel being edited: 0 for A, 1 for B. */
    int editedChannel() const noexcept { return link.editedChannel(); }

    // Mouse editing
    /** The graph is edited with the mouse (GraphMouse.cpp): a press grabs the
        edited channel's handle under the pointer and a drag moves it through the hidden
        sliders, a double-click resets the filter under the pointer, a popup-menu click
        opens the copy and spectrum menu (over a handle, with an item that opens a dialog
        to type its values), and a move over empty graph shows the read-out. */
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    /** Over a handle the wheel adjusts its Q or tilt gain (shift: a tenth as far); a
        burst of wheel events is one gesture. Over empty graph it does nothing. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** The arrow keys nudge the last handle a press grabbed (shift: finer steps), each
        press one gesture: left and right its frequency, up and down its gain or Q.
        Returns false, leaving the key to the host, for any other key and while no handle
        of the edited channel's mode has been grabbed. */
    bool nudgeKey (const juce::KeyPress& key);

    /** While a handle is grabbed, its values beside it, whatever the pointer does and
        whether or not tooltips are shown; inactive otherwise. */
    kelm::panel::GraphPainter::DragReadout dragReadout() const;
    // End of mouse editing

private:
    kelm::panel::PanelParameters params;
    /** The bypass parameter's value, for dimming the strips while it is on. */
    std::atomic<float>* bypassValue = nullptr;
    const SpectrumTaps taps;
    kelm::panel::ControlColumn column;
    kelm::panel::LinkState link;
    /** The channel the hidden sliders are bound to. */
    int boundChannel = 0;

    /** Writes the current value of hidden slider `role` to channel B while linked. */
    void followLink (int role);

    /** The writes of a new user edit, following the link as it now holds. */
    kelm::panel::EditWrites newWrites() const { return { params, isLinked() }; }
    /** Makes the writes as one user edit (one gesture over them all), then shows the
        link as it holds after them. */
    void commit (const kelm::panel::EditWrites& writes);
    /** Shows the link as it now holds; called after every parameter change. */
    void refreshLink();
    /** Makes the tabs, the B buttons, the Link button and the hidden sliders show the
        link state. */
    void showLinkState();
    /** Makes the labels, the M/S button and the mix knob's reset value show L/R or M/S. */
    void showMidSideLabels();

    // Structure and binding
    void clickDelta (int channel);
    void resetDelta (int channel);
    void clickEqMode (int channel, bool tilt);
    void clickMsButton (bool ms);
    void configureHiddenSliders();
    /** Connects the control column's clicks to the edits they make. */
    void configureControls();

    /** Copied into every posted parameter update, which runs only while the panel lives.
        Made on the message thread so that copying it from any thread is safe. */
    juce::Component::SafePointer<OutFilterRow> self;

    // Painting and spectra (PanelSpectra.cpp)
    /** Runs the analysis timer exactly while either spectrum is shown. */
    void updateSpectrumTimer();
    /** Paints the graph cell from the current parameter values. */
    void paintGraph (juce::Graphics& g);
    /** Both channels' strip parameters, strip A's first in host order; looked up on the
        first paint and then read once per paint. */
    std::array<std::atomic<float>*, numParameterIds> paintValues{};
    kelm::panel::GraphPainter painter;
    /** Counts the changes of the spectra's levels, so the painter builds their paths
        again only after one. */
    juce::uint32 spectrumGeneration = 0;
    // End of painting and spectra

    // Mouse editing: drag state and helpers (GraphMouse.cpp)
    /** The press that began the current drag; its zone is none while nothing is held. */
    kelm::edit::DragStart drag;
    /** The drag's gesture, begun by the first step that changes a value and ended by the
        release: a click on a handle that moves nothing records nothing. */
    std::optional<kelm::panel::UserEdit> dragEdit;
    /** The handle the last press grabbed, which the arrow keys nudge; none until then. */
    kelm::edit::HitZone lastGrabbed = kelm::edit::HitZone::none;
    /** The wheel burst in progress: its gesture, begun by the first event that changes a
        value, and the handle it adjusts. A pause, a press or another handle ends it. */
    std::optional<kelm::panel::UserEdit> wheelEdit;
    kelm::edit::HitZone wheelZone = kelm::edit::HitZone::none;
    juce::TimedCallback wheelPause{ [this] { endWheelBurst(); } };
    void endWheelBurst();
    /** Whether the write would change its hidden slider's value (after the slider's
        limits). */
    bool changesSlider (const kelm::edit::SliderWrite& write) const;
    /** The parameters the writes reach: the edited channel's, and channel B's while
        linked. */
    std::vector<juce::AudioProcessorParameter*> parametersOf (const kelm::edit::SliderWrite* first,
                                                              const kelm::edit::SliderWrite* last) const;
    /** Writes through the hidden slider, channel B following while linked. */
    void writeSlider (const kelm::edit::SliderWrite& write);
    /** The graph's layout at the panel's current size. */
    kelm::graph::Layout graphLayout() const noexcept;
    /** The edited channel's filter values, read from its parameters. */
    kelm::StripSettings editedValues() const;
    /** The drag read-out for the edited channel at `values`. */
    kelm::panel::GraphPainter::DragReadout dragReadout (const kelm::StripSettings& values) const;
    /** Hides the cursor read-out, repainting only where it was. */
    void hideHoverReadout();
    /** The tooltip of the handle under the mouse, or empty. */
    juce::String handleTooltipAtMouse() const;
    /** Opens the graph's menu at the mouse, for a popup-menu click at `position`
        (`beneath`: with Ctrl or Cmd, as a press). */
    void showGraphMenu (juce::Point<int> position, bool beneath);
    /** `handle`: what the click that opened the menu was over. */
    void applyGraphMenuResult (int result, kelm::edit::HitZone handle);
    /** Opens the dialog that types the values of the edited channel's handle. */
    void editHandleValues (kelm::edit::HitZone handle);
    /** Writes the values typed for `channel` in a handle's dialog as one user edit. */
    void writeTypedValues (int channel, const std::vector<kelm::edit::SliderWrite>& typed);
    // End of mouse editing

    JUCE_DECLARE_WEAK_REFERENCEABLE (OutFilterRow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutFilterRow)
};
