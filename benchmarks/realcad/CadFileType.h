#pragma once

#include <string>

// The CAD formats of the real-CAD corpus, told by the file name's extension
// in any case: .step/.stp, .iges/.igs, .brep/.brp.
enum class CadFileType { Step, Iges, Brep, Unknown };

CadFileType cadFileType(const std::string& path);
