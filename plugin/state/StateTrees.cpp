/*
 * Reads numbers out of ValueTree properties strictly, finds slots in a bank, strips and cleans
 * parameter trees, and compares presets. readInt and readFiniteNumber accept numeric vars, or text
 * only after the hand-written syntax checks isWholeNumber and isDecimalNumber pass it, so text
 * that a plain conversion would half-read is refused. sanitiseParameterTree uses readFiniteNumber
 * and the parameter table to drop duplicate or unreadable values and clamp the rest.
 * widestLoadedTree builds on it, and samePreset compares values with a relative tolerance through
 * readFiniteNumber.
 */
#include "state/StateTrees.h"

#include "dsp/Parameters.h"
#include "state/StateIds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace kelm::trees
{
namespace
{
bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

/** Decimal number syntax: sign, digits with an optional fraction, optional exponent. */
constexpr int maxExponentDigits = 4;

// A single forward walk. At least one mantissa digit is needed before or after the point, so "."
// and "-" fail while "5." and ".5" pass. Example: "6.3e2" counts two mantissa digits and then
// reads the exponent "2"; "1e" fails because no exponent digit follows.
bool isDecimalNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    int mantissaDigits = 0;
    while (isDigit (*p))
    {
        ++p;
        ++mantissaDigits;
    }
    if (*p == '.')
    {
        ++p;
        while (isDigit (*p))
        {
            ++p;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (! isDigit (*p))
            return false;
        // Leading exponent zeros do not count toward the limit: "1e000005" has one counted digit
        // and passes, while "1e12345" has five and is refused.
        while (*p == '0')
            ++p;
        // JUCE's number parser accumulates the exponent in an int: longer exponents
        // overflow it (and any exponent beyond four digits is out of range anyway).
        int exponentDigits = 0;
        while (isDigit (*p))
        {
            ++p;
            if (++exponentDigits > maxExponentDigits)
                return false;
        }
    }
    // Anything left after the number fails, such as "Hz" in "20Hz". "nan" and "inf" have already
    // failed, because they hold no mantissa digits.
    return p.isEmpty();
}

// An optional sign, then one or more digits, and nothing else: "+7" passes, while "-", "3abc" and
// "2.5" fail. readInt trims the text before calling this.
bool isWholeNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (! isDigit (*p))
        return false;
    while (isDigit (*p))
        ++p;
    return p.isEmpty();
}

/** The longest text a parameter value takes in a saved tree: a double with 17
    significant digits, sign, point and exponent. */
constexpr int widestValueChars = 32;

// A linear search of the parameter table by ID, with nullptr for an unknown ID. The returned
// address serves as the set key in sanitiseParameterTree.
const ParamSpec* findParameter (const juce::String& id)
{
    for (const auto& info : parameterTable())
        if (id == juce::StringRef (info.id.c_str()))
            return &info;
    return nullptr;
}
} // namespace

// Integer vars and bools are taken as they are. Doubles must be finite and whole, and strings must
// pass isWholeNumber after trimming. The 12-character cap keeps getLargeIntValue inside int64, but
// the result can still be outside int: "3000000000" passes the syntax check and is then refused by
// the range check.
std::optional<int> readInt (const juce::var& value)
{
    double number = 0.0;
    if (value.isInt() || value.isInt64() || value.isBool())
    {
        number = static_cast<double> (static_cast<juce::int64> (value));
    }
    else if (value.isDouble())
    {
        number = static_cast<double> (value);
        if (! std::isfinite (number) || ! juce::exactlyEqual (number, std::floor (number)))
            return std::nullopt;
    }
    else if (value.isString())
    {
        const auto text = value.toString().trim();
        if (! isWholeNumber (text) || text.length() > 12)
            return std::nullopt;
        number = static_cast<double> (text.getLargeIntValue());
    }
    else
    {
        return std::nullopt;
    }
    // The range check runs on the double, so an int64 such as 2^40 yields nothing instead of
    // wrapping.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int> (number);
}

// A string must pass isDecimalNumber before getDoubleValue sees it, because that conversion would
// read "20Hz" as 20. The final isfinite check catches text like "1e999" that parses to infinity,
// as well as NaN or infinite doubles stored directly in the var.
std::optional<double> readFiniteNumber (const juce::var& value)
{
    double number = 0.0;
    if (value.isInt() || value.isInt64() || value.isBool() || value.isDouble())
    {
        number = static_cast<double> (value);
    }
    else if (value.isString())
    {
        const auto text = value.toString().trim();
        if (! isDecimalNumber (text))
            return std::nullopt;
        number = text.getDoubleValue();
    }
    else
    {
        return std::nullopt;
    }
    if (! std::isfinite (number))
        return std::nullopt;
    return number;
}

