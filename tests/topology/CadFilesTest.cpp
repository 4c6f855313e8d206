#include "topology/ShapeAlgorithms/CadFiles.h"

#include "ErrorExpectations.h"
#include "MalformedFiles.h"
#include "ShapeFixtures.h"
#include "common/TestSupport.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <IGESControl_Writer.hxx>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

const char* const notBrepMessage =
    " is not of B-Rep format. \n Please make sure your IGES file contains Manifold Solids! \n Usually in CAD "
    "editors there is an option to save IGES with Manifold Solids (B-Rep)";

// Mode 1 writes B-Rep entities (solids, shells, faces); mode 0 only trimmed
// surfaces, which the reader refuses.
void writeIges(const TopoDS_Shape& shape, const std::string& path, int mode)
{
    IGESControl_Writer writer("MM", mode);
    writer.AddShape(shape);
    writer.ComputeModel();
    ASSERT_TRUE(writer.Write(path.c_str()));
}

class CadFiles : public testing::Test
{
protected:
    std::string path(const std::string& name) const { return temp.str() + "/" + name; }
    ScopedTempFolder temp;
};

} // namespace

TEST_F(CadFiles, DispatchByUpperCaseExtension)
{
    TopoDS_Shape part = box(1, 2, 3);
    for (const char* name : {"part.step", "PART.Stp"}) {
        ASSERT_TRUE(writeStepFile(part, path(name)));
        EXPECT_NEAR(getVolume(readCadFile(path(name))), 6.0, 1e-6) << name;
    }
    writeIges(part, path("a.IgEs"), 1);
    EXPECT_NEAR(getVolume(readCadFile(path("a.IgEs"))), 6.0, 1e-6);

    ASSERT_TRUE(writeBrepFile(part, path("model.brep")));
    EXPECT_EQ(tavinErrorOf([&] { readCadFile(path("model.brep")); }),
              "File format .BREP is not supported. Please choose other CAD file!");
    EXPECT_EQ(tavinErrorOf([&] { readCadFile(path("model")); }),
              "File format  is not supported. Please choose other CAD file!");
}

TEST_F(CadFiles, StepRoundTripAndMissingFile)
{
    TopoDS_Shape part = bossPlate(4);
    ASSERT_TRUE(writeStepFile(part, path("plate.stp")));
    TopoDS_Shape read = readStepFile(path("plate.stp"));
    EXPECT_EQ(countSubShapes(read, TopAbs_FACE), countSubShapes(part, TopAbs_FACE));
    EXPECT_TRUE(isSameShape(read, part));
    // Nothing to read: an empty shape, no error.
    EXPECT_TRUE(readStepFile(path("missing.step")).IsNull());
    std::ofstream(path("garbage.step")) << "not a STEP file\n";
    EXPECT_TRUE(readStepFile(path("garbage.step")).IsNull());
}

TEST_F(CadFiles, IgesWithoutBrepEntitiesIsRefused)
{
    writeIges(box(1, 1, 1), path("surfaces.igs"), 0);
    EXPECT_EQ(tavinErrorOf([&] { readIgesFile(path("surfaces.igs")); }), std::string("IGES file surfaces.igs") + notBrepMessage);
    // A missing file holds no entities either; the check comes first.
    EXPECT_EQ(tavinErrorOf([&] { readIgesFile(path("missing.igs")); }), std::string("IGES file missing.igs") + notBrepMessage);
}

TEST_F(CadFiles, TruncatedIgesGivesAnError)
{
    writeIges(box(1, 1, 1), path("whole.igs"), 1);
    std::string text = readTextFile(path("whole.igs"));
    for (double share : {0.2, 0.5, 0.9}) {
        std::string name = "cut" + std::to_string(static_cast<int>(share * 100)) + ".igs";
        std::ofstream(path(name), std::ios::binary) << text.substr(0, static_cast<size_t>(text.size() * share));
        std::string message = tavinErrorOf([&] { readIgesFile(path(name)); });
        EXPECT_NE(message.find(name), std::string::npos) << message;
    }
}

