/*
 * Checks the GeometryUnit enum against its integer codes, its text and its scale to metres, and
 * checks the mapping from STEP unit names to unit codes. Each row is run both ways, so reading a
 * unit's text must give back that unit. For the STEP names, stderr is captured: known names must
 * print nothing, and an unknown name must print one warning.
 */
#include "topology/ShapeAlgorithms/GeometryUnits.h"

#include <gtest/gtest.h>

TEST(GeometryUnits, UnitTable)
{
    struct Row
    {
        GeometryUnit unit;
        int value;
        const char* text;
        double metres;
    };
    // UNKNOWN is written as an empty string and scales by 1.0. Reading "" back gives UNKNOWN
    // again.
    const Row rows[] = {
        {GeometryUnit::M, 0, "m", 1.0},          {GeometryUnit::MM, 1, "mm", 0.001},
        {GeometryUnit::CM, 2, "cm", 0.01},       {GeometryUnit::INCH, 3, "inch", 0.0254},
        {GeometryUnit::UNKNOWN, 4, "", 1.0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(static_cast<int>(row.unit), row.value);
        EXPECT_EQ(unitToString(row.unit), row.text);
        EXPECT_EQ(unitScaleToMetres(row.unit), row.metres);
        EXPECT_EQ(unitFromString(row.text), row.unit);
    }
    // Text matching here is exact and case-sensitive, so "MM", "Inch", "in" and a leading space
    // all fall to UNKNOWN.
    for (const char* unknown : {"MM", "meter", "in", "Inch", " m"})
        EXPECT_EQ(unitFromString(unknown), GeometryUnit::UNKNOWN) << unknown;
}

TEST(GeometryUnits, StepUnitCodes)
{
    // STEP names match regardless of case ("MilliMetre", "KILOMETRE"). An empty name maps to "M"
    // with no warning.
    const std::pair<const char*, const char*> known[] = {
        {"MilliMetre", "MM"}, {"inch", "INCH"}, {"MIL", "MIL"},        {"microinch", "UIN"}, {"foot", "FT"},
        {"mile", "MI"},       {"metre", "M"},   {"KILOMETRE", "KM"},   {"centimetre", "CM"}, {"micrometre", "UM"},
        {"", "M"},
    };
    for (const auto& [name, code] : known) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(stepUnitCode(name), code) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
    }
    testing::internal::CaptureStderr();
    // An unmatched name falls back to metres, and the warning quotes the name in lower case.
    EXPECT_EQ(stepUnitCode("Furlong"), "M");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not determine unit furlong in step file. Using meters instead\n");
}
