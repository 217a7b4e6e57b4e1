#pragma once

#include "dsp/Parameters.h"
#include "dsp/StripSettings.h"
#include "editor/panel/GraphEditing.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The rules of typing a handle's values: which values a handle's dialog offers, how a
    field shows its value and how typed text is read back. Reading is lenient about
    spacing, case, units and the minus sign ("2k", "2.5 kHz", "-3 dB", "−3"), refuses a
    unit of another kind of value and anything that is not a finite number, and holds a
    value in its parameter's range. */
namespace kelm::edit
{
/** What a field holds; a parameter's kind decides the units it takes. */
enum class FieldKind
{
    /** Hertz: "2000", "2000 Hz", "2k", "2 kHz". */
    frequency,
    /** Decibels: "-3", "-3 dB", "+4.5dB". */
    gain,
    /** A plain number, optionally after "Q" ("0.7", "Q 0.7", "Q: 0.7"). */
    q
};

FieldKind fieldKindOf (StripParam) noexcept;

/** Why typed text was refused. */
enum class EntryProblem
{
    none,
    /** Nothing but spaces. */
    empty,
    /** No number, more than one, or something after the unit; "inf" and "nan" too. */
    notANumber,
    /** A unit of another kind of value: "3 dB" for a frequency, "2k" for a gain. */
    wrongUnit
};

/** A value read from text, or why it could not be. */
struct ParsedValue
{
    EntryProblem problem = EntryProblem::none;
    float value = 0.0f;

    bool isValid() const noexcept { return problem == EntryProblem::none; }
};

/** The value `text` gives for the parameter `param`, held in the parameter's range. */
ParsedValue parseValue (StripParam param, const juce::String& text);

/** A value as its field first shows it: as the handle's read-out formats it ("1.00 kHz",
    "+3.0 dB", "0.71"), so that the text reads back as the value. */
juce::String fieldText (StripParam param, float value);

/** The field's label: "Frequency", "Gain" or "Q". */
juce::String fieldLabel (StripParam param);

/** What the dialog says when a field's text is refused: the field and why, with an
    example ("Frequency: type a number, like 2k or 2000 Hz"). Empty for none. */
juce::String problemText (StripParam param, EntryProblem problem);

//==============================================================================
/** The values a handle's dialog edits, in the order of its fields. */
struct HandleFields
{
    /** The filter's name in the menu item and the dialog's title ("Bell"). */
    juce::String name;
    std::vector<StripParam> params;
};

/** The fields for the handle of `zone`: the bell's frequency, gain and Q (from its disc or
    either Q bar), a pass filter's frequency and Q, a tilt's frequency and gain. None for
    no handle. */
std::optional<HandleFields> handleFields (HitZone zone);

/** The dialog's answer: the values to write, or the first field's problem. */
struct HandleAnswer
{
    /** The refused field's message; empty when every field reads. */
    juce::String problem;
    /** The index of the refused field. */
    int problemField = -1;
    /** The values of the fields whose text was changed, in field order. A field still
        showing its first text writes nothing, so that OK on untouched fields leaves their
        values exactly as they were (the text is rounded). */
    std::vector<SliderWrite> writes;
};

/** Reads the dialog's fields: `typed[i]` is the text in the field of `fields.params[i]`,
    and `shown[i]` the text it opened with. */
HandleAnswer readHandleFields (const HandleFields& fields, const juce::StringArray& typed,
                               const juce::StringArray& shown);
} // namespace kelm::edit
