#pragma once

#include <string>

// Length units of a geometry description and the unit names of STEP files.

// The values are stored in descriptions, so they are fixed.
enum class GeometryUnit { M = 0, MM = 1, CM = 2, INCH = 3, UNKNOWN = 4 };

// "m", "mm", "cm", "inch"; "" for UNKNOWN.
std::string unitToString(GeometryUnit unit);

// The inverse of unitToString, case-sensitive; anything else is UNKNOWN.
GeometryUnit unitFromString(const std::string& text);

// Metres per unit: 1, 0.001, 0.01, 0.0254; 1 for UNKNOWN.
double unitScaleToMetres(GeometryUnit unit);

// Unit code of a STEP unit name, compared in lower case ("millimetre" -> "MM",
// "" -> "M"). An unknown name writes "Could not determine unit <name> in step
// file. Using meters instead" to standard error and gives "M".
std::string stepUnitCode(const std::string& name);
