#pragma once

#include "dsp/Parameters.h"
#include "dsp/StripSettings.h"
#include "editor/panel/GraphGeometry.h"
#include "editor/widgets/MenuRows.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

/** The rules of editing the EQ graph with the mouse: which handle a point grabs, what a
    drag writes, what a double-click resets, the read-out over empty graph, the context
    menu's items and the handles' tooltips. Plain values in and out, so the panel's mouse
    handlers only read parameters, call these and write the results. */
namespace kelm::edit
{
//==============================================================================
// Reach of the handles, in panel pixels.

/** The pass-filter, tilt and bell handles catch within 20 pixels (squared distance). */
inline constexpr int handleReachSquared = 20 * 20;
/** Each bell-Q handle catches in a box this far either side of it and above and below
    the bell: 21 × 53 pixels. */
inline constexpr float bellQBoxHalfWidth = 10.0f;
inline constexpr int bellQBoxHalfHeight = 26;

//==============================================================================
// Dragging.

/** Shift scales the pointer's movement by this for fine adjustment. */
inline constexpr float fineAdjustScale = 0.1f;
/** A pass filter's Q doubles per this many pixels of upward movement. */
inline constexpr float passQPixelsPerDoubling = 70.0f;
/** Tilt gains pass unchanged up to this level and bend towards
    tiltSoftKneeDb + tiltSoftRangeDb beyond it. */
inline constexpr float tiltSoftKneeDb = 9.0f;
inline constexpr float tiltSoftRangeDb = 3.0f;
/** The mode parameter selects X mode above this. */
inline constexpr float modeXThreshold = 0.5f;

//==============================================================================
/** What a point of the graph catches; the values are those the panel stores while a
    drag is in progress. */
enum class HitZone : int
{
    none = 0,
    highPass = 1,
    lowPass = 2,
    bell = 3,
    bellQ = 4,
    bassTilt = 5,
    trebleTilt = 6
};

/** The panel's hidden sliders, one per continuous filter parameter of the edited
    channel, in the panel's role order. */
enum class Role : int
{
    hp,
    hpQ,
    bellFreq,
    bellGain,
    bellQ,
    lp,
    lpQ,
    bassTiltFreq,
    bassTiltGain,
    trebleTiltFreq,
    trebleTiltGain
};

inline constexpr int numRoles = 11;

/** The strip parameter each role carries: its one mapping to the strip's parameters. */
inline constexpr std::array<StripParam, numRoles> roleParams{
    StripParam::hp,        StripParam::hpQ,       StripParam::midF,     StripParam::midG,
    StripParam::midQ,      StripParam::lp,        StripParam::lpQ,      StripParam::bassTiltF,
    StripParam::bassTiltG, StripParam::trebTiltF, StripParam::trebTiltG
};

/** The role that carries a strip parameter; none for the delta mode and the mode. */
std::optional<Role> roleOf (StripParam) noexcept;

/** The channel edits in X mode (tilts) rather than P mode (pass filters). */
bool isModeX (float modeValue) noexcept;

/** The area that takes presses, moves and double-clicks: the graph's cell. */
bool isInGraph (const graph::Layout&, juce::Point<int>) noexcept;

//==============================================================================
/** The handles of one channel in whole pixels (the axis positions truncated toward
    zero), and the bell-Q handles' distance either side of the bell. */
struct Handles
{
    juce::Point<int> highPass, lowPass, bell, bassTilt, trebleTilt;
    float bellQSpread = 0.0f;
};

Handles handlePositions (const graph::Layout&, const StripSettings&) noexcept;

/** The handle a press at p grabs, the one its tooltip names: of the handles in reach of
    p, the one whose drawn shape (disc, yin-yang or bar end) is nearest, and of those
    equally near (say, p on two overlapping shapes) the one drawn on top. Back to front
    they are drawn high-pass, low-pass (or bass tilt, treble tilt), bell, bell-Q bars.
    With `beneath` (the press with Ctrl, Cmd on macOS) it is the next one in that order,
    so that a handle covered by another can still be grabbed; the only one when just one
    is in reach. */
HitZone zoneAt (const graph::Layout&, juce::Point<int> p, const StripSettings&, bool modeX,
                bool beneath = false) noexcept;
/** zoneAt in P mode. */
HitZone hitZone (const graph::Layout&, juce::Point<int> p, const StripSettings&) noexcept;
/** zoneAt in X mode. */
HitZone hitZoneModeX (const graph::Layout&, juce::Point<int> p, const StripSettings&) noexcept;

//==============================================================================
/** The frequency at pixel column px: 20 Hz … 20 kHz across the plot, held at the ends. */
float frequencyAtColumn (const graph::Layout&, float px) noexcept;
/** The level at pixel row py: ±levelRangeDb a half-height from the 0 dB line, not held. */
float levelAtRow (const graph::Layout&, float py) noexcept;
/** A tilt gain as a drag writes it: unchanged within ±tiltSoftKneeDb, bending smoothly
    towards ±(tiltSoftKneeDb + tiltSoftRangeDb) beyond. */
float softTiltGain (float db) noexcept;

/** What a left press records, whatever it grabbed. */
struct DragStart
{
    HitZone zone = HitZone::none;
    juce::Point<int> pos;
    StripSettings values;
    /** +1 when the press lies right of the bell, so that outward movement is positive on
        either bell-Q handle. */
    int qSide = 1;
    float qSpread = 0.0f;
    float qSpreadMin = graph::bellMinHalfWidth;
    float qSpreadMax = graph::bellMinArm;
};

/** The drag a left press at p begins (on the handle beneath, as zoneAt, with `beneath`);
    zone none outside the graph or on empty graph. */
DragStart beginDrag (const graph::Layout&, juce::Point<int> p, const StripSettings&, bool modeX,
                     bool beneath = false) noexcept;

/** One value for one hidden slider; the slider limits it to its parameter's range. */
struct SliderWrite
{
    Role role = Role::hp;
    float value = 0.0f;
};

/** The writes of one drag step, in order (frequency first). */
struct DragWrites
{
    std::array<SliderWrite, 2> writes{};
    int count = 0;
};

/** What a drag step with the pointer at `mouse` writes. `fine` is the shift key; `now`
    are the edited channel's current values (the tilts are held apart by the other
    tilt's current frequency). Nothing when the drag grabbed nothing. */
DragWrites dragStep (const graph::Layout&, const DragStart&, juce::Point<int> mouse, bool fine,
                     const StripSettings& now) noexcept;

//==============================================================================
// The scroll wheel over a handle.

/** The wheel moves a Q (the bell's from its handle or its Q-handles, a pass filter's
    from its handle) by a factor of 2 per this much wheel movement: a notch of an
    ordinary mouse wheel, about 0.2, is a fifth of that, */
inline constexpr float wheelQDoublingsPerUnit = 1.0f;
/** and a tilt's gain by this many dB per unit, about 1 dB a notch. */
inline constexpr float wheelGainDbPerUnit = 5.0f;
/** Wheel events closer together than this make one burst: one gesture, one undo step. */
inline constexpr int wheelBurstPauseMs = 300;

/** What a wheel movement of `delta` (upward positive) over the handle of `zone` writes:
    the value the handle's wheel adjusts, moved from its value in `v` (a tenth as far
    when `fine`) and held in its parameter's range. Nothing over no handle. */
std::optional<SliderWrite> wheelStep (HitZone zone, const StripSettings& v, float delta, bool fine) noexcept;

//==============================================================================
// Arrow keys on the last grabbed handle.

enum class Nudge
{
    left,
    right,
    up,
    down
};

/** Left and right move the handle's frequency by this fraction of an octave, */
inline constexpr float nudgeOctaves = 1.0f / 12.0f;
/** up and down its gain by this many dB, */
inline constexpr float nudgeGainDb = 0.5f;
/** or its Q by this fraction of a doubling: a pass filter's Q, or the bell's from its
    Q-handles. Shift makes each step a tenth as large. */
inline constexpr float nudgeQDoublings = 1.0f / 6.0f;

/** `write` held where a drag holds it: a pass filter's frequency not past the other
    pass filter's, a tilt's not past the other tilt's (both in `v`); every other write
    as it is. */
SliderWrite heldBetweenNeighbours (SliderWrite write, const StripSettings& v) noexcept;

/** What one arrow key writes for the handle of `zone`: the frequency for left and
    right, held where a drag holds it (the pass filters and the tilts not past each
    other); the gain for up and down, or the Q for the pass filters and the bell-Q
    handles; each held in its parameter's range. Nothing for no handle. */
std::optional<SliderWrite> nudgeStep (HitZone zone, const StripSettings& v, Nudge key, bool fine) noexcept;

//==============================================================================
/** What a double-click resets to its defaults. */
struct DoubleClickReset
{
    /** The bell's frequency, gain and Q together. */
    bool bellTrio = true;
    /** Otherwise these two, in this order. */
    std::array<StripParam, 2> params{};
};

/** The reset for a double-click at p: the pass or tilt filter under it, the bell
    anywhere else on the graph; nothing outside the graph. */
std::optional<DoubleClickReset> doubleClickReset (const graph::Layout&, juce::Point<int> p,
                                                  const StripSettings&, bool modeX) noexcept;

//==============================================================================
/** The read-out over empty graph. */
struct Readout
{
    bool active = false;
    float freq = 0.0f;
    float db = 0.0f;
    juce::Point<int> pos;
};

/** The read-out for the pointer at p: active inside the graph wherever no handle shows
    a tooltip. */
Readout readoutAt (const graph::Layout&, juce::Point<int> p, const StripSettings&, bool modeX);

//==============================================================================
/** The graph's context menu. */
namespace menu
{
inline constexpr int copyAToB = 1;
inline constexpr int copyBToA = 2;
inline constexpr int displayInput = 3;
inline constexpr int displayOutput = 4;
inline constexpr int displayBoth = 5;
inline constexpr int displayOff = 6;
inline constexpr int editHandle = 7;
} // namespace menu

/** The items in order: opened over a handle (`handle`, none elsewhere), first the item
    that types its values ("Edit Bell values..."); then the copies, named after the
    channels ("L"/"R", "M"/"S" in M/S), and the spectra, ticked after those shown. */
std::vector<MenuRow> graphMenuItems (bool midSide, bool showInput, bool showOutput,
                                     HitZone handle = HitZone::none);

/** What a menu result does. */
struct MenuAction
{
    enum class Kind
    {
        none,
        copyChannel,
        showSpectra,
        /** Open the dialog for the values of the handle the menu was opened over. */
        editHandle
    };

    Kind kind = Kind::none;
    int from = 0, to = 0;
    bool showInput = false, showOutput = false;
};

/** The action for the menu's result; none for 0 (dismissed) and unknown IDs. */
MenuAction menuAction (int result) noexcept;

//==============================================================================
/** A gain as the tooltips show it: sign, one decimal, " dB" ("+0.0 dB", "-0.0 dB"). */
juce::String formatGain (float db);
/** A Q with two decimals. */
juce::String formatQ (float q);

/** The handle of `zone` and its values, as its tooltip and the drag read-out name them:
    "HP: 120 Hz    Q: 0.71    (drag ↔ freq, ↕ Q)"; empty for none. */
juce::String handleText (HitZone zone, const StripSettings&);

/** Where the handle of `zone` is drawn, in whole pixels; for the bell-Q handles the one
    on `side` (+1 right of the bell, −1 left). The bell's for none. */
juce::Point<int> handleAt (const Handles&, HitZone zone, int side) noexcept;

/** The tooltip of the handle a press at p grabs (zoneAt); empty over nothing and
    outside the graph. */
juce::String handleTooltip (const graph::Layout&, juce::Point<int> p, const StripSettings&, bool modeX);
} // namespace kelm::edit
