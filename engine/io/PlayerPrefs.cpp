#include "engine/io/PlayerPrefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Log.h"
#include "engine/io/DataPaths.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace Engine {
namespace {

constexpr const char* kFileName = "prefs.json";
constexpr int kFormatVersion = 1;
// Temporary files of a save: ".prefs.json." and six characters (mkostemp).
constexpr std::string_view kTempPrefix = ".prefs.json.";
constexpr std::size_t kTempSuffixLength = 6;
// Corrupt stores set aside: "prefs.json.corrupt-<unix time>" with "-<n>" for a repeat in one second.
constexpr std::string_view kAsidePrefix = "prefs.json.corrupt-";
constexpr std::size_t kKeptAside = 3;

using Value = std::variant<int, float, std::string>;

struct PrefsState {
  bool loaded = false;
  fs::path folder;  // the data folder the entries were loaded from and belong to
  std::map<std::string, Value, std::less<>> entries;
  bool dirty = false;
  bool autoSave = false;
};
PrefsState& State() {
  static PrefsState state;
  return state;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Keys as they may appear in the log: quoted, control characters replaced.
std::string Quoted(std::string_view key) {
  std::string out = "\"";
  for (char c : key) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return out + "\"";
}

// Strict UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF): the JSON writer refuses anything else.
bool ValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int i = 2; i <= extra; ++i)
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    p += extra + 1;
  }
  return true;
}

// Same type and, for floats, the same bits (so 0 -> -0 and NaN -> NaN count as they should).
bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof(float)) == 0;
  }
  return a == b;
}

// ---- file format: {"version":1,"entries":{"key":{"int":5},"vol":{"float":0.5},"tok":{"string":"..."}}}

json EncodeFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return static_cast<double>(value);
}

bool DecodeFloat(const json& node, float& out) {
  if (node.is_string()) {
    const auto& text = node.get_ref<const std::string&>();
    if (text == "NaN") out = std::numeric_limits<float>::quiet_NaN();
    else if (text == "Infinity") out = std::numeric_limits<float>::infinity();
    else if (text == "-Infinity") out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
  }
  if (!node.is_number()) return false;
  double d = node.get<double>();
  if (!(std::fabs(d) <= FLT_MAX)) return false;  // also rejects NaN and out-of-range numbers
  out = static_cast<float>(d);
  return true;
}

bool DecodeInt(const json& node, int& out) {
  if (node.is_number_unsigned()) {
    auto u = node.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT32_MAX)) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (node.is_number_integer()) {
    auto i = node.get<std::int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int>(i);
    return true;
  }
  return false;
}

// On failure `reason` says what was wrong, naming keys only (values may be secrets).
bool Decode(const json& doc, std::map<std::string, Value, std::less<>>& out, std::string& reason) {
  if (!doc.is_object()) {
    reason = "top level is not an object";
    return false;
  }
  auto version = doc.find("version");
  int v = 0;
  if (version == doc.end() || !DecodeInt(*version, v) || v != kFormatVersion) {
    reason = "missing or unknown format version";
    return false;
  }
  auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object()) {
    reason = "no \"entries\" object";
    return false;
  }
  for (auto it = entries->begin(); it != entries->end(); ++it) {
    const json& entry = it.value();
    if (!entry.is_object() || entry.size() != 1) {
      reason = "entry " + Quoted(it.key()) + " is not one typed value";
      return false;
    }
    const std::string& type = entry.begin().key();
    const json& value = entry.begin().value();
    bool ok = false;
    if (type == "int") {
      int i = 0;
      if ((ok = DecodeInt(value, i))) out.emplace(it.key(), i);
    } else if (type == "float") {
      float f = 0;
      if ((ok = DecodeFloat(value, f))) out.emplace(it.key(), f);
    } else if (type == "string") {
      if ((ok = value.is_string())) out.emplace(it.key(), value.get<std::string>());
    }
    if (!ok) {
      reason = "entry " + Quoted(it.key()) + " has a wrong type or value";
      return false;
    }
  }
  return true;
}

bool Encode(const PrefsState& s, std::string& text) {
  json entries = json::object();
  for (const auto& [key, value] : s.entries) {
    if (const int* i = std::get_if<int>(&value)) entries[key] = {{"int", *i}};
    else if (const float* f = std::get_if<float>(&value)) entries[key] = {{"float", EncodeFloat(*f)}};
    else entries[key] = {{"string", std::get<std::string>(value)}};
  }
  json doc = {{"version", kFormatVersion}, {"entries", std::move(entries)}};
  try {
    text = doc.dump(2);
  } catch (const std::exception&) {
    // Setters refuse invalid UTF-8, so this is a fault of ours; do not echo the exception (it quotes bytes).
    return false;
  }
  text += '\n';
  return true;
}

