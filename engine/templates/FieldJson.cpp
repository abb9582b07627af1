/*
 * Converts fields described by FieldType to and from JSON, and prints them as text for debugging.
 * A visit function offers the fields of an object one by one to a sink: ReaderSink looks each one
 * up in the JSON and passes it to ReadValue, WriterSink stores what WriteValue returns. Structs
 * and lists recurse through the same functions. References travel as object paths; on reading they
 * are resolved at once under the context's root, or queued in its deferred lists for the caller. A
 * value of the wrong form goes to the context's report function, if there is one, and reading goes
 * on with the next field.
 */
#include "engine/templates/FieldJson.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/json/NumberText.h"
#include "engine/templates/EventList.h"
#include "engine/templates/ObjectPath.h"

namespace Engine::FieldJson {

namespace {

// ---------------------------------------------------------------- small readers

std::string Short(const Json& j) {
  std::string text = j.dump();
  // 37 bytes plus three dots make 40, so the shortened text is never longer than the limit.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

void Problem(ReadContext& ctx, const std::string& name, const std::string& what, const Json& value,
             const char* outcome = "default kept") {
  // Without a report function a bad value passes silently; either way the caller carries on.
  if (ctx.report) ctx.report("field \"" + name + "\": " + what + ", got " + Short(value) + "; " + outcome);
}

bool ReadDouble(const Json& j, double& out) {
  if (j.is_number()) {
    out = j.get<double>();
    return true;
  }
  // Numbers written as text are accepted too, so "1.5" reads like 1.5.
  if (j.is_string()) return ParseDouble(j.get_ref<const std::string&>(), out);
  return false;
}

// Texts go straight to ParseFloat, which avoids rounding once to double and again to float. On
// failure of the range check `out` keeps its value.
bool ReadFloat(const Json& j, float& out) {
  double d = 0;
  if (j.is_string()) return ParseFloat(j.get_ref<const std::string&>(), out);
  if (!ReadDouble(j, d)) return false;
  // A finite double beyond the float range, such as 1e39, is refused because casting it would be
  // undefined. Infinity and NaN have float forms and pass.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Integers as a signed 64-bit value (unsigned 64-bit fields above that range are not authored).
bool ReadInt64(const Json& j, std::int64_t& out) {
  // is_number_integer is also true for unsigned values, so those are excluded here and get their
  // own range check below.
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    out = j.get<std::int64_t>();
    return true;
  }
  if (j.is_number_unsigned()) {
    auto u = j.get<std::uint64_t>();
    // A larger value would turn negative in the cast.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    out = static_cast<std::int64_t>(u);
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Whole floats count as integers: 3.0 reads as 3, while 3.5 is refused. The bound 9.0e18 lies
    // just below 2^63 (about 9.22e18), which keeps the cast defined.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e18) return false;
    out = static_cast<std::int64_t>(d);
    return true;
  }
  if (j.is_string()) return ParseInt64(j.get_ref<const std::string&>(), out);
  return false;
}

bool ReadBool(const Json& j, bool& out) {
  if (j.is_boolean()) {
    out = j.get<bool>();
    return true;
  }
  if (j.is_number()) {
    out = j.get<double>() != 0;
    return true;
  }
  if (j.is_string()) {
    // Case and outer spaces do not matter, so " True " is true. Other texts are refused, even "1",
    // although the number 1 is accepted above.
    std::string t(TrimSpace(j.get_ref<const std::string&>()));
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    if (t == "true") out = true;
    else if (t == "false") out = false;
    else return false;
    return true;
  }
  return false;
}

// Checks a value against the width and sign of the target field. With intSize 1 there are 8 bits:
// signed allows -128 to 127, unsigned 0 to 255.
bool IntFits(std::int64_t v, const FieldType& t) {
  const int bits = t.intSize * 8;
  if (t.intSigned) {
    // Must come before the shifts: shifting a 64-bit value by 64 is undefined, and an int64 fits a
    // signed 8-byte field anyway.
    if (bits >= 64) return true;
    const std::int64_t lo = -(std::int64_t{1} << (bits - 1)), hi = (std::int64_t{1} << (bits - 1)) - 1;
    return v >= lo && v <= hi;
  }
  if (v < 0) return false;
  if (bits >= 64) return true;
  return static_cast<std::uint64_t>(v) <= ((std::uint64_t{1} << bits) - 1);
}

// Writes through the integer type that matches the field's size and sign, so neighbouring memory
// stays untouched. Values must have passed IntFits first, as both callers ensure; the casts would
// otherwise cut off high bits. The void(...) around each assignment gives both branches of the
// conditional the same type.
void StoreInt(void* p, const FieldType& t, std::int64_t v) {
  switch (t.intSize) {
    case 1: t.intSigned ? void(*static_cast<std::int8_t*>(p) = static_cast<std::int8_t>(v))
                        : void(*static_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(v)); break;
    case 2: t.intSigned ? void(*static_cast<std::int16_t*>(p) = static_cast<std::int16_t>(v))
                        : void(*static_cast<std::uint16_t*>(p) = static_cast<std::uint16_t>(v)); break;
    case 4: t.intSigned ? void(*static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(v))
                        : void(*static_cast<std::uint32_t*>(p) = static_cast<std::uint32_t>(v)); break;
    default: t.intSigned ? void(*static_cast<std::int64_t*>(p) = v)
                         : void(*static_cast<std::uint64_t*>(p) = static_cast<std::uint64_t>(v)); break;
  }
}

// Counterpart of StoreInt. The sign is kept in the JSON number, so an unsigned 64-bit value above
// the signed range is written in full.
Json LoadInt(const void* p, const FieldType& t) {
  switch (t.intSize) {
    case 1: return t.intSigned ? Json(*static_cast<const std::int8_t*>(p)) : Json(*static_cast<const std::uint8_t*>(p));
    case 2: return t.intSigned ? Json(*static_cast<const std::int16_t*>(p)) : Json(*static_cast<const std::uint16_t*>(p));
    case 4: return t.intSigned ? Json(*static_cast<const std::int32_t*>(p)) : Json(*static_cast<const std::uint32_t*>(p));
    default: return t.intSigned ? Json(*static_cast<const std::int64_t*>(p)) : Json(*static_cast<const std::uint64_t*>(p));
  }
}

// Brings any field width to one signed type for comparison with the values of enum entries.
std::int64_t LoadIntValue(const void* p, const FieldType& t) {
  Json j = LoadInt(p, t);
  return j.is_number_unsigned() ? static_cast<std::int64_t>(j.get<std::uint64_t>()) : j.get<std::int64_t>();
}

// A float as the JSON number whose shortest text reads back as the same float.
Json FloatJson(float f) {
  // JSON has no infinity or NaN, so both become null.
  if (!std::isfinite(f)) return nullptr;
  double d = 0;
  // Widening 0.1f directly would give 0.10000000149011612; going through its shortest text gives
  // 0.1.
  ParseDouble(FormatFloat(f), d);
  return d;
}

// Reads n floats from [a, b, ...] or {"x": a, ...} (members absent from an object keep `out`).
bool ReadFloats(const Json& j, float* out, int n, const char* const* keys) {
  if (j.is_array()) {
    // Extra elements are ignored, missing ones are an error.
    if (static_cast<int>(j.size()) < n) return false;
    // Values collect in a temporary first, so a bad third element does not leave the first two
    // changed. Its size limits n to 4.
    float tmp[4];
    for (int i = 0; i < n; ++i)
      if (!ReadFloat(j[static_cast<size_t>(i)], tmp[i])) return false;
    std::copy(tmp, tmp + n, out);
    return true;
  }
  if (j.is_object()) {
    float tmp[4];
    // Starting from the present values is what lets an object name only some members: {"y": 2}
    // changes y alone.
    std::copy(out, out + n, tmp);
    for (int i = 0; i < n; ++i)
      if (auto it = j.find(keys[i]); it != j.end() && !ReadFloat(*it, tmp[i])) return false;
    std::copy(tmp, tmp + n, out);
    return true;
  }
  return false;
}

// Integer version of ReadFloats with the same rules for arrays, partial objects and failure. Each
// value must also fit an int, and n may be at most 3 because of the temporary.
bool ReadInts(const Json& j, int* out, int n, const char* const* keys) {
  auto one = [](const Json& v, int& o) {
    std::int64_t x = 0;
    if (!ReadInt64(v, x) || x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) return false;
    o = static_cast<int>(x);
    return true;
  };
  int tmp[3];
  std::copy(out, out + n, tmp);
  if (j.is_array()) {
    if (static_cast<int>(j.size()) < n) return false;
    for (int i = 0; i < n; ++i)
      if (!one(j[static_cast<size_t>(i)], tmp[i])) return false;
  } else if (j.is_object()) {
    for (int i = 0; i < n; ++i)
      if (auto it = j.find(keys[i]); it != j.end() && !one(*it, tmp[i])) return false;
  } else {
    return false;
  }
  std::copy(tmp, tmp + n, out);
  return true;
}

// Member names for the object form, in storage order. Shorter types use the front of the list: a
// Vector2 takes only "x" and "y".
constexpr const char* kXyzw[] = {"x", "y", "z", "w"};
constexpr const char* kRgba[] = {"r", "g", "b", "a"};
constexpr const char* kRect[] = {"x", "y", "width", "height"};

// Returns 0 to 15, or -1 for a character that is no hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadColor(const Json& j, Color& c) {
  if (j.is_string()) {
    std::string_view s = TrimSpace(j.get_ref<const std::string&>());
    // Only "#RRGGBB" (7 characters) and "#RRGGBBAA" (9) are accepted.
    if (s.empty() || s.front() != '#' || (s.size() != 7 && s.size() != 9)) return false;
    // Alpha starts at 1, so the short form gives an opaque color.
    float parts[4] = {0, 0, 0, 1};
    // Each step takes two digits after the "#". For "#FF8000", i = 0 reads FF as 1.0, i = 2 reads
    // 80 as 128/255 (about 0.502) and i = 4 reads 00 as 0; at i = 6 the loop ends and alpha stays
    // 1.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
      int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) return false;
      parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    c = Color(parts[0], parts[1], parts[2], parts[3]);
    return true;
  }
  float v[4] = {c.r, c.g, c.b, c.a};
  // An array of three numbers also means opaque. The object form differs: without "a" it keeps the
  // alpha the field already has.
  if (j.is_array() && j.size() == 3) {
    v[3] = 1.0f;
    if (!ReadFloats(j, v, 3, kRgba)) return false;
  } else if (!ReadFloats(j, v, 4, kRgba)) {
    return false;
  }
  c = Color(v[0], v[1], v[2], v[3]);
  return true;
}

bool ReadQuaternion(const Json& j, Quaternion& q) {
  // The element count decides the meaning: three numbers are Euler angles, four are the raw x, y,
  // z, w. The object form is always raw, and members it leaves out keep their value.
  if (j.is_array() && j.size() == 3) {
    float e[3];
    if (!ReadFloats(j, e, 3, kXyzw)) return false;
    q = Quaternion::Euler(e[0], e[1], e[2]);
    return true;
  }
  float v[4] = {q.x, q.y, q.z, q.w};
  if (!ReadFloats(j, v, 4, kXyzw)) return false;
  q = Quaternion(v[0], v[1], v[2], v[3]);
  return true;
}

// ---------------------------------------------------------------- field list reader

// Whether reading a value of `type` keeps its name (references and event lists remember it for
// later messages, nested values build their own names from it).
bool NeedsName(const FieldType& type) {
  // A new kind that uses its name for more than messages must be added here and to the `named`
  // test for lists in ReadValue; otherwise it gets an empty name whenever no report function is
  // set.
  switch (type.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
    case FieldKind::Struct:
    case FieldKind::List:
    case FieldKind::EventList: return true;
    default: return false;
  }
}

// Matches the fields offered by a visit function with the keys of one JSON object. It keeps
// references to the object, the context and the prefix, so all three must outlive it.
class ReaderSink final : public FieldSink {
 public:
  ReaderSink(const Json& object, ReadContext& ctx, const std::string& prefix)
      : object_(object), ctx_(ctx), prefix_(prefix) {}

