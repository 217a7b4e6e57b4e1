/*
 * Tests the equaliser graph's editing logic. It covers pointer positions mapped to hit zones, drag
 * steps, wheel and arrow-key steps, double-click resets, hover readouts, tooltips and the context
 * menu. Every test uses one layout computed for a 1220 × 520 panel. The helpers turn pixel columns
 * and rows back into frequencies, gains and pass-filter Qs, so each handle lands on a known pixel,
 * and apart() spreads the handles so that none overlaps another. Drag tests call beginDrag at the
 * press and then dragStep with the settings as they are now, and written() picks out the value one
 * step writes for a role.
 */
#include "editor/panel/GraphEditing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kelm::edit;
using kelm::StripParam;
using kelm::graph::Layout;

namespace
{
// The design size: the cell runs from x 58 to 1020, the plot from 68 to 1010 (942 wide),
// the 0 dB line lies at y 260 and a half-height is 260 pixels.
const Layout layout = kelm::graph::layoutForPanel (1220, 520);

/** Values whose axis positions lie a quarter pixel past a whole pixel, so a handle sits
    on that pixel and a drag by whole pixels lands on whole pixels. */
constexpr float quarter = 0.25f;

// Maps pixel column x to the frequency at axis position x + 0.25. A handle placed there truncates
// back to x, e.g. freqAt (200) gives a handle at column 200.
float freqAt (int x)
{
    return kelm::graph::xToFrequency (layout, static_cast<float> (x) + quarter);
}

// The row counterpart of freqAt for the bell and tilt gains: position y + 0.25 truncates back to
// row y.
float gainAt (int y)
{
    return kelm::graph::yToLevel (layout, static_cast<float> (y) + quarter);
}

// Rebuilds a pass handle's Q from its row, because the code under test exposes only the forward
// mapping. By the comment in AxisPositionsTruncatedTowardZero, the top edge (u = 1) holds Q 10 and
// 0.3236 half-heights below the line holds Q 0.3.
float passQAt (int y)
{
    // u is the height above the 0 dB line in half-heights, positive upward. Row 250 gives (260 −
    // 250.25) / 260 = 0.0375.
    const float u = (layout.centreY() - (static_cast<float> (y) + quarter)) / layout.halfHeight();
    // The Q axis is logarithmic: equal steps in u multiply Q by equal factors.
    return std::pow (10.0f, u * kelm::graph::passHandleLogSpan - kelm::graph::passHandleLogOffset);
}

/** Every handle well apart: high-pass (200, 250), low-pass (800, 250), bell (500, 300)
    with Q-handles 14 pixels either side, bass tilt (150, 150), treble tilt (900, 150). */
kelm::StripSettings apart()
{
    // Starts from the default settings and overrides every filter field, so each handle's place
    // comes from these pixel helpers alone.
    kelm::StripSettings v;
    // Both pass handles share row 250 through the same Q, 600 pixels apart, so their radii never
    // meet.
    v.hp = freqAt (200);
    v.hpQ = passQAt (250);
    v.lp = freqAt (800);
    v.lpQ = passQAt (250);
    v.midF = freqAt (500);
    v.midG = gainAt (300);
    v.midQ = 20.0f; // anything from 17.31 up gives the narrowest spread, 14 pixels
    v.bassTiltF = freqAt (150);
    v.bassTiltG = gainAt (150);
    v.trebTiltF = freqAt (900);
    v.trebTiltG = gainAt (150);
    return v;
}

const char* zoneName (HitZone z)
{
    // Indexed by the HitZone's underlying value, so the order here must follow the enum's order
    // for failure messages to name the right zone.
    constexpr const char* names[] = { "none", "high-pass", "low-pass", "bell", "bell-Q", "bass", "treble" };
    return names[static_cast<int> (z)];
}

/** The value a drag step writes to `role`; NaN when it writes none. */
float written (const DragWrites& w, Role role)
{
    // Only the first count entries are valid, and the first write for the role wins.
    for (int i = 0; i < w.count; ++i)
        if (w.writes[static_cast<size_t> (i)].role == role)
            return w.writes[static_cast<size_t> (i)].value;
    // NaN makes every EXPECT comparison fail, so a step that writes nothing to the role shows up
    // as a failure rather than passing by chance.
    return std::nanf ("");
}

/** One drag step from a press at `press` to `to`. */
DragWrites drag (const kelm::StripSettings& v, bool modeX, juce::Point<int> press, juce::Point<int> to,
                 bool fine = false)
{
    // The press and the step both see `v`. Tests whose settings change between press and step call
    // dragStep directly with other current settings.
    return dragStep (layout, beginDrag (layout, press, v, modeX), to, fine, v);
}

// One probe: a pointer position, the zone expected there, and a label printed on failure.
struct ZoneCase
{
    juce::Point<int> p;
    HitZone zone;
    const char* what;
};

// Compares zone names rather than enum values so that a failure prints readable names.
void expectZones (const kelm::StripSettings& v, bool modeX, std::initializer_list<ZoneCase> cases)
{
    for (const auto& c : cases)
        EXPECT_STREQ (zoneName (zoneAt (layout, c.p, v, modeX)), zoneName (c.zone)) << c.what;
}
} // namespace

