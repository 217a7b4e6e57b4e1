#pragma once

/** The editor's design canvas and the range its window scales it over. Plain numbers, so
    that the rules that depend on the scale (how small text gets) can read them without
    the preferences. */
namespace kelm
{
/** The design canvas the editor lays out on once; the window scales it uniformly. */
inline constexpr int designWidth = 1220;
inline constexpr int designHeight = 636;
inline constexpr float minUiScale = 0.75f;
inline constexpr float maxUiScale = 2.0f;
} // namespace kelm
