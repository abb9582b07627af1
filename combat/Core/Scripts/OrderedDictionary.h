#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Game {

namespace OrderedDictionaryDetail {
// Text keys are looked up by view without making a string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
template <class K>
struct IndexOf {
  using type = std::unordered_map<K, std::size_t>;
};
template <>
struct IndexOf<std::string> {
  using type = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;
};
}  // namespace OrderedDictionaryDetail

// A map that enumerates in insertion order, with hashed lookup. Entries are never removed one by
// one (the tables are built once and read), so positions stay stable.
template <class K, class V>
class OrderedDictionary {
 public:
  using Entry = std::pair<K, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;
  using LookupKey = std::conditional_t<std::is_same_v<K, std::string>, std::string_view, const K&>;

  // Adds the entry unless the key is present; false (and nothing changed) when it is.
  bool TryAdd(K key, V value) {
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (!added) return false;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
  }
  // The value under the key, added with a default value on first use.
  V& GetOrAdd(const K& key) {
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added) entries_.emplace_back(key, V{});
    return entries_[it->second].second;
  }

  const V* Find(LookupKey key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  V* Find(LookupKey key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool ContainsKey(LookupKey key) const { return index_.find(key) != index_.end(); }
  bool TryGetValue(LookupKey key, V& out) const {
    const V* found = Find(key);
    if (!found) return false;
    out = *found;
    return true;
  }
  // The value, or a default value when the key is absent.
  V GetValueOrDefault(LookupKey key) const {
    const V* found = Find(key);
    return found ? *found : V{};
  }

  std::size_t Count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  void Reserve(std::size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
  }

  const Entry& At(std::size_t position) const { return entries_[position]; }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  typename OrderedDictionaryDetail::IndexOf<K>::type index_;
};

}  // namespace Game
