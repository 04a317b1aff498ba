#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vt {

/// The named sorting layers, back to front, from assets/config/render.json. A renderer on a
/// later layer draws over one on an earlier layer whatever their orders.
class SortingLayers {
 public:
  /// The layer's index (its draw rank); an unknown name is "Default" and logged once.
  static int IndexOf(std::string_view name);
  static const std::string& NameOf(int index);
  static const std::vector<std::string>& Names();
  /// Replaces the table (tests); an empty list restores the one from the config file.
  static void Set(std::vector<std::string> names);
};

}  // namespace vt
