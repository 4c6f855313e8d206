/*
 * Checks names and relative paths before they are joined to folders, and turns a failed check into
 * a tavin_exception that quotes the name. requireSafeFileName runs the plain check first, so a
 * name holding a separator gets that message rather than the empty-or-".." one.
 */
#include "topology/FileNames.h"

#include "tavin_exception.h"

#include <nlohmann/json.hpp>

namespace {

[[noreturn]] void refuseFileName(const std::string& name, const std::string& what, const std::string& reason)
{
    // As a JSON string the name shows control characters escaped (and bytes
    // that are no UTF-8 replaced) instead of cutting the message short.
    std::string shown = nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    throw tavin_exception(what + " name " + shown + " cannot be used in a file name: it must not " + reason);
}

} // namespace

bool isPlainFileName(const std::string& name)
{
    // The length 3 puts the NUL into the set of refused characters; built from the literal alone,
    // the string would end before it.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void requirePlainFileName(const std::string& name, const std::string& what)
{
    if (!isPlainFileName(name))
        refuseFileName(name, what, "contain path separators or NUL characters");
}

bool isSafeFileName(const std::string& name)
{
    return !name.empty() && name != ".." && isPlainFileName(name);
}

void requireSafeFileName(const std::string& name, const std::string& what)
{
    requirePlainFileName(name, what);
    if (!isSafeFileName(name))
        refuseFileName(name, what, "be empty or \"..\"");
}

bool staysInsideFolder(const std::string& relativePath)
{
    std::string::size_type start = 0;
    // Visits every component, including an empty one after a trailing separator: "a/../b" stops at
    // its second component with false, while "a..b" and "" pass.
    while (start <= relativePath.size()) {
        std::string::size_type end = relativePath.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = relativePath.size();
        if (relativePath.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}
