// Writing a whole buffer to a POSIX file descriptor, as the Linux backend's
// standard output and the replay tool need it.
#pragma once

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstddef>

#include "platform/platform.h"

namespace tavrik {

// Writes every byte: a short write goes on with the rest, an interrupted
// one is made again, and a descriptor that cannot take more for now (a
// non-blocking pipe whose reader is slow) is waited for. A closed
// descriptor or a broken pipe gives `closed`; any other refusal `failed`
// with its errno.
inline WriteStatus write_all(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written >= 0) {
      data += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (error == EAGAIN || error == EWOULDBLOCK) {
      pollfd ready{fd, POLLOUT, 0};
      int polled = 0;
      while ((polled = ::poll(&ready, 1, -1)) < 0 && errno == EINTR) {
      }
      if (polled < 0) {
        return {WriteResult::failed, static_cast<uint32_t>(errno)};
      }
      continue;
    }
    if (error == EPIPE || error == EBADF) {
      return {WriteResult::closed, static_cast<uint32_t>(error)};
    }
    return {WriteResult::failed, static_cast<uint32_t>(error)};
  }
  return {};
}

}  // namespace tavrik
