/*
 * Maps GeometryUnit values to their text names and metre factors through one table, and STEP unit
 * names to STEP unit codes through a second, separate lookup. unitToString and unitScaleToMetres
 * find a row by enum value, unitFromString by exact text; UNKNOWN has no row, so each of these
 * lookups falls back to its default.
 */
#include "topology/ShapeAlgorithms/GeometryUnits.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>

namespace {

struct UnitRow
{
    GeometryUnit unit;
    const char* text;
    double metres;
};

// Searched linearly by both enum and text; a unit without a row here gets "" as text and 1.0 as
// scale.
const UnitRow unitTable[] = {
    {GeometryUnit::M, "m", 1.0},
    {GeometryUnit::MM, "mm", 0.001},
    {GeometryUnit::CM, "cm", 0.01},
    {GeometryUnit::INCH, "inch", 0.0254},
};

const UnitRow* rowOf(GeometryUnit unit)
{
    for (const UnitRow& row : unitTable) {
        if (row.unit == unit)
            return &row;
    }
    return nullptr;
}

const std::map<std::string, std::string>& stepUnitTable()
{
    // Built once on first call. Keys must be lower case because stepUnitCode lowers the name
    // before searching; the empty name maps to metres.
    static const std::map<std::string, std::string> table = {
        {"inch", "INCH"},     {"mil", "MIL"},         {"microinch", "UIN"},  {"foot", "FT"},
        {"mile", "MI"},       {"metre", "M"},         {"kilometre", "KM"},   {"millimetre", "MM"},
        {"centimetre", "CM"}, {"micrometre", "UM"},   {"", "M"},
    };
    return table;
}

} // namespace

std::string unitToString(GeometryUnit unit)
{
    const UnitRow* row = rowOf(unit);
    return row ? row->text : "";
}

GeometryUnit unitFromString(const std::string& text)
{
    for (const UnitRow& row : unitTable) {
        if (text == row.text)
            return row.unit;
    }
    return GeometryUnit::UNKNOWN;
}

double unitScaleToMetres(GeometryUnit unit)
{
    const UnitRow* row = rowOf(unit);
    return row ? row->metres : 1.0;
}

std::string stepUnitCode(const std::string& name)
{
    // Going through unsigned char keeps tolower defined for bytes above 127; for example
    // "MilliMetre" becomes "millimetre" and gives "MM".
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto found = stepUnitTable().find(lower);
    if (found != stepUnitTable().end())
        return found->second;
    std::cerr << "Could not determine unit " << lower << " in step file. Using meters instead" << std::endl;
    return "M";
}
