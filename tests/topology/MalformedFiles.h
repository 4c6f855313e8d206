#pragma once

#include "ShapeFixtures.h"
#include "common/TestSupport.h"
#include "topology/ShapeAlgorithms/CadFiles.h"

#include <TopLoc_Location.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Files that OCCT reads into its own failures, made from our own output.
namespace fixtures {

// The BREP text of a moved box whose location matrix is zero: OCCT refuses
// the matrix with its own exception (Standard_ConstructionError) while
// reading.
inline std::string brepWithSingularLocation(const std::string& folder)
{
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(10, 0, 0));
    const std::string path = folder + "/moved.brep";
    EXPECT_TRUE(writeBrepFile(box(1, 1, 1).Moved(TopLoc_Location(shift)), path));
    std::string text = readTextFile(path);
    size_t rows = text.find("Locations 1\n1\n");
    if (rows == std::string::npos) {
        ADD_FAILURE() << "no location in " << path;
        return text;
    }
    rows += std::string("Locations 1\n1\n").size();
    size_t end = rows;
    for (int line = 0; line < 3; ++line)
        end = text.find('\n', end) + 1;
    return text.replace(rows, end - rows, "0 0 0 0\n0 0 0 0\n0 0 0 0\n");
}

// The BREP text of a face of a 1 x 2 x 3 box with a vertex tolerance, a
// vertex point and a shape's flags garbled, as a fuzzer found it: OCCT's
// reader never returns from it.
inline std::string brepThatNeverEnds(const std::string& folder)
{
    const std::string path = folder + "/face.brep";
    EXPECT_TRUE(writeBrepFile(firstSubShape(box(1, 2, 3), TopAbs_FACE), path));
    std::vector<std::string> lines;
    std::istringstream text(readTextFile(path));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    const struct
    {
        size_t line;
        const char* was;
        const char* garbled;
    } edits[] = {{53, "1e-07", "10-e7"}, {70, "0 2 0", "0  20"}, {82, "0101000", "0121000"}};
    for (const auto& edit : edits) {
        EXPECT_EQ(lines.at(edit.line), edit.was);
        lines.at(edit.line) = edit.garbled;
    }
    std::string garbled;
    for (const std::string& line : lines)
        garbled += line + "\n";
    return garbled;
}

} // namespace fixtures
