/*
 * Publishes the social platform's name as a text parameter while the component is enabled, and
 * refreshes the loaded scenes' texts so they pick it up.
 */
#include "game/ui/tank_localization_params.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/localisation.h"
#include "engine/ui/text.h"

namespace vt {

namespace {
constexpr std::string_view kSocialPlatform = "SOCIAL_PLATFORM";
}

std::string TankLocalizationParams::GetParameterValue(std::string_view name) const {
  if (name == kSocialPlatform) return socialPlatform;
  // The word "null" as text, not an empty result.
  return "null";
}

void TankLocalizationParams::OnEnable() {
  // Set before the refresh below, or the texts would be resolved without the value.
  Localisation::SetParameter(kSocialPlatform, GetParameterValue(kSocialPlatform));
  if (World* world = World::Current()) RelocaliseAll(*world);
}

// Only the parameter goes; texts are not refreshed here.
void TankLocalizationParams::OnDisable() { Localisation::ClearParameter(kSocialPlatform); }

void TankLocalizationParams::RelocaliseAll(World& world) {
  std::vector<Text*> texts;
  for (size_t s = 0; s < world.SceneCount(); ++s) {
    Scene* scene = world.SceneAt(s);
    for (size_t r = 0; r < scene->RootCount(); ++r) scene->Root(r)->GetComponentsInChildren<Text>(texts, true);
  }
  for (Text* t : texts) t->Relocalise();
}

}  // namespace vt
