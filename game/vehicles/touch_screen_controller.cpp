/*
 * Polls the buttons once per Update and passes throttle, booster and fire on through the base
 * controller. SetBooster decides whether the booster button is shown, and Update honours that.
 */
#include "game/vehicles/touch_screen_controller.h"

#include "engine/core/node.h"
#include "engine/math/ease.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/data/records.h"
#include "game/vehicles/art.h"
#include "game/vehicles/vehicle_world.h"

namespace vt {

void TouchScreenController::Update() {
  bool left = buttonLeft && buttonLeft->IsDown();
  bool right = buttonRight && buttonRight->IsDown();
  // Zero is sent too, because a vehicle brakes only when told of zero throttle. With both buttons
  // down, left wins.
  DoMove(MovementOf(left, right));
  // A hidden booster button cannot be pressed, not even through its keyboard key.
  bool boosterShown = !boosterButton || boosterButton->ActiveSelf();
  if (buttonBooster && buttonBooster->IsDown() && boosterShown) {
    DoBooster();
    // Hiding the button at once keeps a held press from using the booster again next frame.
    SetBooster(nullptr);
  }
  DoShoot(buttonShoot && buttonShoot->IsDown());
}

void TouchScreenController::SetBooster(const Booster* booster) {
  if (!boosterButton) return;
  // Hidden first, so the early return below leaves no stale button.
  boosterButton->SetActive(false);
  if (!booster || booster->Count <= 0 || booster->activationType != BoosterGameplayActivation::Active) return;
  if (boosterButtonIcon) {
    if (Sprite* icon = LoadArt(booster->inGameIcon)) {
      boosterButtonIcon->sprite = icon;
      boosterButtonIcon->SetNativeSize();
    }
  }
  boosterButton->SetActive(true);
  boosterButton->SetLocalScale({0, 0, 1});
  Tween::Scale(boosterButton, {1, 1, 1}, 1.f, Ease::OutBounce);
}

}  // namespace vt
