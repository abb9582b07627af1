#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

// The signed list of downloadable files a content server publishes: each file's size and
// SHA-256. The document is {"manifest": "<text>", "signature": "<hex>"}: an Ed25519 signature
// over the manifest text's bytes, and the text {"version": 1, "files": {"<path>": {"size": N,
// "sha256": "<64 hex>"}}}.
class ContentManifest {
 public:
  struct File {
    std::int64_t size = 0;
    std::string sha256;  // lower-case hex
  };

  // Checks the signature with `publicKeyPem` (an Ed25519 public key in PEM) and reads the list.
  // False with `error` set, and nothing changed, when the key, the signature or the list is bad.
  bool LoadSigned(std::string_view document, std::string_view publicKeyPem, std::string& error);

  const File* Find(std::string_view path) const;
  int fileCount() const { return static_cast<int>(files_.size()); }

 private:
  std::map<std::string, File, std::less<>> files_;
};

// SHA-256 over bytes given piece by piece.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Update(std::string_view bytes);
  std::string FinalHex();  // lower-case; the hash starts afresh after it
  void Reset();

  // The hash of a file's first `length` bytes (all of them when negative); false when it cannot be read.
  static bool OfFile(const std::filesystem::path& file, std::string& hex, std::int64_t length = -1);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
