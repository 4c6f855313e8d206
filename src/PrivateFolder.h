#pragma once

#include <string>

// A folder that only the running user can write into, opened so that files
// are created in it without following links. Dumps and diagnostic files live
// below the shared temporary folder, where another local user could create
// the folder first, or plant links in it, and so make a failure of this
// program overwrite a file of the user running it; a PrivateFolder refuses
// every such folder.
//
// Opening: the last level of the path is created with mode 0700 when it is
// missing (its parent must exist). An existing entry is accepted only when it
// is a folder (not a link to one) owned by the effective user that group and
// others cannot write into; one that others may only read or enter is
// tightened to 0700, since nobody else can have put anything into it. The
// folder stays open (by descriptor) for the object's life, so a rename of the
// path afterwards does not redirect the files created through it.
class PrivateFolder
{
public:
    explicit PrivateFolder(const std::string& path);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool isOpen() const { return descriptor >= 0; }
    // The path as given, with one "/" at the end.
    const std::string& path() const { return folderPath; }
    // Why the folder was refused; empty when it is open.
    const std::string& refusal() const { return reason; }

    // Creates a new file for writing: exclusively (an existing entry of that
    // name, a link too, makes it fail), without following links, mode 0600.
    // Returns the file descriptor (the caller closes it) or -1.
    int createFile(const std::string& name) const;

    // Gives up the descriptor of the folder to the caller, who keeps it open
    // (a signal handler that must not open folders itself); the object is
    // closed afterwards.
    int release();

private:
    void refuse(const std::string& why);

    std::string folderPath;
    std::string reason;
    int descriptor = -1;
};
