/*
 * Builds a signed list of downloadable files, giving the size and SHA-256 of each. Load obtains an
 * Ed25519 key from disk or makes one, gathers the sounds synthesised in memory and the files named
 * by the content catalogue, then signs the serialised list. The result is kept as one JSON text in
 * signedManifest_. Load also fills generated_, the map from which Generated serves the sounds by
 * path.
 */
#include "server/ContentPublisher.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace Korvane::Server {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Files above 67108864 bytes are left out of the manifest. Each listed file is read whole into
// memory to be hashed, so this also bounds that buffer.
constexpr std::uintmax_t kMaxListedFile = 64u << 20;

// Deleters that let unique_ptr release the OpenSSL objects on every early return.
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::string Hex(const unsigned char* data, size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // High four bits first, then the low four: the byte 0xaf becomes "af".
    out.push_back(kHex[data[i] >> 4]);
    out.push_back(kHex[data[i] & 15]);
  }
  return out;
}

std::string Sha256(std::string_view bytes) {
  unsigned char digest[32];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  return Hex(digest, n);
}

// Returns null alike for a file that cannot be opened, one that does not parse and a key of
// another type.
Pkey ReadKey(const fs::path& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  Pkey key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
  std::fclose(f);
  if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

// Writes to a ".part" file and renames it over the target, so a failed write does not leave a
// truncated key under the real name.
bool WritePem(const fs::path& file, EVP_PKEY* key, bool isPrivate, std::string& error) {
  const fs::path part = fs::path(file.string() + ".part");
  FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) {
    error = "cannot write " + part.string();
    return false;
  }
  // The mode is narrowed to the owner before any key bytes are written to the file.
  if (isPrivate) ::chmod(part.c_str(), 0600);
  const int ok = isPrivate ? PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) : PEM_write_PUBKEY(f, key);
  // Buffered bytes may reach the disk only at close, so a failed close counts as a failed write.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (ok != 1 || !closed) {
    fs::remove(part, ec);
    error = "cannot write " + file.string();
    return false;
  }
  fs::rename(part, file, ec);
  if (ec) error = "cannot store " + file.string() + ": " + ec.message();
  return !ec;
}

Pkey LoadOrMakeKey(const fs::path& file, std::string& error) {
  std::error_code ec;
  if (fs::exists(file, ec)) {
    Pkey key = ReadKey(file);
    // An existing file that cannot be used is an error and is not replaced, because a new key
    // would invalidate what holders of the old public key can verify.
    if (!key) error = "the content key " + file.string() + " is not an Ed25519 private key in PEM";
    return key;
  }
  Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (!key) {
    error = "cannot make an Ed25519 key";
    return nullptr;
  }
  if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
  if (!WritePem(file, key.get(), true, error) || !WritePem(fs::path(file.string() + ".pub"), key.get(), false, error))
    return nullptr;
  return key;
}

// Returns the signature in hex, or an empty string on any failure, which Load tests for.
std::string Sign(EVP_PKEY* key, std::string_view text) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  size_t n = 0;
  // Ed25519 does its own hashing, so no digest is named and the text is signed in one call. The
  // first EVP_DigestSign has no buffer and only reports the length, 64 bytes, which gives 128 hex
  // digits.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1)
    return {};
  std::string sig(n, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n,
                     reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1)
    return {};
  return Hex(reinterpret_cast<const unsigned char*>(sig.data()), n);
}

// The catalogue's file paths (assets and built-in resources).
std::set<std::string> ListedFiles(const fs::path& root) {
  std::set<std::string> out;
  std::ifstream in(root / "catalog.json", std::ios::binary);
  // A missing or malformed catalogue gives a discarded value and thus an empty set, so Load still
  // signs a manifest with the generated files.
  Json catalog = Json::parse(in, nullptr, false);
  if (!catalog.is_object()) return out;
  for (const char* section : {"assets", "resources"}) {
    auto it = catalog.find(section);
    if (it == catalog.end() || !it->is_object()) continue;
    for (const auto& [address, entry] : it->items())
      if (entry.is_object() && entry.contains("file") && entry["file"].is_string()) out.insert(entry["file"].get<std::string>());
  }
  return out;
}

