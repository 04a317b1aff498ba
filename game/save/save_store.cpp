/*
 * Entries live in a vector that keeps their order, while a map from key to vector position makes
 * lookup fast. Every change has to leave the two in step.
 */
#include "game/save/save_store.h"

namespace vt {

void SaveStore::Set(std::string_view key, SaveValue value) {
  if (auto it = index_.find(key); it != index_.end()) {
    entries_[it->second].second = std::move(value);
    return;
  }
  // Indexed before the append, so the current size is the new entry's position.
  index_.emplace(std::string(key), entries_.size());
  entries_.emplace_back(std::string(key), std::move(value));
}

const SaveValue* SaveStore::Find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool SaveStore::Remove(std::string_view key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
  index_.clear();
  // Erasing shifts later entries down, so positions are rebuilt: removing the first of three moves
  // the second from 1 to 0.
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  return true;
}

void SaveStore::Clear() {
  entries_.clear();
  index_.clear();
}

}  // namespace vt
