/*
 * Runs the revive offer as a coroutine, with the match state's reviveTried flag as the shared stop
 * signal. RunCountdown stores the game, shows the popup and spends one OneSecond on each number
 * shown, while the button handlers act between its frames. Setting reviveTried ends both loops;
 * reviveUsed is set beside it when the player paid with gems or watched the video. Bind has to run
 * first, since the other methods use its widgets unchecked.
 */
#include "game/ui/revive_popup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/audio/audio_map.h"
#include "game/data/variables.h"
#include "game/match/tank_game.h"
#include "game/save/player_data_manager.h"
#include "game/services/services.h"

namespace vt {

namespace {
constexpr const char* kPlacement = "revive";
// The seconds start blinking when fewer than this remain, faster as they run out.
constexpr float kBlinkFrom = 4;
constexpr float kBlinkInterval = 0.1f;
}  // namespace

void RevivePopup::Bind(const Layout& layout) {
  reviveCoinsButton = layout.Get<Button>("Panel/Gem Revive Button");
  reviveCoinsText = layout.Get<Text>("Panel/Gem Revive Button/Price");
  reviveAdsButton = layout.Get<Button>("Panel/Video Revive Button");
  reviveBackButton = layout.Get<Button>("Panel/No Thanks Button");
  reviveSecondsText = layout.Get<Text>("Panel/Seconds");
  reviveCoinsButton->onClick.Subscribe([this] { ReviveWithGems(); });
  reviveAdsButton->onClick.Subscribe([this] { ReviveWithVideo(); });
  // Declining is closing: the hide marks the offer as dealt with.
  reviveBackButton->onClick.Subscribe([] { MenuController::HideMenu<RevivePopup>(); });
}

void RevivePopup::OnEnable() {
  reviveCoinsText->text = std::to_string(Variables::instance().reviveCost);
  // A video is offered only when one is ready to play.
  reviveAdsButton->GetNode()->SetActive(Services::FrontEnd().IsRewardedVideoAvailable(kPlacement));
  reviveSecondsText->GetNode()->SetActive(true);
}

void RevivePopup::OnDisable() {
  // A hide with no countdown running, or after another match took over, must not write through
  // game_, so the pointer is compared before it is followed.
  if (game_ && TankGame::instance == game_) game_->State().reviveTried = true;
}

Routine RevivePopup::RunCountdown(TankGame* game) {
  if (!game || game->State().reviveTried) co_return;
  game_ = game;
  blinkOn_ = false;
  blinkTimer_ = 0;
  MenuController::ShowMenu<RevivePopup>();
  const float reviveTime = Variables::instance().reviveTime;
  float time = 0;
  // Both ends count: with a reviveTime of 5 the passes show 5, 4, 3, 2, 1 and 0, so an unanswered
  // offer lasts six seconds.
  while (time <= reviveTime && !game->State().reviveTried) {
    reviveSecondsText->text = std::to_string(static_cast<int>(std::floor(reviveTime - time)));
    if (Covered()) {
      // The countdown starts over while the player is buying gems.
      time = 0;
      co_await Wait::NextFrame();
      continue;
    }
    AudioMap::PlayClipAt("countdown", {}, AudioMap::UI());
    co_await OneSecond(time, reviveTime);
  }
  // A button may have closed the popup already.
  if (MenuController::IsShown(this)) MenuController::HideMenu<RevivePopup>();
  game->State().reviveTried = true;
  // With game_ cleared, a late click or video answer finds no match and does nothing.
  game_ = nullptr;
}

Routine RevivePopup::OneSecond(float& time, float reviveTime) {
  // Whole seconds: frame times do not add up to exactly one, and the shown seconds must not skip.
  const float end = time + 1;
  while (time < end && !game_->State().reviveTried) {
    co_await Wait::NextFrame();
    const float dt = Time::deltaTime;
    Blink(reviveTime - time, dt);
    // Clamped to the whole second: from 2.99 a frame of 0.02 gives 3, not 3.01.
    time = std::min(end, time + dt);
  }
}

void RevivePopup::Blink(float remaining, float dt) {
  blinkTimer_ += dt;
  if (remaining >= kBlinkFrom) return;
  // With 3 seconds left the text flips about every 0.3 s; from 1 second down, and below zero in
  // the last pass, the interval stays at 0.1 s.
  if (blinkTimer_ > std::max(kBlinkInterval, kBlinkInterval * remaining)) {
    blinkOn_ = !blinkOn_;
    // blinkOn_ stands for the hidden phase, hence the negation.
    reviveSecondsText->GetNode()->SetActive(!blinkOn_);
    blinkTimer_ = 0;
  }
}

bool RevivePopup::Covered() const {
  const auto& shown = MenuController::VisibleMenus();
  return !shown.empty() && shown.back().menu != this;
}

void RevivePopup::ReviveWithGems() {
  if (!game_) return;
  const int cost = Variables::instance().reviveCost;
  // A failed payment leaves reviveTried alone, so the offer stays open beneath the notice.
  if (!PlayerDataManager::TakeGems(cost)) {
    Services::FrontEnd().OpenOutOfCurrencyPopup(CurrencyType::Gems);
    return;
  }
  // Both flags are set before the hide, so the answer already stands when OnDisable runs.
  game_->State().reviveTried = game_->State().reviveUsed = true;
  MenuController::HideMenu<RevivePopup>();
}

void RevivePopup::ReviveWithVideo() {
  if (!game_) return;
  Ref<RevivePopup> self(this);
  // The answer arrives later, so the callback tests its Ref before using the popup; an unfinished
  // video leaves the offer as it was.
  Services::FrontEnd().ShowRewardedVideo(kPlacement, [self](bool watched) {
    if (watched && self) self->StartRoutine(self->GrantAfterVideo());
  });
}

Routine RevivePopup::GrantAfterVideo() {
  co_await Wait::Seconds(0.1f);
  // The match may have ended or the offer been settled during the wait, so everything is checked
  // again.
  if (!game_ || TankGame::instance != game_ || game_->State().reviveTried) co_return;
  game_->State().reviveUsed = game_->State().reviveTried = true;
  MenuController::HideMenu<RevivePopup>();
}

}  // namespace vt
