#include "game/ui/front_end.h"

#include <functional>
#include <string_view>

#include "engine/core/log.h"
#include "game/audio/audio_manager.h"
#include "game/audio/audio_map.h"
#include "game/audio/music_manager.h"
#include "engine/core/node.h"
#include "engine/platform/device_settings.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/platform/localisation.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/match/loading_passes.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "engine/ui/ui_build.h"
#include "game/results/game_end_menu.h"
#include "game/ui/touch_button.h"
#include "game/vehicles/match_markers.h"
#include "game/vehicles/touch_screen_controller.h"

namespace vt {

namespace {
const Color kOutline = Color::Bytes(12, 12, 20);
const Color kGold = Color::Bytes(255, 196, 61);
const Color kPanel = Color::Bytes(30, 38, 60, 235);

TouchButton* HoldButton(Node* parent, const char* name, const char* action, const char* glyph, Vec2 anchor, Vec2 position,
                        Vec2 size) {
  // Translucent round pads: the match must stay visible under the player's thumbs. Where they
  // sit and how faint they are is data.
  const MatchMarkers::TouchPads& look = MatchMarkers::Get().touchPads;
  const MatchMarkers::TouchPads::Pad pad = look.Get(name, {anchor, position, size});
  anchor = pad.anchor;
  position = pad.position;
  size = pad.size;
  Image* ring = UiBuild::Panel(parent, name, anchor, position, size, look.ring, size.y * 0.5f);
  Image* face = UiBuild::Panel(ring->GetNode(), "Face", {0.5f, 0.5f}, {0, 0}, size - Vec2{12, 12}, look.face,
                               (size.y - 12) * 0.5f);
  face->raycastTarget = false;
  const int glyphSize = static_cast<int>(size.y * (std::string_view(glyph).size() > 1 ? 0.24f : 0.45f));
  UiBuild::Label(ring->GetNode(), "Glyph", glyph, glyphSize, Color(1, 1, 1, look.glyphAlpha));
  auto* b = ring->GetNode()->AddComponent<TouchButton>();
  b->action = action;
  return b;
}

void BuildMenu(Scene& scene) {
  Node* root = Node::Create("Menu", scene);
  root->AddComponent<RectTransform>()->Stretch();
  root->AddComponent<Canvas>()->sortingOrder = 10;
  auto* controller = root->AddComponent<MenuController>();

  // Main menu: the title and one big play button.
  Node* main = UiBuild::Stretch(root, "Main Menu")->GetNode();
  controller->mainMenu = main;
  // Behind the menu: the first level's evening sky and hills.
  for (const char* art : {"levels/level1/sky", "levels/level1/layer0", "levels/level1/layer1", "levels/level1/layer2"}) {
    auto* backdrop = UiBuild::Stretch(main, art)->GetNode()->AddComponent<Image>();
    backdrop->sprite = Sprite::Load(art);
    backdrop->raycastTarget = false;
  }
  Image* badge = UiBuild::Panel(main, "Title Badge", {0.5f, 0.5f}, {0, 150}, {560, 140}, kOutline, 36);
  Image* face = UiBuild::Panel(badge->GetNode(), "Face", {0.5f, 0.5f}, {0, 0}, {540, 120}, kGold, 30);
  UiBuild::Label(face->GetNode(), "Title", "VANTORRA", 84, kOutline);
  Image* playBack = UiBuild::Panel(main, "Play Shadow", {0.5f, 0.5f}, {0, -60}, {340, 120}, kOutline, 40);
  controller->playButton = UiBuild::TextButton(playBack->GetNode(), "Play Button", Localisation::Get("Play"),
                                               {0.5f, 0.5f}, {0, 4}, {324, 104}, Color::Bytes(76, 175, 80));
  controller->playButton->onClick.Subscribe([controller] { controller->Play(); });
  main->SetActive(false);

  // In-game menu: the four hold buttons.
  Node* game = UiBuild::Stretch(root, "Game Menu")->GetNode();
  controller->gameMenu = game;
  auto* touch = game->AddComponent<TouchScreenController>();
  controller->touchController = touch;
  touch->buttonLeft = HoldButton(game, "Left Button", "Left", "<", {0, 0}, {110, 110}, {150, 150});
  touch->buttonRight = HoldButton(game, "Right Button", "Right", ">", {0, 0}, {290, 110}, {150, 150});
  touch->buttonShoot = HoldButton(game, "Fire Button", "Fire", "FIRE", {1, 0}, {-120, 110}, {170, 170});
  TouchButton* booster = HoldButton(game, "Booster Button", "Booster", "B", {1, 0}, {-300, 90}, {120, 120});
  touch->buttonBooster = booster;
  touch->boosterButton = booster->GetNode();
  booster->GetNode()->SetActive(false);
  game->AddComponent<GameMenu>()->controller = touch;
  game->SetActive(false);

  // Results, over the match at its end; their back button is a loading pass to the main menu.
  GameEndMenu* results = GameEndMenu::Create(root);
  results->reloadGame = [](std::function<void()> done) {
    LoadingPasses::Get().ReloadGame([done = std::move(done)] {
      MatchShell::Get().ShowMainMenu(true);
      if (done) done();
    });
  };
}
}  // namespace

void FrontEnd::RegisterMenuScene(World& world) { world.RegisterScene("Menu", BuildMenu); }

void FrontEnd::ShowMainMenu(bool visible) {
  if (MenuController::instance && MenuController::instance->mainMenu) MenuController::instance->mainMenu->SetActive(visible);
  if (visible) CrossFadeToMenuMusic(1);
}

void FrontEnd::ShowGarage(bool) {}

void FrontEnd::ShowGameMenu(bool visible) {
  if (MenuController::instance && MenuController::instance->gameMenu) MenuController::instance->gameMenu->SetActive(visible);
}

bool FrontEnd::MenuControllerExists() const { return MenuController::instance != nullptr; }
bool FrontEnd::MenuControllerExists() { return MenuController::instance != nullptr; }

void FrontEnd::CrossFadeToGameMusic(float seconds, bool stopMenuMusic) {
  if (MusicManager::instance) MusicManager::CrossFadeToGame(seconds, stopMenuMusic);
}

void FrontEnd::CrossFadeToMenuMusic(float seconds) {
  if (MusicManager::instance) MusicManager::CrossFadeToMenu(seconds, true);
}

void FrontEnd::SetMusicTo(float decibels) { AudioManager::SetMusicTo(decibels); }

void FrontEnd::PlayEffectAt(std::string_view sound, Vec3 position) {
  AudioMap::PlayClipAt(sound, position, AudioMap::Effects());
}

bool FrontEnd::ShowResults(int highscore, int oldXp, int score, int coins, bool bossDefeated) {
  if (!GameEndMenu::instance) return false;
  GameEndMenu::instance->Init(highscore, oldXp, score, coins, bossDefeated);
  return true;
}

bool FrontEnd::IsMainMenuOrGarageVisible() {
  return MenuController::instance && MenuController::instance->mainMenu && MenuController::instance->mainMenu->ActiveInHierarchy();
}

void FrontEnd::OpenOutOfCurrencyPopup(CurrencyType currency) {
  Log::Info("not enough {}", currency == CurrencyType::Coins ? "coins" : "gems");
}

void FrontEnd::LoadMenu() {
  // The loading overlay owns the load, so it ends with the overlay's scene and not before.
  LoadingPasses::Get().StartMenuLoad();
}

bool FrontEnd::IsLoading() { return LoadingPasses::Get().MenuLoading(); }

void FrontEnd::AddLoadingProgress(float share) { LoadingPasses::Get().AddProgress(share); }

void FrontEnd::SetSoundOn(bool on) { DeviceSettings::SetInt("audioOn", on ? 1 : 0); }

std::string FrontEnd::Term(std::string_view key) { return Localisation::Get(key); }

void MenuController::Awake() { instance = this; }

void MenuController::Start() {
  // A returning player lands on the main menu; a first start goes straight into a match.
  const bool returning = ShellPlayerData::Get().BeenInAppBefore();
  if (mainMenu) mainMenu->SetActive(returning);
  if (returning && MusicManager::instance) MusicManager::CrossFadeToMenu(1, true);
}

void MenuController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void MenuController::Play() {
  if (LoadingPasses::Get().IsLoading()) return;
  ShellPlayerData::Get().SetSelectedGameMode(GameMode::Adventure);
  TankGame::running = true;
  LoadingPasses::Get().ReloadGame([this] {
    if (mainMenu) mainMenu->SetActive(false);
    TankGame::running = true;
  });
}

void GameMenu::OnEnable() {
  if (controller) TankGame::AddPlayerController(controller);
}

}  // namespace vt
