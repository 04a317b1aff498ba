/*
 * Picks the edge arrows afresh on every LateUpdate. The view's edges are measured from the first
 * match camera, then enemies, the boss and shots are tested against a strip beyond them, and each
 * one inside it takes the next arrow from a fixed pool. shown_ is both the number of arrows in use
 * and the index of the next free one, so it must be reset before the tests and read after them to
 * switch off the rest. When the pool runs out, later candidates get no arrow, which puts enemies
 * before the boss and the boss before shots.
 */
#include "game/match/edge_indicators.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/bullet.h"
#include "game/combat/bullet_system.h"
#include "game/data/variables.h"
#include "game/match/tank_game.h"
#include "game/vehicles/match_markers.h"
#include "game/vehicles/vehicle.h"

namespace vt {

void EdgeIndicators::Build() {
  const auto& look = MatchMarkers::Get().edgeIndicator;
  for (int i = 0; i < look.count; ++i) {
    Node* n = GetNode()->CreateChild("Edge Arrow");
    auto* r = n->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Load(look.art);
    r->size = look.size;
    r->SetSortingLayerName("WorldUI");
    r->sortingOrder = 50;
    n->SetActive(false);
    arrows_.push_back(r);
  }
}

void EdgeIndicators::Show(float y, bool right, bool enemy) {
  if (shown_ >= static_cast<int>(arrows_.size()) || !arrows_[static_cast<size_t>(shown_)]) return;
  const auto& look = MatchMarkers::Get().edgeIndicator;
  SpriteRenderer* r = arrows_[static_cast<size_t>(shown_++)].Get();
  Node* n = r->GetNode();
  const float inset = look.inset;
  // A target far above or below the view still gets its arrow, held one inset inside the top or
  // bottom. std::clamp needs its bounds in order, so the view must be at least two insets tall.
  n->SetPosition({right ? right_ - inset : left_ + inset, std::clamp(y, bottom_ + inset, top_ - inset), -1});
  n->SetEulerAngles({0, 0, right ? 0.f : 180.f});
  r->color = enemy ? look.enemyColor : look.shotColor;
  n->SetActive(true);
}

void EdgeIndicators::LateUpdate() {
  if (arrows_.empty()) Build();
  shown_ = 0;
  Camera* cam = match && !match->ingameCameras.empty() ? match->ingameCameras.front() : nullptr;
  // With no camera, no player tank or no running match nothing is tested, shown_ stays 0 and the
  // loop at the end hides all the arrows.
  if (cam && match->playerTankContainer && TankGame::running) {
    const Vec3 c = cam->GetNode()->Position();
    // screenWidth serves as the distance from the camera's centre to either edge, as
    // orthographicSize does for the height.
    const float halfWidth = Variables::instance().screenWidth;
    left_ = c.x - halfWidth;
    right_ = c.x + halfWidth;
    bottom_ = c.y - cam->orthographicSize;
    top_ = c.y + cam->orthographicSize;
    const float reach = MatchMarkers::Get().edgeIndicator.reach;
    auto consider = [&](Vec3 p, bool enemy) {
      // Both bounds are strict: with right_ at 20 and a reach of 5, a target at 22 gets an arrow,
      // while one at 20 or 25 does not.
      if (p.x > right_ && p.x < right_ + reach) Show(p.y, true, enemy);
      else if (p.x < left_ && p.x > left_ - reach) Show(p.y, false, enemy);
    };
    for (const Enemy& e : match->State().enemies)
      if (e.vehicleContainer && e.vehicleContainer->CurrentHealth > 0) consider(e.vehicleContainer->GetNode()->Position(), true);
    if (const auto& boss = match->State().boss; boss && boss->vehicleContainer && boss->vehicleContainer->CurrentHealth > 0)
      consider(boss->vehicleContainer->GetNode()->Position(), true);
    if (BulletSystem* bullets = match->Bullets())
      for (const Bullet* b : bullets->bullets)
        if (b && b->transform) consider(b->transform->Position(), false);
  }
  for (size_t i = static_cast<size_t>(shown_); i < arrows_.size(); ++i)
    if (arrows_[i] && arrows_[i]->GetNode()->ActiveSelf()) arrows_[i]->GetNode()->SetActive(false);
}

}  // namespace vt
