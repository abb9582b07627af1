/*
 * Keeps JSON values in shared trees and hands out light handles that name a place by its path from
 * the root instead of owning the value. Parsing tries QuickReader first and falls back to
 * nlohmann's SAX parser, both feeding a DomBuilder that fills the tree's root. Reads resolve the
 * path through Get, which caches the pointer it found together with the tree's version; writes go
 * through Materialize, which creates missing steps on the way. Any code that changes a tree must
 * raise its version, or handles would go on using pointers into moved or erased storage. Setting a
 * whole tree into another one moves it and leaves a forward behind, so older handles still find
 * their values.
 */
#include "engine/json/JSONNode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/json/NumberText.h"

namespace Engine {

// One tree. When its root was moved into another tree (`host`), it forwards there.
struct JSONNode::Doc {
  Json root;
  // Tells a tree with no value yet from one whose root is JSON null: the first reads as
  // Kind::Absent, the second as Kind::Null.
  bool rootExists = false;
  std::string error;  // "parse error at byte N: why", never the text itself
  // The same number as in the error text, never beyond the length of the parsed text; 0 when the
  // text was blank.
  std::size_t errorOffset = 0;
  // Bumped by every change of the tree; handles re-resolve their path when it moved on.
  std::uint64_t version = 0;
  // Owning, so the tree that took the value stays alive as long as a handle still reaches it
  // through this one.
  std::shared_ptr<Doc> host;
  std::shared_ptr<const Link> hostPath;  // place in host's tree; null: its root
};

// One step of a path; the chain ends at the tree's root.
struct JSONNode::Link {
  // Null for a child of the root. Links are shared by all handles made below the same handle.
  std::shared_ptr<const Link> parent;
  std::string key;
  // Mutable because links are held as const: MakeStep receives this field by reference, and each
  // handle that shares the link then finds the appended element.
  mutable int index = 0;  // fixed up when a write past the end appended
  Step step = Step::Key;
};

namespace {

using Json = JSONNode::Json;
using ObjectT = Json::object_t;
using ArrayT = Json::array_t;

// Error() returns a reference, so a handle without a tree needs a string that outlives the call.
const std::string kNoError;

// A linear scan in stored order. A null or non-object container gives null, which lets callers
// pass on the result of a failed lookup unchecked. The pointer holds until the object's member
// list changes.
Json* FindMember(Json* container, std::string_view key) {
  if (container == nullptr || !container->is_object()) return nullptr;
  for (auto& member : *container->get_ptr<ObjectT*>()) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

// Objects are addressed by the order of their members, so position 1 of {"a":5,"b":6} is the 6.
// Negative and too large positions give null.
Json* ByPosition(Json* container, int position) {
  if (container == nullptr || position < 0) return nullptr;
  if (container->is_array()) {
    auto& a = *container->get_ptr<ArrayT*>();
    return static_cast<size_t>(position) < a.size() ? &a[static_cast<size_t>(position)] : nullptr;
  }
  if (container->is_object()) {
    auto& o = *container->get_ptr<ObjectT*>();
    return static_cast<size_t>(position) < o.size() ? &(o.begin() + position)->second : nullptr;
  }
  return nullptr;
}

// Names the type and not the value, so warnings about refused writes do not show stored text.
const char* KindName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    default: return "null";
  }
}

std::int32_t Int32FromDouble(double d) {
  // The bounds are open because the cast truncates toward zero: 2147483647.9 still gives
  // 2147483647 and -2147483648.9 gives -2147483648. The negated test also sends NaN to 0; casting
  // a value out of range would be undefined.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return 0;
  return static_cast<std::int32_t>(d);
}

std::int64_t Int64FromDouble(double d) {
  // The upper bound is 2^63 itself, since 2^63 - 1 has no exact double. The lower bound is
  // inclusive because -2^63 fits, and doubles of that size have no fraction left to truncate.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return 0;
  return static_cast<std::int64_t>(d);
}

float FloatFromDouble(double d) {
  // Below 2^128 - 2^103 a double still rounds to a finite float.
  static const double kLimit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
  // The limit lies halfway between the largest float and 2^128, where rounding to even would
  // already give infinity, hence the strict comparison. NaN and infinity fail it too and become 0.
  if (!(std::fabs(d) < kLimit)) return 0.0f;
  return static_cast<float>(d);
}

template <class T>
std::string IntegerText(T v) {
  // The longest 64-bit results, -9223372036854775808 and 18446744073709551615, take 20 characters,
  // so the conversion cannot run out of room and ec needs no check.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

std::string Dump(const Json& j, int indent) {
  // Strings set from code are not checked for valid UTF-8. With the replace handler a bad byte is
  // written as U+FFFD, where the default handler would throw. An indent of -1 puts everything on
  // one line.
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

bool IsBlank(std::string_view text) { return TrimSpace(text).empty(); }

// The reason of a parser exception without the text it quotes: the input may hold secrets (a
// login token cut off mid-string would otherwise reach the log as "last read: ...").
std::string Reason(const Json::exception& ex, std::string_view lastToken) {
  // Id 101 is nlohmann's syntax error and 406 its number overflow. Other exceptions get a fixed
  // text, because their wording is not taken apart here.
  if (ex.id != 101) return ex.id == 406 ? "number out of range" : "malformed JSON";
  std::string what = ex.what();
  // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." -> "syntax error ..."
  if (auto column = what.find(", column "); column != std::string::npos) {
    // The line and column go because TryParse puts its own byte offset in front of the reason.
    if (auto colon = what.find(": ", column); colon != std::string::npos) what.erase(0, colon + 2);
  }
  // Removing exactly the quoted token keeps a following "; expected ..." part. If the token is not
  // found word for word, everything from "; last read:" on is dropped, so input text cannot slip
  // through.
  const std::string quoted = "; last read: '" + std::string(lastToken) + "'";
  if (auto at = what.find(quoted); at != std::string::npos) {
    what.erase(at, quoted.size());
  } else if (auto cut = what.find("; last read:"); cut != std::string::npos) {
    what.erase(cut);
  }
  return what;
}

// The byte (counted from 1) where nesting first goes deeper than `maxDepth` (brackets inside
// strings do not count).
std::size_t DepthExceededAt(std::string_view text, int maxDepth) {
  // Needed because the builder does not know its position in the text when it refuses a bracket.
  // With maxDepth 2 the text "[[[1]]]" gives 3, the third bracket.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i + 1;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

// Builds the tree from nlohmann's SAX events. Unlike its own DOM parser it finds repeated keys
// through a hash index in large objects (not by a scan per key), collects an object's members
// before moving them in once (so growing the member list never deep-copies finished members), and
// refuses nesting beyond the depth limit. Malformed input ends in parse_error, never a throw.
class DomBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  // Values go straight into the caller's root, even when the parse fails later. A second attempt
  // must therefore start from a cleared root.
  DomBuilder(Json& root, int maxDepth) : root_(root), maxDepth_(maxDepth) {}

  bool null() { return Put(Json()) != nullptr; }
  bool boolean(bool v) { return Put(Json(v)) != nullptr; }
  bool number_integer(number_integer_t v) { return Put(Json(v)) != nullptr; }
  bool number_unsigned(number_unsigned_t v) { return Put(Json(v)) != nullptr; }
  // The number's source text is ignored, which is why QuickReader can pass an empty one.
  bool number_float(number_float_t v, const string_t&) { return Put(Json(v)) != nullptr; }
  bool string(string_t& v) { return Put(Json(std::move(v))) != nullptr; }
  bool binary(binary_t& v) { return Put(Json::binary(std::move(v))) != nullptr; }

  // The size argument is only a hint, and the readers here do not know the size, so it is not
  // used.
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }

  bool key(string_t& k) {
    // The current container is at depth_ - 1. member_ then marks the slot that the next Put fills;
    // it holds until then because this member list grows only at the object's next key.
    Frame& f = frames_[static_cast<size_t>(depth_ - 1)];
    member_ = FindOrAdd(f, std::move(k));
    return true;
  }

  bool end_object() {
    // The frame is not removed, just left behind by depth_, so the next object at this depth
    // reuses the capacity of its member list.
    Frame& f = frames_[static_cast<size_t>(--depth_)];
    auto& o = *f.container->get_ptr<ObjectT*>();
    o.reserve(f.members.size());
    // emplace_back does no search for an equal key, unlike the ordered map's own emplace. That is
    // enough here because FindOrAdd has already merged repeated keys.
    for (auto& m : f.members) o.emplace_back(std::move(m.first), std::move(m.second));
    f.members.clear();
    // clear() wipes every bucket even when empty, and a frame keeps the buckets of its largest object.
    if (!f.index.empty()) f.index.clear();
    return true;
  }

  bool end_array() {
    // Put has appended the elements to the array itself, so nothing is left to move.
    --depth_;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& ex) {
    // Returning false ends the parse; TryParse then picks up the reason and the position from the
    // builder.
    error_ = Reason(ex, lastToken);
    errorAt_ = position;
    return false;
  }

  const std::string& error() const { return error_; }
  // Bytes read when the parser gave up (the faulty byte, counted from 1, or the text's length
  // when it ended early); unknown (npos) for the depth limit.
  std::size_t errorAt() const { return errorAt_; }

 private:
  struct Frame {
    // The place in the parent where Put stored this container. It holds while the frame is open,
    // because the parent gets no further element or key until the child has closed.
    Json* container = nullptr;
    std::vector<std::pair<std::string, Json>> members;  // of an object being read
    // Holds positions rather than pointers, so growing the member list does not upset it.
    // Different keys may share a hash, hence the multimap and the comparison of the keys after the
    // lookup.
    std::unordered_multimap<std::size_t, std::size_t> index;  // key hash -> member, in large objects
  };
  // Below this many members a plain scan is used and no index is built.
  static constexpr size_t kIndexFrom = 24;

  // Stores a value where the parse stands: as the root, as a new last array element, or in the
  // slot chosen by the last key. Returns that place, which Open needs to remember the new
  // container.
  Json* Put(Json&& v) {
    if (depth_ == 0) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_[static_cast<size_t>(depth_ - 1)];
    if (f.container->is_array()) {
      auto& a = *f.container->get_ptr<ArrayT*>();
      a.emplace_back(std::move(v));
      return &a.back();
    }
    *member_ = std::move(v);
    return member_;
  }

  bool Open(Json&& empty) {
    // Checked before anything is stored. With a limit of 2, the third nested bracket arrives at
    // depth_ 2 and is refused. errorAt_ stays npos, which makes TryParse look up the byte with
    // DepthExceededAt. The same refusal bounds the recursion of QuickReader.
    if (depth_ >= maxDepth_) {
      error_ = "JSON nested deeper than " + std::to_string(maxDepth_) + " levels";
      return false;
    }
    Json* container = Put(std::move(empty));
    // A frame is added only when this depth is reached for the first time; later containers at the
    // same depth reuse it.
    if (static_cast<size_t>(depth_) == frames_.size()) frames_.emplace_back();
    frames_[static_cast<size_t>(depth_++)].container = container;
    return true;
  }

  // A repeated key keeps its first place and takes the last value.
  static Json* FindOrAdd(Frame& f, std::string&& k) {
    auto& m = f.members;
    // An object's first 24 members are found by scanning. The next key finds m.size() at 24,
    // enters those 24 into the index and then looks itself up there. For {"a":1,"b":2,"a":3} the
    // second "a" returns the first slot, so the result is a=3, b=2.
    if (m.size() < kIndexFrom) {
      for (auto& member : m) {
        if (member.first == k) return &member.second;
      }
    } else {
      const std::size_t hash = std::hash<std::string_view>{}(k);
      // The index is filled once per object: it is not empty afterwards until end_object clears
      // it.
      if (f.index.empty()) {
        for (size_t i = 0; i < m.size(); ++i) f.index.emplace(std::hash<std::string_view>{}(m[i].first), i);
      }
      auto [first, last] = f.index.equal_range(hash);
      for (auto it = first; it != last; ++it) {
        if (m[it->second].first == k) return &m[it->second].second;
      }
      // m.size() is the position the new member is about to get, so this has to come before the
      // emplace_back below.
      f.index.emplace(hash, m.size());
    }
    m.emplace_back(std::move(k), Json());
    return &m.back().second;
  }

  Json& root_;
  int maxDepth_;
  int depth_ = 0;
  std::vector<Frame> frames_;
  Json* member_ = nullptr;
  std::string error_;
  std::size_t errorAt_ = std::string::npos;
};

// Reads well-formed JSON straight into the builder, in the events and values nlohmann's SAX parser
// gives for it. It stops (false) at the first fault or at anything it leaves to nlohmann (a
// byte-order mark, an integer beyond 64 bits, a number whose double is out of range); the caller
// then parses the text with nlohmann, which builds the same tree or names the fault.
class QuickReader {
 public:
  // Keeps pointers into the text without copying it, so the text must outlive the reader. After a
  // false result the builder's root may hold part of a tree, and the caller has to discard it.
  QuickReader(std::string_view text, DomBuilder& out)
      : p_(text.data()), end_(text.data() + text.size()), out_(out) {}

  bool Read() {
    SkipSpace();
    if (!Value()) return false;
    SkipSpace();
    // Anything but white space after the value is a failure, so "1 2" is not read as 1.
    return p_ == end_;
  }

 private:
  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool Take(char c) {
    // Moves on only when the character matches, so a failed Take can be followed by a test for
    // another one.
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  bool Word(std::string_view w) {
    // What follows the word is not looked at. In "[truex]" the word matches, and List then fails
    // because x is neither a comma nor a bracket.
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }

  bool Value() {
    if (p_ == end_) return false;
    // One character decides the kind. Anything unknown, a stray closing bracket included, ends in
    // Number, which refuses it for lack of a digit.
    switch (*p_) {
      case '{': return Object();
      case '[': return List();
      case '"': return String();
      case 't': return Word("true") && out_.boolean(true);
      case 'f': return Word("false") && out_.boolean(false);
      case 'n': return Word("null") && out_.null();
      default: return Number();
    }
  }

  bool String() {
    // A fresh string for each value, since the builder moves its content out.
    std::string s;
    return Text(s) && out_.string(s);
  }

  bool Object() {
    ++p_;
    if (!out_.start_object(static_cast<std::size_t>(-1))) return false;
    SkipSpace();
    if (Take('}')) return out_.end_object();
    std::string key;
    for (;;) {
      // Text skips the opening quote without looking at it, so the quote is tested here. This also
      // refuses a comma before the closing brace, as in {"a":1,}. The builder moves out of key,
      // and Text clears it before the next use.
      if (p_ == end_ || *p_ != '"' || !Text(key) || !out_.key(key)) return false;
      SkipSpace();
      if (!Take(':')) return false;
      SkipSpace();
      if (!Value()) return false;
      SkipSpace();
      if (Take('}')) return out_.end_object();
      if (!Take(',')) return false;
      SkipSpace();
    }
  }

  bool List() {
    ++p_;
    if (!out_.start_array(static_cast<std::size_t>(-1))) return false;
    SkipSpace();
    if (Take(']')) return out_.end_array();
    for (;;) {
      // After a comma a value is required: in "[1,]" the bracket reaches Number and fails.
      if (!Value()) return false;
      SkipSpace();
      if (Take(']')) return out_.end_array();
      if (!Take(',')) return false;
      SkipSpace();
    }
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  bool Digits() {
    if (p_ == end_ || !Digit(*p_)) return false;
    while (p_ != end_ && Digit(*p_)) ++p_;
    return true;
  }

  // An integer is unsigned unless it has a minus sign, as nlohmann stores it.
  bool Number() {
    const char* start = p_;
    const bool negative = Take('-');
    if (p_ == end_ || !Digit(*p_)) return false;
    // A leading zero ends the integer part. In "01" the number is 0, and the 1 left over makes the
    // caller fail.
    if (*p_ == '0') {
      ++p_;
    } else {
      Digits();
    }
    bool fraction = false;
    if (Take('.')) {
      if (!Digits()) return false;
      fraction = true;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits()) return false;
      fraction = true;
    }
    if (!fraction) {
      // The minus sign is part of the range converted, so -9223372036854775808 fits. One step
      // beyond a 64-bit limit, as with 18446744073709551616, from_chars reports an error and
      // nlohmann reads the number as a double.
      if (negative) {
        std::int64_t v = 0;
        auto [end, ec] = std::from_chars(start, p_, v);
        return ec == std::errc() && end == p_ && out_.number_integer(v);
      }
      std::uint64_t v = 0;
      auto [end, ec] = std::from_chars(start, p_, v);
      return ec == std::errc() && end == p_ && out_.number_unsigned(v);
    }
    double v = 0.0;
    // from_chars does not depend on the locale. Text such as 1e400 gives an error here, and
    // nlohmann then decides what becomes of it.
    auto [end, ec] = std::from_chars(start, p_, v);
    static const std::string kNoText;
    return ec == std::errc() && end == p_ && std::isfinite(v) && out_.number_float(v, kNoText);
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The four hex digits after "\u"; -1 when they are not.
  int Unit() {
    // Moves p_ only after all four digits are good. The results run from 0 to 65535, so -1 cannot
    // be mistaken for one: "00e9" gives 14 * 16 + 9 = 233.
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(p_[i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }

  static void AppendUtf8(std::string& s, std::uint32_t cp) {
    // Expects a code point up to U+10FFFF that is no surrogate, which Escape has made sure of.
    // U+20AC takes three bytes: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82 AC.
    if (cp < 0x80) {
      s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  bool Escape(std::string& s) {
    // Called with p_ just after the backslash; a text that ends there is a fault.
    if (p_ == end_) return false;
    const char c = *p_++;
    switch (c) {
      case '"': s.push_back('"'); return true;
      case '\\': s.push_back('\\'); return true;
      case '/': s.push_back('/'); return true;
      case 'b': s.push_back('\b'); return true;
      case 'f': s.push_back('\f'); return true;
      case 'n': s.push_back('\n'); return true;
      case 'r': s.push_back('\r'); return true;
      case 't': s.push_back('\t'); return true;
      case 'u': break;
      default: return false;
    }
    int unit = Unit();
    // A low surrogate cannot come first, and a negative unit means the hex digits were bad.
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    std::uint32_t cp = static_cast<std::uint32_t>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (!Take('\\') || !Take('u')) return false;
      const int low = Unit();
      // Also catches the -1 of a bad Unit, which is below 0xDC00.
      if (low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<std::uint32_t>(low - 0xDC00);
    }
    AppendUtf8(s, cp);
    return true;
  }

  // One well-formed UTF-8 sequence of two to four bytes (no overlong forms, no surrogates, nothing
  // above U+10FFFF), copied.
  bool Multibyte(std::string& s) {
    const auto b = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const auto in = [](unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
    const unsigned char c = b(0);
    std::ptrdiff_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
    // Lead bytes C0 and C1 are left out because they could only encode ASCII in two bytes; F5 and
    // above would lie beyond U+10FFFF.
    if (in(c, 0xC2, 0xDF)) {
      n = 2;
    } else if (in(c, 0xE0, 0xEF)) {
      n = 3;
      // The second byte settles the special cases: after E0 a value below A0 would be overlong,
      // after ED a value above 9F a surrogate. The same goes below for F0 under 90 (overlong) and
      // F4 over 8F (too large).
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (in(c, 0xF0, 0xF4)) {
      n = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // The length test has to stand first, as it keeps b(1) and the loop below from reading past
    // the end of the text.
    if (end_ - p_ < n || !in(b(1), lo, hi)) return false;
    for (std::ptrdiff_t i = 2; i < n; ++i) {
      if (!in(b(i), 0x80, 0xBF)) return false;
    }
    s.append(p_, static_cast<std::size_t>(n));
    p_ += n;
    return true;
  }

  bool Text(std::string& s) {
    // Expects p_ on the opening quote and leaves it after the closing one. Stretches of plain
    // characters are copied with one append; escapes and multibyte sequences are handled between
    // them.
    ++p_;
    s.clear();
    for (;;) {
      const char* run = p_;
      while (p_ != end_) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // taken for control characters.
        const auto c = static_cast<unsigned char>(*p_);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
        ++p_;
      }
      s.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        ++p_;
        if (!Escape(s)) return false;
      } else if (c >= 0x80) {
        if (!Multibyte(s)) return false;
      } else {
        return false;  // a control character
      }
    }
  }

  const char* p_;
  const char* end_;
  DomBuilder& out_;
};

}  // namespace

// ---- resolving paths ----

struct JSONNode::Resolver {
  static Json* Walk(Json* container, const Link& l) {
    return l.step == Step::Key ? FindMember(container, l.key) : ByPosition(container, l.index);
  }

  // The loop ends because SetFrom adopts a tree only when it is not the one the target already
  // lives in, so forwards cannot form a ring.
  static Doc* Final(Doc* d) {
    while (d->host) d = d->host.get();
    return d;
  }

  // finalDoc receives the tree that really holds the value, after following the forwards. It is
  // set even when the result is null, which Get relies on to cache a missing place as well.
  static Json* Root(Doc* d, Doc*& finalDoc) {
    if (d->host) return Path(d->host.get(), d->hostPath.get(), finalDoc);
    finalDoc = d;
    return d->rootExists ? &d->root : nullptr;
  }

  static Json* Path(Doc* d, const Link* l, Doc*& finalDoc) {
    if (l == nullptr) return Root(d, finalDoc);
    // Resolves from the root down by recursing to the parent first; a missing step gives null for
    // everything below it.
    Json* up = Path(d, l->parent.get(), finalDoc);
    return up ? Walk(up, *l) : nullptr;
  }

  // Write side: creates what is missing; null when the place cannot hold the write.
  static Json* MakeStep(Json* c, Step step, std::string_view key, int& index, Doc* finalDoc) {
    // A null takes the shape the step asks for. On a new tree, writing ["a"][0] turns the root
    // into an object, gives it a null member "a", and makes that an array.
    if (c->is_null()) {
      *c = step == Step::Key ? Json::object() : Json::array();
      ++finalDoc->version;
    }
    if (step == Step::Key) {
      if (!c->is_object()) {
        Log::DiagWarning("JSONNode: write to member \"" + std::string(key) + "\" of " + KindName(*c) + " ignored");
        return nullptr;
      }
      if (Json* found = FindMember(c, key)) return found;
      auto& o = *c->get_ptr<ObjectT*>();
      // Growing the list may move all members in memory, so the version has to go up before
      // another handle uses its cached pointer.
      o.emplace_back(std::string(key), Json());
      ++finalDoc->version;
      return &o.back().second;
    }
    if (c->is_array()) {
      auto& a = *c->get_ptr<ArrayT*>();
      if (index >= 0 && static_cast<size_t>(index) < a.size()) return &a[static_cast<size_t>(index)];
      // An index that is negative or past the end appends one element and does not fill the gap:
      // writing index 7 of a two-element array makes element 2, and index is set to 2 for the
      // caller.
      a.emplace_back();
      index = static_cast<int>(a.size() - 1);
      ++finalDoc->version;
      return &a.back();
    }
    // An object can be written by position only where a member exists, as there would be no key
    // for a new one.
    if (Json* member = ByPosition(c, index)) return member;
    Log::DiagWarning("JSONNode: write to element " + std::to_string(index) + " of " + KindName(*c) + " ignored");
    return nullptr;
  }

  static Json* MakeRoot(Doc* d, Doc*& finalDoc) {
    if (d->host) return MakePath(d->host.get(), d->hostPath.get(), finalDoc);
    finalDoc = d;
    // A tree that failed to parse stays as it is, so its error is not hidden by a half-written
    // value.
    if (!d->error.empty()) {
      Log::DiagWarning("JSONNode: write into a malformed document ignored");
      return nullptr;
    }
    if (!d->rootExists) {
      d->rootExists = true;
      ++d->version;
    }
    return &d->root;
  }

  static Json* MakePath(Doc* d, const Link* l, Doc*& finalDoc) {
    if (l == nullptr) return MakeRoot(d, finalDoc);
    // Only a value that was there before can refuse a step, since newly made places are null and
    // take any shape. A refused write therefore leaves no half-made path behind.
    Json* up = MakePath(d, l->parent.get(), finalDoc);
    return up ? MakeStep(up, l->step, l->key, l->index, finalDoc) : nullptr;
  }
};

// ---- construction ----

JSONNode JSONNode::MakeRoot(std::shared_ptr<Doc> doc) {
  JSONNode n;
  n.doc_ = std::move(doc);
  return n;
}

JSONNode JSONNode::FromJson(Json value) {
  auto doc = std::make_shared<Doc>();
  doc->root = std::move(value);
  doc->rootExists = true;
  return MakeRoot(std::move(doc));
}

JSONNode JSONNode::FromInteger(std::int64_t value) { return FromJson(Json(value)); }
JSONNode JSONNode::FromInteger(std::uint64_t value) { return FromJson(Json(value)); }

JSONNode::JSONNode(float value) {
  // Through the float's shortest text, so 0.1f is written "0.1", not 0.10000000149011612.
  double d = 0.0;
  // JSON has no form for NaN or infinity, so they become null, as in the double constructor.
  if (std::isfinite(value)) {
    std::string text = FormatFloat(value);
    if (!ParseDouble(text, d)) d = static_cast<double>(value);
    *this = FromJson(Json(d));
  } else {
    *this = FromJson(Json(nullptr));
  }
}
JSONNode::JSONNode(double value)
    : JSONNode(std::isfinite(value) ? FromJson(Json(value)) : FromJson(Json(nullptr))) {}
JSONNode::JSONNode(bool value) : JSONNode(FromJson(Json(value))) {}
// Building a std::string from a null pointer is undefined, so null becomes an empty text, not a
// JSON null.
JSONNode::JSONNode(const char* value) : JSONNode(FromJson(Json(value ? std::string(value) : std::string()))) {}
JSONNode::JSONNode(std::string_view value) : JSONNode(FromJson(Json(std::string(value)))) {}
JSONNode::JSONNode(const std::string& value) : JSONNode(FromJson(Json(value))) {}
JSONNode::JSONNode(std::string&& value) : JSONNode(FromJson(Json(std::move(value)))) {}

JSONNode JSONNode::Object() { return FromJson(Json::object()); }
JSONNode JSONNode::Array() { return FromJson(Json::array()); }
JSONNode JSONNode::Null() { return FromJson(Json(nullptr)); }

bool JSONNode::TryParse(std::string_view text, JSONNode& out) {
  // out is replaced whether or not the parse succeeds; after a failure it is a handle whose tree
  // has no value and carries the error. Valid input that QuickReader leaves aside is read a second
  // time by nlohmann, so a false from the quick pass is not yet an error.
  auto doc = std::make_shared<Doc>();
  std::string reason;
  std::size_t offset = 0;
  if (IsBlank(text)) {
    reason = "empty JSON text";
  } else {
    try {
      bool quick = false;
      {
        DomBuilder builder(doc->root, kMaxDepth);
        quick = QuickReader(text, builder).Read();
      }
      if (quick) {
        doc->rootExists = true;
      } else {
        // Clears what the quick pass may have built before it stopped.
        doc->root = Json();
        DomBuilder builder(doc->root, kMaxDepth);
        if (Json::sax_parse(text.data(), text.data() + text.size(), &builder)) {
          doc->rootExists = true;
        } else {
          reason = builder.error().empty() ? "malformed JSON" : builder.error();
          // Without a position from the builder, the text is scanned again for the bracket that
          // went too deep.
          offset = builder.errorAt() != std::string::npos ? builder.errorAt() : DepthExceededAt(text, kMaxDepth);
        }
      }
    } catch (const std::exception&) {
      reason = "malformed JSON";
    }
    if (!doc->rootExists) doc->root = Json();
  }
  if (!reason.empty()) {
    doc->errorOffset = std::min(offset, text.size());
    doc->error = "parse error at byte " + std::to_string(doc->errorOffset) + ": " + reason;
  }
  // Read before the next line moves doc away.
  bool ok = doc->error.empty();
  out = MakeRoot(std::move(doc));
  return ok;
}

JSONNode JSONNode::Parse(std::string_view text, std::string_view source) {
  JSONNode out;
  // Blank text also gives a handle with an error, but without a warning in the log.
  if (!TryParse(text, out) && !IsBlank(text)) Log::DiagWarning(out.ParseFailure(source));
  return out;
}

std::string JSONNode::ParseFailure(std::string_view source) const {
  return std::string(source) + ": malformed JSON: " + (IsError() ? Error() : std::string("not parsed"));
}

// ---- paths ----

const std::shared_ptr<const JSONNode::Link>& JSONNode::SelfLink() const {
  // Built on first need, so a handle that gets no children costs no link. The root has none and
  // returns null, which the resolver takes as the root. The link is kept so that all children
  // share one, and with it a corrected index.
  if (step_ != Step::Root && !self_) {
    auto link = std::make_shared<Link>();
    link->parent = parent_;
    link->key = key_;
    link->index = index_;
    link->step = step_;
    self_ = std::move(link);
  }
  return self_;
}

// The link comes first, because a write through a child may have corrected the index there while
// index_ still holds the old one.
int JSONNode::StepIndex() const { return self_ ? self_->index : index_; }

void JSONNode::SetStepIndex(int index) {
  index_ = index;
  if (self_) self_->index = index;
}

JSONNode::Json* JSONNode::Get() const {
  if (!doc_) return nullptr;
  // The cached pointer counts only while the tree is unchanged and has not been moved into
  // another. A cached null is valid too: it says the place was missing at this version.
  if (final_ != nullptr && final_->version == ver_ && !final_->host) return p_;
  Doc* finalDoc = nullptr;
  Json* p = nullptr;
  if (step_ == Step::Root) {
    p = Resolver::Root(doc_.get(), finalDoc);
  } else {
    // Resolves the parent's path and takes the last step here, which avoids building a link for
    // this handle.
    Json* up = Resolver::Path(doc_.get(), parent_.get(), finalDoc);
    if (up) p = step_ == Step::Key ? FindMember(up, key_) : ByPosition(up, StepIndex());
  }
  p_ = p;
  final_ = finalDoc;
  ver_ = finalDoc->version;
  return p;
}

JSONNode::Json* JSONNode::Materialize(Doc*& finalDoc) {
  if (!doc_) {
    // A handle of no tree becomes the root of a new one.
    *this = MakeRoot(std::make_shared<Doc>());
  }
  finalDoc = nullptr;
  if (step_ == Step::Root) return Resolver::MakeRoot(doc_.get(), finalDoc);
  Json* up = Resolver::MakePath(doc_.get(), parent_.get(), finalDoc);
  if (!up) return nullptr;
  // MakeStep may change the index when it appends, so it works on a copy that is then written back
  // to both the handle and its link. The next write through this handle then reaches the same
  // element instead of appending another.
  int index = StepIndex();
  Json* p = Resolver::MakeStep(up, step_, key_, index, finalDoc);
  if (index != StepIndex()) SetStepIndex(index);
  return p;
}

JSONNode JSONNode::Child(Step step, std::string_view key, int index) const {
  JSONNode c;
  if (!doc_) return c;
  c.doc_ = doc_;
  c.parent_ = SelfLink();
  c.step_ = step;
  if (step == Step::Key) {
    c.key_.assign(key);
  } else {
    c.index_ = index;
  }
  // Get has to run before final_ and ver_ are copied below, because it brings them up to date. The
  // child is returned even when its place does not exist: reading it gives defaults, and writing
  // creates it.
  Json* p = Get();
  c.p_ = step == Step::Key ? FindMember(p, key) : ByPosition(p, index);
  c.final_ = final_;
  c.ver_ = ver_;
  return c;
}

JSONNode JSONNode::ChildAt(int position) const {
  Json* p = Get();
  // Unlike Child, a position out of range gives a handle without a tree, so writing to it does not
  // append here.
  if (p == nullptr || position < 0 || position >= Count()) return JSONNode();
  JSONNode c;
  c.doc_ = doc_;
  c.parent_ = SelfLink();
  if (p->is_object()) {
    auto& member = *(p->get_ptr<ObjectT*>()->begin() + position);
    // A member is held by its key, not its position, so the handle still finds it after earlier
    // members are removed.
    c.step_ = Step::Key;
    c.key_ = member.first;
    c.p_ = &member.second;
  } else {
    c.step_ = Step::Index;
    c.index_ = position;
    c.p_ = &(*p->get_ptr<ArrayT*>())[static_cast<size_t>(position)];
  }
  c.final_ = final_;
  c.ver_ = ver_;
  return c;
}

JSONNode::Member JSONNode::MemberAt(int position) const {
  Member m{std::string(), ChildAt(position)};
  // For array elements the key stays empty.
  if (m.value.step_ == Step::Key) m.key = m.value.key_;
  return m;
}

JSONNode JSONNode::WritableChild(Step step, std::string_view key, int index) {
  // The tree has to exist before the child is made. Otherwise the child would start one of its own
  // when written, and this handle would not see the value. The place itself is made only by the
  // write.
  if (!doc_) *this = MakeRoot(std::make_shared<Doc>());
  return Child(step, key, index);
}

const JSONNode JSONNode::operator[](std::string_view key) const { return Child(Step::Key, key, 0); }
const JSONNode JSONNode::operator[](int index) const { return Child(Step::Index, {}, index); }
JSONNode JSONNode::operator[](std::string_view key) { return WritableChild(Step::Key, key, 0); }
JSONNode JSONNode::operator[](int index) { return WritableChild(Step::Index, {}, index); }

// ---- writing ----

void JSONNode::Set(const JSONNode& value) { SetFrom(value, false); }
// An rvalue promises only that this handle is going away; others may share its tree, which SetFrom
// checks through the use count.
void JSONNode::Set(JSONNode&& value) { SetFrom(value, true); }

void JSONNode::SetFrom(const JSONNode& value, bool temporary) {
  Doc* source = value.doc_.get();
  Doc* targetFinal = doc_ ? Resolver::Final(doc_.get()) : nullptr;
  // Moves the tree instead of copying it when value is the root of a whole, unmoved and error-free
  // tree other than the target's. A tree set into itself, as in a["x"] = a, is copied, since a
  // forward would lead back into itself.
  bool adopt = source != nullptr && value.step_ == Step::Root && !source->host && source->error.empty() &&
               source->rootExists && source != targetFinal;
  // Copied before the path is made: the value may lie inside the place written to, or around it.
  Json copy = adopt ? Json() : value.ToJson();
  Doc* finalDoc = nullptr;
  Json* target = Materialize(finalDoc);
  // Nothing has been moved yet, so a refused write leaves the value's tree intact.
  if (target == nullptr) return;
  if (adopt) {
    // A tree of its own joins this one; its other handles (if any) now resolve to here.
    *target = std::move(source->root);
    source->root = Json();
    source->rootExists = false;
    // No forward is needed when the temporary was the last handle to its tree.
    if (!temporary || value.doc_.use_count() > 1) {
      source->host = doc_;
      // Taken after Materialize, which may have corrected the index of an appended element.
      source->hostPath = SelfLink();
    }
    // Makes handles that cached a pointer into the old tree resolve again.
    ++source->version;
  } else {
    *target = std::move(copy);
  }
  // The old value at this place is gone, and with it whatever cached pointers led into it.
  ++finalDoc->version;
}

void JSONNode::Add(const JSONNode& value) {
  Doc* finalDoc = nullptr;
  Json* c = Materialize(finalDoc);
  if (c == nullptr) return;
  if (c->is_null()) {
    *c = Json::array();
    ++finalDoc->version;
  }
  if (!c->is_array()) {
    Log::DiagWarning(std::string("JSONNode: Add to ") + KindName(*c) + " ignored");
    return;
  }
  // The index one past the end makes MakeStep append. Going through Set keeps its copy-or-move
  // rules, also when value lies in this same array.
  Child(Step::Index, {}, static_cast<int>(c->size())).Set(value);
}

void JSONNode::Add(std::string_view key, const JSONNode& value) {
  // On an array the key is ignored. A missing or null place becomes an object, because the key
  // step decides its shape.
  if (IsArray()) {
    Add(value);
  } else {
    (*this)[key].Set(value);
  }
}

JSONNode JSONNode::Remove(std::string_view key) {
  Json* c = Get();
  if (c == nullptr || !c->is_object()) return JSONNode();
  auto& o = *c->get_ptr<ObjectT*>();
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (it->first == key) {
      // The value moves into a tree of its own, so the returned handle works on without this one.
      // The move has to come before the erase.
      JSONNode removed = FromJson(std::move(it->second));
      o.erase(it);
      // Get at the top has set final_ to the tree that holds this object.
      ++final_->version;
      return removed;
    }
  }
  return JSONNode();
}

JSONNode JSONNode::Remove(int index) {
  Json* c = Get();
  // A non-null item also proves that index is in range, which the erase calls below depend on.
  // Objects lose the member at that position.
  Json* item = ByPosition(c, index);
  if (item == nullptr) return JSONNode();
  JSONNode removed = FromJson(std::move(*item));
  if (c->is_array()) {
    auto& a = *c->get_ptr<ArrayT*>();
    a.erase(a.begin() + index);
  } else {
    auto& o = *c->get_ptr<ObjectT*>();
    o.erase(o.begin() + index);
  }
  // Later elements have moved down by one: a handle to index 3 now reads what was at index 4.
  ++final_->version;
  return removed;
}

// ---- reading ----

JSONNode::Kind JSONNode::GetKind() const {
  const Json* p = Get();
  // No value at all is Absent; a stored null is Null. IsNull accepts both.
  if (p == nullptr) return Kind::Absent;
  switch (p->type()) {
    case Json::value_t::object: return Kind::Object;
    case Json::value_t::array: return Kind::Array;
    case Json::value_t::string: return Kind::String;
    case Json::value_t::boolean: return Kind::Bool;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return Kind::Number;
    default: return Kind::Null;
  }
}

bool JSONNode::Exists() const { return Get() != nullptr; }
bool JSONNode::IsNull() const {
  Kind k = GetKind();
  return k == Kind::Null || k == Kind::Absent;
}
bool JSONNode::IsObject() const { return GetKind() == Kind::Object; }
bool JSONNode::IsArray() const { return GetKind() == Kind::Array; }
bool JSONNode::IsString() const { return GetKind() == Kind::String; }
bool JSONNode::IsNumber() const { return GetKind() == Kind::Number; }
bool JSONNode::IsBool() const { return GetKind() == Kind::Bool; }

// The error belongs to the tree, so a handle to any place in it reports the same one, even after a
// move into another tree.
bool JSONNode::IsError() const { return doc_ && !Resolver::Final(doc_.get())->error.empty(); }

const std::string& JSONNode::Error() const { return doc_ ? Resolver::Final(doc_.get())->error : kNoError; }

std::size_t JSONNode::ErrorOffset() const { return IsError() ? Resolver::Final(doc_.get())->errorOffset : 0; }

std::int32_t JSONNode::AsInt() const {
  const Json* p = Get();
  if (p == nullptr) return 0;
  // Values that do not fit give 0; they are neither clamped nor wrapped, so 3000000000 reads as 0.
  // Fractions are cut, so 3.9 reads as 3. Booleans give 0.
  switch (p->type()) {
    case Json::value_t::number_integer: {
      auto v = p->get<std::int64_t>();
      return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()
                 ? static_cast<std::int32_t>(v)
                 : 0;
    }
    // Parsed integers without a minus sign are stored as unsigned, so ordinary positive numbers
    // come through here.
    case Json::value_t::number_unsigned: {
      auto v = p->get<std::uint64_t>();
      return v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ? static_cast<std::int32_t>(v)
                                                                                        : 0;
    }
    case Json::value_t::number_float: return Int32FromDouble(p->get<double>());
    case Json::value_t::string: {
      std::int32_t v = 0;
      return ParseInt32(*p->get_ptr<const std::string*>(), v) ? v : 0;
    }
    default: return 0;
  }
}

std::int64_t JSONNode::AsLong() const {
  const Json* p = Get();
  if (p == nullptr) return 0;
  switch (p->type()) {
    case Json::value_t::number_integer: return p->get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      auto v = p->get<std::uint64_t>();
      // Values from 2^63 up have no signed form and give 0.
      return v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(v)
                                                                                        : 0;
    }
    case Json::value_t::number_float: return Int64FromDouble(p->get<double>());
    case Json::value_t::string: {
      std::int64_t v = 0;
      return ParseInt64(*p->get_ptr<const std::string*>(), v) ? v : 0;
    }
    default: return 0;
  }
}

double JSONNode::AsDouble() const {
  const Json* p = Get();
  if (p == nullptr) return 0.0;
  switch (p->type()) {
    // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    case Json::value_t::number_integer: return static_cast<double>(p->get<std::int64_t>());
    case Json::value_t::number_unsigned: return static_cast<double>(p->get<std::uint64_t>());
    case Json::value_t::number_float: return p->get<double>();
    case Json::value_t::string: {
      double v = 0.0;
      return ParseDouble(*p->get_ptr<const std::string*>(), v) ? v : 0.0;
    }
    default: return 0.0;
  }
}

float JSONNode::AsFloat() const {
  const Json* p = Get();
  if (p == nullptr) return 0.0f;
  if (p->is_string()) {
    float v = 0.0f;
    return ParseFloat(*p->get_ptr<const std::string*>(), v) ? v : 0.0f;
  }
  // A number too large for a float gives 0, not infinity: 1e39 reads as 0.
  return p->is_number() ? FloatFromDouble(AsDouble()) : 0.0f;
}

bool JSONNode::AsBool() const {
  const Json* p = Get();
  if (p == nullptr) return false;
  switch (p->type()) {
    case Json::value_t::boolean: return p->get<bool>();
    case Json::value_t::null:
    case Json::value_t::discarded: return false;
    case Json::value_t::string: {
      std::string_view text = *p->get_ptr<const std::string*>();
      std::string_view word = TrimSpace(text);
      // Folds A to Z without the locale; w has to be given in lower case.
      auto is = [&](std::string_view w) {
        if (word.size() != w.size()) return false;
        for (size_t i = 0; i < w.size(); ++i) {
          char c = word[i];
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
          if (c != w[i]) return false;
        }
        return true;
      };
      if (is("true")) return true;
      if (is("false")) return false;
      // Text other than the two words counts as true unless it is empty, so "0" and "no" are true,
      // as is the number 0 below.
      return !text.empty();
    }
    default: return true;  // numbers, objects and arrays have non-empty text
  }
}

std::string JSONNode::Value() const {
  const Json* p = Get();
  if (p == nullptr) return std::string();
  switch (p->type()) {
    // Text comes back bare, while ToString gives it quoted and escaped. Missing and null places
    // both give an empty string.
    case Json::value_t::string: return *p->get_ptr<const std::string*>();
    case Json::value_t::boolean: return p->get<bool>() ? "true" : "false";
    case Json::value_t::number_integer: return IntegerText(p->get<std::int64_t>());
    case Json::value_t::number_unsigned: return IntegerText(p->get<std::uint64_t>());
    case Json::value_t::number_float: return FormatDouble(p->get<double>());
    case Json::value_t::object:
    case Json::value_t::array: return Dump(*p, -1);
    default: return std::string();
  }
}

// For any other kind the result is a new empty object that is not tied to this place, so writing
// to it does not change this tree.
JSONNode JSONNode::AsObject() const { return IsObject() ? *this : Object(); }
JSONNode JSONNode::AsArray() const { return IsArray() ? *this : Array(); }

int JSONNode::Count() const {
  const Json* p = Get();
  if (p == nullptr || !(p->is_object() || p->is_array())) return 0;
  return static_cast<int>(p->size());
}

// True for a member that holds null as well, since the member itself is found.
bool JSONNode::HasKey(std::string_view key) const { return FindMember(Get(), key) != nullptr; }

std::vector<std::string> JSONNode::Keys() const {
  std::vector<std::string> keys;
  const Json* p = Get();
  if (p == nullptr || !p->is_object()) return keys;
  const auto& o = *p->get_ptr<const ObjectT*>();
  // The keys are copies in stored order, so the tree may be changed while the caller goes through
  // them.
  keys.reserve(o.size());
  for (const auto& member : o) keys.push_back(member.first);
  return keys;
}

JSONNode::Iterator<true> JSONNode::begin() const { return Iterator<true>(*this, 0); }
// The end is the count at the moment of this call; later additions or removals do not shift it.
JSONNode::Iterator<true> JSONNode::end() const { return Iterator<true>(JSONNode(), Count()); }
JSONNode::ChildRange JSONNode::Children() const { return ChildRange(*this); }

std::string JSONNode::ToString() const { return ToString(-1); }

std::string JSONNode::ToString(int indent) const {
  const Json* p = Get();
  // A missing place gives an empty string, a stored null gives "null". Negative indents all mean a
  // single line.
  return p ? Dump(*p, indent < 0 ? -1 : indent) : std::string();
}

JSONNode::Json JSONNode::ToJson() const {
  const Json* p = Get();
  // A deep copy; a missing place can no longer be told from a null one.
  return p ? *p : Json();
}

JSONNode JSONNode::Clone() const {
  const Json* p = Get();
  // The copy gets its own tree, so changes on either side stay apart. A missing place gives a
  // handle without a tree, so a parse error is not carried over.
  return p ? FromJson(*p) : JSONNode();
}

}  // namespace Engine
