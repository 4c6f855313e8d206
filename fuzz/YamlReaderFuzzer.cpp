// libFuzzer entry for the YAML reader: every input is written to a file and
// read. A tavin_exception or the YAML library's own parse error is the
// reader's way of refusing a malformed file; anything else escaping (another
// exception, a sanitizer report, a crash, a hang or an out-of-memory) is a
// finding.
#include "FuzzSupport.h"
#include "misc/YamlFile.h"
#include "tavin_exception.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = writeInputFile("yaml", "yaml", data, size);
    try {
        YAML::Node document = readYamlFile(path);
        (void)document.size();
    } catch (const tavin_exception&) {
    } catch (const YAML::Exception&) {
    }
    return 0;
}
