/*
 * Loads each uniform part's art once and hands the same sprite to the living figure's renderer and
 * its ragdoll twin, so both stay dressed alike; art that fails to load leaves the old sprite.
 */
#include "game/vehicles/driver.h"

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/data/records.h"
#include "game/vehicles/art.h"

namespace vt {

namespace {
void Dress(const SpriteName& name, std::initializer_list<SpriteRenderer*> renderers) {
  if (name.empty()) return;
  Sprite* s = LoadArt(name);
  if (!s) return;
  for (SpriteRenderer* r : renderers)
    if (r) r->sprite = s;
}
}  // namespace

void Driver::SetUniform(const Uniform& uniform) {
  Dress(uniform.hat, {hatRenderer, ragdollHatRenderer});
  Dress(uniform.torso, {torsoRenderer, ragdollTorsoRenderer});
  Dress(uniform.arm, {ragdollArmRenderer});
  Dress(uniform.leg, {ragdollLegRenderer});
  Dress(uniform.foot, {ragdollFootRenderer});
}

}  // namespace vt
