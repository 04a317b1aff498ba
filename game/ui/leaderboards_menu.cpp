/*
 * Shows one leaderboard at a time, chosen by tab, in a fixed number of rows plus a separate one
 * for the player. Select marks the tab, blanks the rows and asks the platform for the board; the
 * reply comes through a callback, and Show fills the rows or leaves a status message. The chosen
 * board is remembered, so enabling the menu again fetches the same one.
 */
#include "game/ui/leaderboards_menu.h"

#include <string>

#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/platform/platform_manager.h"

namespace vt {
namespace {

void BindRow(const Layout& layout, const std::string& name, LeaderboardsMenu::Row& row) {
  row.node = layout.Find(name);
  row.highlight = layout.Find(name + "/Highlight");
  row.rank = layout.Get<Text>(name + "/Rank");
  row.name = layout.Get<Text>(name + "/Name");
  row.score = layout.Get<Text>(name + "/Score");
}

std::string BoardTerm(LeaderboardID id) { return "Leaderboard" + std::string(EnumName(id)); }

}  // namespace

void LeaderboardsMenu::Bind(const Layout& layout) {
  // Tabs in play order: the five levels, then boss rush and the adventure.
  for (int i = 0; i < kBoards; ++i) {
    const std::string name = "Tabs/Tab" + std::to_string(i + 1);
    // The tab's position is the board's enum value (Tab1 is value 0), so the layout's tabs must
    // follow the enum's order.
    const auto id = static_cast<LeaderboardID>(i);
    tabs[static_cast<size_t>(i)] = layout.Get<Button>(name);
    tabMarks[static_cast<size_t>(i)] = layout.Find(name + "/Selected");
    layout.Get<Text>(name + "/Caption")->text = Localisation::Get(BoardTerm(id));
    tabs[static_cast<size_t>(i)]->onClick.Subscribe([this, id] { Select(id); });
  }
  for (int i = 0; i < kRows; ++i) BindRow(layout, "Rows/Row" + std::to_string(i + 1), rows[static_cast<size_t>(i)]);
  BindRow(layout, "Own", own);
  boardText = layout.Get<Text>("Board");
  statusText = layout.Get<Text>("Status");
  layout.Get<Button>("Close Button")->onClick.Subscribe([] { MenuController::HideMenu<LeaderboardsMenu>(); });
}

void LeaderboardsMenu::OnEnable() { Select(board); }

void LeaderboardsMenu::Select(LeaderboardID id) {
  board = id;
  for (int i = 0; i < kBoards; ++i) tabMarks[static_cast<size_t>(i)]->SetActive(i == static_cast<int>(id));
  boardText->text = Localisation::Get(BoardTerm(id));
  statusText->text = Localisation::Get("LeaderboardLoading");
  statusText->GetNode()->SetActive(true);
  // Hidden at once, so the previous board's scores don't stand under the new title while loading.
  for (Row& r : rows) r.node->SetActive(false);
  own.node->SetActive(false);
  PlatformManager* platform = PlatformManager::Instance();
  if (!platform) return Show(false, {}, std::nullopt);
  // Each request takes a new number, and a reply counts only while its number is the latest. If
  // one tab asks as 5 and the next as 6, a late reply to 5 is dropped.
  const int asked = ++request_;
  Ref<LeaderboardsMenu> self(this);
  platform->FetchLeaderboard(TankLeaderboard::GetLeaderboard(id), kRows, [self, asked](const PlatformManager::Board& b) {
    if (self && self->request_ == asked) self->Show(b.ok, b.rows, b.player);
  });
}

void LeaderboardsMenu::Fill(Row& row, const LeaderboardRow& line) {
  row.node->SetActive(true);
  row.highlight->SetActive(line.own);
  row.rank->text = std::to_string(line.rank) + ".";
  row.name->text = line.name;
  row.score->text = std::to_string(line.score);
}

void LeaderboardsMenu::Show(bool ok, const std::vector<LeaderboardRow>& list, const std::optional<LeaderboardRow>& player) {
  // A reply can arrive after the menu was closed; enabling it again runs Select, which asks anew.
  if (!GetNode()->ActiveInHierarchy()) return;
  statusText->GetNode()->SetActive(!ok || list.empty());
  statusText->text = Localisation::Get(ok ? "LeaderboardEmpty" : "LeaderboardOffline");
  bool ownListed = false;
  for (int i = 0; i < kRows; ++i) {
    Row& r = rows[static_cast<size_t>(i)];
    if (!ok || i >= static_cast<int>(list.size())) {
      r.node->SetActive(false);
      continue;
    }
    Fill(r, list[static_cast<size_t>(i)]);
    ownListed = ownListed || list[static_cast<size_t>(i)].own;
  }
  own.node->SetActive(false);
  // The separate row appears only when none of the rows just filled is the player's own, so the
  // player isn't shown twice.
  if (ok && player && !ownListed) Fill(own, *player);
}

}  // namespace vt