// A missing or unreadable index reads as -1. When several slots share an index, the first in child
// order is returned.
juce::ValueTree findSlot (const juce::ValueTree& bank, int n)
{
    for (const auto& child : bank)
        if (child.hasType (stateIds::slot)
            && readInt (child.getProperty (stateIds::index)).value_or (-1) == n)
            return child;
    return {};
}

// Iterating from the last child down keeps the indices of the children not yet visited unchanged
// when one is removed. The break is needed because the child at i is gone once it matches.
void stripParamsFromState (juce::ValueTree state, std::initializer_list<juce::StringRef> ids)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);
        if (! child.hasType (stateIds::param))
            continue;
        const auto id = child.getProperty (stateIds::id).toString();
        for (const auto& strip : ids)
        {
            if (id == strip)
            {
                state.removeChild (i, nullptr);
                break;
            }
        }
    }
}

// The index i advances only when the child at i stays, because a removal shifts the next child
// into i. Children without a known id, including ones without an id at all, are left in place.
void sanitiseParameterTree (juce::ValueTree state)
{
    std::set<const ParamSpec*> seen;
    for (int i = 0; i < state.getNumChildren();)
    {
        auto child = state.getChild (i);
        if (child.hasType (stateIds::presetBank))
        {
            state.removeChild (i, nullptr);
            continue;
        }
        // The parameter tree finds a parameter's child by its "id" alone, whatever the
        // child's type, so every child naming a parameter is checked, not only PARAMs.
        const auto* info = findParameter (child.getProperty (stateIds::id).toString());
        if (info == nullptr)
        {
            ++i;
            continue;
        }
        const auto number = readFiniteNumber (child.getProperty (stateIds::value));
        // insert runs before the value check. So a child with a non-finite value still marks its
        // parameter as seen, and every later child naming that parameter is removed too, which
        // leaves the parameter unmentioned.
        if (! seen.insert (info).second || ! number.has_value())
        {
            state.removeChild (i, nullptr);
            continue;
        }
        // The range comes from the table's start and end. For a range of 0 to 1, a stored 1.5 is
        // written back as 1.0. A value already in range keeps its original var, text form
        // included, because the property is rewritten only when clamping changed the value.
        const auto clamped =
            juce::jlimit (static_cast<double> (info->start), static_cast<double> (info->end), *number);
        if (! juce::exactlyEqual (clamped, *number))
            child.setProperty (stateIds::value, clamped, nullptr);
        ++i;
    }
}

// Works on a copy, so the caller's preset is unchanged. Every known parameter's value becomes 32
// zeros, at least as long as any written value. Measuring this tree's saved form therefore bounds
// what the real loaded tree takes.
juce::ValueTree widestLoadedTree (const juce::ValueTree& preset)
{
    auto tree = preset.createCopy();
    sanitiseParameterTree (tree);
    const auto widest = juce::String::repeatedString ("0", widestValueChars);
    for (const auto& info : parameterTable())
    {
        const juce::String id (info.id.c_str());
        // The child is looked up by id whatever its type, as sanitiseParameterTree does; only a
        // parameter with no such child gets a new PARAM.
        auto child = tree.getChildWithProperty (stateIds::id, id);
        if (! child.isValid())
        {
            child = juce::ValueTree (stateIds::param);
            child.setProperty (stateIds::id, id, nullptr);
            tree.appendChild (child, nullptr);
        }
        child.setProperty (stateIds::value, widest, nullptr);
    }
    return tree;
}
namespace
{
/** A parameter's value reached through its normalised form lies within a few float
    steps of the value asked for; anything the user can set differs by far more. */
constexpr double valueTolerance = 1.0e-6;

// If either side is not a finite number, the values are compared as text. Otherwise the tolerance
// is absolute below magnitude 1 and relative above it. At 250 the allowed difference is 0.00025,
// so 249.99985 matches 250.
bool sameValue (const juce::var& a, const juce::var& b)
{
    const auto x = readFiniteNumber (a);
    const auto y = readFiniteNumber (b);
    if (! x.has_value() || ! y.has_value())
        return a.toString() == b.toString();
    return std::abs (*x - *y) <= valueTolerance * std::max ({ 1.0, std::abs (*x), std::abs (*y) });
}
} // namespace

// Children are compared pairwise by position, so the same parameters in another order make
// different presets. Properties are looked up by name, so their order does not matter. Equal
// counts, plus every name of a also being in b, mean both trees hold the same names. Only a
// PARAM's value gets the tolerance; a value on any other child must match as text.
bool samePreset (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties()
        || a.getNumChildren() != b.getNumChildren())
        return false;

    const bool isParam = a.hasType (stateIds::param);
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        if (! b.hasProperty (name))
            return false;
        const auto& x = a.getProperty (name);
        const auto& y = b.getProperty (name);
        if (isParam && name == stateIds::value ? ! sameValue (x, y) : x.toString() != y.toString())
            return false;
    }

    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! samePreset (a.getChild (i), b.getChild (i)))
            return false;
    return true;
}
} // namespace kelm::trees
