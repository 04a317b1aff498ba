#include "game/ui/game_menu.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/combat/weapon.h"
#include "game/match/tank_game.h"
#include "game/vehicles/tank_container.h"
#include "game/ui/count_text.h"
#include "game/ui/pause_menu.h"
#include "game/vehicles/touch_screen_controller.h"

namespace vt {

void GameMenu::Bind(const Layout& layout) {
  scoreText = layout.Get<Text>("Score/Value")->GetNode()->AddComponent<CountText>();
  highscoreText = layout.Get<Text>("Score/Best/Value")->GetNode()->AddComponent<CountText>();
  coinsText = layout.Get<Text>("Coins/Value")->GetNode()->AddComponent<CountText>();
  stageProgressFill = layout.Get<Image>("Stage Progress/Fill");
  reloadBarFill = layout.Get<Image>("Reload/Fill");
  pauseButton = layout.Get<Button>("Pause Button");
  pauseButton->onClick.Subscribe([this] { Pause(); });
  Ref<CountText> best(highscoreText);
  highscoreSubscription_ = TankGame::OnSetHighscore.Subscribe([best](int score) {
    if (best) best->Init(score, 0);
  });
}

void GameMenu::OnDestroy() {
  TankGame::OnSetHighscore.Unsubscribe(highscoreSubscription_);
  Menu<GameMenu>::OnDestroy();
}

void GameMenu::OnEnable() {
  if (controller) TankGame::AddPlayerController(controller);
  shownScore_ = shownCoins_ = -1;
}

void GameMenu::Pause() {
  if (!TankGame::running) return;
  MenuController::ShowMenu<PauseMenu>();
}

float GameMenu::ReloadFill(TankGame& game) {
  TankContainer* tank = game.playerTankContainer.Get();
  if (!tank) return 1;
  if (weaponOf_.Get() != tank) {
    weaponOf_ = tank;
    weapon_ = tank->GetNode()->GetComponentInChildren<Weapon>(true);
  }
  const Weapon* w = weapon_.Get();
  if (!w) return 1;
  const float reload = w->WeaponStats().reloadTime;
  return reload > 0 ? std::clamp(1.f - w->ReloadTime / reload, 0.f, 1.f) : 1.f;
}

void GameMenu::Update() {
  TankGame* game = TankGame::instance;
  if (!game) return;
  // The match owns the counts; the HUD only shows them, and only writes a text that changed.
  const MatchState& state = game->State();
  if (state.score != shownScore_ && scoreText) scoreText->Tick(shownScore_ = state.score);
  if (state.coinsGotten != shownCoins_ && coinsText) coinsText->Tick(shownCoins_ = state.coinsGotten);
  if (reloadBarFill) reloadBarFill->fillAmount = ReloadFill(*game);
  if (stageProgressFill) {
    const float needed = static_cast<float>(std::max(1, state.nextBossKillCount));
    stageProgressFill->fillAmount = std::clamp(static_cast<float>(state.enemiesKilled) / needed, 0.f, 1.f);
  }
}

}  // namespace vt
