#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// The one way content files are read (catalogue, assets, built-in resources, the download
// cache and source, localization and remote configuration). A content folder may be hostile:
// a file is read only when its real path (links resolved) lies inside the folder, it is a
// regular file (no FIFO, device or folder) and it is not larger than MaxBytes(). Each refusal
// is one warning naming the content address; a missing file is not a refusal and logs nothing
// (callers report it).
namespace ContentFile {

inline constexpr std::int64_t kDefaultMaxBytes = std::int64_t{256} << 20;

// The size limit of one content file; <= 0 restores the default. Reset with the singletons.
std::int64_t MaxBytes();
void SetMaxBytes(std::int64_t bytes);

enum class Status { Ok, Missing, Refused, Failed };

// An open content file (a file descriptor); closed with the object.
class Handle {
 public:
  Handle() = default;
  Handle(Handle&& other) noexcept;
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle();
  bool IsOpen() const { return fd_ >= 0; }
  std::int64_t Size() const { return size_; }  // when opened
  // Up to `capacity` bytes; 0 at the end, -1 on a read error or once the file has grown past
  // the limit (`error` then says why).
  long Read(char* buffer, std::size_t capacity, std::string& error);
  // A read failed because the file grew past the limit (the warning is logged then).
  bool Refused() const { return refused_; }

 private:
  friend Status Open(const std::filesystem::path&, std::string_view, std::string_view, Handle&, std::string&);
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::int64_t read_ = 0;
  bool refused_ = false;
  std::string address_;
};

// What Open would find, without opening or logging: Ok with the size, Missing, or Refused and
// Failed with the reason in `error`.
Status Inspect(const std::filesystem::path& root, std::string_view relative, std::int64_t& size, std::string& error);

// Opens `relative` (a "/"-separated path) under `root`. On Refused the warning is logged; on
// every status but Ok `error` says why, naming the file.
Status Open(const std::filesystem::path& root, std::string_view relative, std::string_view address, Handle& out,
            std::string& error);

// The whole file, as Open.
Status Read(const std::filesystem::path& root, std::string_view relative, std::string_view address, std::string& out,
            std::string& error);

}  // namespace ContentFile
}  // namespace Engine
