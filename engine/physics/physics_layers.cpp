/*
 * Keeps one process-wide table of layer names and collision masks behind static functions. Name,
 * mask and pair calls first trigger a single load of the default file. Loading fills a separate
 * table and replaces the live one only after the whole text has been accepted, so a rejected text
 * changes nothing. Each successful load or pair change raises a version number that callers can
 * compare with the one they last saw.
 */
#include "engine/physics/physics_layers.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/paths.h"

namespace vt {
namespace {

// Until a load succeeds, every mask has all 32 bits set, so all layers collide.
struct Table {
  std::array<std::string, PhysicsLayers::kCount> names;
  std::array<uint32_t, PhysicsLayers::kCount> masks;
  bool loaded = false;
  uint32_t version = 1;
  Table() {
    names[0] = "Default";
    masks.fill(~0u);
  }
};

Table& T() {
  static Table t;
  return t;
}

const std::string kEmpty;

}  // namespace

std::filesystem::path PhysicsLayers::DefaultFile() { return Paths::Assets() / "config" / "physics.json"; }

void PhysicsLayers::EnsureLoaded() {
  if (T().loaded) return;
  T().loaded = true;  // one attempt; a missing file leaves "Default" colliding with everything
  Load(DefaultFile());
}

bool PhysicsLayers::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    Log::Error("physics layers: cannot read {}", file.string());
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!LoadFromJson(ss.str())) {
    Log::Error("physics layers: {} is not a valid layer table", file.string());
    return false;
  }
  return true;
}

bool PhysicsLayers::LoadFromJson(std::string_view text) {
  // With exceptions turned off, malformed text comes back as a discarded value, tested below.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("layers") || !j["layers"].is_array()) return false;
  Table next;
  // Removes the constructor's "Default", so an empty layer list leaves layer 0 unnamed.
  next.names[0].clear();
  const auto& layers = j["layers"];
  if (layers.size() > static_cast<size_t>(kCount)) return false;
  for (size_t i = 0; i < layers.size(); ++i) {
    if (!layers[i].is_string()) return false;
    next.names[i] = layers[i].get<std::string>();
  }
  // Blank entries are skipped, so an empty name in the matrix never matches an unnamed layer; of
  // duplicate names the lowest index wins.
  auto find = [&](const std::string& n) {
    for (int i = 0; i < kCount; ++i)
      if (!next.names[i].empty() && next.names[i] == n) return i;
    return -1;
  };
  // Listed pairs collide (in both directions); "*" means every layer.
  next.masks.fill(0);
  if (j.contains("collisions")) {
    if (!j["collisions"].is_object()) return false;
    for (auto& [name, others] : j["collisions"].items()) {
      int a = find(name);
      if (a < 0 || !others.is_array()) {
        Log::Warn("physics layers: unknown layer '{}' in collisions", name);
        continue;
      }
      for (auto& o : others) {
        if (!o.is_string()) return false;
        std::string other = o.get<std::string>();
        if (other == "*") {
          // Fills row a, then sets bit a in every other row to keep the matrix symmetric. For a =
          // 2, masks[2] becomes 0xFFFFFFFF and each other mask gains 0x4.
          next.masks[a] = ~0u;
          for (auto& m : next.masks) m |= 1u << a;
          continue;
        }
        int b = find(other);
        if (b < 0) {
          Log::Warn("physics layers: unknown layer '{}' in collisions of '{}'", other, name);
          continue;
        }
        next.masks[a] |= 1u << b;
        next.masks[b] |= 1u << a;
      }
    }
  }
  next.loaded = true;
  // Counts on from the live table; a new Table starts at 1, which could repeat a number already
  // seen.
  next.version = T().version + 1;
  T() = next;
  return true;
}

const std::string& PhysicsLayers::Name(int layer) {
  EnsureLoaded();
  return layer >= 0 && layer < kCount ? T().names[layer] : kEmpty;
}

int PhysicsLayers::Find(std::string_view name) {
  EnsureLoaded();
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (T().names[i] == name) return i;
  return -1;
}

uint32_t PhysicsLayers::CollisionMask(int layer) {
  EnsureLoaded();
  return layer >= 0 && layer < kCount ? T().masks[layer] : 0u;
}

// Both rows change together because CollisionMask reads just one of them: for layers 3 and 5, m[3]
// changes bit 0x20 and m[5] bit 0x8. The version rises even if the bits already had that value.
void PhysicsLayers::SetCollides(int a, int b, bool collide) {
  EnsureLoaded();
  if (a < 0 || a >= kCount || b < 0 || b >= kCount) return;
  auto& m = T().masks;
  if (collide) {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
  ++T().version;
}

uint32_t PhysicsLayers::Version() { return T().version; }

int LayerMask::MaskOf(std::string_view name) {
  int layer = PhysicsLayers::Find(name);
  if (layer < 0) {
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(name)).second) Log::Warn("no physics layer named '{}'", name);
    return 0;
  }
  return Bit(layer);
}

}  // namespace vt
