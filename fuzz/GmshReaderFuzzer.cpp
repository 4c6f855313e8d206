// libFuzzer entry for the Gmsh reader: every input is written to a file and
// read into a fresh mesh. A tavin_exception is the reader's way of refusing a
// malformed file; anything else escaping (another exception, a sanitizer
// report, a crash, a hang or an out-of-memory) is a finding.
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"
#include "tavin_exception.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

std::string inputPath()
{
    static const std::string path = "gmsh-fuzz-input-" + std::to_string(getpid()) + ".msh";
    return path;
}

void writeInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(inputPath().c_str(), "wb"), std::fclose);
    if (file && size > 0)
        std::fwrite(data, 1, size, file.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeInput(data, size);
    auto mesh = std::make_shared<Mesh>();
    Gmsh_IO reader;
    try {
        reader.read(inputPath(), mesh.get());
    } catch (const tavin_exception&) {
        // refused: the expected outcome for most inputs
    }
    return 0;
}