//==============================================================================
TEST (GraphHandlePositions, AxisPositionsTruncatedTowardZero)
{
    // Thanks to the quarter-pixel offset, every handle truncates to exactly the pixel apart()
    // names.
    const auto h = handlePositions (layout, apart());
    EXPECT_EQ (h.highPass, juce::Point<int> (200, 250));
    EXPECT_EQ (h.lowPass, juce::Point<int> (800, 250));
    EXPECT_EQ (h.bell, juce::Point<int> (500, 300));
    EXPECT_EQ (h.bassTilt, juce::Point<int> (150, 150));
    EXPECT_EQ (h.trebleTilt, juce::Point<int> (900, 150));
    // midQ 20 is past the 17.31 threshold, so the Q handles sit at the narrowest spread.
    EXPECT_EQ (h.bellQSpread, 14.0f);

    // Below 20 Hz on the plot's left edge; a pass handle's Q 0.3 and below 0.3236
    // half-heights under the 0 dB line, 10 and above on the top edge, no number on it too.
    kelm::StripSettings v = apart();
    // 10 Hz lies below the 20 Hz start of the axis, so the high-pass is held on the plot's left
    // edge, x 68.
    v.hp = 10.0f;
    // 40 kHz lies above 20 kHz, so the low-pass is held on the right edge, x 1010.
    v.lp = 40000.0f;
    // Row 344 is 260 + 0.3236 × 260 ≈ 344.1, truncated. Q 0.1 sits on that floor as well. Q 10, Q
    // 50 and NaN all land on row 0, the top edge.
    for (const auto& [q, y] :
         { std::pair{ 0.3f, 344 }, { 0.1f, 344 }, { 10.0f, 0 }, { 50.0f, 0 }, { std::nanf (""), 0 } })
    {
        // Setting both Qs together checks both pass handles against the same expected row.
        v.hpQ = v.lpQ = q;
        const auto pass = handlePositions (layout, v);
        EXPECT_EQ (pass.highPass, juce::Point<int> (68, y)) << "Q " << q;
        EXPECT_EQ (pass.lowPass, juce::Point<int> (1010, y)) << "Q " << q;
    }
}

// The pick radius is 20 pixels and inclusive. (212, 266) is √(144 + 256) = 20 from the high-pass
// and hits. (213, 266) is √425 ≈ 20.6 away and misses. With spread 14 the Q handles sit at x 486
// and 514. The cases place the boxes' outer columns at 476 and 524 and their rows from 274 to 326.
TEST (GraphHitZones, PassModeRadiiAndBellQBoxes)
{
    expectZones (
        apart(), false,
        { { { 200, 250 }, HitZone::highPass, "on the high-pass" },
          { { 212, 266 }, HitZone::highPass, "20 pixels from the high-pass" },
          { { 213, 266 }, HitZone::none, "just beyond 20 pixels" },
          { { 800, 230 }, HitZone::lowPass, "20 pixels above the low-pass" },
          { { 800, 229 }, HitZone::none, "21 pixels above the low-pass" },
          { { 500, 300 }, HitZone::bell, "on the bell" },
          { { 500, 280 }, HitZone::bell, "20 pixels above the bell" },
          { { 500, 279 }, HitZone::none, "21 pixels above the bell, between the Q boxes" },
          { { 510, 300 }, HitZone::bellQ, "on the bell's disc and the right bar's cap, drawn on top" },
          { { 508, 300 }, HitZone::bell, "on the disc beside the cap" },
          { { 513, 300 }, HitZone::bellQ, "in the right Q box" },
          { { 524, 326 }, HitZone::bellQ, "the right Q box's far corner" },
          { { 525, 300 }, HitZone::none, "right of the right Q box" },
          { { 524, 327 }, HitZone::none, "below the right Q box" },
          { { 476, 274 }, HitZone::bellQ, "the left Q box's far corner" },
          { { 475, 300 }, HitZone::none, "left of the left Q box" },
          { { 150, 150 }, HitZone::none, "a tilt handle is not there in P mode" } });
}

// The handles stand 30 pixels apart, so their radii overlap from 310 to 320. At 315 both are 15
// away, and the tie goes to the low-pass because it is drawn later.
TEST (GraphHitZones, TheNearerDrawnHandleAndOnATieTheOneDrawnOnTop)
{
    kelm::StripSettings v = apart();
    v.hp = freqAt (300);
    v.lp = freqAt (330);
    expectZones (
        v, false,
        { { { 315, 250 }, HitZone::lowPass, "halfway between, the low-pass drawn over the high-pass" },
          { { 316, 250 }, HitZone::lowPass, "nearer the low-pass" },
          { { 314, 250 }, HitZone::highPass, "nearer the high-pass" } });
}

// In X mode the tilt handles take the pass handles' place, while the bell and its Q boxes stay
// pickable.
TEST (GraphHitZones, TiltModeRadiiAndBassTiltFirst)
{
    kelm::StripSettings v = apart();
    expectZones (v, true,
                 { { { 150, 150 }, HitZone::bassTilt, "on the bass tilt" },
                   { { 162, 166 }, HitZone::bassTilt, "20 pixels from the bass tilt" },
                   { { 163, 166 }, HitZone::none, "just beyond" },
                   { { 900, 170 }, HitZone::trebleTilt, "20 pixels below the treble tilt" },
                   { { 900, 171 }, HitZone::none, "21 pixels below" },
                   { { 500, 280 }, HitZone::bell, "20 pixels above the bell" },
                   { { 513, 300 }, HitZone::bellQ, "in the right Q box" },
                   { { 200, 250 }, HitZone::none, "a pass handle is not there in X mode" } });

    // The treble pivot moves to x 180, 30 pixels from the bass, so the two radii overlap between x
    // 160 and 170 on row 150. At 150 the treble is 30 away and out of reach.
    v.trebTiltF = freqAt (180);
    expectZones (v, true,
                 { { { 168, 150 }, HitZone::trebleTilt, "on both, the treble drawn on top" },
                   { { 150, 150 }, HitZone::bassTilt, "on the bass only" } });
}

// The cell spans columns 58 through 1019. Hits are cut off at its edges even where a handle's
// radius reaches further.
TEST (GraphHitZones, OnlyTheGraphCellCatches)
{
    kelm::StripSettings v = apart();
    v.hp = 10.0f;    // at x 68
    v.lp = 40000.0f; // at x 1010
    expectZones (v, false,
                 { { { 58, 250 }, HitZone::highPass, "the cell's left column" },
                   { { 57, 250 }, HitZone::none, "left of the cell" },
                   { { 1019, 250 }, HitZone::lowPass, "the cell's right column" },
                   { { 1020, 250 }, HitZone::none, "right of the cell" } });

    // Gain 15 dB maps to 260 − 15/15 × 260 = 0, the top row. Row −1 is still 1 pixel from the
    // bell, yet it misses because it lies outside the cell.
    v.midF = freqAt (300);
    v.midG = 15.0f; // on the top edge
    expectZones (v, false,
                 { { { 300, 0 }, HitZone::bell, "the top row" }, { { 300, -1 }, HitZone::none, "above" } });
    // A press outside the cell grabs nothing, although (57, 250) is only 11 pixels from the
    // high-pass at x 68.
    EXPECT_EQ (beginDrag (layout, { 57, 250 }, v, false).zone, HitZone::none);
}

