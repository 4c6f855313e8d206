/*
 * Two mirror loops move a whole buffer through one descriptor, each advancing a cursor and
 * shrinking the remaining count by whatever one system call moved.
 */
#include "DescriptorIO.h"

#include <cerrno>

#include <unistd.h>

bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure: a write that moves nothing would otherwise loop forever, and a
        // read of zero is end of file before size bytes.
        if (written <= 0)
            return false;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}
