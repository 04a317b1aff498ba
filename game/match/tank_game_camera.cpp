// TankGame: the match camera — a spring towards the followed node with a lead ahead of the
// player's tank, the push of explosions and a noise shake, both decaying every update.
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/perlin.h"
#include "game/data/variables.h"
#include "game/match/tank_game.h"
#include "game/vehicles/tank_container.h"

namespace vt {

void TankGame::UpdateCamera() {
  if (!cameraContainer || !variables) return;
  if (IsArenaMode() && !state_.arenaIntroDone) return;
  const bool hasTarget = static_cast<bool>(cameraFollowTransform);
  float x = 0, y = 0;
  if (hasTarget) {
    Vec2 lead{};
    if (playerTankContainer) {
      Node* tank = playerTankContainer->GetNode();
      Node* anchor = playerTankContainer->cameraFollowTransform.Get();
      if (cameraFollowTransform.Get() == tank || (anchor && cameraFollowTransform.Get() == anchor))
        lead = {variables->cameraOffset, 2};
    }
    const Vec3 c = cameraContainer->Position();
    const Vec3 t = cameraFollowTransform->Position();
    x = Mathf::Lerp(c.x, t.x + lead.x, variables->cameraSpring);
    y = Mathf::Lerp(c.y, t.y + lead.y, variables->cameraSpring);
  }
  Vec2 p = Vec2{x, y} + cameraOffset;
  const float t = static_cast<float>(Time::time) * variables->cameraShakeFrequency;
  p.x += cameraShake.x * (PerlinNoise(t, 0) - 0.5f);
  p.y += cameraShake.y * (PerlinNoise(0, t) - 0.5f);
  if (hasTarget) {
    cameraContainer->SetPosition({p.x, p.y, cameraContainer->Position().z});
  } else {
    cameraContainer->SetPosition(cameraContainer->Position() + Vec3{p.x, p.y, 0});
  }
  // A clamped lerp: a factor outside 0…1 must not turn the decay into growth.
  const float k = Mathf::Clamp01(variables->cameraShakeDampening);
  cameraShake = Vec2::Lerp(cameraShake, Vec2{}, k);
  cameraOffset = Vec2::Lerp(cameraOffset, Vec2{}, k);
}

}  // namespace vt
