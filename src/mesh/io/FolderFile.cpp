/*
 * Opens one file of a staged folder and closes it, reporting failures under the file's final
 * place.
 */
#include "mesh/io/FolderFile.h"

#include "mesh/io/StagedOutput.h"

FolderFile::FolderFile(const StagedOutput& folder, const std::string& name, const std::string& what)
    : BufferedFileWriter(folder.path() + "/" + name, what + " cannot be opened: " + folder.target() + "/" + name),
      writeFailure(what + " cannot be written: " + folder.target() + "/" + name)
{
}

void FolderFile::close()
{
    BufferedFileWriter::close(writeFailure);
}
