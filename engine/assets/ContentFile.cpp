/*
 * Reads files below a root folder and refuses paths that lead out of it, anything but regular
 * files, and files over a byte limit. Check resolves and tests the path for both Inspect, which
 * only reports the size, and Open, which then makes sure it opened the very file that was tested.
 * Read drains the resulting Handle into a string. The limit is one shared setting, consulted by
 * Check and again on each Handle::Read.
 */
#include "engine/assets/ContentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/assets/Catalog.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

namespace fs = std::filesystem;

namespace Engine::ContentFile {

namespace {

struct Settings {
  std::int64_t maxBytes = kDefaultMaxBytes;
};

// The registered callback resets the value in place and keeps the allocation, so the reference
// returned here stays valid.
Settings& S() {
  static Settings* settings = [] {
    Singletons::Register([] { S() = Settings{}; });
    return new Settings();
  }();
  return *settings;
}

struct Resolved {
  std::string real;  // the file's real path
  struct stat st {};
};

// Given a null buffer, realpath allocates the result with malloc, hence the free deleter. It fails
// when the path does not exist.
bool RealPath(const fs::path& path, std::string& out, int& err) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) {
    err = errno;
    return false;
  }
  out = real.get();
  return true;
}

std::string Limit() { return std::to_string(S().maxBytes); }

Status Check(const fs::path& givenRoot, std::string_view relative, Resolved& out, std::string& error) {
  const fs::path root = givenRoot.empty() ? fs::path(".") : givenRoot;
  const fs::path shown = root / fs::path(std::string(relative));
  if (!IsConfinedPath(relative)) {
    error = "\"" + std::string(relative) + "\" is not a path inside the content folder " + root.string();
    return Status::Refused;
  }
  std::string rootReal;
  int err = 0;
  if (!RealPath(root, rootReal, err)) {
    error = "content folder " + root.string() + (err == ENOENT ? " not found" : ": " + std::string(std::strerror(err)));
    return err == ENOENT || err == ENOTDIR ? Status::Missing : Status::Failed;
  }
  if (!RealPath(shown, out.real, err)) {
    if (err == ENOENT || err == ENOTDIR) {
      error = shown.string() + " not found";
      return Status::Missing;
    }
    error = shown.string() + ": " + std::strerror(err);
    return err == ELOOP ? Status::Refused : Status::Failed;
  }
  // The trailing slash stops a root "/data/content" from matching "/data/content-old/a". The root
  // "/" already ends in one.
  const std::string inside = rootReal == "/" ? rootReal : rootReal + "/";
  if (!out.real.starts_with(inside)) {
    error = shown.string() + " leads out of the content folder";
    return Status::Refused;
  }
  // Keeps the device and inode numbers too, which Open compares with those of the descriptor it
  // gets.
  if (::stat(out.real.c_str(), &out.st) != 0) {
    err = errno;
    error = shown.string() + ": " + std::strerror(err);
    return err == ENOENT ? Status::Missing : Status::Failed;
  }
  if (!S_ISREG(out.st.st_mode)) {
    error = shown.string() + " is not a regular file";
    return Status::Refused;
  }
  if (out.st.st_size > S().maxBytes) {
    error = shown.string() + " has " + std::to_string(static_cast<long long>(out.st.st_size)) +
            " bytes, over the limit of " + Limit();
    return Status::Refused;
  }
  return Status::Ok;
}

void Warn(std::string_view address, const std::string& error) {
  Log::Warning("Content \"" + std::string(address) + "\" refused: " + error);
}

}  // namespace

std::int64_t MaxBytes() { return S().maxBytes; }
// Zero or a negative value restores the default. Handles already open follow the new limit from
// their next read.
void SetMaxBytes(std::int64_t bytes) { S().maxBytes = bytes > 0 ? bytes : kDefaultMaxBytes; }

Handle::Handle(Handle&& other) noexcept
    : fd_(other.fd_), size_(other.size_), read_(other.read_), refused_(other.refused_), address_(std::move(other.address_)) {
  // -1 means no descriptor is owned; without it both handles would close the same one.
  other.fd_ = -1;
}

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    read_ = other.read_;
    refused_ = other.refused_;
    address_ = std::move(other.address_);
    other.fd_ = -1;
  }
  return *this;
}

Handle::~Handle() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns the byte count, 0 at the end of the file, or -1 with `error` set. A read interrupted by
// a signal is retried.
long Handle::Read(char* buffer, std::size_t capacity, std::string& error) {
  if (fd_ < 0) {
    error = "not open";
    return -1;
  }
  for (;;) {
    ssize_t n = ::read(fd_, buffer, capacity);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return -1;
    }
    read_ += n;
    // Counts what was really read, since Check saw only the earlier size. With a limit of 100, a
    // file of 90 bytes that grows to 120 fails on the read that takes the total past 100.
    if (read_ > S().maxBytes) {
      // The file grew after it was opened.
      error = "the file grew past the limit of " + Limit() + " bytes";
      if (!refused_) Warn(address_, error);
      refused_ = true;
      return -1;
    }
    return static_cast<long>(n);
  }
}

Status Inspect(const fs::path& root, std::string_view relative, std::int64_t& size, std::string& error) {
  Resolved r;
  Status status = Check(root, relative, r, error);
  size = status == Status::Ok ? static_cast<std::int64_t>(r.st.st_size) : 0;
  return status;
}

Status Open(const fs::path& root, std::string_view relative, std::string_view address, Handle& out,
            std::string& error) {
  // Closes whatever `out` held, so a failed Open leaves it without a file.
  out = Handle();
  Resolved r;
  Status status = Check(root, relative, r, error);
  if (status == Status::Ok) {
    // The path is already resolved, so a link in its last part means it was replaced, and
    // O_NOFOLLOW makes the open fail. O_NONBLOCK keeps a FIFO put in its place from blocking the
    // call.
    int fd = ::open(r.real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd < 0) {
      error = (root / fs::path(std::string(relative))).string() + ": " + std::strerror(errno);
      status = Status::Failed;
    } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != r.st.st_dev || st.st_ino != r.st.st_ino) {
      ::close(fd);
      error = (root / fs::path(std::string(relative))).string() + " changed while it was opened";
      status = Status::Refused;
    } else {
      out.fd_ = fd;
      out.size_ = static_cast<std::int64_t>(st.st_size);
      out.address_ = std::string(address);
    }
  }
  if (status == Status::Refused) Warn(address, error);
  return status;
}

Status Read(const fs::path& root, std::string_view relative, std::string_view address, std::string& out,
            std::string& error) {
  out.clear();
  Handle file;
  Status status = Open(root, relative, address, file, error);
  if (status != Status::Ok) return status;
  out.resize(static_cast<std::size_t>(file.Size()));
  std::size_t filled = 0;
  for (;;) {
    // A read with no room would return 0 and look like the end. A 10-byte file fills the buffer,
    // grows it to 4106, reads 0 and is cut back to 10.
    if (filled == out.size()) out.resize(out.size() + 4096);
    long n = file.Read(out.data() + filled, out.size() - filled, error);
    if (n < 0) {
      out.clear();
      return file.Refused() ? Status::Refused : Status::Failed;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  out.resize(filled);
  return Status::Ok;
}

}  // namespace Engine::ContentFile