bool ConfinedRegularFile(const fs::path& root, const std::string& rel, fs::path& real) {
  std::error_code ec;
  // Resolves symbolic links and ".." and fails if the file does not exist. Only the file is
  // resolved, so root must already be in canonical form for the comparison below.
  real = fs::canonical(root / fs::path(rel), ec);
  if (ec) return false;
  // Compares whole path components, not characters: under root /srv/content, a file in
  // /srv/content2 differs at the last component and is rejected.
  auto [rootEnd, realIt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return rootEnd == root.end() && fs::is_regular_file(real, ec);
}

void PutLe(std::string& out, std::uint32_t v, int bytes) {
  // Lowest byte first: 0x1234 in 2 bytes is written as 34 12.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A mono 16-bit PCM loop: a slow chord of a few partials with a breathing swell and a soft hiss.
std::string AmbienceLoop(int variant, int seconds) {
  constexpr int kRate = 22050;
  const std::uint32_t samples = static_cast<std::uint32_t>(kRate * seconds);
  std::string out;
  out.reserve(44 + samples * 2);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 36 bytes of remaining headers plus the
  // samples. For 32 seconds that is 705600 samples and a size of 1411236.
  PutLe(out, 36 + samples * 2, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, samples * 2, 4);
  static constexpr double kRoots[] = {110.0, 130.81, 146.83};
  const double root = kRoots[variant % 3];
  constexpr double kTau = 6.283185307179586;
  // Each partial (and the swell, one breath per loop) is a rotating phasor: two multiplies a sample.
  constexpr int kPartials = 5;
  double re[kPartials + 1], im[kPartials + 1], stepRe[kPartials + 1], stepIm[kPartials + 1];
  for (int p = 0; p <= kPartials; ++p) {
    // For a root of 110 the partials are 110, 165, 220, 275 and 330 Hz. The extra last slot is the
    // swell, which completes one cycle over the loop and so ends at the level where it began.
    const double hz = p < kPartials ? root * (1.0 + 0.5 * p) : 1.0 / seconds;
    re[p] = 1, im[p] = 0;
    stepRe[p] = std::cos(kTau * hz / kRate);
    stepIm[p] = std::sin(kTau * hz / kRate);
  }
  // A fixed seed for each variant gives the same bytes on every run, and so the same hash. The
  // state must not be zero, as the shifts below would then keep it at zero.
  std::uint32_t noise = 0x9e3779b9u + static_cast<std::uint32_t>(variant);
  for (std::uint32_t i = 0; i < samples; ++i) {
    double v = 0;
    for (int p = 0; p < kPartials; ++p) v += im[p] / (p + 1.5);
    // The swell moves the volume between 0.10 and 1.00.
    const double swell = 0.55 + 0.45 * im[kPartials];
    for (int p = 0; p <= kPartials; ++p) {
      // The new real part waits in r because the imaginary part still needs the old one.
      const double r = re[p] * stepRe[p] - im[p] * stepIm[p];
      im[p] = re[p] * stepIm[p] + im[p] * stepRe[p];
      re[p] = r;
    }
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    const double hiss = (static_cast<double>(noise & 0xffff) / 32768.0 - 1.0) * 0.03;
    const double s = std::clamp(v * 0.3 * swell + hiss, -1.0, 1.0);
    // Scaling by 32000 stays inside the 16-bit range, and the mask keeps the two's complement bits
    // of negative samples.
    PutLe(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(s * 32000))) & 0xffff, 2);
  }
  return out;
}

}  // namespace

std::map<std::string, std::string, std::less<>> ContentPublisher::MakeGenerated() {
  // Made once per process: every server of the process serves the same bytes.
  static const std::map<std::string, std::string, std::less<>> files = [] {
    std::map<std::string, std::string, std::less<>> out;
    for (int i = 0; i < 3; ++i)
      out["downloads/GameLaunch/landing_ambience_" + std::to_string(i) + ".wav"] = AmbienceLoop(i, 32);
    return out;
  }();
  return files;
}

// The pointer refers into generated_ and is valid until that map is replaced, which Load does.
// Null means the path is not a generated file.
const std::string* ContentPublisher::Generated(std::string_view path) const {
  auto it = generated_.find(path);
  return it == generated_.end() ? nullptr : &it->second;
}

bool ContentPublisher::Load(const fs::path& contentRoot, const fs::path& keyFile, std::string& error) {
  Pkey key = LoadOrMakeKey(keyFile, error);
  if (!key) return false;
  generated_ = MakeGenerated();
  static const Json generatedList = [] {
    Json list = Json::object();
    for (const auto& [path, bytes] : MakeGenerated()) list[path] = {{"size", bytes.size()}, {"sha256", Sha256(bytes)}};
    return list;
  }();
  // A copy of the list hashed once per process, to which this instance adds its own files.
  Json files = generatedList;
  for (const std::string& rel : ListedFiles(contentRoot)) {
    fs::path real;
    // A generated file takes precedence over a catalogue entry with the same path. Entries that
    // fail a check in this loop are left out of the manifest and do not make Load fail.
    if (generated_.count(rel) || !ConfinedRegularFile(contentRoot, rel, real)) continue;
    std::error_code ec;
    const auto size = fs::file_size(real, ec);
    if (ec || size > kMaxListedFile) continue;
    std::ifstream in(real, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    // A file that became shorter after its size was taken fails this read and is skipped, so no
    // hash is made over padding.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) continue;
    files[rel] = {{"size", size}, {"sha256", Sha256(bytes)}};
  }
  fileCount_ = static_cast<int>(files.size());
  const std::string manifest = Json{{"version", 1}, {"files", files}}.dump();
  const std::string signature = Sign(key.get(), manifest);
  if (signature.empty()) {
    error = "cannot sign the content manifest";
    return false;
  }
  // The manifest is embedded as a string, not as nested JSON, because the signature covers its
  // exact bytes and serialising it again could change them.
  signedManifest_ = Json{{"manifest", manifest}, {"signature", signature}}.dump();
  return true;
}

}  // namespace Korvane::Server
