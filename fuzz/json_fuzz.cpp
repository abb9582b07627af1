// Parses arbitrary bytes with JSONNode, reads through the tree with every accessor and writes it
// back. Valid input must parse exactly as nlohmann's own parser does and round-trip through text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"

namespace {

using Engine::JSONNode;

std::uint64_t Touch(const JSONNode& n, int depth) {
  std::uint64_t h = static_cast<std::uint64_t>(n.AsInt()) ^ static_cast<std::uint64_t>(n.AsLong());
  h += static_cast<std::uint64_t>(n.AsFloat() != 0.0f) + static_cast<std::uint64_t>(n.AsDouble() != 0.0);
  h += n.AsBool() ? 1 : 0;
  h += n.Value().size() + static_cast<std::uint64_t>(n.GetKind());
  if (depth > 64) return h;
  for (const auto& [key, child] : n) {
    h += key.size() + Touch(child, depth + 1);
    h += n[key].Exists() ? 1 : 0;
  }
  h += n["missing"]["deeper"].AsInt() + n[n.Count()].AsInt() + n[-1].AsInt();
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Engine::Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  JSONNode root;
  bool ok = JSONNode::TryParse(text, root);
  volatile std::uint64_t sink = Touch(root, 0);
  (void)sink;

  if (ok) {
    // Same tree as nlohmann's parser, and our text reads back to the same tree.
    std::string compact = root.ToString();
    nlohmann::ordered_json reference = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (reference.is_discarded() || reference.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) != compact)
      std::abort();
    if (JSONNode::Parse(compact).ToString() != compact) std::abort();
    (void)root.ToString(2);
  } else if (!root.IsError() || root.Error().empty()) {
    std::abort();
  }

  // Writes through the tree must stay safe whatever it holds.
  JSONNode copy = root.Clone();
  copy["added"]["deep"] = 1;
  copy[0] = "x";
  copy.Add(JSONNode::Object());
  if (copy.Count() > 0) copy.Remove(0);
  (void)copy.ToString();
  return 0;
}