  void Field(std::string_view name, void* field, const FieldType& type) override {
    // Authored objects hold a few of the many fields a class lists: a plain scan of the keys,
    // and names built for messages and references only.
    const Json* value = nullptr;
    for (auto it = object_.begin(); it != object_.end(); ++it)
      if (it.key() == name) {
        value = &*it;
        break;
      }
    // A key that is absent leaves the field at its current value, which is how defaults survive.
    if (!value) return;
    // The address identifies the entry for ReportUnused; it stays valid because the JSON is not
    // changed during reading.
    if (ctx_.report) used_.push_back(value);
    if (!ctx_.report && !NeedsName(type)) {
      // One shared empty string spares an allocation for each plain field.
      static const std::string unnamed;
      return ReadValue(*value, field, type, ctx_, unnamed);
    }
    std::string full;
    full.reserve(prefix_.size() + name.size());
    full += prefix_;
    full += name;
    ReadValue(*value, field, type, ctx_, full);
  }

  // Call it after the visit: before that no key has been claimed and all of them would be reported
  // as unknown.
  void ReportUnused() {
    if (!ctx_.report) return;
    // Quick way out when every key was claimed; it relies on the visitor offering each name once.
    if (used_.size() == object_.size()) return;
    for (auto it = object_.begin(); it != object_.end(); ++it)
      if (std::find(used_.begin(), used_.end(), &*it) == used_.end())
        ctx_.report("unknown field \"" + prefix_ + it.key() + "\"; skipped");
  }

