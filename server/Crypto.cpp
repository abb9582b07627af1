/*
 * Turns random bytes, digests and ciphertext from OpenSSL into strings the rest of the server can
 * store or send. The helpers in the unnamed namespace work on raw bytes, and the public functions
 * mostly wrap them in hex or base64url. HashSecret and VerifySecret share one text format, and
 * Seal and Open share one byte layout, so each pair has to change together. No state is kept
 * between calls. Failure of the random generator, PBKDF2 or sealing throws, while malformed input
 * to VerifySecret or Open gives false or no value.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <charconv>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Korvane::Server::Crypto {

namespace {

// Throws instead of returning the zero-filled buffer, so a failed generator can't yield a
// predictable token, salt or nonce. Zero bytes gives an empty string.
std::string RandomBytes(int n) {
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1)
    throw std::runtime_error("no random bytes from the system");
  return out;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The loop variable is unsigned because a negative char would index before kDigits. Byte 0x3f
  // gives "3f".
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// Reverses Hex and accepts just what Hex writes: an odd length, an upper-case digit or any other
// character gives no value. Empty text gives an empty string, not a failure.
std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::string Base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned int buffer = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    buffer = (buffer << 8) | c;
    bits += 8;
    // Emits six bits at a time from the top of the buffer; bits counts those not yet written. Old
    // bits shifted out of the unsigned buffer have already been emitted.
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(buffer >> bits) & 63]);
    }
  }
  // Pads the leftover bits with zeros on the right. Byte 0xff first gives 63, '_', then its last
  // two bits become 110000, or 48, 'w', so the result is "_w".
  if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 63]);
  return out;
}

std::string Sha256(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// The 32-byte result is the hash length VerifySecret insists on.
std::string Pbkdf2(std::string_view secret, std::string_view salt, int iterations) {
  unsigned char out[32];
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), sizeof out, out) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return std::string(reinterpret_cast<char*>(out), sizeof out);
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
constexpr int kNonce = 12, kTag = 16;

// Hashing gives the 32 bytes AES-256 needs from key text of whatever length. Changing the prefix
// would make texts sealed earlier impossible to open.
std::string SealKey(std::string_view keyText) { return Sha256(std::string("korvane-seal:") + std::string(keyText)); }

}  // namespace

std::string RandomToken(int bytes) { return Base64Url(RandomBytes(bytes)); }
std::string RandomHex(int bytes) { return Hex(RandomBytes(bytes)); }
std::string Sha256Hex(std::string_view text) { return Hex(Sha256(text)); }

std::string HashSecret(std::string_view secret, int iterations) {
  if (iterations < 1) iterations = 1;
  const std::string salt = RandomBytes(16);
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + Hex(salt) + "$" + Hex(Pbkdf2(secret, salt, iterations));
}

// Repeats the hash with the salt and iteration count read from the stored text, so secrets hashed
// under different counts still verify.
bool VerifySecret(std::string_view secret, std::string_view stored) {
  constexpr std::string_view kPrefix = "pbkdf2-sha256$";
  if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
  stored.remove_prefix(kPrefix.size());
  const size_t a = stored.find('$');
  if (a == std::string_view::npos) return false;
  const size_t b = stored.find('$', a + 1);
  if (b == std::string_view::npos) return false;
  int iterations = 0;
  const std::string_view iterText = stored.substr(0, a);
  auto [end, ec] = std::from_chars(iterText.data(), iterText.data() + iterText.size(), iterations);
  // The whole field must be a number, so "100x" fails. The upper limit bounds the work a stored
  // text can demand; HashSecret has to be given a count within it.
  if (ec != std::errc() || end != iterText.data() + iterText.size() || iterations < 1 || iterations > 10'000'000)
    return false;
  const auto salt = Unhex(stored.substr(a + 1, b - a - 1));
  const auto hash = Unhex(stored.substr(b + 1));
  if (!salt || !hash || hash->size() != 32) return false;
  return ConstantTimeEqual(Pbkdf2(secret, *salt, iterations), *hash);
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Seal(std::string_view keyText, std::string_view plain) {
  const std::string key = SealKey(keyText);
  const std::string nonce = RandomBytes(kNonce);
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string out(nonce);
  // Layout is nonce, ciphertext, tag, 28 bytes more than the plain text. The size is fixed before
  // dst is taken, since a later resize could move the buffer.
  out.resize(kNonce + plain.size() + kTag);
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  int len = 0, total = 0;
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                 reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), dst + kNonce, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1)
    throw std::runtime_error("sealing failed");
  total = len;
  // The tag can be read only once the final step has run.
  if (EVP_EncryptFinal_ex(ctx.get(), dst + kNonce + total, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, dst + kNonce + plain.size()) != 1)
    throw std::runtime_error("sealing failed");
  return out;
}

std::optional<std::string> Open(std::string_view keyText, std::string_view sealed) {
  // Exactly 28 bytes passes: that is a sealed empty text.
  if (sealed.size() < static_cast<size_t>(kNonce + kTag)) return std::nullopt;
  const std::string key = SealKey(keyText);
  const size_t n = sealed.size() - kNonce - kTag;
  const auto* src = reinterpret_cast<const unsigned char*>(sealed.data());
  std::string plain(n, '\0');
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  // Copied because the control call takes a non-const pointer.
  std::vector<unsigned char> tag(src + kNonce + n, src + sealed.size());
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), src) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, src + kNonce,
                        static_cast<int>(n)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) != 1)
    return std::nullopt;
  // Reached only after the final step has matched the tag, so a wrong key or altered bytes give no
  // value instead of garbage.
  return plain;
}

}  // namespace Korvane::Server::Crypto

namespace Korvane::Server::Crypto {

std::string HmacSha256Hex(std::string_view key, std::string_view text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), mac, &length);
  return Hex(std::string_view(reinterpret_cast<const char*>(mac), length));
}

}  // namespace Korvane::Server::Crypto
