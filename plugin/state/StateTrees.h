#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>
#include <optional>

// Rules for the ValueTrees of Kelm's state that do not need a processor: reading
// numbers strictly, taking parameters out of a preset, and cleaning a parameter tree
// that came from outside before it replaces the live one.
namespace kelm::trees
{
/** A whole decimal integer (optional sign, digits, surrounding blanks allowed) or an
    integer-valued number; nothing for text such as "3abc", "", "2.5" or out-of-int range. */
std::optional<int> readInt (const juce::var& value);

/** A finite number written in decimal (e.g. "20", "-1.5", "6.3e2") or a numeric var;
    nothing for text such as "20Hz", "nan", "inf" or "". */
std::optional<double> readFiniteNumber (const juce::var& value);

/** The first "Slot" child of a bank (in child order) whose "index", read as an int,
    equals n; an invalid tree when there is none. */
juce::ValueTree findSlot (const juce::ValueTree& bank, int n);

/** Removes, from the last child to the first, every "PARAM" child whose "id" equals
    one of the IDs. */
void stripParamsFromState (juce::ValueTree state, std::initializer_list<juce::StringRef> ids);

/** Makes a parameter tree from outside safe to hand to the parameter state:
    - removes every "PresetBank" child (the bank never lives in the parameter tree);
    - of several children naming the same known parameter ID (a "PARAM", or any child
      with that "id": the parameter state looks children up by "id" alone) keeps only
      the first;
    - removes such a child whose value is not a finite number, so the parameter is
      treated as not mentioned (the parameter state then gives it its default);
    - clamps a known parameter's value into its range.
    Children and properties it does not know are left as they are. */
void sanitiseParameterTree (juce::ValueTree state);

/** True when two parameter trees hold the same preset: the same types, properties and
    children in the same order, where the "value" of a "PARAM" may differ by a rounding
    step (a parameter set through its normalised form lands at most a few float steps
    from the value asked for: a tilt reset to 250 Hz holds 249.99985 Hz). Other
    properties must be equal. */
bool samePreset (const juce::ValueTree& a, const juce::ValueTree& b);

/** The parameter tree as it can stand at most once the preset has been loaded: cleaned
    as sanitiseParameterTree does, with a "PARAM" for every parameter it does not
    mention (the parameter state adds those), and every parameter's value written as
    widely as a value can be written. What a saved state holding the loaded preset takes
    is at most what one holding this tree takes. */
juce::ValueTree widestLoadedTree (const juce::ValueTree& preset);
} // namespace kelm::trees
