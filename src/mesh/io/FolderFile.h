#pragma once

#include "mesh/io/BufferedFileWriter.h"

#include <string>

class StagedOutput;

// One file of a folder output: written into the staging folder, named in
// messages by the place it will have once the folder is committed.
class FolderFile : public BufferedFileWriter
{
public:
    // Opens folder.path() + "/" + name; throws tavin_exception
    // what + " cannot be opened: " + <target folder>/<name>.
    FolderFile(const StagedOutput& folder, const std::string& name, const std::string& what);
    // Throws what + " cannot be written: " + <target folder>/<name> when any
    // part could not be written.
    void close();

private:
    std::string writeFailure;
};
