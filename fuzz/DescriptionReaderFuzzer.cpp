// libFuzzer entry for the geometry description reader: every input is parsed
// as JSON and built into a GeometryData in a working folder that holds a
// 2 x 3 x 4 box (its solid and six faces as BREP files, and the box as a STEP
// file for the import operation). A tavin_exception is the description's way
// of refusing bad input, and the JSON library's errors pass through by
// design; anything else escaping (another exception, a sanitizer report, a
// crash, a hang or an out-of-memory) is a finding.
#include "FuzzSupport.h"
#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/description/GeometryData.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Fixture
{
    std::string folder;
    std::vector<std::pair<std::string, TopoDS_Shape>> files;
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

// The operations rewrite the entities' files; each input starts from the
// same ones.
void restoreFiles()
{
    for (const auto& [name, shape] : fixture().files)
        writeBrepFile(shape, fixture().folder + "/geometry/raw/" + name + ".brep");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quietLogging();
    const char* temp = std::getenv("TEMP");
    Fixture& made = fixture();
    made.folder = std::string(temp ? temp : "/tmp") + "/description-fuzz-work";
    std::filesystem::create_directories(made.folder + "/geometry/raw");
    TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(box, TopAbs_FACE, faces);
    made.files.emplace_back("Solid_1", box);
    for (int i = 1; i <= faces.Extent(); ++i)
        made.files.emplace_back("Face_" + std::to_string(i), faces(i));
    writeStepFile(box, made.folder + "/box.step");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    nlohmann::json description = nlohmann::json::parse(data, data + size, nullptr, false);
    if (description.is_discarded())
        return 0;
    restoreFiles();
    try {
        GeometryData geometry(description, fixture().folder);
    } catch (const tavin_exception&) {
        // refused: the expected outcome for most inputs
    } catch (const nlohmann::json::exception&) {
        // a missing key or a value of the wrong type, reported as such
    }
    return 0;
}
