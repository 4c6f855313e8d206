// libFuzzer entry for the Gmsh reader: every input is written to a file and
// read into a fresh mesh. A tavin_exception is the reader's way of refusing a
// malformed file; anything else escaping (another exception, a sanitizer
// report, a crash, a hang or an out-of-memory) is a finding.
#include "FuzzSupport.h"
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"
#include "tavin_exception.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInputFile("gmsh", "msh", data, size);
    auto mesh = std::make_shared<Mesh>();
    Gmsh_IO reader;
    try {
        reader.read(path, mesh.get());
    } catch (const tavin_exception&) {
        // refused: the expected outcome for most inputs
    }
    return 0;
}