// ---- disk

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWhole(const fs::path& file, std::string& out, int& err) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    err = errno;
    return err == ENOENT || err == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return ReadResult::Failed;
  }
  out.clear();
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      err = errno;
      ::close(fd);
      return ReadResult::Failed;
    }
  }
  ::close(fd);
  return ReadResult::Ok;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Temp file in the same folder, fsync, rename over the old file, fsync the folder:
// a crash leaves either the old file or the new one, never a mix.
bool WriteAtomically(const fs::path& folder, std::string_view text) {
  const fs::path file = folder / kFileName;
  std::error_code ec;
  if (!CreateFolders(folder, 0700, ec)) {
    Log::Warning("PlayerPrefs: cannot create data folder " + folder.string() + ": " + ec.message());
    return false;
  }
  std::string pattern = (folder / ".prefs.json.XXXXXX").string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    Log::Warning("PlayerPrefs: cannot create a temporary file in " + folder.string() + ": " + ErrnoText(errno));
    return false;
  }
  const std::string temp = pattern;
  auto fail = [&](const char* step, int err) {
    ::unlink(temp.c_str());
    Log::Warning(std::string("PlayerPrefs: saving ") + file.string() + " failed (" + step + "): " + ErrnoText(err));
    return false;
  };
  if (::fchmod(fd, 0600) != 0 || !WriteAll(fd, text) || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return fail("write", err);
  }
  if (::close(fd) != 0) return fail("close", errno);
  if (::rename(temp.c_str(), file.c_str()) != 0) return fail("rename", errno);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) {
    // The new file is in place; only its durability across a power loss is in doubt.
    Log::Warning("PlayerPrefs: cannot sync data folder " + folder.string() + ": " + ErrnoText(errno));
  }
  if (dir >= 0) ::close(dir);
  return true;
}

bool IsRegularFile(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A save killed before its rename leaves its temporary file, which holds every value of the
// store (tokens too). Nothing else writes these names, so any found when the store opens is stale.
void RemoveStaleTemporaries(const fs::path& folder) {
  std::error_code ec;
  int removed = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != kTempPrefix.size() + kTempSuffixLength || !name.starts_with(kTempPrefix)) continue;
    if (IsRegularFile(it->path()) && ::unlink(it->path().c_str()) == 0) ++removed;
  }
  if (removed > 0)
    Log::Info("PlayerPrefs: removed " + std::to_string(removed) + " temporary file(s) of an interrupted save in " +
              folder.string());
}

// The order of a set-aside name: its time, then its repeat number; nothing for other names.
std::optional<std::pair<long long, long long>> AsideOrder(std::string_view name) {
  if (!name.starts_with(kAsidePrefix)) return std::nullopt;
  name.remove_prefix(kAsidePrefix.size());
  auto number = [](std::string_view digits, long long& out) {
    if (digits.empty() || digits.size() > 18) return false;
    out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  long long stamp = 0, repeat = 0;
  const std::size_t dash = name.find('-');
  if (!number(name.substr(0, dash), stamp)) return std::nullopt;
  if (dash != std::string_view::npos && !number(name.substr(dash + 1), repeat)) return std::nullopt;
  return std::pair{stamp, repeat};
}

// Set-aside stores keep the tokens they held: only the newest few stay.
void PruneSetAside(const fs::path& folder) {
  std::vector<std::pair<std::pair<long long, long long>, fs::path>> aside;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    auto order = AsideOrder(it->path().filename().string());
    if (order && IsRegularFile(it->path())) aside.emplace_back(*order, it->path());
  }
  if (aside.size() <= kKeptAside) return;
  std::sort(aside.begin(), aside.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = kKeptAside; i < aside.size(); ++i) ::unlink(aside[i].second.c_str());
}

void SetAside(const fs::path& file, const std::string& reason) {
  // A name after every one set aside before, also within the same second, so the newest sort last.
  const long long now = static_cast<long long>(std::time(nullptr));
  long long repeat = -1;
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    auto order = AsideOrder(it->path().filename().string());
    if (order && order->first == now) repeat = std::max(repeat, order->second);
  }
  fs::path aside = file;
  aside += ".corrupt-" + std::to_string(now) + (repeat < 0 ? std::string() : "-" + std::to_string(repeat + 1));
  if (::rename(file.c_str(), aside.c_str()) == 0) {
    // Owner-only like the store it was: it may hold the same secrets.
    if (IsRegularFile(aside)) ::chmod(aside.c_str(), 0600);
    Log::Warning("PlayerPrefs: " + file.string() + " cannot be used (" + reason + "); moved it to " + aside.string() +
                 " and starting with empty prefs");
    PruneSetAside(file.parent_path());
  } else {
    Log::Warning("PlayerPrefs: " + file.string() + " cannot be used (" + reason + ") and could not be moved aside (" +
                 ErrnoText(errno) + "); starting with empty prefs");
  }
}