//==============================================================================
TEST (GraphDrag, PassFrequenciesStopAtTheOtherCornerOfThePressAndAtTheAxisEnds)
{
    // Pass drags stop at the other filter's frequency as it was at the press. The tilt-pivot test
    // below expects the opposite: the current frequency.
    const auto v = apart();
    const juce::Point<int> hp{ 200, 250 }, lp{ 800, 250 };

    // The other corner as it was at the press, whatever it is now.
    kelm::StripSettings now = v;
    // Both pass frequencies are moved after the press. The expected stops are still v.lp and v.hp
    // from the press.
    now.lp = now.hp = 5000.0f;
    EXPECT_EQ (
        written (dragStep (layout, beginDrag (layout, hp, v, false), { 1200, 250 }, false, now), Role::hp),
        v.lp);
    EXPECT_EQ (
        written (dragStep (layout, beginDrag (layout, lp, v, false), { 0, 250 }, false, now), Role::lp),
        v.hp);

    // Dragging far past the plot's left edge holds the frequency at the 20 Hz start of the axis.
    EXPECT_FLOAT_EQ (written (drag (v, false, hp, { -300, 250 }), Role::hp), 20.0f);
    EXPECT_FLOAT_EQ (written (drag (v, false, lp, { 1200, 250 }), Role::lp), 20000.0f);

    // A whole-pixel move lands on that pixel's frequency; the Q stays without vertical movement.
    const auto moved = drag (v, false, hp, { 260, 250 });
    // A pass drag writes the frequency first and then the Q, even when the Q is unchanged.
    ASSERT_EQ (moved.count, 2);
    EXPECT_EQ (moved.writes[0].role, Role::hp);
    // The expected frequency is 20 × 1000^((x − 68) / 942), a log axis over three decades. For x
    // 260 that is 20 × 1000^0.2038 ≈ 81.8 Hz, the value of column 260 itself, without the
    // quarter-pixel offset.
    EXPECT_NEAR (moved.writes[0].value, 20.0f * std::pow (1000.0f, (260.0f - 68.0f) / 942.0f), 1.0e-3f);
    EXPECT_EQ (moved.writes[1].role, Role::hpQ);
    // With no vertical movement the Q comes back exactly as it was, not recomputed from the row.
    EXPECT_EQ (moved.writes[1].value, v.hpQ);
}

// Q is multiplied by 2^(−dy / 70): 70 pixels up doubles it and 70 down halves it. With fine set,
// the movement counts a tenth.
TEST (GraphDrag, PassQDoublesPerSeventyPixelsUpwardWithinItsRange)
{
    kelm::StripSettings v = apart();
    v.hpQ = v.lpQ = 1.0f; // both handles at y 225
    struct Case
    {
        int dy;
        bool fine;
        float q;
    };
    // ±1000 pixels would scale Q by roughly 2^14, far past either limit, so these cases check the
    // clamps at maxQ and minQ.
    const Case cases[] = { { -70, false, 2.0f },
                           { 70, false, 0.5f },
                           { -70, true, std::exp2 (0.1f) }, // shift: a tenth of the movement
                           { -1000, false, kelm::limits::maxQ },
                           { 1000, false, kelm::limits::minQ } };
    for (const auto& c : cases)
    {
        // The high-pass and low-pass must respond identically to the same vertical drag.
        EXPECT_NEAR (written (drag (v, false, { 200, 225 }, { 200, 225 + c.dy }, c.fine), Role::hpQ), c.q,
                     1.0e-5f)
            << c.dy << (c.fine ? " fine" : "");
        EXPECT_NEAR (written (drag (v, false, { 800, 225 }, { 800, 225 + c.dy }, c.fine), Role::lpQ), c.q,
                     1.0e-5f)
            << c.dy << (c.fine ? " fine" : "");
    }

    // Shift scales the horizontal movement the same way.
    EXPECT_EQ (written (drag (v, false, { 200, 225 }, { 300, 225 }, true), Role::hp),
               written (drag (v, false, { 200, 225 }, { 210, 225 }), Role::hp));
}

