#pragma once

#include <cstddef>

// Whole-buffer writes and reads on a file descriptor (a pipe or a file),
// going on after EINTR and short transfers. Only write(2) and read(2) are
// called, so both may be used in a signal handler and in a forked child.
// False when the descriptor fails or, for readAll, ends before size bytes.
bool writeAll(int fd, const void* data, std::size_t size);
bool readAll(int fd, void* data, std::size_t size);
