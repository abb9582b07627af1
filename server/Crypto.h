#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Korvane::Server::Crypto {

// `bytes` random bytes from the system's generator, as unpadded base64url text.
std::string RandomToken(int bytes);
// `bytes` random bytes as lower-case hex.
std::string RandomHex(int bytes);

std::string Sha256Hex(std::string_view text);

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" of `secret` under a fresh salt.
std::string HashSecret(std::string_view secret, int iterations);
// Whether `secret` matches a text made by HashSecret; false for a malformed one.
bool VerifySecret(std::string_view secret, std::string_view stored);

// AES-256-GCM under a key derived from `keyText` (nonce and tag travel with the text).
std::string Seal(std::string_view keyText, std::string_view plain);
std::optional<std::string> Open(std::string_view keyText, std::string_view sealed);

bool ConstantTimeEqual(std::string_view a, std::string_view b);

// Lower-case hex HMAC-SHA256 of `text` under `key`.
std::string HmacSha256Hex(std::string_view key, std::string_view text);

}  // namespace Korvane::Server::Crypto
