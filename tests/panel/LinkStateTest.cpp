/*
 * Checks LinkState, which decides whether channel B follows channel A on the panel and tells the
 * caller what to do when that changes. Each test builds a state from three inputs: whether the
 * channels match, whether the mode is M/S, and B's current values. It then drives the state with
 * user clicks, whose returned actions say to copy A to B, restore B or clear polarity flips, and
 * with arrivals from elsewhere, which only change the state. The tests pin which events end, keep
 * or restore the link, and which B values are kept for a later restore.
 */
#include "editor/panel/LinkState.h"

#include <gtest/gtest.h>

namespace
{
using kelm::panel::FilterParams;
using kelm::panel::LinkState;

/** Channel B's filter values as the panel would read them. */
FilterParams channelB (float value)
{
    // Every entry holds the same number, so oldB (0.25) and newB (0.75) differ in each entry, and
    // savedChannelB shows at once which of them was kept.
    FilterParams values;
    values.fill (value);
    return values;
}

const auto oldB = channelB (0.25f);
const auto newB = channelB (0.75f);

/** A panel in L/R whose channels matched when it opened: linked. */
LinkState linkedPanel()
{
    // Arguments are: channels match, not M/S, and B's values to keep for a restore.
    return LinkState (true, false, oldB);
}

TEST (LinkState, ANewPanelIsLinkedOnlyWhenTheChannelsMatchInLr)
{
    struct Row
    {
        bool match, midSide, linked;
    };
    // Of the four combinations only a match in L/R links; a match in M/S does not.
    for (const auto& row : { Row{ true, false, true }, Row{ false, false, false }, Row{ true, true, false },
                             Row{ false, true, false } })
    {
        const LinkState state (row.match, row.midSide, oldB);
        EXPECT_EQ (state.isLinked(), row.linked) << row.match << row.midSide;
        EXPECT_EQ (state.isMidSide(), row.midSide);
        EXPECT_EQ (state.editedChannel(), 0);
        EXPECT_FALSE (state.wasLinkedBeforeMidSide()) << "a panel opened in M/S does not relink";
    }
}

TEST (LinkState, ChannelsMatchWithinTheFloatGridOnly)
{
    kelm::panel::ChannelParams a{};
    a.fill (0.5f);
    auto b = a;
    EXPECT_TRUE (kelm::panel::channelsMatch (a, b));
    // Half a tolerance step away still matches, while 0.5001 (0.0001 away) does not, and NaN never
    // matches.
    b[12] = 0.5f + 0.5f * kelm::panel::sameValueTolerance;
    EXPECT_TRUE (kelm::panel::channelsMatch (a, b)) << "a copy one float step away";
    b[12] = 0.5001f;
    EXPECT_FALSE (kelm::panel::channelsMatch (a, b));
    b[12] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (kelm::panel::channelsMatch (a, b));
}

TEST (LinkState, TheUsersLinkClicksCopyAndRestoreChannelB)
{
    LinkState state (false, false, oldB);
    // Unlinked, the user can move to channel 1; the call reports that the move happened.
    ASSERT_TRUE (state.userSelectsChannel (1));

    // Linking stores the B passed in as the copy to restore later, and hands editing to channel A.
    const auto on = state.userSetsLink (true, newB);
    EXPECT_TRUE (on.copyAToB);
    EXPECT_FALSE (on.restoreB);
    EXPECT_TRUE (state.isLinked());
    EXPECT_EQ (state.editedChannel(), 0) << "the link edits channel A";
    EXPECT_EQ (state.savedChannelB(), newB);
    EXPECT_FALSE (state.userSelectsChannel (1)) << "channel B is out of reach while linked";

    // A repeated click asks for nothing, so any() is false.
    EXPECT_FALSE (state.userSetsLink (true, oldB).any()) << "already on";

    // The B passed when unlinking is ignored: the restore uses newB, stored when the link went on.
    const auto off = state.userSetsLink (false, oldB);
    EXPECT_TRUE (off.restoreB);
    EXPECT_FALSE (off.copyAToB);
    EXPECT_FALSE (state.isLinked());
    EXPECT_EQ (state.editedChannel(), 1) << "back on the channel edited before linking";
    EXPECT_EQ (state.savedChannelB(), newB);
}

TEST (LinkState, ChangesFromElsewhereOnlyEverEndTheLink)
{
    auto state = linkedPanel();
    // A non-matching arrival ends the link, but a later match never starts it again, and B's
    // stored copy stays oldB.
    state.valuesArrived (true);
    EXPECT_TRUE (state.isLinked());
    state.valuesArrived (false);
    EXPECT_FALSE (state.isLinked());
    state.valuesArrived (true);
    EXPECT_FALSE (state.isLinked()) << "matching again does not link";
    EXPECT_EQ (state.savedChannelB(), oldB);
}

TEST (LinkState, EnteringMsByTheUserClearsFlipsAndEndsTheLinkWithoutRestoringB)
{
    auto state = linkedPanel();
    // Entering M/S asks to clear polarity flips and ends the link without restoring B, but
    // remembers that the link was on.
    const auto enter = state.userSetsMidSide (true, newB);
    EXPECT_TRUE (enter.clearPolarityFlips);
    EXPECT_FALSE (enter.restoreB);
    EXPECT_FALSE (enter.copyAToB);
    EXPECT_TRUE (state.isMidSide());
    EXPECT_FALSE (state.isLinked());
    EXPECT_TRUE (state.wasLinkedBeforeMidSide());
    EXPECT_FALSE (state.userSetsLink (true, newB).any()) << "Link is disabled in M/S";

    // The parameter's echo of the user's own switch changes nothing more.
    state.modeArrived (true, false, newB);
    EXPECT_TRUE (state.wasLinkedBeforeMidSide());

    // Leaving M/S relinks through copyAToB because the link was on as M/S began, and stores newB
    // as the B to restore.
    const auto leave = state.userSetsMidSide (false, newB);
    EXPECT_TRUE (leave.copyAToB) << "the link was on as M/S began";
    EXPECT_FALSE (leave.clearPolarityFlips);
    EXPECT_TRUE (state.isLinked());
    EXPECT_EQ (state.savedChannelB(), newB);
}

TEST (LinkState, LeavingMsByTheUserRelinksOnlyWhenTheLinkWasOnAsMsBegan)
{
    LinkState state (false, false, oldB);
    EXPECT_TRUE (state.userSetsMidSide (true, oldB).clearPolarityFlips);
    // With no link before M/S, leaving it asks for nothing and stays unlinked.
    EXPECT_FALSE (state.userSetsMidSide (false, oldB).any());
    EXPECT_FALSE (state.isLinked());
}

TEST (LinkState, ModeChangesFromElsewhereShowTheLinkOnlyWhereItHolds)
{
    struct Row
    {
        const char* name;
        bool linkedAsMsBegins, matchOnReturn, linkedAfter;
    };
    for (const auto& row :
         { Row{ "relinks when still equal", true, true, true },
           Row{ "B differs on return", true, false, false }, Row{ "was not linked", false, true, false } })
    {
        LinkState state (row.linkedAsMsBegins, false, oldB);
        // The second argument is the match flag; it is set to whether the panel was linked.
        state.modeArrived (true, row.linkedAsMsBegins, oldB);
        EXPECT_TRUE (state.isMidSide()) << row.name;
        EXPECT_FALSE (state.isLinked()) << row.name;

        // On return the panel relinks only if it was linked as M/S began and the channels still
        // match; in that case it stores newB for the next restore.
        state.modeArrived (false, row.matchOnReturn, newB);
        EXPECT_FALSE (state.isMidSide()) << row.name;
        EXPECT_EQ (state.isLinked(), row.linkedAfter) << row.name;
        if (row.linkedAfter)
        {
            EXPECT_EQ (state.savedChannelB(), newB) << "unlinking restores B as it is now";
        }
    }
}
} // namespace
