#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace Korvane::Server {

// The downloadable content the server publishes: every file the content root's catalog.json
// names, plus the generated files of the "GameLaunch" label, listed in one manifest with each
// file's size and SHA-256 and signed with the server's Ed25519 key.
//
// Answer of GET /contentManifest: {"manifest": "<manifest text>", "signature": "<hex>"}, the
// signature over the manifest text's bytes. Manifest text:
//   {"version": 1, "files": {"<path>": {"size": N, "sha256": "<hex>"}, ...}}
class ContentPublisher {
 public:
  // Reads the key (a PEM private key; made, owner-only, when the file is missing, its public half
  // written beside it as "<file>.pub"), generates the generated files and hashes every listed
  // file. False with `error` set when the key cannot be read or made.
  bool Load(const std::filesystem::path& contentRoot, const std::filesystem::path& keyFile, std::string& error);

  const std::string& signedManifest() const { return signedManifest_; }
  // The bytes of a generated file; null for any other path.
  const std::string* Generated(std::string_view path) const;
  int fileCount() const { return fileCount_; }

  // The deterministic generated files (path -> bytes): sound loops of a few MB in all.
  static std::map<std::string, std::string, std::less<>> MakeGenerated();

 private:
  std::map<std::string, std::string, std::less<>> generated_;
  std::string signedManifest_;
  int fileCount_ = 0;
};

}  // namespace Korvane::Server
