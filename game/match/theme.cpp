/*
 * Sizes a background layer from its node's sprite; without one, bounds stay unchanged.
 */
#include "game/match/theme.h"

#include "engine/core/node.h"
#include "engine/render/sprite_renderer.h"

namespace vt {

void ParallaxLayer::UseSpriteBounds() {
  if (auto* sr = GetNode()->GetComponent<SpriteRenderer>()) bounds = sr->LocalBounds();
}

}  // namespace vt
