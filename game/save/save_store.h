#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace vt {

/// One value of the save store: a 32-bit integer or a text.
using SaveValue = std::variant<int32_t, std::string>;

/// The save store's dictionary. Keeps insertion order, because the files list the entries
/// in the order they were first set.
class SaveStore {
 public:
  using Entry = std::pair<std::string, SaveValue>;

  void Set(std::string_view key, SaveValue value);
  const SaveValue* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  bool Remove(std::string_view key);
  void Clear();
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& Entries() const { return entries_; }

  bool operator==(const SaveStore& o) const { return entries_ == o.entries_; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

}  // namespace vt