 private:
  const Json& object_;
  ReadContext& ctx_;
  const std::string& prefix_;
  std::vector<const Json*> used_;
};

// State for reading list elements. The callback given to listElement captures nothing, so all it
// needs travels through a void pointer to this struct.
struct ListReadCtx {
  const Json* array;
  const FieldType* element;
  ReadContext* ctx;
  const std::string* name;
  size_t index;
  bool named;
};

// ---------------------------------------------------------------- field list writer

class WriterSink final : public FieldSink {
 public:
  WriterSink(Json& out, WriteContext& ctx) : out_(out), ctx_(ctx) {}
  void Field(std::string_view name, void* field, const FieldType& type) override {
    // Each offered field gets a key, even when its value is null or unchanged from the default. A
    // name offered twice keeps the later value.
    out_[std::string(name)] = WriteValue(field, type, ctx_);
  }

 private:
  Json& out_;
  WriteContext& ctx_;
};

// Chooses the written form of a reference: the path under the context's root if there is one, else
// a numbered entry in the externals list, else null.
Json WriteRefTarget(Object* target, WriteContext& ctx) {
  if (!target) return nullptr;
  std::string path;
  if (auto* go = dynamic_cast<GameObject*>(target)) path = ObjectPath::Of(ctx.root, go);
  else if (auto* c = dynamic_cast<Component*>(target)) path = ObjectPath::Of(ctx.root, c);
  if (!path.empty()) return path;
  if (ctx.externals) {
    ctx.externals->push_back(Ref<Object>(target));
    // The index is that of the entry just pushed: the first external object becomes {"$external":
    // 0}. Reading it back needs the same list in the same order.
    return Json{{"$external", ctx.externals->size() - 1}};
  }
  return nullptr;
}

// An authored reference: a path, null, or {"$external": i} inside copies.
bool ReadRefJson(const Json& value, std::string& path, Object*& external, const ReadContext& ctx) {
  external = nullptr;
  if (value.is_null()) {
    path.clear();
    return true;
  }
  if (value.is_string()) {
    path = value.get<std::string>();
    return true;
  }
  if (value.is_object() && value.contains("$external") && ctx.externals) {
    std::int64_t i = -1;
    // i starts at -1 and is checked against the list, so an index from another, longer list is
    // refused.
    if (!ReadInt64(value["$external"], i) || i < 0 || i >= static_cast<std::int64_t>(ctx.externals->size())) return false;
    external = (*ctx.externals)[static_cast<size_t>(i)].get();
    path.clear();
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- public

bool AssignRef(void* field, const FieldType& type, GameObject* root, const std::string& path) {
  // An empty path clears the reference.
  if (path.empty()) return type.refAssign(field, nullptr);
  if (type.kind == FieldKind::ObjectRef) {
    GameObject* go = ObjectPath::FindObject(root, path);
    // False when the path finds nothing or the field does not accept the object found.
    return go && type.refAssign(field, go);
  }
  // A component: the first one of the object (of the named class, when given) that fits the
  // field's type.
  std::string_view objectPath = path;
  std::string_view className;
  // Split at the last colon: "Door:Lock" gives the object "Door" and the class "Lock". Without a
  // colon any class will do.
  if (auto colon = path.rfind(':'); colon != std::string::npos) {
    objectPath = std::string_view(path).substr(0, colon);
    className = std::string_view(path).substr(colon + 1);
  }
  // ":Lock" has an empty object part and means a component of the root itself.
  GameObject* go = ObjectPath::FindObject(root, objectPath.empty() ? std::string_view(".") : objectPath);
  if (!go) return false;
  for (auto& comp : go->components()) {
    // A component about to be destroyed would leave the reference empty soon after.
    if (comp->IsDestroyPending()) continue;
    if (!className.empty() && !ObjectPath::IsOfClass(*comp, className)) continue;
    // refAssign doubles as the type test: when it refuses a component, the search moves on to the
    // next one.
    if (type.refAssign(field, comp.get())) return true;
  }
  return false;
}

void ReadFields(const Json& object, const VisitFn& visit, ReadContext& ctx, const std::string& prefix) {
  if (!visit) return;
  if (!object.is_object()) {
    // Null is taken as "no fields" and passes without a message.
    if (ctx.report && !object.is_null()) {
      // The prefix of a nested struct ends in a dot, which is dropped for the message: "light."
      // becomes "light". At the top level the prefix is empty and the message says "fields".
      std::string field = prefix.empty() ? std::string() : prefix.substr(0, prefix.size() - 1);
      ctx.report((field.empty() ? std::string("fields") : "field \"" + field + "\"") + ": expected an object, got " +
                 Short(object) + "; skipped");
    }
    return;
  }
  ReaderSink sink(object, ctx, prefix);
  visit(sink);
  sink.ReportUnused();
}

// Converts one JSON value into the field by its kind. `name` serves messages and references only
// and may be empty. Lists, structs and event lists call back into the readers, so a bad value deep
// inside affects only its own part.
void ReadValue(const Json& j, void* field, const FieldType& t, ReadContext& ctx, const std::string& name) {
  switch (t.kind) {
    case FieldKind::Bool: {
      if (!ReadBool(j, *static_cast<bool*>(field))) Problem(ctx, name, "expected a boolean", j);
      return;
    }
    case FieldKind::Int: {
      std::int64_t v = 0;
      // ReadInt64 refuses values above the signed range, so unsigned 8-byte fields take unsigned
      // numbers directly.
      if (t.intSize == 8 && !t.intSigned && j.is_number_unsigned()) {
        *static_cast<std::uint64_t*>(field) = j.get<std::uint64_t>();
        return;
      }
      // Out of range is an error and never wraps: 300 for an unsigned one-byte field is refused
      // instead of becoming 44.
      if (!ReadInt64(j, v) || !IntFits(v, t)) return Problem(ctx, name, "expected an integer in range", j);
      StoreInt(field, t, v);
      return;
    }
    case FieldKind::Float:
      if (!ReadFloat(j, *static_cast<float*>(field))) Problem(ctx, name, "expected a number", j);
      return;
    case FieldKind::Double:
      if (!ReadDouble(j, *static_cast<double*>(field))) Problem(ctx, name, "expected a number", j);
      return;
    case FieldKind::String: {
      auto& s = *static_cast<std::string*>(field);
      // Numbers and booleans are taken as their JSON text, so 5 becomes "5" and true becomes
      // "true". Null empties the string.
      if (j.is_string()) s = j.get<std::string>();
      else if (j.is_number() || j.is_boolean()) s = j.dump();
      else if (j.is_null()) s.clear();
      else Problem(ctx, name, "expected a text", j);
      return;
    }
    case FieldKind::Enum: {
      std::int64_t v = 0;
      bool ok = false;
      if (j.is_string() && t.enumEntries) {
        const std::string& text = j.get_ref<const std::string&>();
        for (const EnumEntry& e : t.enumEntries())
          if (e.name == text) {
            v = e.value;
            ok = true;
            break;
          }
      }
      // Not a known name, so try a number; the text "3" works as well. Only the storage width is
      // checked, so a number without a matching entry is accepted.
      if (!ok) ok = ReadInt64(j, v) && IntFits(v, t);
      if (!ok) return Problem(ctx, name, t.enumEntries ? "expected a value name or number" : "expected a number", j);
      StoreInt(field, t, v);
      return;
    }
    case FieldKind::Vector2: {
      auto& v = *static_cast<Vector2*>(field);
      // The current values go in first because ReadFloats keeps them for members that an object
      // leaves out. The other vector kinds and Rect do the same.
      float f[2] = {v.x, v.y};
      if (!ReadFloats(j, f, 2, kXyzw)) return Problem(ctx, name, "expected [x, y]", j);
      v = Vector2(f[0], f[1]);
      return;
    }
    case FieldKind::Vector3: {
      auto& v = *static_cast<Vector3*>(field);
      float f[3] = {v.x, v.y, v.z};
      if (!ReadFloats(j, f, 3, kXyzw)) return Problem(ctx, name, "expected [x, y, z]", j);
      v = Vector3(f[0], f[1], f[2]);
      return;
    }
    case FieldKind::Vector4: {
      auto& v = *static_cast<Vector4*>(field);
      float f[4] = {v.x, v.y, v.z, v.w};
      if (!ReadFloats(j, f, 4, kXyzw)) return Problem(ctx, name, "expected [x, y, z, w]", j);
      v = Vector4(f[0], f[1], f[2], f[3]);
      return;
    }
    case FieldKind::Vector2Int: {
      auto& v = *static_cast<Vector2Int*>(field);
      int f[2] = {v.x, v.y};
      if (!ReadInts(j, f, 2, kXyzw)) return Problem(ctx, name, "expected [x, y] integers", j);
      v = Vector2Int(f[0], f[1]);
      return;
    }
    case FieldKind::Vector3Int: {
      auto& v = *static_cast<Vector3Int*>(field);
      int f[3] = {v.x, v.y, v.z};
      if (!ReadInts(j, f, 3, kXyzw)) return Problem(ctx, name, "expected [x, y, z] integers", j);
      v = Vector3Int(f[0], f[1], f[2]);
      return;
    }
    case FieldKind::Quaternion:
      if (!ReadQuaternion(j, *static_cast<Quaternion*>(field)))
        Problem(ctx, name, "expected Euler degrees [x, y, z] or {x, y, z, w}", j);
      return;
    case FieldKind::Color:
      if (!ReadColor(j, *static_cast<Color*>(field))) Problem(ctx, name, "expected [r, g, b, a] or \"#RRGGBBAA\"", j);
      return;
    case FieldKind::Rect: {
      auto& r = *static_cast<Rect*>(field);
      float f[4] = {r.x, r.y, r.width, r.height};
      if (!ReadFloats(j, f, 4, kRect)) return Problem(ctx, name, "expected {x, y, width, height}", j);
      r = Rect(f[0], f[1], f[2], f[3]);
      return;
    }
    case FieldKind::Bounds: {
      auto& b = *static_cast<Bounds*>(field);
      if (!j.is_object()) return Problem(ctx, name, "expected {center, size}", j);
      float c[3] = {b.center.x, b.center.y, b.center.z};
      Vector3 size = b.size();
      float s[3] = {size.x, size.y, size.z};
      bool ok = true;
      if (auto it = j.find("center"); it != j.end()) ok = ReadFloats(*it, c, 3, kXyzw);
      if (auto it = j.find("size"); ok && it != j.end()) ok = ReadFloats(*it, s, 3, kXyzw);
      // Extents are half the size, hence the doubling: [1, 2, 3] gives a size of (2, 4, 6). If
      // both keys are present, "size" wins.
      if (auto it = j.find("extents"); ok && it != j.end() && !j.contains("size")) {
        ok = ReadFloats(*it, s, 3, kXyzw);
        for (float& x : s) x *= 2.0f;
      }
      if (!ok) return Problem(ctx, name, "expected {center, size}", j);
      b = Bounds(Vector3(c[0], c[1], c[2]), Vector3(s[0], s[1], s[2]));
      return;
    }
    case FieldKind::List: {
      // Null empties the list, while a value of another type leaves it as it was.
      if (j.is_null()) {
        t.listResize(field, 0);
        return;
      }
      if (!j.is_array()) return Problem(ctx, name, "expected a list", j);
      // The length is set before any element is read, so an element that is refused still holds
      // its place and later ones keep their index.
      t.listResize(field, j.size());
      // Element names are only needed for messages and references; plain values skip them.
      const FieldKind ek = t.element->kind;
      const bool named = ctx.report || ek == FieldKind::ObjectRef || ek == FieldKind::ComponentRef ||
                         ek == FieldKind::Struct || ek == FieldKind::List || ek == FieldKind::EventList;
      ListReadCtx lc{&j, t.element, &ctx, &name, 0, named};
      for (size_t i = 0; i < j.size(); ++i) {
        // Element 2 of "items" is read as "items[2]", and a struct inside it goes on with names
        // like "items[2].speed".
        lc.index = i;
        t.listElement(field, i, &lc, [](void* p, void* element) {
          auto& c = *static_cast<ListReadCtx*>(p);
          static const std::string unnamed;
          ReadValue((*c.array)[c.index], element, *c.element, *c.ctx,
                    c.named ? *c.name + "[" + std::to_string(c.index) + "]" : unnamed);
        });
      }
      return;
    }
    case FieldKind::Struct:
      // Kinds with a reset function can be absent as a whole, and null selects that. For other
      // structs null reaches ReadFields, which changes nothing.
      if (t.reset && j.is_null()) {
        t.reset(field);
        return;
      }
      // The temporary prefix lives until ReadFields returns, which is long enough for the sink
      // that refers to it.
      ReadFields(j, [&](FieldSink& s) { t.visit(field, s); }, ctx, name + ".");
      return;
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
      std::string path;
      Object* external = nullptr;
      if (!ReadRefJson(j, path, external, ctx)) return Problem(ctx, name, "expected an object path", j);
      // Nothing to look up: assign the external object, or clear the field when it is null.
      if (external || path.empty()) {
        if (!t.refAssign(field, external) && ctx.report)
          ctx.report("field \"" + name + "\": the referenced object is of another type; left empty");
        return;
      }
      // Deferring takes precedence over the root. The entry holds the addresses of the field and
      // its type, so the owning object or list must not move or resize before the caller resolves
      // it.
      if (ctx.deferredRefs) {
        ctx.deferredRefs->push_back({field, &t, path, name});
      } else if (ctx.root) {
        if (!AssignRef(field, t, ctx.root, path) && ctx.report)
          ctx.report("field \"" + name + "\": reference \"" + path + "\" not found; left empty");
      } else if (ctx.report) {
        ctx.report("field \"" + name + "\": reference \"" + path + "\" needs an object tree; left empty");
      }
      return;
    }
    case FieldKind::EventList:
      ReadEventList(j, *static_cast<EventList*>(field), ctx, name);
      return;
  }
}

void ReadEventList(const Json& value, EventList& list, ReadContext& ctx, const std::string& name) {
  // The authored calls replace the old ones and are not merged with them. Clear leaves listeners
  // added in code in place.
  list.Clear();
  if (value.is_null()) return;
  if (!value.is_array()) return Problem(ctx, name, "expected a list of calls", value);
  for (size_t i = 0; i < value.size(); ++i) {
    const Json& c = value[i];
    auto where = [&] { return name + "[" + std::to_string(i) + "]"; };
    // The method name is the one part a call cannot do without; a bad entry is dropped and the
    // others are still read.
    if (!c.is_object() || !c.contains("method") || !c["method"].is_string()) {
      Problem(ctx, where(), "expected {target, component, method, args}", c, "call skipped");
      continue;
    }
    EventCall call;
    call.method = c["method"].get<std::string>();
    if (auto it = c.find("component"); it != c.end() && it->is_string()) call.component = it->get<std::string>();
    Object* external = nullptr;
    if (auto it = c.find("target"); it != c.end()) {
      // A path lands in call.target, an external object in `external`, which is bound further
      // down.
      if (!ReadRefJson(*it, call.target, external, ctx)) Problem(ctx, where() + ".target", "expected an object path", *it);
    }
    if (auto it = c.find("args"); it != c.end() && it->is_array()) {
      for (const Json& a : *it) {
        std::string argPath;
        MessageArg arg;
        // The order of these tests matters: is_number is also true for integers, so the int test
        // comes first. An integer beyond the int range, such as 3000000000, falls through and
        // becomes a float.
        if (a.is_boolean()) arg = a.get<bool>();
        else if (a.is_number_integer() && a.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                 a.get<std::int64_t>() <= std::numeric_limits<int>::max())
          arg = a.get<int>();
        else if (a.is_number()) arg = static_cast<float>(a.get<double>());
        else if (a.is_string()) arg = a.get<std::string>();
        else if (a.is_object() && a.contains("object")) {
          Object* ext = nullptr;
          if (!ReadRefJson(a["object"], argPath, ext, ctx)) Problem(ctx, where() + ".args", "expected an object path", a);
          arg = Ref<Object>(ext);
        } else if (a.is_object() && a.contains("float")) {
          float f = 0;
          ReadFloat(a["float"], f);
          arg = f;
        } else if (a.is_object() && a.contains("int")) {
          std::int64_t v = 0;
          ReadInt64(a["int"], v);
          arg = static_cast<int>(v);
        } else if (a.is_object() && a.contains("bool")) {
          bool b = false;
          ReadBool(a["bool"], b);
          arg = b;
        } else if (a.is_object() && a.contains("string")) {
          arg = a["string"].is_string() ? a["string"].get<std::string>() : a["string"].dump();
        } else if (!a.is_null()) {
          Problem(ctx, where() + ".args", "expected a boolean, number, text or {\"object\": path}", a);
        }
        // Null and refused arguments are pushed too, so the later ones keep their positions and
        // args and argPaths stay equally long.
        call.args.push_back(std::move(arg));
        call.argPaths.push_back(std::move(argPath));
      }
    }
    // Set only for an external target; for a path this is null until Resolve. Resolve skips calls
    // with an empty target, so the external binding survives it.
    call.bound = Ref<Component>(dynamic_cast<Component*>(external));
    list.calls().push_back(std::move(call));
  }
  // As with references, the queue holds the address of the list, which must stay in place until it
  // is resolved.
  if (ctx.deferredEvents) {
    ctx.deferredEvents->push_back(&list);
  } else if (ctx.root) {
    list.Resolve(ctx.root, ctx.report ? [&](const std::string& m) { ctx.report("field \"" + name + "\": " + m); }
                                      : std::function<void(const std::string&)>{});
  }
}

// Writes the form that ReadEventList takes. Listeners added in code are not included.
Json WriteEventList(const EventList& list, WriteContext& ctx) {
  Json out = Json::array();
  for (const EventCall& call : list.calls()) {
    Json c = Json::object();
    Component* bound = call.bound.get();
    // A live receiver counts more than the authored path, so a call re-bound at run time is
    // written with its present target. The class has its own key, hence the path of the object
    // alone.
    if (bound) {
      std::string path = ObjectPath::Of(ctx.root, bound->gameObject());
      if (!path.empty()) c["target"] = path;
      else c["target"] = WriteRefTarget(bound, ctx);
    } else {
      // An unbound call keeps its authored path, so writing it loses nothing.
      c["target"] = call.target;
    }
    c["component"] = call.component;
    c["method"] = call.method;
    Json args = Json::array();
    for (size_t i = 0; i < call.args.size(); ++i) {
      const MessageArg& a = call.args[i];
      if (std::holds_alternative<bool>(a)) args.push_back(std::get<bool>(a));
      else if (std::holds_alternative<int>(a)) args.push_back(std::get<int>(a));
      else if (std::holds_alternative<float>(a)) {
        float f = std::get<float>(a);
        // Whole floats keep their kind explicitly: a plain 2 would read back as an integer.
        if (std::isfinite(f) && f == std::floor(f)) args.push_back(Json{{"float", FloatJson(f)}});
        else args.push_back(FloatJson(f));
      } else if (std::holds_alternative<std::string>(a)) args.push_back(std::get<std::string>(a));
      else if (std::holds_alternative<Ref<Object>>(a)) {
        Object* o = std::get<Ref<Object>>(a).get();
        Json target = o ? WriteRefTarget(o, ctx) : Json(nullptr);
        // When the object is missing or cannot be expressed, the authored path is written instead
        // of null.
        if (target.is_null() && i < call.argPaths.size() && !call.argPaths[i].empty()) target = call.argPaths[i];
        args.push_back(Json{{"object", target}});
      } else args.push_back(nullptr);
    }
    c["args"] = std::move(args);
    out.push_back(std::move(c));
  }
  return out;
}

// An empty visitor gives an empty object, not null.
Json WriteFields(const VisitFn& visit, WriteContext& ctx) {
  Json out = Json::object();
  if (!visit) return out;
  WriterSink sink(out, ctx);
  visit(sink);
  return out;
}

// Mirror of ReadValue: each kind is written in a form that ReadValue accepts, so a change to one
// needs the same change in the other.
Json WriteValue(const void* cfield, const FieldType& t, WriteContext& ctx) {
  void* field = const_cast<void*>(cfield);  // visitors take non-const objects; nothing is changed
  switch (t.kind) {
    case FieldKind::Bool: return *static_cast<const bool*>(field);
    case FieldKind::Int: return LoadInt(field, t);
    case FieldKind::Float: return FloatJson(*static_cast<const float*>(field));
    case FieldKind::Double: {
      double d = *static_cast<const double*>(field);
      return std::isfinite(d) ? Json(d) : Json(nullptr);
    }
    case FieldKind::String: return *static_cast<const std::string*>(field);
    case FieldKind::Enum: {
      std::int64_t v = LoadIntValue(field, t);
      // The first entry with the value gives the name, so of two names for one value only the
      // earlier is ever written. A value without an entry is written as a number.
      if (t.enumEntries)
        for (const EnumEntry& e : t.enumEntries())
          if (e.value == v) return std::string(e.name);
      return v;
    }
    case FieldKind::Vector2: {
      auto& v = *static_cast<const Vector2*>(field);
      return Json::array({FloatJson(v.x), FloatJson(v.y)});
    }
    case FieldKind::Vector3: {
      auto& v = *static_cast<const Vector3*>(field);
      return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
    }
    case FieldKind::Vector4: {
      auto& v = *static_cast<const Vector4*>(field);
      return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z), FloatJson(v.w)});
    }
    case FieldKind::Vector2Int: {
      auto& v = *static_cast<const Vector2Int*>(field);
      return Json::array({v.x, v.y});
    }
    case FieldKind::Vector3Int: {
      auto& v = *static_cast<const Vector3Int*>(field);
      return Json::array({v.x, v.y, v.z});
    }
    case FieldKind::Quaternion: {
      auto& q = *static_cast<const Quaternion*>(field);
      // Raw components avoid a detour through Euler angles and read back unchanged.
      return Json{{"x", FloatJson(q.x)}, {"y", FloatJson(q.y)}, {"z", FloatJson(q.z)}, {"w", FloatJson(q.w)}};
    }
    case FieldKind::Color: {
      auto& c = *static_cast<const Color*>(field);
      return Json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
    }
    case FieldKind::Rect: {
      auto& r = *static_cast<const Rect*>(field);
      return Json{{"x", FloatJson(r.x)}, {"y", FloatJson(r.y)}, {"width", FloatJson(r.width)}, {"height", FloatJson(r.height)}};
    }
    case FieldKind::Bounds: {
      auto& b = *static_cast<const Bounds*>(field);
      Vector3 s = b.size();
      return Json{{"center", Json::array({FloatJson(b.center.x), FloatJson(b.center.y), FloatJson(b.center.z)})},
                  {"size", Json::array({FloatJson(s.x), FloatJson(s.y), FloatJson(s.z)})}};
    }
    case FieldKind::List: {
      Json out = Json::array();
      struct Ctx {
        Json* out;
        const FieldType* element;
        WriteContext* ctx;
      } lc{&out, t.element, &ctx};
      const size_t n = t.listSize(field);
      // Elements are pushed in index order, since their position in the array is all that
      // identifies them on reading.
      for (size_t i = 0; i < n; ++i)
        t.listElement(field, i, &lc, [](void* p, void* element) {
          auto& c = *static_cast<Ctx*>(p);
          c.out->push_back(WriteValue(element, *c.element, *c.ctx));
        });
      return out;
    }
    case FieldKind::Struct:
      // Null here matches the reset branch in ReadValue.
      if (t.isNull && t.isNull(field)) return nullptr;
      return WriteFields([&](FieldSink& s) { t.visit(field, s); }, ctx);
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: return WriteRefTarget(t.refGet(field), ctx);
    case FieldKind::EventList: return WriteEventList(*static_cast<const EventList*>(field), ctx);
  }
  return nullptr;
}

