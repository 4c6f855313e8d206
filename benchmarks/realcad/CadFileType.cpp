/*
 * Classifies a path by the text after its last dot, lowercased, so "PART.STP" gives Step; a name
 * with no dot, or any other extension, gives Unknown.
 */
#include "CadFileType.h"

#include <algorithm>
#include <cctype>

CadFileType cadFileType(const std::string& path)
{
    const std::string::size_type dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "step" || extension == "stp")
        return CadFileType::Step;
    if (extension == "iges" || extension == "igs")
        return CadFileType::Iges;
    if (extension == "brep" || extension == "brp")
        return CadFileType::Brep;
    return CadFileType::Unknown;
}
