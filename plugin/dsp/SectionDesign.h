#pragma once

// Coefficient design of Kelm's second-order sections (bilinear transform, a0 = 1).
// The audio path and the drawn response curves both use these functions.
namespace kelm
{
struct BiquadCoeffs
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

namespace design
{
inline constexpr double twoPi = 6.283185307179586;
inline constexpr double dcBlockerTwoPiF = 62.83185307179586; // 2 pi times the fixed 10 Hz corner
inline constexpr double sqrtTwo = 1.41421356237;
inline constexpr double shelfSlope = 0.70710678118;
/** Tilt gains below this magnitude (dB) give an identity section. */
inline constexpr float tiltIdentityDb = 0.01f;
/** Design corners are kept at or below this fraction of the sample rate, where
    the bilinear formulas stay stable; below it they are used unchanged. */
inline constexpr double maxCornerRatio = 0.49;

/** The frequency a section is designed at: f, or the highest safe corner when f
    lies at or near Nyquist (only possible at sample rates below about 41 kHz). */
double designFrequency (float f, double fs) noexcept;

BiquadCoeffs highPass (float f, float q, float sampleRate) noexcept;
BiquadCoeffs lowPass (float f, float q, float sampleRate) noexcept;
BiquadCoeffs bell (float f, float gainDb, float q, float sampleRate) noexcept;
/** The bell's amplitude term A = 10^(g/40), and the bell from a given A (the
    same numbers as bell(), for callers that keep A while only f or Q move). */
double bellAmplitude (float gainDb) noexcept;
BiquadCoeffs bellFromAmplitude (float f, double amplitude, float q, float sampleRate) noexcept;
/** Low shelf normalised to 0 dB at the pivot: +g dB far below, -g dB far above. */
BiquadCoeffs bassTilt (float f, float gainDb, float sampleRate) noexcept;
/** The mirror of bassTilt: -g dB far below the pivot, +g dB far above. */
BiquadCoeffs trebleTilt (float f, float gainDb, float sampleRate) noexcept;
BiquadCoeffs dcBlocker (float sampleRate) noexcept;
} // namespace design
} // namespace kelm