// ---------------------------------------------------------------- debug printing

namespace {
std::string Num(float f) { return FormatFloat(f); }

// Prints one "name = value" line per field, indented by two spaces per level. Output is appended
// to a string owned by the caller.
class PrinterSink final : public FieldSink {
 public:
  PrinterSink(std::string& out, int indent) : out_(out), indent_(indent) {}
  void Field(std::string_view name, void* field, const FieldType& type) override {
    out_.append(static_cast<size_t>(indent_) * 2, ' ');
    out_ += name;
    // A struct that is present gets its own block one level deeper. An absent one goes to Text and
    // prints as "null" on the same line.
    if (type.kind == FieldKind::Struct && !(type.isNull && type.isNull(field))) {
      out_ += ":\n";
      out_ += DebugString([&](FieldSink& s) { type.visit(field, s); }, indent_ + 1);
      return;
    }
    out_ += " = " + Text(field, type) + "\n";
  }

  // Gives the more readable forms for vectors, rotations, colors, references and lists; the
  // remaining kinds print as their JSON. Static, because list elements use it without a name or an
  // indent.
  static std::string Text(void* field, const FieldType& t) {
    switch (t.kind) {
      case FieldKind::Vector2: {
        auto& v = *static_cast<Vector2*>(field);
        return "(" + Num(v.x) + ", " + Num(v.y) + ")";
      }
      case FieldKind::Vector3: {
        auto& v = *static_cast<Vector3*>(field);
        return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ")";
      }
      case FieldKind::Vector4: {
        auto& v = *static_cast<Vector4*>(field);
        return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ", " + Num(v.w) + ")";
      }
      case FieldKind::Quaternion: {
        Vector3 e = static_cast<Quaternion*>(field)->eulerAngles();
        return "euler(" + Num(e.x) + ", " + Num(e.y) + ", " + Num(e.z) + ")";
      }
      case FieldKind::Color: {
        auto& c = *static_cast<Color*>(field);
        return "RGBA(" + Num(c.r) + ", " + Num(c.g) + ", " + Num(c.b) + ", " + Num(c.a) + ")";
      }
      case FieldKind::ObjectRef:
      case FieldKind::ComponentRef: {
        Object* o = t.refGet(field);
        if (!o) return "null";
        // Prints the object's name and not its path, since no root is at hand here.
        if (auto* go = dynamic_cast<GameObject*>(o)) return "\"" + go->name() + "\"";
        auto* c = dynamic_cast<Component*>(o);
        std::string cls(c ? ClassRegistry::NameOf(*c) : std::string_view{});
        return c ? "\"" + c->name() + "\"" + (cls.empty() ? "" : " (" + cls + ")") : "?";
      }
      case FieldKind::List: {
        std::string s = "[";
        struct Ctx {
          std::string* s;
          const FieldType* element;
          size_t i;
        } lc{&s, t.element, 0};
        const size_t n = t.listSize(field);
        for (size_t i = 0; i < n; ++i) {
          lc.i = i;
          t.listElement(field, i, &lc, [](void* p, void* element) {
            auto& c = *static_cast<Ctx*>(p);
            if (c.i) *c.s += ", ";
            // Struct elements are written as JSON on one line; the indented block form would break
            // up the bracketed list.
            if (c.element->kind == FieldKind::Struct && !(c.element->isNull && c.element->isNull(element))) {
              WriteContext w;
              *c.s += WriteFields([&](FieldSink& sink) { c.element->visit(element, sink); }, w).dump();
            } else {
              *c.s += Text(element, *c.element);
            }
          });
        }
        return s + "]";
      }
      default: {
        WriteContext w;
        return WriteValue(field, t, w).dump();
      }
    }
  }

 private:
  std::string& out_;
  int indent_;
};
}  // namespace

// `indent` counts levels, not spaces: 1 puts two spaces before each line. PrinterSink calls back
// here for nested structs.
std::string DebugString(const VisitFn& visit, int indent) {
  std::string out;
  if (!visit) return out;
  PrinterSink sink(out, indent);
  visit(sink);
  return out;
}

VisitFn ComponentVisitor(Component& component) {
  // typeid on a reference gives the actual class of the component, not Component. An unregistered
  // class, or one without fields, yields an empty visitor, which the functions above accept.
  const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(component)));
  if (!info || !info->visitFields) return {};
  auto fn = info->visitFields;
  // A dynamic_cast to void* gives the start of the complete object, which can differ from the
  // address of its Component part when a class has several bases. The visitor keeps this raw
  // pointer and must not be used after the component is gone.
  void* object = dynamic_cast<void*>(&component);
  return [fn, object](FieldSink& sink) { fn(object, sink); };
}

}  // namespace Engine::FieldJson
