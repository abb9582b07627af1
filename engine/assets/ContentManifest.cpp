/*
 * Checks a signed list of files and computes SHA-256 hashes, both through OpenSSL. LoadSigned goes
 * from the outer JSON to the signature and then to the text inside it, so no entry is read before
 * the signature over those bytes has verified. Entries gather in a local map that replaces files_
 * at the end, so a refused document leaves the earlier list for Find. Sha256 keeps one digest
 * context that is set up for input again after each result, and OfFile feeds a file through it in
 * pieces.
 */
#include "engine/assets/ContentManifest.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

namespace Engine {

namespace {

// A listed size past this is refused, so that the sizes of a whole list add up without overflow.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 40;

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Upper-case digits are refused, which FromHex relies on: its arithmetic handles just 0-9 and a-f.
// The length counts characters, so a 64-byte signature needs 128.
bool IsLowerHex(std::string_view text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string FromHex(std::string_view hex) {
  std::string out;
  // Digits sort before letters in ASCII, so one comparison picks the case: '7' gives 7, 'c' gives
  // 99 - 97 + 10 = 12, and "7c" becomes the byte 124.
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

bool VerifyEd25519(std::string_view publicKeyPem, std::string_view text, std::string_view signature, std::string& error) {
  // The BIO reads the PEM text in place; the parsed key does not refer to it, so the BIO can go
  // before the key is used.
  BIO* bio = BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size()));
  std::unique_ptr<EVP_PKEY, PkeyFree> key(bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr);
  BIO_free(bio);
  // PEM can hold other kinds of public key too, hence the type check after a successful parse.
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) {
    error = "the trusted content key is not an Ed25519 public key in PEM";
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so the digest argument is null and the whole text goes in with
  // one call. Just 1 means success; a mismatch and an internal error give other values.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                       reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
    error = "the manifest's signature does not verify";
    return false;
  }
  return true;
}

}  // namespace

bool ContentManifest::LoadSigned(std::string_view document, std::string_view publicKeyPem, std::string& error) {
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
  // fails the next test.
  nlohmann::json doc = nlohmann::json::parse(document, nullptr, false);
  if (!doc.is_object() || !doc.contains("manifest") || !doc["manifest"].is_string() || !doc.contains("signature") ||
      !doc["signature"].is_string()) {
    error = "the manifest document is not {\"manifest\", \"signature\"}";
    return false;
  }
  // The signature covers the string after JSON unescaping: an escaped newline in the document
  // counts as one byte here.
  const std::string& text = doc["manifest"].get_ref<const std::string&>();
  const std::string& sigHex = doc["signature"].get_ref<const std::string&>();
  if (!IsLowerHex(sigHex, 128)) {
    error = "the manifest's signature is not 64 bytes of hex";
    return false;
  }
  if (!VerifyEd25519(publicKeyPem, text, FromHex(sigHex), error)) return false;
  nlohmann::json manifest = nlohmann::json::parse(text, nullptr, false);
  if (!manifest.is_object() || manifest.value("version", 0) != 1 || !manifest.contains("files") ||
      !manifest["files"].is_object()) {
    error = "the signed manifest is not a version 1 file list";
    return false;
  }
  std::map<std::string, File, std::less<>> files;
  for (const auto& [path, entry] : manifest["files"].items()) {
    // The order matters: each member is known to exist and have the right type before it is read.
    // A size of -1 or 1.5 is not an unsigned number and is refused, and the cap of 2^40 lets the
    // value fit the signed field.
    if (!entry.is_object() || !entry.contains("size") || !entry["size"].is_number_unsigned() || !entry.contains("sha256") ||
        !entry["sha256"].is_string() || !IsLowerHex(entry["sha256"].get_ref<const std::string&>(), 64) ||
        entry["size"].get<std::uint64_t>() > kMaxFileBytes) {
      error = "the signed manifest's entry \"" + path + "\" is malformed";
      return false;
    }
    files[path] = File{entry["size"].get<std::int64_t>(), entry["sha256"].get<std::string>()};
  }
  files_ = std::move(files);
  return true;
}

// The pointer leads into files_, so it must not be kept across a successful LoadSigned.
const ContentManifest::File* ContentManifest::Find(std::string_view path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

struct Sha256::Impl {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx{EVP_MD_CTX_new()};
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) { Reset(); }
Sha256::~Sha256() = default;

void Sha256::Reset() { EVP_DigestInit_ex(impl_->ctx.get(), EVP_sha256(), nullptr); }

void Sha256::Update(std::string_view bytes) { EVP_DigestUpdate(impl_->ctx.get(), bytes.data(), bytes.size()); }

std::string Sha256::FinalHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(impl_->ctx.get(), digest, &n);
  // A finished context takes no more input until it is initialized again.
  Reset();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

bool Sha256::OfFile(const std::filesystem::path& file, std::string& hex, std::int64_t length) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  Sha256 hash;
  std::vector<char> buffer(64 * 1024);
  std::int64_t left = length;
  // A negative length reads to the end of the file. A length of 100000 is read as 65536 and then
  // 34464 bytes.
  while (length < 0 || left > 0) {
    std::streamsize want = static_cast<std::streamsize>(buffer.size());
    if (length >= 0 && left < want) want = static_cast<std::streamsize>(left);
    in.read(buffer.data(), want);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    hash.Update(std::string_view(buffer.data(), static_cast<size_t>(got)));
    left -= got;
  }
  // A file shorter than the asked length is a failure, and hex is then left as it was.
  if (in.bad() || (length >= 0 && left > 0)) return false;
  hex = hash.FinalHex();
  return true;
}

}  // namespace Engine
