#pragma once
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace vt {

class World;

/// The game's own text parameters: {SOCIAL_PLATFORM} names the platform's game services.
/// While active its values are known to the localisation, and every text on screen is
/// localised again when it comes up.
class TankLocalizationParams : public Component {
 public:
  /// The game services' name in the texts (the desktop build names its own account).
  std::string socialPlatform = "Google Play Games";

  /// The value of a parameter; "null" for one it does not know.
  std::string GetParameterValue(std::string_view name) const;

  void OnEnable() override;
  void OnDisable() override;

  /// Shows every text of every loaded scene that came from a term in the current language.
  static void RelocaliseAll(World& world);
};

}  // namespace vt