// Bell gain follows the pointer's absolute row at 15 dB per 260 pixels. Row 156 is 104/260 × 15 =
// 6 dB. Row 52 is 12 dB. Rows 0 and above (15 dB and more) are cut at 12, and row 520 at −12.
TEST (GraphDrag, BellGainIsCutAtTwelveDecibelsAndItsFrequencyAtTheAxisEnds)
{
    const auto v = apart();
    const juce::Point<int> bell{ 500, 300 };
    struct Case
    {
        int y;
        float db;
    };
    const Case cases[] = { { 156, 6.0f }, { 52, 12.0f }, { 0, 12.0f }, { -200, 12.0f }, { 520, -12.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (written (drag (v, false, bell, { 500, c.y }), Role::bellGain), c.db, 1.0e-4f)
            << "y " << c.y;

    // The bell frequency is held to the 20 Hz to 20 kHz axis when the pointer goes off either
    // side.
    EXPECT_FLOAT_EQ (written (drag (v, false, bell, { -500, 300 }), Role::bellFreq), 20.0f);
    EXPECT_FLOAT_EQ (written (drag (v, false, bell, { 1500, 300 }), Role::bellFreq), 20000.0f);
}

TEST (GraphDrag, TiltGainsBendSoftlyTowardsTwelveDecibels)
{
    // Both tilts at 0 dB, on the 0 dB line.
    kelm::StripSettings v = apart();
    // At 0 dB both tilt handles sit on the 0 dB line, row 260, which is where the presses below
    // start.
    v.bassTiltG = v.trebTiltG = 0.0f;
    struct Case
    {
        int y;
        float db;
    };
    // Rows 104, 52 and 0 map linearly to 9, 12 and 15 dB. The cases keep 9 unchanged, bend 12 to
    // about 10.90 and 15 to about 11.59, and reach 12 only far above. Rows below the line give the
    // same values negated.
    const Case cases[] = {
        { 104, 9.0f },        { 52, 10.896362f }, // the pixel of +12 dB
        { 0, 11.593994f },    { -2000, 12.0f },   // the top edge (+15 dB), far above
        { 468, -10.896362f }, { 520, -11.593994f },
    };
    for (const auto& [press, role] : { std::pair{ juce::Point<int> (150, 260), Role::bassTiltGain },
                                       std::pair{ juce::Point<int> (900, 260), Role::trebleTiltGain } })
        for (const auto& c : cases)
            EXPECT_NEAR (written (drag (v, true, press, { press.x, c.y }), role), c.db, 1.0e-3f)
                << "y " << c.y;

    // A gain of 4.5 dB in magnitude passes through the softening unchanged.
    EXPECT_EQ (softTiltGain (-4.5f), -4.5f);
}

TEST (GraphDrag, TiltPivotsStopAtTheOtherTiltsCurrentFrequency)
{
    // Unlike the pass filters, a tilt pivot stops at the other pivot's current frequency, taken
    // from `now` at each step rather than from the press.
    const auto v = apart();
    kelm::StripSettings now = v;
    now.bassTiltF = freqAt (300);
    now.trebTiltF = freqAt (600);

    // Both presses are made on `v`, before the pivots move to 300 and 600 in `now`.
    const auto bass = beginDrag (layout, { 150, 150 }, v, true);
    const auto treble = beginDrag (layout, { 900, 150 }, v, true);
    EXPECT_EQ (written (dragStep (layout, bass, { 1200, 150 }, false, now), Role::bassTiltFreq),
               now.trebTiltF);
    EXPECT_EQ (written (dragStep (layout, treble, { 0, 150 }, false, now), Role::trebleTiltFreq),
               now.bassTiltF);
    // With nothing in the way, the pivots are still held at the axis ends.
    EXPECT_FLOAT_EQ (written (dragStep (layout, bass, { -400, 150 }, false, now), Role::bassTiltFreq), 20.0f);
    EXPECT_FLOAT_EQ (written (dragStep (layout, treble, { 1400, 150 }, false, now), Role::trebleTiltFreq),
                     20000.0f);
}

TEST (GraphDrag, BellQHandlesAreMirrorImagesWithinTheQRange)
{
    kelm::StripSettings v = apart();
    // Q 2 gives a spread wider than the 14-pixel minimum, so there is room to drag inward and
    // outward.
    v.midQ = 2.0f;
    const auto spread = handlePositions (layout, v).bellQSpread;
    const juce::Point<int> right{ 500 + static_cast<int> (spread), 300 };
    const juce::Point<int> left{ 500 - static_cast<int> (spread), 300 };
    ASSERT_EQ (zoneAt (layout, right, v, false), HitZone::bellQ);
    ASSERT_EQ (zoneAt (layout, left, v, false), HitZone::bellQ);
    // qSide records the side grabbed, +1 right and −1 left, which mirrors the horizontal movement.
    EXPECT_EQ (beginDrag (layout, right, v, false).qSide, 1);
    EXPECT_EQ (beginDrag (layout, left, v, false).qSide, -1);

    const auto qAfter = [&v] (juce::Point<int> press, int dx)
    { return written (drag (v, false, press, press + juce::Point<int> (dx, 0)), Role::bellQ); };

    // The tolerance allows for the press falling on the truncated spread pixel rather than the
    // exact spread.
    EXPECT_NEAR (qAfter (right, 0), 2.0f, 1.0e-4f) << "a press without movement keeps the Q";
    // A movement on one side and its mirror on the other must give exactly equal Qs.
    for (int outward : { -40, -10, 5, 25 })
        EXPECT_FLOAT_EQ (qAfter (right, outward), qAfter (left, -outward)) << outward;

    EXPECT_LT (qAfter (left, -25), 2.0f) << "the left handle dragged outward widens the bell";
    EXPECT_GT (qAfter (left, 25), 2.0f) << "the left handle dragged inward narrows it";
    // Far outward drags widen the bell down to minQ, and far inward ones narrow it up to maxMidQ,
    // the bell's own upper limit.
    EXPECT_FLOAT_EQ (qAfter (right, 1000), kelm::limits::minQ);
    EXPECT_FLOAT_EQ (qAfter (left, -1000), kelm::limits::minQ);
    EXPECT_FLOAT_EQ (qAfter (right, -1000), kelm::limits::maxMidQ);
    EXPECT_FLOAT_EQ (qAfter (left, 1000), kelm::limits::maxMidQ);
}

TEST (GraphDrag, BellNearTheCellSidesLeavesTheQHandlesOneSpreadPixel)
{
    kelm::StripSettings v = apart();
    // At either plot edge, the drag's spread range shrinks to 14–15 pixels, one pixel above the
    // narrowest spread.
    for (float freq : { 10.0f, 40000.0f }) // at x 68 and x 1010, ten pixels inside the cell
    {
        v.midF = freq;
        // The press at (500, 100) grabs no handle, yet the spread range is still reported from the
        // settings.
        const auto start = beginDrag (layout, { 500, 100 }, v, false);
        EXPECT_EQ (start.qSpreadMin, 14.0f) << freq;
        EXPECT_EQ (start.qSpreadMax, 15.0f) << freq;
    }
}

TEST (GraphDrag, EmptyGraphGrabsNothingAndDragsNothing)
{
    const auto v = apart();
    for (bool modeX : { false, true })
    {
        // An empty press keeps its position, and its drag writes nothing in either mode.
        const auto start = beginDrag (layout, { 650, 400 }, v, modeX);
        EXPECT_EQ (start.zone, HitZone::none);
        EXPECT_EQ (start.pos, juce::Point<int> (650, 400));
        EXPECT_EQ (dragStep (layout, start, { 700, 300 }, false, v).count, 0);
    }
}

//==============================================================================
struct WheelCase
{
    HitZone zone;
    float delta;
    bool fine;
    Role role;
    float expected;
};

// wheelStep takes the zone grabbed, not a position. One unit of delta doubles a Q or adds 5 dB to
// a tilt gain, and fine scales that by a tenth.
TEST (GraphWheel, AdjustsTheHandlesQOrTiltGainWithinItsRange)
{
    auto v = apart();
    v.hpQ = 1.0f;
    v.lpQ = 8.0f;
    v.midQ = 2.0f;
    v.bassTiltG = 3.0f;
    v.trebTiltG = -11.5f;

    // For example, bell Q 2 with delta 1 gives 4. Delta 4 would give 32, held at maxMidQ. Bass
    // tilt 3 dB with 0.2 gives 4. Treble −11.5 with −0.2 would reach −12.5, held at minGain.
    const WheelCase cases[] = {
        { HitZone::bell, 1.0f, false, Role::bellQ, 4.0f },
        { HitZone::bellQ, -1.0f, false, Role::bellQ, 1.0f },
        { HitZone::bell, 1.0f, true, Role::bellQ, 2.0f * std::exp2 (0.1f) }, // a tenth
        { HitZone::bell, 4.0f, false, Role::bellQ, kelm::limits::maxMidQ },
        { HitZone::highPass, 0.5f, false, Role::hpQ, std::sqrt (2.0f) },
        { HitZone::highPass, -3.0f, false, Role::hpQ, kelm::limits::minQ },
        { HitZone::lowPass, 1.0f, false, Role::lpQ, kelm::limits::maxQ },
        { HitZone::bassTilt, 0.2f, false, Role::bassTiltGain, 4.0f },
        { HitZone::bassTilt, -0.2f, true, Role::bassTiltGain, 2.9f },
        { HitZone::trebleTilt, -0.2f, false, Role::trebleTiltGain, kelm::limits::minGain },
    };
    for (const auto& c : cases)
    {
        const auto write = wheelStep (c.zone, v, c.delta, c.fine);
        ASSERT_TRUE (write.has_value()) << zoneName (c.zone);
        EXPECT_EQ (write->role, c.role) << zoneName (c.zone) << " " << c.delta;
        EXPECT_NEAR (write->value, c.expected, 1.0e-4f) << zoneName (c.zone) << " " << c.delta;
    }
    // With no zone the wheel writes nothing.
    EXPECT_FALSE (wheelStep (HitZone::none, v, 1.0f, false).has_value()) << "empty graph";
}

struct NudgeCase
{
    HitZone zone;
    Nudge key;
    bool fine;
    Role role;
    float expected;
};

TEST (GraphNudge, ArrowsMoveTheFrequencyInLogStepsAndTheGainOrQ)
{
    kelm::StripSettings v;
    v.hp = 100.0f;
    v.hpQ = 1.0f;
    // The low-pass sits a semitone step below 100 × 2^(1/12) ≈ 105.9, so the high-pass's right
    // step is held at 101 and the low-pass's left step at 100.
    v.lp = 101.0f; // a step above the high-pass would pass it
    v.lpQ = 10.0f;
    v.midF = 1000.0f;
    // Close to the top, so a 0.5 dB up-step is held at maxGain. The fine down-step takes a tenth
    // of that, 0.05 dB.
    v.midG = 11.8f;
    v.midQ = 2.0f;
    v.bassTiltF = 250.0f;
    v.bassTiltG = 0.0f;
    v.trebTiltF = 4000.0f;
    v.trebTiltG = -3.0f;
    // One semitone. Fine nudges use a tenth of it, 2^(1/120).
    const float step = std::exp2 (1.0f / 12.0f);

    // A bell-Q handle nudged left or right moves the bell's frequency, while up and down change
    // its Q by 2^(1/6) per press.
    const NudgeCase cases[] = {
        { HitZone::bell, Nudge::right, false, Role::bellFreq, 1000.0f * step },
        { HitZone::bell, Nudge::left, true, Role::bellFreq, 1000.0f / std::exp2 (1.0f / 120.0f) },
        { HitZone::bell, Nudge::up, false, Role::bellGain, kelm::limits::maxGain },
        { HitZone::bell, Nudge::down, true, Role::bellGain, 11.75f },
        { HitZone::bellQ, Nudge::up, false, Role::bellQ, 2.0f * std::exp2 (1.0f / 6.0f) },
        { HitZone::bellQ, Nudge::right, false, Role::bellFreq, 1000.0f * step },
        { HitZone::highPass, Nudge::right, false, Role::hp, 101.0f },
        { HitZone::highPass, Nudge::down, false, Role::hpQ, std::exp2 (-1.0f / 6.0f) },
        { HitZone::lowPass, Nudge::left, false, Role::lp, 100.0f },
        { HitZone::lowPass, Nudge::up, false, Role::lpQ, kelm::limits::maxQ },
        { HitZone::bassTilt, Nudge::left, false, Role::bassTiltFreq, 250.0f / step },
        { HitZone::bassTilt, Nudge::up, false, Role::bassTiltGain, 0.5f },
        { HitZone::trebleTilt, Nudge::down, true, Role::trebleTiltGain, -3.05f },
        { HitZone::trebleTilt, Nudge::right, false, Role::trebleTiltFreq, 4000.0f * step },
    };
    for (const auto& c : cases)
    {
        const auto write = nudgeStep (c.zone, v, c.key, c.fine);
        ASSERT_TRUE (write.has_value()) << zoneName (c.zone);
        EXPECT_EQ (write->role, c.role) << zoneName (c.zone) << " key " << static_cast<int> (c.key);
        EXPECT_NEAR (write->value, c.expected, 1.0e-3f)
            << zoneName (c.zone) << " key " << static_cast<int> (c.key);
    }
    // Without a zone the arrows change nothing.
    EXPECT_FALSE (nudgeStep (HitZone::none, v, Nudge::up, false).has_value());
}

// A typed high-pass above the low-pass is held at it, and the reverse for the low-pass. The bass
// pivot is held at or below the treble pivot and the treble at or above the bass, while values
// between neighbours and bell values pass unchanged.
TEST (GraphNeighbours, ATypedFrequencyStopsAtTheOtherPassFilterOrTilt)
{
    kelm::StripSettings v;
    v.hp = 200.0f;
    v.lp = 5000.0f;
    v.bassTiltF = 300.0f;
    v.trebTiltF = 3000.0f;
    struct Case
    {
        Role role;
        float typed, held;
    };
    const Case cases[] = {
        { Role::hp, 8000.0f, 5000.0f },
        { Role::hp, 1000.0f, 1000.0f },
        { Role::lp, 100.0f, 200.0f },
        { Role::lp, 20000.0f, 20000.0f },
        { Role::bassTiltFreq, 4000.0f, 3000.0f },
        { Role::trebleTiltFreq, 100.0f, 300.0f },
        { Role::bellFreq, 19000.0f, 19000.0f }, // the bell has no neighbours
        { Role::bellGain, -12.0f, -12.0f },
    };
    for (const auto& c : cases)
    {
        // The role comes back unchanged, and only the value is held.
        const auto held = heldBetweenNeighbours ({ c.role, c.typed }, v);
        EXPECT_EQ (held.role, c.role);
        EXPECT_FLOAT_EQ (held.value, c.held) << static_cast<int> (c.role) << " typed " << c.typed;
    }
}

// A double-click on a pass or tilt handle resets that filter's two parameters. Any other point in
// the cell, including a handle's place in the other mode, resets the bell's three. Outside the
// cell it returns nothing.
TEST (GraphDoubleClick, ResetsTheFilterUnderThePointerOrElseTheBell)
{
    const auto v = apart();
    struct Case
    {
        juce::Point<int> p;
        bool modeX;
        bool bellTrio;
        StripParam first, second;
        const char* what;
    };
    const Case cases[] = {
        { { 800, 250 }, false, false, StripParam::lp, StripParam::lpQ, "low-pass" },
        { { 200, 250 }, false, false, StripParam::hp, StripParam::hpQ, "high-pass" },
        { { 150, 150 }, true, false, StripParam::bassTiltF, StripParam::bassTiltG, "bass tilt" },
        { { 900, 150 }, true, false, StripParam::trebTiltF, StripParam::trebTiltG, "treble tilt" },
        { { 500, 300 }, false, true, {}, {}, "bell" },
        { { 513, 300 }, true, true, {}, {}, "bell-Q" },
        { { 650, 400 }, false, true, {}, {}, "empty graph" },
        { { 200, 250 }, true, true, {}, {}, "the high-pass's place in X mode" },
        { { 150, 150 }, false, true, {}, {}, "the bass tilt's place in P mode" },
    };
    for (const auto& c : cases)
    {
        const auto reset = doubleClickReset (layout, c.p, v, c.modeX);
        ASSERT_TRUE (reset.has_value()) << c.what;
        EXPECT_EQ (reset->bellTrio, c.bellTrio) << c.what;
        if (! c.bellTrio)
        {
            // The order matters: frequency first, then the Q or gain.
            EXPECT_EQ (reset->params, (std::array<StripParam, 2>{ c.first, c.second })) << c.what;
        }
    }

    EXPECT_FALSE (doubleClickReset (layout, { 1100, 250 }, v, false).has_value());
}

//==============================================================================
TEST (GraphHoverReadout, ShowsFrequencyAndLevelOnEmptyGraphOnly)
{
    const auto v = apart();
    const auto r = readoutAt (layout, { 700, 100 }, v, false);
    EXPECT_TRUE (r.active);
    // 20 × 1000^(632/942) ≈ 2.06 kHz. The level is 160/260 × 15 ≈ 9.23 dB, since row 100 is 160
    // pixels above the 0 dB line.
    EXPECT_NEAR (r.freq, 20.0f * std::pow (1000.0f, (700.0f - 68.0f) / 942.0f), 1.0e-2f);
    EXPECT_NEAR (r.db, 160.0f / 260.0f * 15.0f, 1.0e-5f);
    EXPECT_EQ (r.pos, juce::Point<int> (700, 100));

    // Held at the axis ends where the cell runs past the plot.
    EXPECT_FLOAT_EQ (readoutAt (layout, { 60, 400 }, v, false).freq, 20.0f);
    EXPECT_FLOAT_EQ (readoutAt (layout, { 1015, 400 }, v, false).freq, 20000.0f);

    EXPECT_FALSE (readoutAt (layout, { 200, 250 }, v, false).active) << "on a handle";
    // Row 285 is 15 pixels above the bell, inside the area where the bell's tooltip shows.
    EXPECT_FALSE (readoutAt (layout, { 500, 285 }, v, false).active) << "where the bell's tooltip shows";
    EXPECT_FALSE (readoutAt (layout, { 1100, 100 }, v, false).active) << "outside the graph";
    // In X mode the high-pass is not drawn, so its place counts as empty graph.
    EXPECT_TRUE (readoutAt (layout, { 200, 250 }, v, true).active) << "the high-pass's place in X mode";
}

//==============================================================================
TEST (GraphMenu, CopyItemsNameTheChannelsAndOneDisplayItemIsTicked)
{
    // The first two items name the channels as M and S in mid-side mode, otherwise L and R.
    for (bool midSide : { false, true })
    {
        const auto items = graphMenuItems (midSide, false, true);
        EXPECT_EQ (items[0].text, midSide ? "Copy Ch M ==> Ch S" : "Copy Ch L ==> Ch R");
        EXPECT_EQ (items[1].text, midSide ? "Copy Ch S ==> Ch M" : "Copy Ch R ==> Ch L");
    }

    // The display items follow the two copy items, from index 2.
    const char* labels[] = { "display input", "display output", "display both", "display off" };
    struct Case
    {
        bool input, output;
        int tickedId;
    };
    const Case cases[] = { { true, false, menu::displayInput },
                           { false, true, menu::displayOutput },
                           { true, true, menu::displayBoth },
                           { false, false, menu::displayOff } };
    for (const auto& c : cases)
    {
        const auto items = graphMenuItems (false, c.input, c.output);
        for (size_t i = 0; i < items.size(); ++i)
        {
            // Ids run from 1 in item order, matching the results that menuAction decodes in the
            // test below.
            EXPECT_EQ (items[i].id, static_cast<int> (i) + 1);
            EXPECT_TRUE (items[i].enabled);
            EXPECT_EQ (items[i].ticked, items[i].id == c.tickedId) << items[i].text;
            // The only separator sits before the first display item, splitting copies from display
            // choices.
            EXPECT_EQ (items[i].separatorBefore, items[i].id == menu::displayInput);
            if (i >= 2)
            {
                EXPECT_EQ (items[i].text, labels[i - 2]);
            }
        }
    }
}

// Over a handle, an extra first item with id menu::editHandle opens the values editor. The other
// items follow unchanged, one place lower.
TEST (GraphMenu, OverAHandleTheFirstItemTypesItsValues)
{
    struct Case
    {
        HitZone handle;
        const char* text;
    };
    const Case cases[] = { { HitZone::bell, "Edit Bell values..." },
                           { HitZone::bellQ, "Edit Bell values..." },
                           { HitZone::highPass, "Edit High-Pass values..." },
                           { HitZone::lowPass, "Edit Low-Pass values..." },
                           { HitZone::bassTilt, "Edit Bass Tilt values..." },
                           { HitZone::trebleTilt, "Edit Treble Tilt values..." } };
    const auto elsewhere = graphMenuItems (false, true, false);
    for (const auto& c : cases)
    {
        const auto items = graphMenuItems (false, true, false, c.handle);
        // Exactly one item is added, so every other item can be compared after the shift.
        ASSERT_EQ (items.size(), elsewhere.size() + 1) << c.text;
        EXPECT_EQ (items[0].id, menu::editHandle);
        EXPECT_EQ (items[0].text, c.text);
        EXPECT_TRUE (items[0].enabled);
        EXPECT_TRUE (items[1].separatorBefore) << "the copies follow below a separator";
        for (size_t i = 1; i < items.size(); ++i)
            EXPECT_EQ (items[i].text, elsewhere[i - 1].text);
    }
    for (const auto& item : elsewhere)
        EXPECT_NE (item.id, menu::editHandle) << "no handle, no item";
}

// Results 1 and 2 copy channel 0 to 1 and 1 to 0. Results 3–6 choose input, output, both or
// neither spectrum. 7 edits the handle, while 0 and 8 do nothing.
TEST (GraphMenu, ResultsCopyChannelsOrPickTheSpectra)
{
    using Kind = MenuAction::Kind;
    struct Case
    {
        int result;
        Kind kind;
        int from, to;
        bool input, output;
    };
    const Case cases[] = {
        { 0, Kind::none, 0, 0, false, false },        { 1, Kind::copyChannel, 0, 1, false, false },
        { 2, Kind::copyChannel, 1, 0, false, false }, { 3, Kind::showSpectra, 0, 0, true, false },
        { 4, Kind::showSpectra, 0, 0, false, true },  { 5, Kind::showSpectra, 0, 0, true, true },
        { 6, Kind::showSpectra, 0, 0, false, false }, { 7, Kind::editHandle, 0, 0, false, false },
        { 8, Kind::none, 0, 0, false, false }
    };
    for (const auto& c : cases)
    {
        const auto a = menuAction (c.result);
        EXPECT_EQ (a.kind, c.kind) << c.result;
        if (c.kind == Kind::copyChannel)
        {
            EXPECT_EQ (a.from, c.from) << c.result;
            EXPECT_EQ (a.to, c.to) << c.result;
        }
        if (c.kind == Kind::showSpectra)
        {
            EXPECT_EQ (a.showInput, c.input) << c.result;
            EXPECT_EQ (a.showOutput, c.output) << c.result;
        }
    }
}

//==============================================================================
TEST (GraphTooltips, HandleTextsInBothModes)
{
    // Values chosen to exercise rounding: 0.707 shows as 0.71, 632.456 Hz as 632 Hz, and 8000 Hz
    // as 8.00 kHz.
    kelm::StripSettings v = apart();
    v.hp = 120.0f;
    v.hpQ = 0.707f;
    v.lp = 8000.0f;
    v.lpQ = 2.5f;
    v.midF = 632.456f;
    v.midG = -3.0f;
    v.midQ = 0.7f;
    v.bassTiltF = 250.0f;
    v.bassTiltG = 2.5f;
    v.trebTiltF = 4000.0f;
    v.trebTiltG = -6.0f;
    const auto h = handlePositions (layout, v);
    // The right Q handle sits one spread to the right of the bell on its row.
    const juce::Point<int> bellQ{ h.bell.x + static_cast<int> (h.bellQSpread), h.bell.y };

    struct Case
    {
        juce::Point<int> p;
        bool modeX;
        const char* text;
    };
    // Pass handles show only in P mode and tilts only in X mode. The bell's and its Q handle's
    // texts appear in both, and an empty spot or a point outside the cell has no tooltip.
    const Case cases[] = {
        { h.highPass, false, "HP: 120 Hz    Q: 0.71    (drag ↔ freq, ↕ Q)" },
        { h.lowPass, false, "LP: 8.00 kHz    Q: 2.50    (drag ↔ freq, ↕ Q)" },
        { h.bell, false, "Freq: 632 Hz    Gain: -3.0 dB    Q: 0.70" },
        { h.bell, true, "Freq: 632 Hz    Gain: -3.0 dB    Q: 0.70" },
        { bellQ, false, "Bell Q: 0.70 — drag toward centre = narrower, away = wider" },
        { bellQ, true, "Bell Q: 0.70 — drag toward centre = narrower, away = wider" },
        { h.bassTilt, true, "Bass Tilt: 250 Hz    Gain: +2.5 dB    (drag ↔ pivot, ↕ tilt)" },
        { h.trebleTilt, true, "Treble Tilt: 4.00 kHz    Gain: -6.0 dB    (drag ↔ pivot, ↕ tilt)" },
        { h.highPass, true, "" },
        { h.bassTilt, false, "" },
        { { 900, 480 }, false, "" },
        { { 1100, h.bell.y }, false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (handleTooltip (layout, c.p, v, c.modeX), juce::String::fromUTF8 (c.text))
            << c.p.toString() << (c.modeX ? " X" : " P");
}

TEST (GraphTooltips, GainKeepsItsSignAtZero)
{
    kelm::StripSettings v = apart();
    v.midF = 1000.0f;
    v.midQ = 1.0f;
    // −0.04 dB rounds to 0.0 yet keeps its minus sign, while an exact 0 is written with a plus.
    for (const auto& [db, text] : { std::pair{ 0.0f, "Freq: 1.00 kHz    Gain: +0.0 dB    Q: 1.00" },
                                    { -0.04f, "Freq: 1.00 kHz    Gain: -0.0 dB    Q: 1.00" } })
    {
        v.midG = db;
        EXPECT_EQ (handleTooltip (layout, handlePositions (layout, v).bell, v, false), text) << db;
    }
}

// `place` edits default settings, `at` picks the probe point from the resulting handles, `top` is
// the zone grabbed plainly, and `beneath` is the zone grabbed with Ctrl, the extra true argument.
struct CoverCase
{
    const char* what;
    bool modeX;
    std::function<void (kelm::StripSettings&)> place;
    std::function<juce::Point<int> (const Handles&)> at;
    HitZone top, beneath;
};

TEST (GraphHitZones, WhatIsDrawnOnTopIsGrabbedAndCtrlReachesTheHandleBeneath)
{
    // Probes the bell's own pixel.
    const auto same = [] (const Handles& h) { return h.bell; };
    const CoverCase cases[] = {
        { "X mode at the defaults: the left bell bar's cap over the bass tilt", true,
          [] (kelm::StripSettings&) {},
          [] (const Handles& h) { return h.bell - juce::Point<int> (static_cast<int> (h.bellQSpread), 0); },
          HitZone::bellQ, HitZone::bassTilt },
        { "the two tilts on one spot", true,
          [] (kelm::StripSettings& v) { v.trebTiltF = v.bassTiltF = freqAt (300); },
          [] (const Handles& h) { return h.bassTilt; }, HitZone::trebleTilt, HitZone::bassTilt },
        { "the pass handles on one spot", false, [] (kelm::StripSettings& v) { v.lp = v.hp = freqAt (300); },
          [] (const Handles& h) { return h.highPass; }, HitZone::lowPass, HitZone::highPass },
        { "the bell on the high-pass", false,
          [] (kelm::StripSettings& v)
          {
              // The bell's frequency and gain and the high-pass's frequency and Q all land on
              // pixel (300, 260), so the bell covers the high-pass exactly.
              v.hp = v.midF = freqAt (300);
              v.hpQ = passQAt (260);
              v.midG = gainAt (260);
          },
          same, HitZone::bell, HitZone::highPass },
        { "a lone handle, with or without Ctrl", false,
          [] (kelm::StripSettings& v) { v.midF = freqAt (500); }, same, HitZone::bell, HitZone::bell },
    };
    for (const auto& c : cases)
    {
        // Starts from the defaults rather than apart(), since the first case relies on the default
        // places putting the left bell cap over the bass tilt.
        kelm::StripSettings v;
        c.place (v);
        const auto p = c.at (handlePositions (layout, v));
        EXPECT_STREQ (zoneName (zoneAt (layout, p, v, c.modeX)), zoneName (c.top)) << c.what;
        // With Ctrl, both zoneAt and beginDrag must reach the handle beneath. A lone handle stays
        // grabbed either way.
        EXPECT_STREQ (zoneName (zoneAt (layout, p, v, c.modeX, true)), zoneName (c.beneath)) << c.what;
        EXPECT_STREQ (zoneName (beginDrag (layout, p, v, c.modeX, true).zone), zoneName (c.beneath))
            << c.what;
    }
}

TEST (GraphTooltips, TheBellsTextShowsWhereAPressGrabsIt)
{
    // The bell's text 19 pixels away, where a press now grabs it too.
    EXPECT_TRUE (handleTooltip (layout, { 500, 281 }, apart(), false).startsWith ("Freq: "));
    // 19 pixels above the bell is inside its pick radius, so the tooltip and the press agree
    // there.
    EXPECT_EQ (zoneAt (layout, { 500, 281 }, apart(), false), HitZone::bell);
}

TEST (GraphValues, EveryFilterParameterHasOneRole)
{
    // roleParams is indexed by Role, and each entry must map back to its own index through roleOf.
    for (size_t role = 0; role < roleParams.size(); ++role)
        EXPECT_EQ (roleOf (roleParams[role]), static_cast<Role> (role)) << "role " << role;
    // Strip parameters that are not filter values have no role.
    EXPECT_FALSE (roleOf (StripParam::delta).has_value());
    EXPECT_FALSE (roleOf (StripParam::eqModeX).has_value());

    // The mode flag counts as X only at 1.0 in these cases, while 0.5 counts as P.
    EXPECT_TRUE (isModeX (1.0f));
    EXPECT_FALSE (isModeX (0.5f));
}
