/*
 * Maps a host parameter index to the LV2 properties its dsp.ttl entry carries and renders them as
 * Turtle. lv2Description sorts the index first: out of range gives an empty description, at or
 * past bypassIndex it is the mix or a toggle, and below that it is folded onto one strip's
 * parameters, so every strip gets the same description. lv2Turtle turns a description into
 * predicate-object pairs, and juceLv2ParameterTurtle chains the two for the JUCE LV2 wrapper.
 */
#include "processor/Lv2Description.h"

#include "dsp/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sstream>

namespace kelm
{
namespace
{
constexpr auto unitsNs = "http://lv2plug.in/ns/extensions/units#";

std::string unit (const char* name)
{
    return std::string (unitsNs) + name;
}

/** The unit's name in Turtle with the units: prefix. */
std::string prefixed (const std::string& uri)
{
    return "units:" + uri.substr (std::string (unitsNs).size());
}
} // namespace

Lv2ParameterDescription lv2Description (int index)
{
    Lv2ParameterDescription d;
    // An empty description renders as an empty string in lv2Turtle.
    if (index < 0 || index >= numParameters)
        return d;
    if (index >= bypassIndex)
    {
        if (index == mixIndex)
            d.unit = unit ("coef"); // 0 to 1: "%" would show a full mix as 1 %
        else
            d.toggled = true; // bypass, M/S
        return d;
    }
    // Index k and k + numStripParams are the same parameter of consecutive strips, so the modulo
    // picks the case.
    switch (static_cast<StripParam> (index % numStripParams))
    {
        case StripParam::hp:
        case StripParam::midF:
        case StripParam::lp:
        case StripParam::bassTiltF:
        case StripParam::trebTiltF:
            d.unit = unit ("hz");
            d.logarithmic = true;
            break;
        case StripParam::hpQ:
        case StripParam::midQ:
        case StripParam::lpQ:
            d.logarithmic = true;
            break;
        case StripParam::midG:
        case StripParam::bassTiltG:
        case StripParam::trebTiltG:
            d.unit = unit ("db");
            break;
        case StripParam::delta:
            // Labelled values make lv2Turtle add lv2:integer and lv2:enumeration as well.
            d.scalePoints = { { 0.0f, "off" }, { 1.0f, "delta" }, { 2.0f, "polarity" } };
            break;
        case StripParam::eqModeX:
            d.scalePoints = { { 0.0f, "P" }, { 1.0f, "X" } };
            break;
    }
    return d;
}

std::string lv2Turtle (const Lv2ParameterDescription& d)
{
    std::vector<std::string> pairs;
    if (! d.unit.empty())
        pairs.push_back ("\tunits:unit " + prefixed (d.unit));

    std::vector<std::string> properties;
    if (d.logarithmic)
        properties.emplace_back ("pprop:logarithmic");
    if (d.toggled)
        properties.emplace_back ("lv2:toggled");
    if (! d.scalePoints.empty())
    {
        properties.emplace_back ("lv2:integer");
        properties.emplace_back ("lv2:enumeration");
    }
    if (! properties.empty())
    {
        // Properties share one line: logarithmic and toggled together would give
        // "\tlv2:portProperty pprop:logarithmic , lv2:toggled".
        std::string line = "\tlv2:portProperty ";
        for (size_t i = 0; i < properties.size(); ++i)
            line += (i == 0 ? "" : " , ") + properties[i];
        pairs.push_back (line);
    }

    if (! d.scalePoints.empty())
    {
        // The stream's default float format writes 2.0f as "2".
        std::ostringstream line;
        line << "\tlv2:scalePoint ";
        for (size_t i = 0; i < d.scalePoints.size(); ++i)
            line << (i == 0 ? "" : " , ") << "[ rdfs:label \"" << d.scalePoints[i].label << "\" ; rdf:value "
                 << d.scalePoints[i].value << " ]";
        pairs.push_back (line.str());
    }

    std::string result;
    // A frequency gives "\tunits:unit units:hz ;\n\tlv2:portProperty pprop:logarithmic", with no
    // separator after the last pair.
    for (size_t i = 0; i < pairs.size(); ++i)
        result += (i == 0 ? "" : " ;\n") + pairs[i];
    return result;
}
} // namespace kelm

// The LV2 wrapper's hook for its parameter descriptions.
juce::String juceLv2ParameterTurtle (const juce::AudioProcessorParameter& parameter)
{
    // The parameter's index in the processor is the host index lv2Description expects.
    return juce::String (kelm::lv2Turtle (kelm::lv2Description (parameter.getParameterIndex())));
}
