// Writing a whole buffer to an open file descriptor: the one loop every file of the Linux
// layer uses, so a short or interrupted write is handled the same way everywhere.
#pragma once
#include <cstddef>

namespace platform {

// Writes all `size` bytes, going on after EINTR and short writes; false on any other error
// and on a write that makes no progress.
bool writeAll(int fd, const void* data, size_t size);

} // namespace platform