void LoadFrom(PrefsState& s, const fs::path& folder) {
  s.entries.clear();
  s.folder = folder;
  s.loaded = true;
  s.dirty = false;

  RemoveStaleTemporaries(folder);
  const fs::path file = folder / kFileName;
  std::string text;
  int err = 0;
  switch (ReadWhole(file, text, err)) {
    case ReadResult::Missing: return;
    case ReadResult::Failed:
      // Kept aside too, so a later Save does not replace what could not be read.
      SetAside(file, "unreadable: " + ErrnoText(err));
      return;
    case ReadResult::Ok: break;
  }
  // Non-throwing parse; the parser's message is not used since it quotes the file's bytes.
  json doc = json::parse(text, nullptr, false);
  std::string reason;
  std::map<std::string, Value, std::less<>> entries;
  if (doc.is_discarded()) {
    reason = "not JSON";
  } else if (Decode(doc, entries, reason)) {
    s.entries = std::move(entries);
    return;
  }
  SetAside(file, reason);
}

bool SaveState(PrefsState& s) {
  if (!s.loaded || !s.dirty) return true;
  std::string text;
  if (!Encode(s, text)) {
    Log::Warning("PlayerPrefs: cannot encode prefs; not saved");
    return false;
  }
  if (!WriteAtomically(s.folder, text)) return false;
  s.dirty = false;
  return true;
}

// The store for the current data folder, loading it on first use or after the folder changed.
PrefsState& Loaded() {
  auto& s = State();
  const fs::path& folder = DataPaths::PersistentDataPath();
  if (s.loaded && s.folder == folder) return s;
  if (s.loaded && s.dirty) {
    // Changes made while the old folder was current belong there.
    Log::Info("PlayerPrefs: data folder changed; saving pending changes to " + s.folder.string());
    SaveState(s);
  }
  LoadFrom(s, folder);
  return s;
}

void Changed(PrefsState& s) {
  s.dirty = true;
  if (s.autoSave) SaveState(s);
}

void Put(std::string_view key, Value value) {
  if (!ValidUtf8(key)) {
    Log::Warning("PlayerPrefs: refused a key that is not valid UTF-8");
    return;
  }
  auto& s = Loaded();
  auto it = s.entries.find(key);
  if (it == s.entries.end()) {
    s.entries.emplace(std::string(key), std::move(value));
  } else {
    if (SameValue(it->second, value)) return;
    it->second = std::move(value);
  }
  Changed(s);
}

template <typename T>
const T* Find(std::string_view key) {
  auto& s = Loaded();
  auto it = s.entries.find(key);
  return it == s.entries.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  const int* v = Find<int>(key);
  return v ? *v : defaultValue;
}
void PlayerPrefs::SetInt(std::string_view key, int value) { Put(key, value); }

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}
void PlayerPrefs::SetFloat(std::string_view key, float value) { Put(key, value); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  if (!ValidUtf8(value)) {
    if (ValidUtf8(key))
      Log::Warning("PlayerPrefs: value for key " + Quoted(key) + " is not valid UTF-8; not stored");
    else
      Log::Warning("PlayerPrefs: refused a key that is not valid UTF-8");
    return;
  }
  Put(key, std::string(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  auto& s = Loaded();
  return s.entries.find(key) != s.entries.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  auto& s = Loaded();
  auto it = s.entries.find(key);
  if (it == s.entries.end()) return;
  s.entries.erase(it);
  Changed(s);
}

void PlayerPrefs::DeleteAll() {
  auto& s = Loaded();
  if (s.entries.empty()) return;
  s.entries.clear();
  Changed(s);
}

bool PlayerPrefs::Save() { return SaveState(State()); }

void PlayerPrefs::SetAutoSave(bool enabled) {
  auto& s = State();
  s.autoSave = enabled;
  if (enabled) SaveState(s);
}

fs::path PlayerPrefs::FilePath() { return DataPaths::PersistentDataPath() / kFileName; }

void PlayerPrefs::ResetForTests() { State() = PrefsState{}; }

}  // namespace Engine
