#pragma once

#include <string>

// Folder and path-name helpers.

// Afterwards the folder exists. Only the last level is created: a missing
// parent raises std::filesystem::filesystem_error ("create_directory"); a
// creation that reports nothing created raises tavin_exception
// "Could not create directory <path>".
void ensureDirectory(const std::string& path);

// True when the path can be stat'ed (files and folders alike).
bool fileExists(const std::string& path);

// Extension of the file name, dot included ("" when there is none).
std::string getFileExtension(const std::string& path);

// File-name part of the path.
std::string getFileName(const std::string& path);
