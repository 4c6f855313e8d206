// libFuzzer entry for the BREP reader (entity files of a geometry
// description come from outside): every input is written to a file and read.
// A tavin_exception is the reader's way of refusing a malformed file;
// anything else escaping (another exception, a sanitizer report, a crash, a
// hang or an out-of-memory) is a finding.
#include "FuzzSupport.h"
#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/CadFiles.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInputFile("brep", "brep", data, size);
    TopTools_ListOfShape shapes;
    try {
        readBrepFile(shapes, path);
    } catch (const tavin_exception&) {
        // refused: the expected outcome for most inputs
    }
    return 0;
}
