#pragma once

#include <string>
#include <vector>

// What Kelm's LV2 description says of each parameter beyond its range: the unit, a
// logarithmic scale, a toggle, labelled values. The LV2 wrapper writes it into the
// bundle's dsp.ttl; hosts draw their generic controls and automation lanes from it.
namespace kelm
{
struct Lv2ScalePoint
{
    float value;
    std::string label;
};

struct Lv2ParameterDescription
{
    /** A unit of the LV2 units extension ("http://lv2plug.in/ns/extensions/units#hz"), or empty. */
    std::string unit;
    bool logarithmic = false;
    bool toggled = false;
    /** With labels, the parameter is an enumeration of exactly these values. */
    std::vector<Lv2ScalePoint> scalePoints;
};

/** The description of the parameter at host index `index` (0 to numParameters - 1). */
Lv2ParameterDescription lv2Description (int index);

/** The description as Turtle predicate-object pairs joined by " ;\n", for dsp.ttl (prefixes
    lv2, units, pprop, rdf and rdfs). */
std::string lv2Turtle (const Lv2ParameterDescription& description);
} // namespace kelm
