/*
 * Turns sorting layer names into draw ranks and back, from one table shared by the whole program.
 * The first lookup fills the table from the config file, unless Set supplied one before. Both ways
 * of filling it make sure "Default" is present, and the lookups rely on that as their fallback.
 */
#include "engine/render/sorting_layers.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/log.h"
#include "engine/platform/paths.h"

namespace vt {
namespace {
std::vector<std::string>& Table() {
  static std::vector<std::string> names;
  return names;
}
bool gLoaded = false;

void LoadFromConfig() {
  // Set before reading, so a missing or broken file is tried and logged once, not on every lookup.
  gLoaded = true;
  auto& names = Table();
  names.clear();
  const auto path = Paths::Assets() / "config" / "render.json";
  std::ifstream in(path);
  if (in) {
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so leaves
    // the list empty.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("sortingLayers") && j["sortingLayers"].is_array())
      for (auto& n : j["sortingLayers"])
        if (n.is_string()) names.push_back(n.get<std::string>());
    if (names.empty()) Log::Warn("{} has no sortingLayers list", path.string());
  } else {
    Log::Warn("render settings {} not found; only the Default sorting layer exists", path.string());
  }
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
}

const std::vector<std::string>& Loaded() {
  if (!gLoaded) LoadFromConfig();
  return Table();
}
}  // namespace

int SortingLayers::IndexOf(std::string_view name) {
  const auto& names = Loaded();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  static std::set<std::string, std::less<>> warned;
  if (!warned.count(name)) {
    warned.emplace(name);
    Log::Warn("unknown sorting layer \"{}\" draws on Default", name);
  }
  // Recurses only once, because "Default" is in every filled table.
  return IndexOf("Default");
}

const std::string& SortingLayers::NameOf(int index) {
  const auto& names = Loaded();
  if (index < 0 || index >= static_cast<int>(names.size())) return names[static_cast<size_t>(IndexOf("Default"))];
  return names[static_cast<size_t>(index)];
}

const std::vector<std::string>& SortingLayers::Names() { return Loaded(); }

void SortingLayers::Set(std::vector<std::string> names) {
  if (names.empty()) {
    LoadFromConfig();
    return;
  }
  // Marks the table as filled, or the next lookup would load the config over it.
  gLoaded = true;
  Table() = std::move(names);
  if (std::find(Table().begin(), Table().end(), "Default") == Table().end()) Table().insert(Table().begin(), "Default");
}

}  // namespace vt
