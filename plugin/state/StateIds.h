#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// The one home of the names and limits of Kelm's saved state: the tree types and
// property names of the parameter tree, the preset bank and its slots, and the rules
// of the preset and bank documents.
namespace kelm
{
namespace stateIds
{
/** The parameter tree, the root of the saved state and the child of every slot. */
inline const juce::Identifier kelmState{ "KelmState" };
inline const juce::Identifier presetBank{ "PresetBank" };
inline const juce::Identifier slot{ "Slot" };
/** One parameter inside a parameter tree, with the properties `id` and `value`. */
inline const juce::Identifier param{ "PARAM" };

inline const juce::Identifier currentSlot{ "currentSlot" };
inline const juce::Identifier index{ "index" };
inline const juce::Identifier name{ "name" };
inline const juce::Identifier id{ "id" };
inline const juce::Identifier value{ "value" };
inline const juce::Identifier schemaVersion{ "schemaVersion" };
} // namespace stateIds

namespace presets
{
/** Written into every saved state; any version, or none, is read alike. */
inline constexpr int schemaVersion = 1;
/** Slot 0 is the initial preset; the bank holds slots 1 to numSlots. */
inline constexpr int numSlots = 127;
inline constexpr const char* initSlotName = "Init";
/** A slot saved without a name is called this followed by its number. */
inline constexpr const char* defaultSlotNamePrefix = "Slot ";
inline constexpr std::size_t maxUndoSteps = 50;

inline constexpr const char* presetFileSuffix = ".kelm.xml";
inline constexpr const char* defaultBankFileName = "default_bank.xml";
} // namespace presets
} // namespace kelm
