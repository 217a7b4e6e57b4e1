#pragma once

/** Sizes of what the EQ panel draws on top of the graph's geometry (GraphGeometry.h):
    the control column, the curves' strokes, the handles and their bars, the text. */
namespace kelm::panelShapes
{
//==============================================================================
// The control column: from this far left of the panel's right edge, this wide, the
// whole height.

inline constexpr float controlColumnFromRight = 192.0f;
inline constexpr float controlColumnWidth = 134.0f;
inline constexpr float controlColumnCorner = 6.0f;
inline constexpr float controlColumnBorderThickness = 1.0f;

//==============================================================================
// Curves.

inline constexpr float editedCurveThickness = 3.0f;
inline constexpr float otherCurveThickness = 1.5f;

//==============================================================================
// Handles. Discs are given by their diameter and centred on the handle; each disc of
// the edited channel, and each pass-handle disc of the other channel, carries a ring.

inline constexpr float editedDiscDiameter = 20.0f;
inline constexpr float editedRingDiameter = 17.0f;
inline constexpr float otherDiscDiameter = 15.0f;
inline constexpr float otherRingDiameter = 12.0f;
inline constexpr float ringThickness = 1.5f;

/** A pass handle stands on a line the whole height of the cell, this wide. */
inline constexpr float editedPassLineWidth = 2.0f;
inline constexpr float otherPassLineWidth = 1.0f;
/** The edited bell's frequency line. */
inline constexpr float bellLineWidth = 1.0f;

/** The bar across the other channel's tilt discs. */
inline constexpr float otherTiltBarWidth = 12.0f;
inline constexpr float otherTiltBarHeight = 2.0f;

/** A bell's bars: an arm either side of the handle, as long as the bell's half-width,
    ending in an upright cap centred on the arm's end. */
inline constexpr float bellCapHeight = 32.0f;
inline constexpr float editedBellArmThickness = 5.0f;
inline constexpr float editedBellCapWidth = 10.0f;
inline constexpr float otherBellArmThickness = 3.0f;
inline constexpr float otherBellCapWidth = 6.0f;

/** The yin-yang tilt handles: the symbol's 190-unit circle, centred on (100, 100) in its
    own units, is drawn 28 pixels across, centred on the handle. */
inline constexpr float yinyangScale = 28.0f / 190.0f;
inline constexpr float yinyangCentre = 100.0f;

//==============================================================================
// Text.

/** The axis labels and the read-out (PanelText.h holds every text of the panel to the
    smallest size on screen). */
inline constexpr float labelFontHeight = 21.0f;
inline constexpr float readoutCorner = 4.0f;
inline constexpr float readoutBorderThickness = 1.0f;

/** The wordmark's text and how many of its glyphs take the first colour. */
inline constexpr const char* wordmarkText = "Kelm";
inline constexpr int wordmarkFirstColourGlyphs = 3;
/** The branding image is drawn this opaque. */
inline constexpr float brandingImageOpacity = 0.7f;
} // namespace kelm::panelShapes
