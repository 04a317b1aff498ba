/*
 * Runs the loading pass behind the full-screen overlay and keeps the flags other code polls about
 * it. ReloadGame, or Start for the first pass, launches StartRoutine, which waits for player data
 * and arena opponents, swaps the "Game" scene, calls OnFinish and fades out. Progress goes into
 * loadingProgress, and Update copies it to the bar while a pass runs. The state is static, so
 * callers can use it before the overlay exists, and isLoading_ keeps ReloadGame from starting a
 * second pass. Cancelling and running out of waiting time both end in a fresh pass back to the
 * menu.
 */
#include "game/shell/loading_screen.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/match/loading_passes.h"
#include "game/match/match_shell.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/online/online_services.h"

namespace vt {

namespace {
void Show(Node* n, bool on) {
  if (n) n->SetActive(on);
}

class LoadingScreenPasses final : public LoadingPasses {
 public:
  void ReloadGame(std::function<void()> onFinish) override { LoadingScreen::ReloadGame(std::move(onFinish)); }
  bool IsLoading() const override { return LoadingScreen::IsLoading(); }
  bool OverlayShown() const override {
    auto* overlay = LoadingScreen::instance ? LoadingScreen::instance->canvasGroup : nullptr;
    return overlay && overlay->GetNode()->ActiveInHierarchy();
  }
  bool MenuLoading() const override { return LoadingScreen::MenuLoading(); }
  void AddProgress(float share) override { LoadingScreen::AddProgress(share); }
  Routine FadeIn() override { return LoadingScreen::FadeIn(); }
  Routine FadeOut() override { return LoadingScreen::FadeOut(); }
  void HideNow() override { LoadingScreen::HideNow(); }
  Routine LoadMenu() override { return LoadingScreen::LoadMenu(); }
  // The load has to run as a routine of some component, so without a loading screen the request is
  // dropped.
  void StartMenuLoad() override {
    if (LoadingScreen::instance) LoadingScreen::instance->StartRoutine(LoadingScreen::LoadMenu());
  }
};
}  // namespace

void LoadingScreen::InstallPasses() { LoadingPasses::Set(std::make_shared<LoadingScreenPasses>()); }

// These statics outlive the world and its components, so a new app in the same process would
// otherwise start with the old app's flags and completion action.
void LoadingScreen::ResetStatics() {
  instance = nullptr;
  OnFinish = nullptr;
  opponents = nullptr;
  pendingProgress_ = 0;
  continueBar_ = false;
  isLoading_ = false;
  menuLoaded_ = false;
  menuLoading_ = false;
  lastPassSeconds_ = 0;
  passCount_ = 0;
}

// The first screen to wake becomes the instance, and only that one takes over the pending
// progress. The pending sum is unclamped, so it is limited to 0..1 here.
void LoadingScreen::Awake() {
  if (!instance) instance = this;
  loadingProgress = 0;
  if (instance == this && pendingProgress_ > 0) {
    loadingProgress = Mathf::Clamp01(pendingProgress_);
    pendingProgress_ = 0;
  }
}

void LoadingScreen::Start() { loadingRoutine = Component::StartRoutine(FirstFrame()); }

void LoadingScreen::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// Waits one frame before the first pass, then replaces the handle stored by Start, so that
// OnCancel stops the pass itself and not this finished starter. It bypasses ReloadGame, which
// would set the bar back to 0 and lose progress gathered during start-up.
Routine LoadingScreen::FirstFrame() {
  co_await Wait::NextFrame();
  loadingRoutine = Component::StartRoutine(StartRoutine());
}

void LoadingScreen::Update() {
  if (isLoading_ && loadingProgressImage) loadingProgressImage->fillAmount = loadingProgress;
}

// Without a bar image this falls back to loadingProgress, so the pass's wait for a full bar can
// still end.
float LoadingScreen::ProgressFill() const { return loadingProgressImage ? loadingProgressImage->fillAmount : loadingProgress; }

void LoadingScreen::AddProgress(float value) {
  // Contributions made before the overlay exists are applied when it is created.
  if (!instance) {
    pendingProgress_ += value;
    return;
  }
  instance->loadingProgress = Mathf::Clamp01(instance->loadingProgress + value);
}

// The running check comes first because overwriting OnFinish would take the completion away from
// the pass under way. continueBar_ counts for one pass only and is cleared as soon as it is read.
void LoadingScreen::ReloadGame(std::function<void()> onFinish) {
  if (isLoading_ || !instance) return;
  OnFinish = std::move(onFinish);
  if (!continueBar_) instance->loadingProgress = 0;
  continueBar_ = false;
  instance->loadingRoutine = instance->Component::StartRoutine(instance->StartRoutine());
}

void LoadingScreen::OpenShopOnLoad(int section) {
  if (menuLoaded_) {
    MatchShell::Get().OpenShop(section);
  } else {
    OnFinish = [section] { MatchShell::Get().OpenShop(section); };
  }
}

// The canvas group sits on a child node, so hiding the overlay leaves this component's own node
// active and its routines can go on.
void LoadingScreen::SetOverlay(bool on, float alpha) {
  if (!canvasGroup) return;
  canvasGroup->GetNode()->SetActive(on);
  canvasGroup->alpha = alpha;
}

void LoadingScreen::HideNow() {
  if (instance) instance->SetOverlay(false, 0);
}

void LoadingScreen::ShowCaptions(GameMode mode, bool cancelButton) {
  Show(loadingText, !IsArena(mode));
  Show(waitingForOpponentText, mode == GameMode::Arena);
  Show(waitingForPlayersText, mode == GameMode::Arena2v2);
  if (cancelWaitingForOpponentButton) cancelWaitingForOpponentButton->GetNode()->SetActive(cancelButton);
}

// One pass from overlay on to overlay off. The mode is read once at the top, so a later change of
// the selected mode does not alter this pass.
Routine LoadingScreen::StartRoutine() {
  auto& data = ShellPlayerData::Get();
  const GameMode m = data.SelectedGameMode();
  ++passCount_;
  // The overlay, with the captions of the mode.
  const double start = Time::time;
  isLoading_ = true;
  Show(loadingText, m == GameMode::Adventure);
  Show(waitingForOpponentText, m == GameMode::Arena);
  Show(waitingForPlayersText, m == GameMode::Arena2v2);
  for (Image* logo : logos)
    if (logo) logo->GetNode()->SetActive(m == GameMode::Adventure);
  for (Image* part : gameLogoParts)
    if (part) part->SetNativeSize();
  const bool arena = IsArena(m);
  if (cancelWaitingForOpponentButton) {
    cancelWaitingForOpponentButton->GetNode()->SetActive(arena);
    if (arena) {
      // The button outlives the pass, so old handlers are cleared first; otherwise one click after
      // several arena passes would cancel several times.
      cancelWaitingForOpponentButton->onClick.Clear();
      cancelWaitingForOpponentButton->onClick.Subscribe([this, m] { OnCancel(m); });
    }
  }
  SetOverlay(true, 1);
  // The player data.
  co_await Wait::NextFrame();
  while (!data.IsInitialized()) co_await Wait::NextFrame();
  AddProgress(0.1f);
  data.Save();
  if (arena) {
    co_await WaitForOpponents(m);
    // The wait ends on arrival or on timeout, so the result is checked again. OnOpponentsMissing
    // has already started a new pass, and this one must not go on to touch the scenes.
    if (!(opponents && opponents->HasOpponents(m))) {
      OnOpponentsMissing(m);
      co_return;
    }
  }
  AddProgress(0.1f);
  // From here the scenes change, so cancelling is no longer offered.
  if (cancelWaitingForOpponentButton) {
    cancelWaitingForOpponentButton->onClick.Clear();
    cancelWaitingForOpponentButton->GetNode()->SetActive(false);
  }
  World& world = *World::Current();
  // "Game" is unloaded before it is loaded again, so each match starts from a newly built scene.
  // With TankGame::running false the pass ends with no match scene.
  if (world.IsLoaded("Game")) {
    AsyncOperation op = world.UnloadScene("Game");
    while (!op.IsDone()) co_await Wait::NextFrame();
  }
  AddProgress(0.1f);
  if (TankGame::running) {
    AsyncOperation op = world.LoadSceneAdditive("Game");
    while (!op.IsDone()) co_await Wait::NextFrame();
    AddProgress(0.2f);
  }
  // The caller's completion, or on the very first start a match straight away.
  bool firstRun = false;
  // A set completion wins over the first-start match. On a first start running becomes true only
  // after the load step above, so this pass loads no match and the second one does.
  if (OnFinish) {
    OnFinish();
  } else if (data.AppJustStarted() && !data.BeenInAppBefore()) {
    data.SetAppJustStarted(false);
    data.SetSelectedGameMode(GameMode::Adventure);
    TankGame::running = true;
    firstRun = true;
  }
  // The overlay stays at least one second (game clock).
  const double elapsed = Time::time - start;
  if (elapsed < 1) co_await Wait::SecondsRealtime(static_cast<float>(1 - elapsed));
  Time::timeScale = 1;
  // A first start's two passes share one bar: the first leaves it where it got to and the
  // second goes on from there, so it only ever moves forward.
  if (!firstRun) {
    // isLoading_ must still be true here: Update copies progress to the bar only while it is, and
    // this loop would otherwise wait for ever on a bar that never fills.
    AddProgress(1);
    while (ProgressFill() < 0.99f) co_await Wait::NextFrame();
  }
  lastPassSeconds_ = Time::time - start;
  isLoading_ = false;
  // isLoading_ is already false, or ReloadGame would drop the second pass. Counting only the steps
  // shown, start-up gives 0.15 + 0.05 and the first pass 0.3, so the bar stands at 0.5; the second
  // pass adds 0.3 + 0.2 and reaches 1.
  if (firstRun) {
    continueBar_ = true;
    ReloadGame([] { MatchShell::Get().ShowMainMenu(false); });
  } else {
    co_await FadeOutRoutine();
  }
}

// Arena opponents: the pass asks again whenever no request is out, until they arrive, the
// player cancels, or the wait runs out (a backend that never answers must not hold the
// player on the overlay for ever).
Routine LoadingScreen::WaitForOpponents(GameMode mode) {
  const double start = Time::unscaledTime;
  while (!(opponents && opponents->HasOpponents(mode)) && Time::unscaledTime - start < opponentWaitSeconds) {
    // A source that answers inside Request, such as LocalArenaOpponents, satisfies the loop's
    // check on the next frame.
    if (opponents && !opponents->IsRequesting()) opponents->Request(mode);
    co_await Wait::NextFrame();
  }
}

// OnCancel goes first because its ReloadGame sets OnFinish; the action here wraps that one, so the
// mode is restored and the menu shown before the popup opens. The new pass waits at least a frame
// before it reads OnFinish, so the swap is in time.
void LoadingScreen::OnOpponentsMissing(GameMode previous) {
  Log::Info("no arena opponents after {} s; back to the menu", opponentWaitSeconds);
  OnCancel(previous);
  OnFinish = [previous, then = std::move(OnFinish)] {
    if (then) then();
    OnlineServices::FrontEnd().OpenNeedToBeOnlinePopup();
  };
}

// Ends the pass and starts one to the menu. isLoading_ is cleared or ReloadGame would refuse, and
// Adventure is selected so the new pass does not wait for opponents again. The player's own mode
// comes back in the completion.
void LoadingScreen::OnCancel(GameMode previous) {
  StopRoutine(loadingRoutine);
  isLoading_ = false;
  TankGame::running = false;
  ShellPlayerData::Get().SetSelectedGameMode(GameMode::Adventure);
  ReloadGame([previous] {
    ShellPlayerData::Get().SetSelectedGameMode(previous);
    MatchShell::Get().ShowGarage(false);
    MatchShell::Get().ShowMainMenu(true);
  });
}

Routine LoadingScreen::FadeIn() {
  if (instance) co_await instance->FadeInRoutine();
}

Routine LoadingScreen::FadeOut() {
  if (instance) co_await instance->FadeOutRoutine();
}

// Fades over a quarter of a second of unscaled time, so it also works while the game is paused; at
// 0.1 s alpha is 4 * 0.1 = 0.4. The final assignment makes up for the last frame rarely landing on
// exactly 0.25 s.
Routine LoadingScreen::FadeInRoutine() {
  const GameMode mode = ShellPlayerData::Get().SelectedGameMode();
  ShowCaptions(mode, IsArena(mode));
  SetOverlay(true, 0);
  const double start = Time::unscaledTime;
  while (true) {
    const float t = static_cast<float>(Time::unscaledTime - start);
    if (t >= 0.25f) break;
    if (canvasGroup) canvasGroup->alpha = Mathf::Lerp(0, 1, 4 * t);
    co_await Wait::NextFrame();
  }
  if (canvasGroup) canvasGroup->alpha = 1;
}

Routine LoadingScreen::FadeOutRoutine() {
  const double start = Time::unscaledTime;
  while (true) {
    const float t = static_cast<float>(Time::unscaledTime - start);
    if (t >= 0.25f) break;
    if (canvasGroup) canvasGroup->alpha = Mathf::Lerp(1, 0, 4 * t);
    co_await Wait::NextFrame();
  }
  SetOverlay(false, 0);
}

// Needs no loading screen instance. The builder check comes before menuLoading_ is set, so a
// missing scene cannot leave that flag stuck on, and success is read from the world after the
// load.
Routine LoadingScreen::LoadMenu() {
  World* world = World::Current();
  if (!world || world->IsLoaded("Menu")) co_return;
  menuLoaded_ = false;
  if (!world->HasSceneBuilder("Menu")) {
    Log::Error("loading the menu failed: no scene \"Menu\"");
    co_return;
  }
  menuLoading_ = true;
  AsyncOperation op = world->LoadSceneAdditive("Menu");
  while (!op.IsDone()) co_await Wait::NextFrame();
  menuLoading_ = false;
  menuLoaded_ = world->IsLoaded("Menu");
  if (!menuLoaded_) Log::Error("loading the menu failed");
}

void LoadingScreen::LoadIfNotLoaded() {
  World* world = World::Current();
  if (!world || world->IsLoaded("Loading")) return;
  try {
    world->LoadSceneAdditive("Loading");
  } catch (const std::exception& e) {
    Log::Error("loading the loading screen failed: {}", e.what());
  }
}

}  // namespace vt
