#pragma once

#include <string>

// An output (one file, or one folder of files) that is written under a
// temporary name beside its target and put in place only when complete. An
// export that fails part-way therefore leaves the previous output at the
// target whole, and no half-written result under the target's name.
//
// The staging name sits in the target's folder, so that the final rename
// stays on one file system: a file is replaced by one rename(2); a folder
// that already exists is swapped with the new one in one
// renameat2(RENAME_EXCHANGE) where the file system supports it (else moved
// aside, replaced and then removed), and the old folder is then deleted.
class StagedOutput
{
public:
    enum class Kind { File, Folder };

    // Creates folder unless it exists (its last level only: a missing parent
    // is an error); throws tavin_exception failure + ": " + folder.
    static void ensureFolder(const std::string& folder, const std::string& failure);

    // Chooses the staging path; for a folder, creates it. failure is the
    // message's start for every failure ("Mesh file cannot be opened"): the
    // tavin_exception raised reads failure + ": " + target.
    StagedOutput(std::string target, Kind kind, std::string failure);
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    // Removes what was staged unless commit() put it in place.
    ~StagedOutput();

    // Where to write: the staging file, or the staging folder.
    const std::string& path() const { return staging; }
    const std::string& target() const { return finalPath; }
    // Puts the staged output at the target, replacing what was there.
    void commit();

private:
    [[noreturn]] void fail(const std::string& reason) const;
    void replaceFolder();

    std::string finalPath;
    std::string staging;
    Kind kind;
    std::string failure;
    bool committed = false;
};
