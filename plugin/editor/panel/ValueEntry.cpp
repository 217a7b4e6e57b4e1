/*
 * Turns the text typed in a handle's value dialog into parameter values, and gives each field its
 * first text, label and refusal message. parseValue swaps the Unicode minus for '-' and trims. For
 * a Q it drops a leading Q prefix. leadingNumber then reads a decimal, unitFactor gives the factor
 * of whatever follows, and the product is clamped into the parameter's table range.
 * readHandleFields runs parseValue over a handle's fields in order and skips text unchanged from
 * what the field opened with. It stops at the first refused field. fieldKindOf decides the units,
 * formatter and label for every parameter.
 */
#include "editor/panel/ValueEntry.h"

#include "editor/panel/ResponseCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kelm::edit
{
namespace
{
/** Every text is UTF-8. */
namespace texts
{
constexpr const char* frequency = "Frequency";
constexpr const char* gain = "Gain";
constexpr const char* q = "Q";

constexpr const char* typeANumber = ": type a number, ";
constexpr const char* empty = ": empty; type a number, ";
constexpr const char* frequencyUnits = ": in Hz or kHz only, ";
constexpr const char* gainUnits = ": in dB only, ";
constexpr const char* qUnits = ": no unit, just a number ";
constexpr const char* frequencyExample = "like 2k or 2000 Hz";
constexpr const char* gainExample = "like -3 or +4.5 dB";
constexpr const char* qExample = "like 0.7 or 2";

constexpr const char* bell = "Bell";
constexpr const char* highPass = "High-Pass";
constexpr const char* lowPass = "Low-Pass";
constexpr const char* bassTilt = "Bass Tilt";
constexpr const char* trebleTilt = "Treble Tilt";
} // namespace texts

/** The units, as typed without spaces and in lower case, and what they multiply by. */
constexpr const char* hertz = "hz";
constexpr const char* kiloShort = "k";
constexpr const char* kilohertz = "khz";
constexpr const char* decibels = "db";
constexpr float kilo = 1000.0f;

constexpr juce::juce_wchar unicodeMinus = 0x2212;

bool isUnitOfAnyField (const juce::String& unit)
{
    // "q" is listed although unitFactor accepts it for no kind, so "0.7q" or "2 q" is refused as a
    // wrong unit rather than as not a number.
    return unit == hertz || unit == kiloShort || unit == kilohertz || unit == decibels || unit == "q";
}

/** The factor a unit typed after a number stands for in a field of `kind`; none when the
    field does not take it. No unit is always the field's own. */
std::optional<float> unitFactor (FieldKind kind, const juce::String& unit)
{
    // No unit takes the field's own scale. "2k" in a frequency field gives factor 1000 and so
    // 2000; "2" gives 2.
    if (unit.isEmpty())
        return 1.0f;
    if (kind == FieldKind::frequency)
    {
        if (unit == hertz)
            return 1.0f;
        if (unit == kiloShort || unit == kilohertz)
            return kilo;
    }
    if (kind == FieldKind::gain && unit == decibels)
        return 1.0f;
    return std::nullopt;
}

/** "Q", "Q:" or "Q=" before a Q's number. */
juce::String withoutQPrefix (const juce::String& text)
{
    // "Q: 0.7" gives "0.7", "q=2" gives "2" and "Q 0.7" gives "0.7"; text not starting with q is
    // returned as it is.
    if (! text.startsWithIgnoreCase ("q"))
        return text;
    auto rest = text.substring (1).trimStart();
    if (rest.startsWithChar (':') || rest.startsWithChar ('='))
        rest = rest.substring (1).trimStart();
    return rest;
}

/** The plain decimal number at the start of `text` (sign, digits, at most one point),
    and where it ends; no number without a digit. */
struct LeadingNumber
{
    std::string digits;
    int end = 0;
};

// "-3 dB" gives digits "-3" with end 2, leaving " dB" as the unit. "+ 4.5dB" skips the '+' and the
// space and gives "4.5". A second point stops the scan, so "1.2.3" leaves ".3" as a unit that
// matches nothing. "." or "-" alone has no digit and gives none.
std::optional<LeadingNumber> leadingNumber (const juce::String& text)
{
    LeadingNumber number;
    int i = 0;
    const int length = text.length();

    // A sign counts only as the first character, and spaces may follow it before the digits.
    if (i < length && (text[i] == '+' || text[i] == '-'))
    {
        if (text[i] == '-')
            number.digits += '-';
        ++i;
        while (i < length && juce::CharacterFunctions::isWhitespace (text[i]))
            ++i;
    }

    bool anyDigit = false, point = false;
    for (; i < length; ++i)
    {
        const auto c = text[i];
        if (c >= '0' && c <= '9')
            anyDigit = true;
        else if (c == '.' && ! point)
            point = true;
        else
            break;
        // Only ASCII digits and the one point reach this line, so narrowing to char keeps them
        // unchanged.
        number.digits += static_cast<char> (c);
    }

    if (! anyDigit)
        return std::nullopt;
    number.end = i;
    return number;
}

const ParamSpec& specOf (StripParam param)
{
    // The clamp bounds in parseValue come from this table entry's start and end.
    return parameterTable()[static_cast<size_t> (parameterIndex (param, 0))];
}

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

FieldKind fieldKindOf (StripParam param) noexcept
{
    // Every parameter not listed as a gain or a Q, including delta and eqModeX, falls through to
    // the frequency kind.
    switch (param)
    {
        case StripParam::midG:
        case StripParam::bassTiltG:
        case StripParam::trebTiltG:
            return FieldKind::gain;
        case StripParam::hpQ:
        case StripParam::midQ:
        case StripParam::lpQ:
            return FieldKind::q;
        case StripParam::hp:
        case StripParam::midF:
        case StripParam::lp:
        case StripParam::bassTiltF:
        case StripParam::trebTiltF:
        case StripParam::delta:
        case StripParam::eqModeX:
            break;
    }
    return FieldKind::frequency;
}

ParsedValue parseValue (StripParam param, const juce::String& text)
{
    const auto kind = fieldKindOf (param);
    // The minus is swapped before the emptiness test, so "−3" reads as -3 and text of spaces alone
    // is reported as empty.
    auto cleaned = text.replaceCharacter (unicodeMinus, '-').trim();
    if (cleaned.isEmpty())
        return { EntryProblem::empty };
    if (kind == FieldKind::q)
        cleaned = withoutQPrefix (cleaned);

    const auto number = leadingNumber (cleaned);
    if (! number.has_value())
        return { EntryProblem::notANumber };

    // The unit has its spaces and tabs removed and is lower-cased, so "2.5 kHz" and "2.5 k hz"
    // both give "khz", factor 1000 and 2500. "3 dB" in a frequency field is a wrong unit, while "3
    // apples" is not a number.
    const auto unit = cleaned.substring (number->end).removeCharacters (" \t").toLowerCase();
    const auto factor = unitFactor (kind, unit);
    if (! factor.has_value())
        return { isUnitOfAnyField (unit) ? EntryProblem::wrongUnit : EntryProblem::notANumber };

    // A plain decimal is finite unless it has hundreds of digits.
    const auto typed = std::strtod (number->digits.c_str(), nullptr) * static_cast<double> (*factor);
    // A product that overflows is refused as not a number rather than held at the range's end.
    if (! std::isfinite (typed))
        return { EntryProblem::notANumber };

    const auto& range = specOf (param);
    // A finite value outside the range is not refused; it is held at the nearer end of the
    // parameter's range.
    return { EntryProblem::none, juce::jlimit (range.start, range.end, static_cast<float> (typed)) };
}

juce::String fieldText (StripParam param, float value)
{
    switch (fieldKindOf (param))
    {
        case FieldKind::gain:
            return formatGain (value);
        case FieldKind::q:
            return formatQ (value);
        case FieldKind::frequency:
            break;
    }
    return graph::formatFreq (value);
}

juce::String fieldLabel (StripParam param)
{
    switch (fieldKindOf (param))
    {
        case FieldKind::gain:
            return texts::gain;
        case FieldKind::q:
            return texts::q;
        case FieldKind::frequency:
            break;
    }
    return texts::frequency;
}

// The message is label, reason and example. A wrong unit in a gain field reads "Gain: in dB only,
// like -3 or +4.5 dB", and a value without a problem gives an empty string.
juce::String problemText (StripParam param, EntryProblem problem)
{
    const auto kind = fieldKindOf (param);
    const char* example = kind == FieldKind::frequency ? texts::frequencyExample
                          : kind == FieldKind::gain    ? texts::gainExample
                                                       : texts::qExample;
    const char* units = kind == FieldKind::frequency ? texts::frequencyUnits
                        : kind == FieldKind::gain    ? texts::gainUnits
                                                     : texts::qUnits;

    switch (problem)
    {
        case EntryProblem::empty:
            return fieldLabel (param) + texts::empty + example;
        case EntryProblem::notANumber:
            return fieldLabel (param) + texts::typeANumber + example;
        case EntryProblem::wrongUnit:
            return fieldLabel (param) + units + example;
        case EntryProblem::none:
            break;
    }
    return {};
}

//==============================================================================
std::optional<HandleFields> handleFields (HitZone zone)
{
    switch (zone)
    {
        // Both the bell's disc and its Q bar open the same three bell fields.
        case HitZone::bell:
        case HitZone::bellQ:
            return HandleFields{ utf8 (texts::bell),
                                 { StripParam::midF, StripParam::midG, StripParam::midQ } };
        case HitZone::highPass:
            return HandleFields{ utf8 (texts::highPass), { StripParam::hp, StripParam::hpQ } };
        case HitZone::lowPass:
            return HandleFields{ utf8 (texts::lowPass), { StripParam::lp, StripParam::lpQ } };
        case HitZone::bassTilt:
            return HandleFields{ utf8 (texts::bassTilt), { StripParam::bassTiltF, StripParam::bassTiltG } };
        case HitZone::trebleTilt:
            return HandleFields{ utf8 (texts::trebleTilt), { StripParam::trebTiltF, StripParam::trebTiltG } };
        case HitZone::none:
            break;
    }
    return std::nullopt;
}

// The fields are read in order into answer.writes. The first refused field returns its message and
// index with no writes, dropping those gathered before it.
HandleAnswer readHandleFields (const HandleFields& fields, const juce::StringArray& typed,
                               const juce::StringArray& shown)
{
    HandleAnswer answer;
    for (int i = 0; i < static_cast<int> (fields.params.size()); ++i)
    {
        const auto param = fields.params[static_cast<size_t> (i)];
        // The comparison trims both texts, so adding or removing spaces around a field's first
        // text still counts as untouched. An index past either array reads as an empty string in
        // juce::StringArray.
        if (typed[i].trim() == shown[i].trim())
            continue;

        const auto parsed = parseValue (param, typed[i]);
        if (! parsed.isValid())
            return { problemText (param, parsed.problem), i, {} };
        answer.writes.push_back ({ *roleOf (param), parsed.value });
    }
    return answer;
}
} // namespace kelm::edit
