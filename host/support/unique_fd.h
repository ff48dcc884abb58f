// A file descriptor closed with its scope, for the host library's own reads
// and writes of files it must check byte by byte, and what a file that is no
// regular file is.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace host {

// A descriptor of this process's own as it was when taken: other code run
// since (a module's, as it is loaded) may have closed it or put a file of its
// own under its number, and what it put there is never written by the tools.
struct OwnDescriptor {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  static OwnDescriptor Of(int fd) noexcept {
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0) return {};
    return {fd, st.st_dev, st.st_ino};
  }
  // Only calls a signal handler may make.
  bool StillOurs() const noexcept {
    struct stat st{};
    return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode;
  }
};

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.Release();
    }
    return *this;
  }
  operator int() const { return fd_; }
  // Hands the descriptor over to the caller, who closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// What a file that is no regular file is, named: a user who pointed a tool at
// a pipe or a socket by mistake should read that, not a reason that sounds
// like a missing file (a socket cannot even be opened).
inline std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

}  // namespace host