TEST_F(CadFiles, BrepFiles)
{
    TopoDS_Shape part = box(1, 2, 3);
    ASSERT_TRUE(writeBrepFile(part, path("part.brep")));
    TopTools_ListOfShape shapes;
    readBrepFile(shapes, path("part.brep"));
    ASSERT_EQ(shapes.Extent(), 1);
    EXPECT_TRUE(isSameShape(shapes.First(), part));
    // The triangulation made while comparing was written along.
    ASSERT_TRUE(writeBrepFile(part, path("meshed.brep")));
    EXPECT_NE(readTextFile(path("meshed.brep")).find("Triangulations 6"), std::string::npos);

    readBrepFile(shapes, path("missing.brep"));
    EXPECT_EQ(shapes.Extent(), 1);
    std::ofstream(path("broken.brep")) << "not a BREP file\n";
    EXPECT_EQ(tavinErrorOf([&] { readBrepFile(shapes, path("broken.brep")); }),
              "Could not read BREP file " + path("broken.brep"));
    EXPECT_EQ(shapes.Extent(), 1);
    EXPECT_FALSE(writeBrepFile(part, path("no/such/folder/part.brep")));
    EXPECT_FALSE(writeStepFile(part, path("no/such/folder/part.step")));
}

namespace {

// The STEP text of a box with one reference of its first ADVANCED_FACE
// pointed at an entity the file does not hold.
std::string withDanglingReference(std::string text)
{
    size_t face = text.find("ADVANCED_FACE");
    size_t reference = text.find("#", face);
    size_t end = text.find_first_not_of("0123456789", reference + 1);
    return text.replace(reference, end - reference, "#987654");
}

// The same text with a block of binary garbage in the middle of its data.
std::string withGarbageBlock(std::string text)
{
    std::string garbage = "\n#77 = ((((( \x01\xff\xfe garbage ;;; = #1 #2 '\n";
    for (int i = 0; i < 40; ++i)
        garbage += std::string(1, static_cast<char>(i * 37 % 256)) + "#" + std::to_string(i) + "=(";
    return text.insert(text.size() / 2, garbage);
}

} // namespace

// A malformed STEP file must end in one error that names it, never in a
// crash of the process reading it: OCCT's transfer follows a dangling
// reference into a null pointer.
TEST_F(CadFiles, MalformedStepFilesGiveOneErrorNamingTheFile)
{
    ASSERT_TRUE(writeStepFile(bossPlate(4), path("whole.step")));
    const std::string text = readTextFile(path("whole.step"));
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"dangling.step", withDanglingReference(text)},
        {"garbage.step", withGarbageBlock(text)},
    };
    for (const auto& c : cases) {
        std::ofstream(path(c.name), std::ios::binary) << c.text;
        std::string message = tavinErrorOf([&] { readStepFile(path(c.name)); });
        EXPECT_NE(message.find(c.name), std::string::npos) << message;
        // The same through the dispatch that descriptions use.
        message = tavinErrorOf([&] { readCadFile(path(c.name)); });
        EXPECT_NE(message.find(c.name), std::string::npos) << message;
    }
    // The reader is still usable afterwards.
    EXPECT_TRUE(isSameShape(readStepFile(path("whole.step")), bossPlate(4)));
}

TEST_F(CadFiles, OcctFailuresInBrepFilesBecomeOurError)
{
    std::ofstream(path("singular.brep")) << fixtures::brepWithSingularLocation(temp.str());
    TopTools_ListOfShape shapes;
    std::string message = tavinErrorOf([&] { readBrepFile(shapes, path("singular.brep")); });
    EXPECT_EQ(message.rfind("Could not read BREP file " + path("singular.brep") + " (Standard_ConstructionError", 0), 0u)
        << message;
    EXPECT_EQ(shapes.Extent(), 0);
}

// OCCT's BREP reader loops without end on some garbled files; the read is
// given up after its time limit, with one error naming the file.
TEST_F(CadFiles, BrepFileThatNeverEndsGivesAnError)
{
    std::ofstream(path("endless.brep")) << fixtures::brepThatNeverEnds(temp.str());
    TopTools_ListOfShape shapes;
    EXPECT_EQ(tavinErrorOf([&] { readBrepFile(shapes, path("endless.brep")); }),
              "Could not read CAD file " + path("endless.brep") + ": the reader did not finish within 10 s");
    EXPECT_EQ(shapes.Extent(), 0);
}
