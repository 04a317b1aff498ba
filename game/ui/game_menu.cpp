#include "game/ui/game_menu.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/animated_currency_controller.h"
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
  coinsTarget = layout.Get<RectTransform>("Coins/Target");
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
  coinsInFlight_ = 0;
}

void GameMenu::OnDisable() {
  AnimatedCurrencyController::CancelAllAnimations();
  coinsInFlight_ = 0;
}

void GameMenu::AnimateCoins(int coins, Vec3 world) {
  TankGame* game = TankGame::instance;
  if (coins <= 0 || !game || game->ingameCameras.empty() || !game->ingameCameras.front() || !coinsTarget ||
      !AnimatedCurrencyController::instance)
    return;
  const Vec3 from = game->ingameCameras.front()->WorldToViewportPoint(world);
  const Vec2 p = coinsTarget->ScreenPosition();
  const Vec3 to{Screen::width > 0 ? p.x / static_cast<float>(Screen::width) : 0.5f,
                Screen::height > 0 ? p.y / static_cast<float>(Screen::height) : 0.5f, 0};
  coinsInFlight_ += coins;
  // Up to about a dozen pictures per burst, each carrying its share.
  const int perSprite = std::max(1, coins / 12);
  Ref<GameMenu> self(this);
  // Silent pictures: the clip player draws from the game's random numbers, and a seeded match
  // must play the same whether coins fly or not. The pickup itself already sounds.
  AnimatedCurrencySettings s;
  s.onArrive = [self](int landed) {
    if (self) self->coinsInFlight_ = std::max(0, self->coinsInFlight_ - landed);
  };
  s.count = coins;
  s.countPerSprite = perSprite;
  s.icon = AnimatedCurrencyController::instance->coinSprite;
  s.fromViewportSpace = from;
  s.toViewportSpace = to;
  AnimatedCurrencyController::instance->AnimateCurrencies(s);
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
  if (state.score != shownScore_ && scoreText) scoreText->Set(shownScore_ = state.score);
  // Coins still flying to the counter are not on it yet.
  const int coins = state.coinsGotten - coinsInFlight_;
  if (coins != shownCoins_ && coinsText) coinsText->Set(shownCoins_ = coins);
  if (reloadBarFill) reloadBarFill->fillAmount = ReloadFill(*game);
  if (stageProgressFill) {
    const float needed = static_cast<float>(std::max(1, state.nextBossKillCount));
    stageProgressFill->fillAmount = std::clamp(static_cast<float>(state.enemiesKilled) / needed, 0.f, 1.f);
  }
}

}  // namespace vt
