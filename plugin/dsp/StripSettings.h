#pragma once

#include "dsp/Parameters.h"

namespace kelm
{
enum class DeltaMode : int
{
    normal = 0,
    delta = 1,
    polarityFlip = 2
};

/** One strip's filter values in real units, as its parameters hold them: what the audio
    path runs with and what the editor draws. The delta mode travels on its own. */
struct StripSettings
{
    float hp = 20.0f, hpQ = 0.707f, midF = 632.456f, midG = 0.0f, midQ = 0.7f, lp = 20000.0f, lpQ = 0.707f;
    float bassTiltF = 250.0f, bassTiltG = 0.0f, trebTiltF = 4000.0f, trebTiltG = 0.0f;
    float eqModeX = 0.0f;

    bool isModeX() const noexcept { return eqModeX > 0.5f; }
};

/** The one mapping from a strip's parameters to its settings: `valueOf (StripParam)`
    gives a parameter's real value, however the caller stores it. */
template <typename ValueOf>
StripSettings readStrip (ValueOf&& valueOf) noexcept
{
    StripSettings s;
    s.hp = valueOf (StripParam::hp);
    s.hpQ = valueOf (StripParam::hpQ);
    s.midF = valueOf (StripParam::midF);
    s.midG = valueOf (StripParam::midG);
    s.midQ = valueOf (StripParam::midQ);
    s.lp = valueOf (StripParam::lp);
    s.lpQ = valueOf (StripParam::lpQ);
    s.bassTiltF = valueOf (StripParam::bassTiltF);
    s.bassTiltG = valueOf (StripParam::bassTiltG);
    s.trebTiltF = valueOf (StripParam::trebTiltF);
    s.trebTiltG = valueOf (StripParam::trebTiltG);
    s.eqModeX = valueOf (StripParam::eqModeX);
    return s;
}
} // namespace kelm
