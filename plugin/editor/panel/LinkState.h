#pragma once

#include "dsp/Parameters.h"

#include <array>
#include <cmath>

/** The link between the two channels and the L/R–M/S labelling of the EQ panel, as plain
    rules without a component. The panel asks it what to show and, for each of the user's
    clicks, what that click writes; changes that reach the panel from anywhere else (the
    host, a preset, undo, a state restore) only change what it shows and never ask for a
    write. So the panel changes the sound only when the user edits in it, and the Link
    button is on only while channel B truly equals channel A. */
namespace kelm::panel
{
/** The eleven continuous filter parameters of a channel, the hidden sliders' roles. */
inline constexpr int numFilterRoles = 11;

/** One channel's thirteen parameters as normalised values: the eleven filter roles,
    then delta and mode. */
using ChannelParams = std::array<float, numStripParams>;
/** One channel's eleven filter parameters as normalised values, in role order. */
using FilterParams = std::array<float, numFilterRoles>;

/** Normalised values this close count as equal: copying a value from one channel to the
    other passes through the parameter's float conversion and may land a step of the
    float grid away. */
inline constexpr float sameValueTolerance = 1.0e-6f;

/** Whether two channels hold the same thirteen values. */
inline bool channelsMatch (const ChannelParams& a, const ChannelParams& b) noexcept
{
    for (size_t i = 0; i < a.size(); ++i)
        if (! (std::abs (a[i] - b[i]) <= sameValueTolerance))
            return false;
    return true;
}

class LinkState
{
public:
    /** Unlinked, L/R, editing channel A. */
    LinkState() noexcept = default;

    /** A new panel: linked exactly when the channels match and L/R is in force; it edits
        channel A. `channelB` is what unlinking restores. */
    LinkState (bool channelsMatchNow, bool midSideNow, const FilterParams& channelB) noexcept
        : midSide (midSideNow)
        , savedB (channelB)
    {
        linked = channelsMatchNow && ! midSide;
    }

    bool isLinked() const noexcept { return linked; }
    bool isMidSide() const noexcept { return midSide; }
    /** 0 for channel A, 1 for channel B; always 0 while linked. */
    int editedChannel() const noexcept { return edited; }
    /** The link was on when M/S began, so that a return to L/R links again. */
    bool wasLinkedBeforeMidSide() const noexcept { return linkedBeforeMidSide; }
    /** Channel B's filter values as they were when the link last began. */
    const FilterParams& savedChannelB() const noexcept { return savedB; }

    /** What one of the user's clicks writes besides its own parameter. */
    struct Writes
    {
        /** All thirteen parameters of channel A onto channel B. */
        bool copyAToB = false;
        /** savedChannelB() back onto channel B's filter parameters. */
        bool restoreB = false;
        /** Each channel's delta from polarity flip to off (M/S offers no flip). */
        bool clearPolarityFlips = false;

        bool any() const noexcept { return copyAToB || restoreB || clearPolarityFlips; }
    };

    /** The user clicks a tab; refused (false) for channel B while linked. */
    bool userSelectsChannel (int channel) noexcept
    {
        if (channel != 0 && channel != 1)
            return false;
        if (linked && channel == 1)
            return false;
        edited = channel;
        return true;
    }

    /** The user switches Link on or off; `channelB` is B's filter values now. Linking
        copies A onto B, unlinking restores B as it was. Nothing in M/S, where Link is
        disabled. */
    Writes userSetsLink (bool on, const FilterParams& channelB) noexcept
    {
        Writes writes;
        if (on == linked || midSide)
            return writes;

        if (on)
        {
            link (channelB);
            writes.copyAToB = true;
        }
        else
        {
            unlink();
            writes.restoreB = true;
        }
        return writes;
    }

    /** The user clicks L/R–M/S. Entering M/S clears polarity flips and ends the link
        without touching B; returning to L/R links again, copying A onto B, when the link
        was on as M/S began. */
    Writes userSetsMidSide (bool ms, const FilterParams& channelB) noexcept
    {
        Writes writes;
        if (ms == midSide)
            return writes;

        if (ms)
        {
            enterMidSide();
            writes.clearPolarityFlips = true;
        }
        else
        {
            midSide = false;
            if (linkedBeforeMidSide && ! linked)
            {
                link (channelB);
                writes.copyAToB = true;
            }
        }
        return writes;
    }

    /** "msMode" as it now stands, whoever set it. A switch the user made here is already
        in force; one from elsewhere changes only what the panel shows: M/S ends the link,
        and a return to L/R shows the link again only when it was on as M/S began and the
        channels still match. */
    void modeArrived (bool ms, bool channelsMatchNow, const FilterParams& channelB) noexcept
    {
        if (ms == midSide)
            return;

        if (ms)
        {
            enterMidSide();
            return;
        }

        midSide = false;
        if (linkedBeforeMidSide && ! linked && channelsMatchNow)
            link (channelB);
    }

    /** Parameter values changed; the link shows only while the channels match. */
    void valuesArrived (bool channelsMatchNow) noexcept
    {
        if (linked && ! channelsMatchNow)
            unlink();
    }

private:
    void link (const FilterParams& channelB) noexcept
    {
        channelBeforeLink = edited;
        savedB = channelB;
        linked = true;
        edited = 0;
    }

    void unlink() noexcept
    {
        linked = false;
        edited = channelBeforeLink;
    }

    void enterMidSide() noexcept
    {
        linkedBeforeMidSide = linked;
        midSide = true;
        if (linked)
            unlink();
    }

    bool linked = false;
    bool midSide = false;
    bool linkedBeforeMidSide = false;
    int edited = 0;
    int channelBeforeLink = 0;
    FilterParams savedB{};
};
} // namespace kelm::panel
