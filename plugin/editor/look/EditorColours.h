#pragma once

#include <juce_graphics/juce_graphics.h>

/** Colours shared by the editor's components. */
namespace kelm::colours
{
/** The window behind both panels, the top bar and the margins. */
inline const juce::Colour editorBackground{ 0xff0c1318 };
} // namespace kelm::colours
