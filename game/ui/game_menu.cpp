#include "game/ui/game_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/ease.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/audio/audio_manager.h"
#include "game/combat/weapon.h"
#include "game/match/tank_game.h"
#include "game/ui/animated_currency_controller.h"
#include "game/ui/count_text.h"
#include "game/ui/pause_menu.h"
#include "game/ui/revive_popup.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/touch_screen_controller.h"

namespace vt {

namespace {
// Game audio while the boss intro holds the world still (dB).
constexpr float kSilent = -80;
// How far below its place the boss name crosses the screen (canvas units).
constexpr float kNameDrop = 250;

void FollowVehicle(TankGame& game, Vehicle* v) {
  if (v) game.FollowWithCamera(v->cameraFollowTransform ? v->cameraFollowTransform.Get() : v->GetNode());
}
}  // namespace

void GameMenu::Bind(const Layout& layout) {
  otherThanBossContainer = layout.Find("Match Info");
  scoreText = layout.Get<Text>("Match Info/Score/Value")->GetNode()->AddComponent<CountText>();
  highscoreText = layout.Get<Text>("Match Info/Score/Best/Value")->GetNode()->AddComponent<CountText>();
  coinsText = layout.Get<Text>("Match Info/Coins/Value")->GetNode()->AddComponent<CountText>();
  progressBar = layout.Find("Match Info/Stage Progress");
  stageProgressFill = layout.Get<Image>("Match Info/Stage Progress/Fill");
  progressBarFillHighlight = layout.Get<Image>("Match Info/Stage Progress/Highlight");
  progressStarIcon = layout.Find("Match Info/Stage Progress/Star");
  progressSkullIcon = layout.Find("Match Info/Stage Progress/Skull");
  reloadBarFill = layout.Get<Image>("Match Info/Reload/Fill");
  coinsTarget = layout.Get<RectTransform>("Match Info/Coins/Target");
  pauseButton = layout.Get<Button>("Match Info/Pause Button");
  pauseButton->onClick.Subscribe([this] { Pause(); });
  bossContainer = layout.Find("Boss");
  bossName = layout.Get<Text>("Boss/Name");
  bossHealthbarBase = layout.Find("Boss/Bar Base");
  bossHealthbar = layout.Find("Boss/Bar Base/Bar");
  classicStageClearedContainer = layout.Find("Stage Cleared");
  hudGroup = layout.Root()->GetComponent<CanvasGroup>();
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
  pauseBlocked_ = false;
  if (hudGroup) hudGroup->alpha = 1;
  auto* nameRect = bossName->GetNode()->GetComponent<RectTransform>();
  bossNamePosition_ = nameRect->AnchoredPosition();
  bossNameScale_ = bossName->GetNode()->LocalScale();
  bossContainer->SetActive(false);
  classicStageClearedContainer->SetActive(false);
  stageProgress_ = 0;
  progressBarVel_ = 0;
  if (stageProgressFill) stageProgressFill->fillAmount = 0;
  gameEndSubscription_ = TankGame::OnGameEnd.Subscribe([this](TankGame* game, GameMode mode) { return GameEndRoutine(game, mode); });
  gameBeginSubscription_ = TankGame::OnGameBegin.Subscribe([this](TankGame* game, GameMode mode) { return GameBeginRoutine(game, mode); });
  bossIntroSubscription_ = TankGame::OnBossIntro.Subscribe([this](TankGame* game, Enemy* boss) { return BossIntroRoutine(game, boss); });
  stageProgressSubscription_ = TankGame::OnSetStageProgress.Subscribe([this](float t) { stageProgress_ = t; });
}

void GameMenu::OnDisable() {
  TankGame::OnGameEnd.Unsubscribe(gameEndSubscription_);
  TankGame::OnGameBegin.Unsubscribe(gameBeginSubscription_);
  TankGame::OnBossIntro.Unsubscribe(bossIntroSubscription_);
  TankGame::OnSetStageProgress.Unsubscribe(stageProgressSubscription_);
  // A match torn down mid-intro must not leave the world frozen and silent.
  FreezeForIntro(false);
  classicStageClearedContainer->SetActive(false);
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
  // Silent pictures: the clip player draws from the game's random numbers, and a seeded match
  // must play the same whether coins fly or not. The pickup itself already sounds.
  AnimatedCurrencySettings s;
  // `this` alone fits the callable's own storage, so a burst allocates nothing; every flight
  // is cancelled when the HUD goes, before it could land on a HUD that is gone.
  s.onArrive = [this](int landed) { coinsInFlight_ = std::max(0, coinsInFlight_ - landed); };
  s.count = coins;
  s.countPerSprite = perSprite;
  s.icon = AnimatedCurrencyController::instance->coinSprite;
  s.fromViewportSpace = from;
  s.toViewportSpace = to;
  AnimatedCurrencyController::instance->AnimateCurrencies(s);
}

// ---- Game begin and end ----

Routine GameMenu::GameBeginRoutine(TankGame*, GameMode mode) {
  bossContainer->SetActive(false);
  otherThanBossContainer->SetActive(true);
  // The arena's own HUD decides what of the match's counters it shows.
  if (mode != GameMode::Arena && mode != GameMode::Arena2v2) {
    progressStarIcon->SetActive(mode == GameMode::Adventure);
    progressSkullIcon->SetActive(mode == GameMode::Classic);
    progressBar->SetActive(mode != GameMode::BossRush);
  }
  co_return;
}

Routine GameMenu::GameEndRoutine(TankGame* game, GameMode) {
  if (!game) co_return;
  if (game->playerTankContainer && game->playerTankContainer->CurrentHealth > 0) {
    game->SetToBossEndMusic();
    co_return;
  }
  if (hudGroup) hudGroup->alpha = 0;
  if (RevivePopup* offer = MenuController::GetMenu<RevivePopup>()) co_await offer->RunCountdown(game);
  if (game->State().allLivesUsed) co_await Wait::SecondsRealtime(1.5f);
  if (hudGroup) hudGroup->alpha = 1;
}

void GameMenu::Pause() {
  if (!TankGame::running || pauseBlocked_) return;
  MenuController::ShowMenu<PauseMenu>();
}

// ---- Boss ----

void GameMenu::ShowBossContainer(bool visible) { bossContainer->SetActive(visible); }
void GameMenu::ShowNonBossContainer(bool visible) { otherThanBossContainer->SetActive(visible); }

void GameMenu::SetBossHealthBar(Vehicle* boss) {
  if (boss) boss->SetHealthBar(bossHealthbar, bossHealthbarBase, true);
  else if (TankGame* game = TankGame::instance; game && game->BossOnField() && game->State().boss->vehicleContainer)
    game->State().boss->vehicleContainer->SetHealthBar(nullptr, nullptr, false);
}

void GameMenu::FreezeForIntro(bool frozen) {
  if (frozen == introFrozen_) return;
  introFrozen_ = frozen;
  AudioManager::SetGameAudioTo(frozen ? kSilent : 0);
  Time::timeScale = frozen ? 0.f : 1.f;
}

Routine GameMenu::BossIntroRoutine(TankGame* game, Enemy* boss) {
  if (!game || !boss || !boss->vehicleContainer) co_return;
  Ref<Vehicle> bossVehicle(boss->vehicleContainer.Get());
  // A boss finished off during its own intro ends it: the level end takes over the HUD.
  auto bossGone = [&bossVehicle] { return !bossVehicle || bossVehicle->CurrentHealth <= 0; };
  // The name waits off the right of the screen, a little larger than at its place.
  pauseBlocked_ = true;
  progressBar->SetActive(false);
  otherThanBossContainer->SetActive(false);
  bossContainer->SetActive(true);
  SetBossHealthBar(bossVehicle.Get());
  bossName->text = boss->settings ? boss->settings->name : "";
  const float screenWidth = GetNode()->GetComponent<RectTransform>()->Size().x;
  const Vec2 start = bossNamePosition_ + Vec2{2 * screenWidth, -kNameDrop};
  const Vec2 middle = bossNamePosition_ + Vec2{-kNameDrop, -kNameDrop};
  PlaceBossName(start, 1.2f);
  bossHealthbarBase->SetActive(false);

  // The boss drives in; the player's tank waits and the camera goes to meet it.
  co_await Wait::Seconds(1);
  if (!bossGone()) {
    otherThanBossContainer->SetActive(false);
    if (TankContainer* player = game->playerTankContainer.Get()) player->SetSpeed(0, 0);
    FollowVehicle(*game, bossVehicle.Get());
    co_await Wait::Seconds(1.5f);
  }
  // The world holds still while the name crosses in; the name runs on real time.
  if (!bossGone()) {
    FreezeForIntro(true);
    co_await SlideBossName(start, middle, 1.2f, 1.2f, 0.5f);
    co_await Wait::SecondsRealtime(1.5f);
    FreezeForIntro(false);
    co_await SlideBossName(middle, bossNamePosition_, 1.2f, 1, 0.5f);
    co_await Wait::Seconds(0.5f);
  }
  PlaceBossName(bossNamePosition_, 1);
  pauseBlocked_ = false;
  if (bossGone()) co_return;
  // The fight: the bar fills from empty as the boss's health shows on it.
  otherThanBossContainer->SetActive(true);
  bossHealthbarBase->SetActive(true);
  if (auto* fill = bossHealthbar->GetComponent<Image>()) fill->fillAmount = 0;
  FollowVehicle(*game, game->playerTankContainer.Get());
}

void GameMenu::PlaceBossName(Vec2 position, float scale) {
  bossName->GetNode()->GetComponent<RectTransform>()->SetAnchoredPosition(position);
  bossName->GetNode()->SetLocalScale(bossNameScale_ * scale);
}

Routine GameMenu::SlideBossName(Vec2 from, Vec2 to, float scaleFrom, float scaleTo, float seconds) {
  for (float t = 0; t < seconds; t += Time::unscaledDeltaTime) {
    const float k = Ease::InOutCirc.Evaluate(std::clamp(2 * t / seconds, 0.f, 1.f));
    PlaceBossName(from + (to - from) * k, scaleFrom + (scaleTo - scaleFrom) * k);
    co_await Wait::NextFrame();
  }
  PlaceBossName(to, scaleTo);
}

// ---- Classic stage cleared ----

void GameMenu::ToggleStageClearedText() {
  Node* banner = classicStageClearedContainer;
  if (banner->ActiveSelf()) {
    StartRoutine(ResizeElement(banner, 1, 0, 0.2f, true));
  } else {
    banner->SetLocalScale({0, 0, 1});
    banner->SetActive(true);
    StartRoutine(ResizeElement(banner, 0, 1, 0.4f, false));
  }
}

Routine GameMenu::ResizeElement(Ref<Node> element, float scaleFrom, float scaleTo, float seconds, bool hideAtEnd) {
  for (float t = 0; t < seconds && element; t += Time::unscaledDeltaTime) {
    const float s = scaleFrom + (scaleTo - scaleFrom) * Ease::InExpo.Evaluate(t / seconds);
    element->SetLocalScale({s, s, 1});
    co_await Wait::NextFrame();
  }
  if (!element) co_return;
  element->SetLocalScale({scaleTo, scaleTo, 1});
  if (hideAtEnd) element->SetActive(false);
}

// ---- Each frame ----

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

void GameMenu::UpdateProgressBar(float dt) {
  if (!stageProgressFill) return;
  const float target = std::clamp(stageProgress_, 0.f, 1.f);
  stageProgressFill->fillAmount = std::clamp(Vehicle::SmoothDamp(stageProgressFill->fillAmount, target, progressBarVel_, 0.5f, dt), 0.f, 1.f);
  if (!progressBarFillHighlight) return;
  // The tip rides the fill's end and glows while the bar moves.
  auto* fillRect = stageProgressFill->GetNode()->GetComponent<RectTransform>();
  auto* tip = progressBarFillHighlight->GetNode()->GetComponent<RectTransform>();
  const float fillLeft = fillRect->AnchoredPosition().x - fillRect->Size().x * 0.5f;
  const float barLeft = -progressBar->GetComponent<RectTransform>()->Size().x * 0.5f;
  tip->SetAnchoredPosition({fillLeft - barLeft + stageProgressFill->fillAmount * fillRect->Size().x, tip->AnchoredPosition().y});
  progressBarFillHighlight->color.a = std::clamp(std::abs(progressBarVel_ * 15), 0.f, 1.f);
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
  UpdateProgressBar(Time::deltaTime);
}

}  // namespace vt
