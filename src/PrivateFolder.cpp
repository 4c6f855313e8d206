/*
 * Opens or creates one folder and vets it through its descriptor: the constructor makes and opens
 * the folder, checks what was opened, and on any failure records a reason through refuse, which
 * also closes the descriptor. createFile then creates files relative to that descriptor, and
 * release hands it to a caller. A descriptor of -1 marks a refused or released object, which the
 * destructor leaves alone.
 */
#include "PrivateFolder.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t privateMode = S_IRWXU;
constexpr mode_t writableByOthers = S_IWGRP | S_IWOTH;

// A lone "/" is kept; "a//" becomes "a", so path() gives "a/".
std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

PrivateFolder::PrivateFolder(const std::string& path) : folderPath(withoutTrailingSlashes(path) + "/")
{
    const std::string folder = withoutTrailingSlashes(path);
    if (folder.empty()) {
        refuse("no folder given");
        return;
    }
    // EEXIST is accepted because an existing entry is vetted below like a new one; mkdir's mode is
    // cut by the umask, and the final fchmod restores 0700.
    if (mkdir(folder.c_str(), privateMode) != 0 && errno != EEXIST) {
        refuse(std::string("cannot create it: ") + std::strerror(errno));
        return;
    }
    // O_NOFOLLOW refuses a link in place of the folder; the checks below run
    // on what was opened, not on a path that could change in between.
    descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        // errno is saved because the lstat below may overwrite it.
        const int openError = errno;
        struct stat entry {};
        bool link = lstat(folder.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
        refuse(link ? "it is a symbolic link" : std::string("cannot open it: ") + std::strerror(openError));
        return;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        refuse(std::string("cannot inspect it: ") + std::strerror(errno));
    } else if (!S_ISDIR(status.st_mode)) {
        refuse("it is not a folder");
    } else if (status.st_uid != geteuid()) {
        refuse("it belongs to user " + std::to_string(status.st_uid));
    } else if ((status.st_mode & writableByOthers) != 0) {
        refuse("group or others may write into it");
    } else if ((status.st_mode & 07777) != privateMode && fchmod(descriptor, privateMode) != 0) {
        refuse(std::string("cannot make it private: ") + std::strerror(errno));
    }
}

PrivateFolder::~PrivateFolder()
{
    if (descriptor >= 0)
        close(descriptor);
}

void PrivateFolder::refuse(const std::string& why)
{
    reason = why;
    if (descriptor >= 0)
        close(descriptor);
    // Setting -1 keeps the destructor from closing the descriptor a second time.
    descriptor = -1;
}

int PrivateFolder::createFile(const std::string& name) const
{
    // A slash would let the name reach outside this folder, so only plain names are created,
    // directly inside it.
    if (descriptor < 0 || name.empty() || name.find('/') != std::string::npos)
        return -1;
    return openat(descriptor, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

int PrivateFolder::release()
{
    int released = descriptor;
    descriptor = -1;
    return released;
}
