/*
 * Turns mouse, wheel and key input on the EQ graph into parameter writes for one strip.
 * handlePositions gives each handle's whole-pixel position, and zoneAt picks the handle under a
 * point by ranking those in reach by their distance to the drawn shape. A drag is relative:
 * beginDrag records the press, the starting values and the bell's spread range, and each dragStep
 * maps the mouse offset from that press to at most two writes. wheelStep and nudgeStep return one
 * write each, with corner and pivot frequencies held between their neighbours by
 * heldBetweenNeighbours. The rest builds the hover readout, handle tooltips, the context menu and
 * the decoding of its result.
 */
#include "editor/panel/GraphEditing.h"

#include "editor/panel/PanelControls.h"
#include "editor/panel/PanelShapes.h"
#include "editor/panel/ResponseCurves.h"
#include "editor/panel/ValueEntry.h"

#include <algorithm>
#include <cmath>

namespace kelm::edit
{
namespace
{
/** Every text is UTF-8. */
namespace texts
{
constexpr const char* bassTilt = "Bass Tilt: ";
constexpr const char* trebleTilt = "Treble Tilt: ";
constexpr const char* highPass = "HP: ";
constexpr const char* lowPass = "LP: ";
constexpr const char* bellFreq = "Freq: ";
constexpr const char* gain = "    Gain: ";
constexpr const char* q = "    Q: ";
constexpr const char* tiltHint = "    (drag ↔ pivot, ↕ tilt)";
constexpr const char* passHint = "    (drag ↔ freq, ↕ Q)";
constexpr const char* bellQ = "Bell Q: ";
constexpr const char* bellQHint = " — drag toward centre = narrower, away = wider";
// printf style with a forced sign and one decimal: -6.0 gives "-6.0 dB", 2.46 gives "+2.5 dB".
constexpr const char* gainFormat = "%+0.1f dB";
// Two decimals: 0.707 gives "0.71".
constexpr const char* qFormat = "%.2f";

constexpr const char* copyStart = "Copy Ch ";
constexpr const char* copyArrow = " ==> Ch ";
constexpr const char* displayInput = "display input";
constexpr const char* displayOutput = "display output";
constexpr const char* displayBoth = "display both";
constexpr const char* displayOff = "display off";
constexpr const char* editStart = "Edit ";
constexpr const char* editEnd = " values...";
} // namespace texts

// Texts with characters beyond ASCII, such as the arrows and dash in the hints, are read as UTF-8
// here.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** An axis position as a handle's whole pixel: truncated toward zero, 0 when not a
    number. */
int truncatedPixel (float v) noexcept
{
    // Truncation toward zero: 3.9 gives 3 and -2.7 gives -2.
    return std::isnan (v) ? 0 : static_cast<int> (v);
}

juce::Point<int> truncated (juce::Point<float> p) noexcept
{
    return { truncatedPixel (p.x), truncatedPixel (p.y) };
}

// Squared distance, so reach tests compare against handleReachSquared without a square root.
int distanceSquared (juce::Point<int> a, juce::Point<int> b) noexcept
{
    const auto d = a - b;
    return d.x * d.x + d.y * d.y;
}

bool isWithin (juce::Point<int> p, juce::Point<int> handle, int reachSquared) noexcept
{
    return distanceSquared (p, handle) <= reachSquared;
}

/** On one of the bell-Q handles, either side of the bell at handles.bellQSpread. */
bool isOnBellQ (juce::Point<int> p, const Handles& handles) noexcept
{
    // The point must be within the box's half height of the bell's row and within half the box
    // width of either side's bar; with the bell at x 100 and a spread of 20, the boxes centre on
    // 80 and 120.
    if (std::abs (p.y - handles.bell.y) > bellQBoxHalfHeight)
        return false;

    const auto x = static_cast<float> (p.x);
    const auto bellX = static_cast<float> (handles.bell.x);
    return std::abs (x - (bellX + handles.bellQSpread)) <= bellQBoxHalfWidth
           || std::abs (x - (bellX - handles.bellQSpread)) <= bellQBoxHalfWidth;
}

/** How far p lies from a disc of `radius` around `centre`; 0 on it. */
float gapToDisc (juce::Point<int> p, juce::Point<int> centre, float radius) noexcept
{
    // A point 5 pixels from the centre of a disc of radius 3 has a gap of 2; any point inside has
    // 0.
    return std::max (0.0f, std::sqrt (static_cast<float> (distanceSquared (p, centre))) - radius);
}

/** How far p lies from a bell-Q bar's upright cap at x, on the bell's row; 0 on it. */
float gapToCap (juce::Point<int> p, float x, int bellY) noexcept
{
    const float halfWidth = panelShapes::editedBellCapWidth * 0.5f;
    const float halfHeight = panelShapes::bellCapHeight * 0.5f;
    // The distance to the cap's rectangle: each axis counts only what lies beyond the half size,
    // so a point inside the cap gives 0.
    const float dx = std::max (0.0f, std::abs (static_cast<float> (p.x) - x) - halfWidth);
    const float dy = std::max (0.0f, std::abs (static_cast<float> (p.y - bellY)) - halfHeight);
    return std::hypot (dx, dy);
}

/** A handle in reach of a point, and how far the point is from what is drawn of it. */
struct Candidate
{
    HitZone zone = HitZone::none;
    float gap = 0.0f;
};

/** The handles in reach of p, nearest drawn shape first and, equally near, the one drawn
    on top first. */
std::array<Candidate, 4> candidates (const graph::Layout& l, juce::Point<int> p, const StripSettings& v,
                                     bool modeX, int& count) noexcept
{
    const auto h = handlePositions (l, v);
    const float discRadius = panelShapes::editedDiscDiameter * 0.5f;
    const float tiltRadius = panelShapes::yinyangScale * panelShapes::yinyangCentre;
    const float bellX = static_cast<float> (h.bell.x);

    // At most four handles are considered: the bell's bars, the bell and the two handles of the
    // current mode.
    std::array<Candidate, 4> found{};
    count = 0;
    // Reach decides whether a handle is a candidate at all; the gap only orders the candidates.
    const auto consider = [&] (bool inReach, HitZone zone, float gap)
    {
        if (inReach)
            found[static_cast<size_t> (count++)] = { zone, gap };
    };

    // Top first: the bell's bars, the bell, then the mode's handles, the later drawn first.
    consider (isOnBellQ (p, h), HitZone::bellQ,
              std::min (gapToCap (p, bellX - h.bellQSpread, h.bell.y),
                        gapToCap (p, bellX + h.bellQSpread, h.bell.y)));
    consider (isWithin (p, h.bell, handleReachSquared), HitZone::bell, gapToDisc (p, h.bell, discRadius));
    if (modeX)
    {
        consider (isWithin (p, h.trebleTilt, handleReachSquared), HitZone::trebleTilt,
                  gapToDisc (p, h.trebleTilt, tiltRadius));
        consider (isWithin (p, h.bassTilt, handleReachSquared), HitZone::bassTilt,
                  gapToDisc (p, h.bassTilt, tiltRadius));
    }
    else
    {
        consider (isWithin (p, h.lowPass, handleReachSquared), HitZone::lowPass,
                  gapToDisc (p, h.lowPass, discRadius));
        consider (isWithin (p, h.highPass, handleReachSquared), HitZone::highPass,
                  gapToDisc (p, h.highPass, discRadius));
    }

    // The stable sort keeps the order of consideration among equal gaps, so when the bars and the
    // bell are both touched at gap 0, the bars, drawn on top, come first.
    std::stable_sort (found.begin(), found.begin() + count,
                      [] (const Candidate& a, const Candidate& b) { return a.gap < b.gap; });
    return found;
}

/** The frequency a horizontal drag of dx pixels gives a handle that started at freq:
    the start's axis position moved by dx, to the whole pixel. */
float draggedFrequency (const graph::Layout& l, float startFreq, float dx) noexcept
{
    // The start is rounded to a whole pixel column before converting back, so dragged frequencies
    // land on pixel columns; frequencyAtColumn keeps the result on the axis.
    return frequencyAtColumn (l, std::round (graph::frequencyToX (l, startFreq) + dx));
}

/** The level a vertical drag of dy pixels gives a handle that started at db. */
float draggedLevel (const graph::Layout& l, float startDb, float dy) noexcept
{
    return levelAtRow (l, std::round (graph::levelToY (l, startDb) + dy));
}

/** A pass filter's Q after a vertical drag of dy pixels, upward raising it. */
float draggedPassQ (float startQ, float dy) noexcept
{
    // Upward drags have negative dy and raise Q; a drag of passQPixelsPerDoubling pixels upward
    // doubles it, the same distance downward halves it.
    return std::clamp (startQ * std::exp2 (-dy / passQPixelsPerDoubling), limits::minQ, limits::maxQ);
}

/** The bell's Q for a bell-Q handle at `spread` pixels from the bell: the inverse of
    the spread the Q gives, from maxMidQ at the narrowest spread to minQ at the widest. */
float bellQForSpread (const DragStart& start, float spread) noexcept
{
    // The spread is mapped to a position from 0 at qSpreadMin to 1 at qSpreadMax; a zero range or
    // NaN gives 0, the narrowest, and Q falls exponentially as the position rises before the
    // clamp.
    const float range = start.qSpreadMax - start.qSpreadMin;
    const float n = range > 0.0f ? (spread - start.qSpreadMin) / range : 0.0f;
    const float position = std::clamp (std::isnan (n) ? 0.0f : n, 0.0f, 1.0f);
    const float q =
        std::pow (10.0f, (1.0f - position) * graph::bellSpreadLogSpan - graph::bellSpreadLogOffset);
    return std::clamp (q, limits::minQ, limits::maxMidQ);
}

// dragStep adds at most two writes per step.
void add (DragWrites& w, Role role, float value) noexcept
{
    w.writes[static_cast<size_t> (w.count++)] = { role, value };
}

/** A dragged frequency, stopped at its neighbour in `v`: the pass filters stop at the other
    corner as it was at the press, the tilts at the other tilt as it is now. */
void addHeld (DragWrites& w, Role role, float value, const StripSettings& v) noexcept
{
    add (w, role, heldBetweenNeighbours ({ role, value }, v).value);
}
} // namespace

//==============================================================================
std::optional<Role> roleOf (StripParam param) noexcept
{
    // A Role's value is its index in roleParams; a parameter found nowhere there has no role.
    for (size_t role = 0; role < roleParams.size(); ++role)
        if (roleParams[role] == param)
            return static_cast<Role> (role);
    return std::nullopt;
}

bool isModeX (float modeValue) noexcept
{
    // The mode counts as X only strictly above the threshold.
    return modeValue > modeXThreshold;
}

bool isInGraph (const graph::Layout& l, juce::Point<int> p) noexcept
{
    return l.cell().contains (p);
}

Handles handlePositions (const graph::Layout& l, const StripSettings& v) noexcept
{
    Handles h;
    // Every handle is truncated to whole pixels so hit tests work in integers; the bar spread is
    // computed from the bell's truncated column.
    h.highPass = truncated (graph::passHandle (l, v.hp, v.hpQ));
    h.lowPass = truncated (graph::passHandle (l, v.lp, v.lpQ));
    h.bell = truncated (graph::levelHandle (l, v.midF, v.midG));
    h.bassTilt = truncated (graph::levelHandle (l, v.bassTiltF, v.bassTiltG));
    h.trebleTilt = truncated (graph::levelHandle (l, v.trebTiltF, v.trebTiltG));
    h.bellQSpread = graph::bellHalfWidth (l, static_cast<float> (h.bell.x), v.midQ);
    return h;
}

HitZone zoneAt (const graph::Layout& l, juce::Point<int> p, const StripSettings& v, bool modeX,
                bool beneath) noexcept
{
    if (! isInGraph (l, p))
        return HitZone::none;

    int count = 0;
    const auto found = candidates (l, p, v, modeX, count);
    if (count == 0)
        return HitZone::none;
    // With `beneath`, the second candidate is taken when there are two or more, so a click can
    // reach a handle covered by another; with a single candidate that one is returned.
    return found[beneath && count > 1 ? 1 : 0].zone;
}

HitZone hitZone (const graph::Layout& l, juce::Point<int> p, const StripSettings& v) noexcept
{
    // Pass mode, topmost handle.
    return zoneAt (l, p, v, false);
}

HitZone hitZoneModeX (const graph::Layout& l, juce::Point<int> p, const StripSettings& v) noexcept
{
    return zoneAt (l, p, v, true);
}

//==============================================================================
float frequencyAtColumn (const graph::Layout& l, float px) noexcept
{
    const float span = l.axisSpan();
    // The column as a fraction of the axis, clamped to 0 to 1; a zero span or a NaN gives position
    // 0.
    const float m = span > 0.0f ? (px - static_cast<float> (graph::plotLeft)) / span : 0.0f;
    return graph::positionFrequency (std::isnan (m) ? 0.0f : std::clamp (m, 0.0f, 1.0f));
}

float levelAtRow (const graph::Layout& l, float py) noexcept
{
    return graph::yToLevel (l, py);
}

float softTiltGain (float db) noexcept
{
    const float magnitude = std::abs (db);
    // Up to the knee the gain is unchanged; beyond it the excess is bent so the total approaches
    // knee plus tiltSoftRangeDb without reaching it, and an excess of exactly tiltSoftRangeDb
    // gives knee plus about 0.63 of that range, with the sign kept.
    if (magnitude <= tiltSoftKneeDb)
        return db;

    const float bent =
        tiltSoftKneeDb
        + tiltSoftRangeDb * (1.0f - std::exp (-(magnitude - tiltSoftKneeDb) / tiltSoftRangeDb));
    return std::copysign (bent, db);
}

DragStart beginDrag (const graph::Layout& l, juce::Point<int> p, const StripSettings& v, bool modeX,
                     bool beneath) noexcept
{
    DragStart start;
    start.zone = zoneAt (l, p, v, modeX, beneath);
    start.pos = p;
    // The starting values are kept so every step is computed from the press, not from the previous
    // step, and rounding does not build up.
    start.values = v;

    const float bellX = graph::frequencyToX (l, v.midF);
    // A press at or right of the bell's column gives side 1, left gives -1, so dragging away from
    // the bell widens the spread on either side.
    start.qSide = p.x >= truncatedPixel (bellX) ? 1 : -1;
    start.qSpreadMin = graph::bellMinHalfWidth;
    // The spread runs from the narrowest half width to the half width at bellSpreadMinQ, both
    // measured at the bell's current column.
    start.qSpreadMax = graph::bellHalfWidth (l, bellX, graph::bellSpreadMinQ);
    start.qSpread = graph::bellHalfWidth (l, bellX, v.midQ);
    return start;
}

DragWrites dragStep (const graph::Layout& l, const DragStart& start, juce::Point<int> mouse, bool fine,
                     const StripSettings& now) noexcept
{
    // Fine adjustment scales both offsets by fineAdjustScale before any mapping.
    const float scale = fine ? fineAdjustScale : 1.0f;
    const float dx = static_cast<float> (mouse.x - start.pos.x) * scale;
    const float dy = static_cast<float> (mouse.y - start.pos.y) * scale;
    const auto& s = start.values;

    DragWrites w;
    switch (start.zone)
    {
        case HitZone::highPass:
            // Pass corners are held against the other corner as it was at the press; their Q is
            // only clamped.
            addHeld (w, Role::hp, draggedFrequency (l, s.hp, dx), s);
            add (w, Role::hpQ, draggedPassQ (s.hpQ, dy));
            break;
        case HitZone::lowPass:
            addHeld (w, Role::lp, draggedFrequency (l, s.lp, dx), s);
            add (w, Role::lpQ, draggedPassQ (s.lpQ, dy));
            break;
        case HitZone::bell:
            // The bell has no neighbours: its frequency and gain are only kept within the global
            // limits.
            add (w, Role::bellFreq,
                 std::max (limits::minFreq, std::min (limits::maxFreq, draggedFrequency (l, s.midF, dx))));
            add (w, Role::bellGain,
                 std::clamp (draggedLevel (l, s.midG, dy), limits::minGain, limits::maxGain));
            break;
        case HitZone::bellQ:
        {
            // With side 1, a spread of 30 and dx of 10, the spread becomes 40, a lower Q; on side
            // -1 a dx of -10 gives the same. Vertical movement does not change the bar.
            const float spread =
                std::min (std::max (start.qSpread + static_cast<float> (start.qSide) * dx, start.qSpreadMin),
                          start.qSpreadMax);
            add (w, Role::bellQ, bellQForSpread (start, spread));
            break;
        }
        case HitZone::bassTilt:
            // Tilt pivots are held against the other tilt's current value, and their gain goes
            // through the soft knee instead of a clamp.
            addHeld (w, Role::bassTiltFreq, draggedFrequency (l, s.bassTiltF, dx), now);
            add (w, Role::bassTiltGain, softTiltGain (draggedLevel (l, s.bassTiltG, dy)));
            break;
        case HitZone::trebleTilt:
            addHeld (w, Role::trebleTiltFreq, draggedFrequency (l, s.trebTiltF, dx), now);
            add (w, Role::trebleTiltGain, softTiltGain (draggedLevel (l, s.trebTiltG, dy)));
            break;
        case HitZone::none:
            break;
    }
    return w;
}

//==============================================================================
std::optional<SliderWrite> wheelStep (HitZone zone, const StripSettings& v, float delta, bool fine) noexcept
{
    const float amount = fine ? delta * fineAdjustScale : delta;
    // Q changes by powers of two: an amount that makes amount times wheelQDoublingsPerUnit equal 1
    // doubles it, -1 halves it, before the clamp.
    const auto q = [amount] (Role role, float from, float maxQ) -> std::optional<SliderWrite>
    {
        return SliderWrite{ role, std::clamp (from * std::exp2 (amount * wheelQDoublingsPerUnit),
                                              limits::minQ, maxQ) };
    };
    const auto gain = [amount] (Role role, float from) -> std::optional<SliderWrite>
    {
        return SliderWrite{ role, std::clamp (from + amount * wheelGainDbPerUnit, limits::minGain,
                                              limits::maxGain) };
    };

    switch (zone)
    {
        // Both the bell and its bars change the bell's Q, capped at maxMidQ rather than maxQ.
        case HitZone::bell:
        case HitZone::bellQ:
            return q (Role::bellQ, v.midQ, limits::maxMidQ);
        case HitZone::highPass:
            return q (Role::hpQ, v.hpQ, limits::maxQ);
        case HitZone::lowPass:
            return q (Role::lpQ, v.lpQ, limits::maxQ);
        case HitZone::bassTilt:
            return gain (Role::bassTiltGain, v.bassTiltG);
        case HitZone::trebleTilt:
            return gain (Role::trebleTiltGain, v.trebTiltG);
        case HitZone::none:
            break;
    }
    return std::nullopt;
}

SliderWrite heldBetweenNeighbours (SliderWrite write, const StripSettings& v) noexcept
{
    // The upper bound is raised to the lower when the neighbour lies below it, so std::clamp never
    // gets reversed bounds and the value is pinned to the lower bound.
    const auto hold = [&write] (float lowest, float highest)
    { write.value = std::clamp (write.value, lowest, std::max (lowest, highest)); };

    switch (write.role)
    {
        case Role::hp:
            hold (limits::minFreq, v.lp);
            break;
        case Role::lp:
            hold (v.hp, limits::maxFreq);
            break;
        case Role::bassTiltFreq:
            hold (limits::minFreq, v.trebTiltF);
            break;
        case Role::trebleTiltFreq:
            hold (v.bassTiltF, limits::maxFreq);
            break;
        // Q, gain and the bell's frequency have no neighbour and pass through unchanged.
        case Role::hpQ:
        case Role::bellFreq:
        case Role::bellGain:
        case Role::bellQ:
        case Role::lpQ:
        case Role::bassTiltGain:
        case Role::trebleTiltGain:
            break;
    }
    return write;
}

std::optional<SliderWrite> nudgeStep (HitZone zone, const StripSettings& v, Nudge key, bool fine) noexcept
{
    const float scale = fine ? fineAdjustScale : 1.0f;
    // Left and right move frequency, up and down change Q or gain depending on the handle; right
    // and up are positive.
    const bool horizontal = key == Nudge::left || key == Nudge::right;
    const float sign = key == Nudge::right || key == Nudge::up ? 1.0f : -1.0f;
    const float octaves = sign * scale * nudgeOctaves;
    const float doublings = sign * scale * nudgeQDoublings;
    const float db = sign * scale * nudgeGainDb;

    const auto freq = [octaves, &v] (Role role, float from) -> std::optional<SliderWrite>
    {
        // A frequency is multiplied by two to the octaves, so one octave to the right turns 1 kHz
        // into 2 kHz, then kept in range and held between neighbours.
        const auto moved = std::clamp (from * std::exp2 (octaves), limits::minFreq, limits::maxFreq);
        return heldBetweenNeighbours ({ role, moved }, v);
    };
    const auto q = [doublings] (Role role, float from, float maxQ) -> std::optional<SliderWrite> {
        return SliderWrite{ role, std::clamp (from * std::exp2 (doublings), limits::minQ, maxQ) };
    };
    const auto gain = [db] (Role role, float from) -> std::optional<SliderWrite> {
        return SliderWrite{ role, std::clamp (from + db, limits::minGain, limits::maxGain) };
    };

    switch (zone)
    {
        case HitZone::highPass:
            return horizontal ? freq (Role::hp, v.hp) : q (Role::hpQ, v.hpQ, limits::maxQ);
        case HitZone::lowPass:
            return horizontal ? freq (Role::lp, v.lp) : q (Role::lpQ, v.lpQ, limits::maxQ);
        case HitZone::bell:
            return horizontal ? freq (Role::bellFreq, v.midF) : gain (Role::bellGain, v.midG);
        case HitZone::bellQ:
            // On the bars, left and right still move the bell's frequency; up and down change its
            // Q.
            return horizontal ? freq (Role::bellFreq, v.midF) : q (Role::bellQ, v.midQ, limits::maxMidQ);
        case HitZone::bassTilt:
            return horizontal ? freq (Role::bassTiltFreq, v.bassTiltF)
                              : gain (Role::bassTiltGain, v.bassTiltG);
        case HitZone::trebleTilt:
            return horizontal ? freq (Role::trebleTiltFreq, v.trebTiltF)
                              : gain (Role::trebleTiltGain, v.trebTiltG);
        case HitZone::none:
            break;
    }
    return std::nullopt;
}

//==============================================================================
std::optional<DoubleClickReset> doubleClickReset (const graph::Layout& l, juce::Point<int> p,
                                                  const StripSettings& v, bool modeX) noexcept
{
    // Outside the graph there is nothing to reset.
    if (! isInGraph (l, p))
        return std::nullopt;

    const auto pair = [] (StripParam freq, StripParam second)
    {
        DoubleClickReset r;
        r.bellTrio = false;
        r.params = { freq, second };
        return r;
    };

    const auto zone = zoneAt (l, p, v, modeX);
    // Only the handles of the current mode give a frequency pair; any other point in the graph,
    // the bell and its bars included, returns a default DoubleClickReset.
    if (modeX)
    {
        if (zone == HitZone::trebleTilt)
            return pair (StripParam::trebTiltF, StripParam::trebTiltG);
        if (zone == HitZone::bassTilt)
            return pair (StripParam::bassTiltF, StripParam::bassTiltG);
    }
    else
    {
        if (zone == HitZone::lowPass)
            return pair (StripParam::lp, StripParam::lpQ);
        if (zone == HitZone::highPass)
            return pair (StripParam::hp, StripParam::hpQ);
    }
    return DoubleClickReset{};
}

//==============================================================================
Readout readoutAt (const graph::Layout& l, juce::Point<int> p, const StripSettings& v, bool modeX)
{
    // No readout over a handle, judged by the handle's tooltip text being non-empty, so the
    // readout and a handle's text never show together.
    if (! isInGraph (l, p) || handleTooltip (l, p, v, modeX).isNotEmpty())
        return {};

    return { true, frequencyAtColumn (l, static_cast<float> (p.x)), levelAtRow (l, static_cast<float> (p.y)),
             p };
}

//==============================================================================
std::vector<MenuRow> graphMenuItems (bool midSide, bool showInput, bool showOutput, HitZone handle)
{
    const auto a = panel::channelName (0, midSide);
    const auto b = panel::channelName (1, midSide);
    const auto copy = [] (const juce::String& from, const juce::String& to)
    { return texts::copyStart + from + texts::copyArrow + to; };

    std::vector<MenuRow> items;
    const auto fields = handleFields (handle);
    // The edit entry comes first and only when the handle under the click has editable fields.
    if (fields.has_value())
        items.push_back ({ menu::editHandle, texts::editStart + fields->name + texts::editEnd });
    items.push_back ({ menu::copyAToB, copy (a, b), true, fields.has_value() });
    items.push_back ({ menu::copyBToA, copy (b, a) });
    // The last flag is true for exactly one of the four display rows, since the four combinations
    // of input and output are disjoint.
    items.push_back ({ menu::displayInput, texts::displayInput, true, true, showInput && ! showOutput });
    items.push_back ({ menu::displayOutput, texts::displayOutput, true, false, showOutput && ! showInput });
    items.push_back ({ menu::displayBoth, texts::displayBoth, true, false, showInput && showOutput });
    items.push_back ({ menu::displayOff, texts::displayOff, true, false, ! showInput && ! showOutput });
    return items;
}

MenuAction menuAction (int result) noexcept
{
    const auto copy = [] (int from, int to) { return MenuAction{ MenuAction::Kind::copyChannel, from, to }; };
    const auto show = [] (bool input, bool output) {
        return MenuAction{ MenuAction::Kind::showSpectra, 0, 0, input, output };
    };

    // Any id not listed, such as 0, gives a default MenuAction.
    switch (result)
    {
        case menu::copyAToB:
            return copy (0, 1);
        case menu::copyBToA:
            return copy (1, 0);
        case menu::displayInput:
            return show (true, false);
        case menu::displayOutput:
            return show (false, true);
        case menu::displayBoth:
            return show (true, true);
        case menu::displayOff:
            return show (false, false);
        case menu::editHandle:
            return { MenuAction::Kind::editHandle };
        default:
            return {};
    }
}

//==============================================================================
juce::String formatGain (float db)
{
    // Varargs formatting needs a double.
    return juce::String::formatted (texts::gainFormat, static_cast<double> (db));
}

juce::String formatQ (float q)
{
    return juce::String::formatted (texts::qFormat, static_cast<double> (q));
}

juce::String handleText (HitZone zone, const StripSettings& v)
{
    const auto tilt = [] (const char* name, float freq, float db)
    { return name + graph::formatFreq (freq) + texts::gain + formatGain (db) + utf8 (texts::tiltHint); };
    const auto pass = [] (const char* name, float freq, float q)
    { return name + graph::formatFreq (freq) + texts::q + formatQ (q) + utf8 (texts::passHint); };

    // Tilt and pass handles show frequency, their second value and a drag hint; the bell shows all
    // three values without a hint; no handle gives the empty string that readoutAt checks for.
    switch (zone)
    {
        case HitZone::bassTilt:
            return tilt (texts::bassTilt, v.bassTiltF, v.bassTiltG);
        case HitZone::trebleTilt:
            return tilt (texts::trebleTilt, v.trebTiltF, v.trebTiltG);
        case HitZone::highPass:
            return pass (texts::highPass, v.hp, v.hpQ);
        case HitZone::lowPass:
            return pass (texts::lowPass, v.lp, v.lpQ);
        case HitZone::bell:
            return texts::bellFreq + graph::formatFreq (v.midF) + texts::gain + formatGain (v.midG) + texts::q
                   + formatQ (v.midQ);
        case HitZone::bellQ:
            return texts::bellQ + formatQ (v.midQ) + utf8 (texts::bellQHint);
        case HitZone::none:
            break;
    }
    return {};
}

juce::Point<int> handleAt (const Handles& h, HitZone zone, int side) noexcept
{
    switch (zone)
    {
        case HitZone::highPass:
            return h.highPass;
        case HitZone::lowPass:
            return h.lowPass;
        case HitZone::bassTilt:
            return h.bassTilt;
        case HitZone::trebleTilt:
            return h.trebleTilt;
        case HitZone::bellQ:
            // The bar on the given side: with the bell at 200, a spread of 25.6 and side -1, the
            // offset truncates to -25, giving 175.
            return h.bell + juce::Point<int> (truncatedPixel (static_cast<float> (side) * h.bellQSpread), 0);
        case HitZone::bell:
        case HitZone::none:
            break;
    }
    // The bell and no handle both give the bell's position.
    return h.bell;
}

juce::String handleTooltip (const graph::Layout& l, juce::Point<int> p, const StripSettings& v, bool modeX)
{
    // Empty when the point is on no handle of the current mode.
    return handleText (zoneAt (l, p, v, modeX), v);
}
} // namespace kelm::edit
