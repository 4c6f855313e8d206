#pragma once

#include <string>

// Names that come from a description (group names, entity paths) become parts
// of file paths below the working directory. These checks keep such a path
// inside its folder whatever the name holds.

// True when the name can be joined to a folder as one file name: it holds no
// '/', '\\' or NUL, so it cannot address another folder.
bool isPlainFileName(const std::string& name);

// Raises tavin_exception "<what> name "<name>" cannot be used in a file name:
// it must not contain path separators or NUL characters" (the name quoted and
// escaped as a JSON string) unless isPlainFileName(name).
void requirePlainFileName(const std::string& name, const std::string& what);

// True when the name addresses one file of its own in the folder it is joined
// to: isPlainFileName, and neither empty nor "..".
bool isSafeFileName(const std::string& name);

// As requirePlainFileName, and raises tavin_exception "<what> name "<name>"
// cannot be used in a file name: it must not be empty or ".."" for an empty
// name or "..".
void requireSafeFileName(const std::string& name, const std::string& what);

// True when the relative path has no ".." component (separators '/' and
// '\\'), so that joined to a folder it stays inside it.
bool staysInsideFolder(const std::string& relativePath);
