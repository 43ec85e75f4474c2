// Writing a whole buffer to a POSIX file descriptor, as the Linux backend's
// standard output and the replay tool need it.
#pragma once

#include <errno.h>
#include <unistd.h>

#include <cstddef>

namespace tavrik {

// Writes every byte, retrying after interruptions and short writes. A closed
// or broken output ends the write: the rest of the bytes are lost.
inline void write_all(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    data += written;
    length -= static_cast<size_t>(written);
  }
}

}  // namespace tavrik
