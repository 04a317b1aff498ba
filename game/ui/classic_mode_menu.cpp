/*
 * Shows a row per classic level and a boss-rush entry, and starts matches from them. Bind builds
 * the rows from the level data, and Refresh fills in locks, prices and scores each time the menu
 * is enabled and after a purchase. Starting a match has a fixed order: store the game mode (and
 * the level, for classic), hide this menu, then let MainMenu start the match.
 */
#include "game/ui/classic_mode_menu.h"

#include <string>

#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/match/shell_player_data.h"
#include "game/save/player_data_manager.h"
#include "game/ui/main_menu.h"

namespace vt {

// Levels count from 0 in the data and from 1 in the layout and on screen: index 0 binds
// "Levels/Level1". The layout therefore needs a node for each entry in `vars.levels`. Call this
// once, since a second call would append the rows and subscribe the buttons again.
void ClassicModeMenu::Bind(const Layout& layout) {
  const auto& vars = Variables::instance();
  for (int i = 0; i < static_cast<int>(vars.levels.size()); ++i) {
    const std::string name = "Levels/Level" + std::to_string(i + 1);
    ClassicModeButton b;
    b.level = i;
    b.button = layout.Get<Button>(name);
    b.scoreText = layout.Get<Text>(name + "/Score");
    b.unlockButton = layout.Get<Button>(name + "/Unlock");
    b.unlockPriceText = layout.Get<Text>(name + "/Unlock/Price");
    b.coinMultiplierText = layout.Get<Text>(name + "/Multiplier");
    layout.Get<Text>(name + "/Name")->text = Localisation::Get("Level", {{"LEVEL", std::to_string(i + 1)}});
    b.coinMultiplierText->text =
        Localisation::Get("CoinMultiplier", {{"AMOUNT", std::to_string(vars.levels[static_cast<size_t>(i)].coinsPerScore) + "X"}});
    b.button->onClick.Subscribe([this, i] { PlayLevel(i); });
    b.unlockButton->onClick.Subscribe([this, i] { TryUnlock(i); });
    levels.push_back(b);
  }
  bossRushButton = layout.Get<Button>("Boss Rush Button");
  bossRushFreeContainer = layout.Find("Boss Rush Button/Free");
  bossRushPayContainer = layout.Find("Boss Rush Button/Pay");
  bossRushPriceText = layout.Get<Text>("Boss Rush Button/Pay/Price");
  bossRushButton->onClick.Subscribe([this] { StartBossRush(); });
}

void ClassicModeMenu::OnEnable() { Refresh(); }

void ClassicModeMenu::Refresh() {
  const auto& vars = Variables::instance();
  for (ClassicModeButton& b : levels) {
    const bool locked = PlayerDataManager::LevelLocked(b.level);
    b.unlockButton->GetNode()->SetActive(locked);
    b.unlockPriceText->text = std::to_string(vars.levels[static_cast<size_t>(b.level)].price);
    b.scoreText->GetNode()->SetActive(!locked);
    b.scoreText->text = std::to_string(ShellPlayerData::Get().GetLeaderboardScore(b.level));
  }
  const bool free = PlayerDataManager::IsNextBossRushFree();
  bossRushFreeContainer->SetActive(free);
  bossRushPayContainer->SetActive(!free);
  bossRushPriceText->text = std::to_string(vars.bossRushCost.amount);
}

// Tapping a locked level leads to its purchase instead. Buying only refreshes the rows, so the
// player taps again to play.
void ClassicModeMenu::PlayLevel(int level) {
  if (PlayerDataManager::LevelLocked(level)) {
    TryUnlock(level);
    return;
  }
  ShellPlayerData::Get().SetSelectedGameMode(GameMode::Classic);
  PlayerDataManager::SetSelectedLevel(level, GameMode::Classic);
  MenuController::HideMenu<ClassicModeMenu>();
  MainMenu::StartMatch();
}

void ClassicModeMenu::TryUnlock(int level) {
  const int price = Variables::instance().levels[static_cast<size_t>(level)].price;
  PlayerDataManager::OnTransaction(CurrencyType::Coins, price, [this, level] {
    PlayerDataManager::UnlockLevel(level);
    // The coins just spent are shown in the top bar too, which Refresh does not touch.
    if (MenuController::instance) MenuController::instance->UpdateTopMenu();
    Refresh();
  });
}

void ClassicModeMenu::StartBossRush() {
  // Runs directly when the next run is free, otherwise as the callback of the payment.
  auto start = [this] {
    // A paid entry stays valid until a boss rush actually begins; the match clears it.
    PlayerDataManager::SetNextBossRushFree(true);
    Refresh();
    ShellPlayerData::Get().SetSelectedGameMode(GameMode::BossRush);
    MenuController::HideMenu<ClassicModeMenu>();
    MainMenu::StartMatch();
  };
  if (PlayerDataManager::IsNextBossRushFree()) start();
  else PlayerDataManager::OnTransaction(Variables::instance().bossRushCost, start);
}

}  // namespace vt
