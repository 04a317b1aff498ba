#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vt {

/// The 32 named physics layers and which pairs of them collide, as authored in
/// assets/config/physics.json. Read once on first use; Physics2D reloads it when it starts.
class PhysicsLayers {
 public:
  static constexpr int kCount = 32;

  /// Reads names and matrix from a file; false (and the table left as it was) on failure.
  static bool Load(const std::filesystem::path& file);
  /// Reads the table from JSON text (the file's format); false on a malformed text.
  static bool LoadFromJson(std::string_view json);
  /// The default file: Paths::Assets()/config/physics.json.
  static std::filesystem::path DefaultFile();
  static void EnsureLoaded();

  /// The layer's name, empty when unnamed or out of range.
  static const std::string& Name(int layer);
  /// The layer with this name, -1 when there is none.
  static int Find(std::string_view name);
  /// The bit mask of layers that `layer` collides with.
  static uint32_t CollisionMask(int layer);
  static bool Collides(int a, int b) { return (CollisionMask(a) >> (b & 31)) & 1u; }
  /// Changes one pair of the matrix (both directions); Physics2D re-filters its colliders.
  static void SetCollides(int a, int b, bool collide);
  /// Bumped on every change, so the physics world knows to re-filter.
  static uint32_t Version();
};

/// Layer mask helpers: a mask is an int with bit n set for layer n.
class LayerMask {
 public:
  static constexpr int kEverything = -1;
  static constexpr int kNothing = 0;

  /// The mask of the named layers (LayerMask::GetMask("Ground", "Scrap")); unknown names are
  /// reported once and add nothing.
  template <class... Names>
  static int GetMask(const Names&... names) {
    return (0 | ... | MaskOf(std::string_view(names)));
  }
  /// The layer number of a name, -1 when there is none.
  static int NameToLayer(std::string_view name) { return PhysicsLayers::Find(name); }
  static const std::string& LayerToName(int layer) { return PhysicsLayers::Name(layer); }
  /// The single-layer mask of a layer number (0 for -1).
  static constexpr int Bit(int layer) { return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0; }
  static constexpr bool Contains(int mask, int layer) { return (mask & Bit(layer)) != 0; }

 private:
  static int MaskOf(std::string_view name);
};

}  // namespace vt
