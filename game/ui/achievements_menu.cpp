/*
 * Builds a list of achievements from the game's configuration and shows it six rows at a time.
 * Progress merges saved counters with the platform's unlock state; Refresh stores that list in
 * shown_, then fills the rows, the summary and the page buttons from it. Bind must have found the
 * widgets before Refresh runs, as they are used without checks. Opening the menu draws at once
 * from what is known and again when the platform's answer arrives.
 */
#include "game/ui/achievements_menu.h"

#include <algorithm>

#include "engine/platform/localisation.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/platform/platform_manager.h"
#include "game/save/player_data_manager.h"

namespace vt {
namespace {

// Without a platform manager everything counts as locked, so the list still works and shows the
// saved counters alone.
bool Unlocked(AchievementID id) {
  const PlatformManager* platform = PlatformManager::Instance();
  return platform && platform->IsUnlocked(TankAchievement::GetAchievement(id));
}

// "Achievement" and the enumeration's name ("AchievementGiantSlayer").
std::string NameTerm(AchievementID id) { return std::string("Achievement").append(EnumName(id)); }

int BestScore() {
  int best = 0;
  for (int i = 0; i < static_cast<int>(EnumInfo<LeaderboardID>::names.size()); ++i)
    best = std::max(best, PlayerDataManager::GetLeaderboardScore(static_cast<LeaderboardID>(i)));
  return best;
}

}  // namespace

// Sources are added from the most specific to the least. The first entry for an id wins, so the
// closing loop over the whole enumeration must stay last: run earlier, it would claim the ids with
// its plain "AchievementOtherInfo" text and hide the rank, score and streak counters.
std::vector<AchievementProgress> AchievementsMenu::Progress() {
  const Variables& v = Variables::instance();
  std::vector<AchievementProgress> list;
  auto add = [&](int id, int have, int need, std::string term, std::string parameter = {}, std::string value = {}) {
    // Configuration entries with no achievement carry an id of zero or less and are skipped.
    if (id <= 0) return;
    for (const auto& p : list)
      if (p.id == static_cast<AchievementID>(id)) return;
    // A need below 1 is raised to 1, because Refresh divides by it.
    AchievementProgress p{static_cast<AchievementID>(id), false, have, std::max(1, need), std::move(term),
                          std::move(parameter), std::move(value)};
    p.unlocked = Unlocked(p.id);
    // An unlocked entry shows a full bar even when this save's counter is lower. The reverse does
    // not hold: XP 700 towards 500 is clamped to 500 / 500 but stays locked until the platform
    // reports it.
    if (p.unlocked) p.have = p.need;
    p.have = std::clamp(p.have, 0, p.need);
    list.push_back(std::move(p));
  };
  const int xp = PlayerDataManager::GetXP();
  for (const Rank& r : v.ranks) add(r.achievement, xp, r.xp, "AchievementRankInfo", "RANK", r.name);
  const int best = BestScore();
  for (const ScoreAchievement& s : v.scoreAchievements)
    add(s.achievement, best, s.score, "AchievementScoreInfo", "SCORE", std::to_string(s.score));
  for (const EnemyTank& e : v.enemies) add(e.achievement, 0, 1, "AchievementBossInfo", "BOSS", e.name);
  for (const WinStreakAchievement& w : v.winStreakAchievements)
    add(w.achievement, PlayerDataManager::GetBestWinStreak(w.mode), w.streak,
        w.mode == GameMode::Arena2v2 ? "AchievementTeamStreakInfo" : "AchievementStreakInfo", "COUNT",
        std::to_string(w.streak));
  // The rest have no counter: they are reached or not.
  for (int id = 1; id < static_cast<int>(EnumInfo<AchievementID>::names.size()); ++id)
    add(id, 0, 1, "AchievementOtherInfo");
  return list;
}

void AchievementsMenu::Bind(const Layout& layout) {
  for (int i = 0; i < kRows; ++i) {
    // The layout counts rows from 1, the array from 0: rows[0] is "Rows/Row1".
    const std::string name = "Rows/Row" + std::to_string(i + 1);
    Row& r = rows[static_cast<size_t>(i)];
    r.node = layout.Find(name);
    r.icon = layout.Get<Image>(name + "/Icon");
    r.name = layout.Get<Text>(name + "/Name");
    r.info = layout.Get<Text>(name + "/Info");
    r.fill = layout.Get<Image>(name + "/Bar/Fill");
    r.progress = layout.Get<Text>(name + "/Progress");
  }
  // The two pictures of the mark come from the layout's own nodes.
  unlockedSprite_ = layout.Get<Image>("Marks/Unlocked")->sprite;
  lockedSprite_ = layout.Get<Image>("Marks/Locked")->sprite;
  summaryText = layout.Get<Text>("Summary");
  pageText = layout.Get<Text>("Pages/Page");
  previousButton = layout.Get<Button>("Pages/Previous");
  nextButton = layout.Get<Button>("Pages/Next");
  previousButton->onClick.Subscribe([this] { Turn(-1); });
  nextButton->onClick.Subscribe([this] { Turn(1); });
  layout.Get<Button>("Close Button")->onClick.Subscribe([] { MenuController::HideMenu<AchievementsMenu>(); });
}

void AchievementsMenu::OnEnable() {
  // Each opening starts on the first page; the later refresh after the fetch keeps whatever page
  // the player has turned to.
  page = 0;
  Refresh();
  // The account may hold unlocks from another install: show them once they come.
  if (PlatformManager* platform = PlatformManager::Instance()) {
    // The answer can come after the menu has closed or gone, so the callback holds a Ref and tests
    // it before drawing.
    Ref<AchievementsMenu> self(this);
    platform->FetchAchievements([self] {
      if (self && self->GetNode()->ActiveInHierarchy()) self->Refresh();
    });
  }
}

void AchievementsMenu::Turn(int pages) {
  // Rounds up to whole pages: 13 entries give (13 + 5) / 6 = 3. An empty list still counts as one
  // page, which keeps the clamp's upper bound at 0.
  const int count = std::max(1, (static_cast<int>(shown_.size()) + kRows - 1) / kRows);
  page = std::clamp(page + pages, 0, count - 1);
  Refresh();
}

void AchievementsMenu::Refresh() {
  shown_ = Progress();
  const int total = static_cast<int>(shown_.size());
  const int unlocked = static_cast<int>(std::count_if(shown_.begin(), shown_.end(), [](const auto& p) { return p.unlocked; }));
  const int pages = std::max(1, (total + kRows - 1) / kRows);
  // The list has just been rebuilt and may be shorter than before, so the page is brought back
  // into range before it is used as an index.
  page = std::clamp(page, 0, pages - 1);
  summaryText->text = Localisation::Get("AchievementsUnlocked", {{"COUNT", std::to_string(unlocked)}, {"TOTAL", std::to_string(total)}});
  pageText->text = Localisation::Get("AchievementsPage", {{"PAGE", std::to_string(page + 1)}, {"PAGES", std::to_string(pages)}});
  previousButton->interactable = page > 0;
  nextButton->interactable = page + 1 < pages;
  for (int i = 0; i < kRows; ++i) {
    Row& r = rows[static_cast<size_t>(i)];
    const int at = page * kRows + i;
    r.node->SetActive(at < total);
    // On the last page the spare rows are hidden and skipped, since shown_ has no entry for them.
    if (at >= total) continue;
    const AchievementProgress& p = shown_[static_cast<size_t>(at)];
    r.name->text = Localisation::Get(NameTerm(p.id));
    r.info->text = p.infoParameter.empty() ? Localisation::Get(p.infoTerm)
                                           : Localisation::Get(p.infoTerm, {{p.infoParameter, p.infoValue}});
    // Progress guarantees 0 <= have <= need and need >= 1, so the fill stays within 0 to 1; 300 of
    // 1200 gives 0.25.
    r.fill->fillAmount = static_cast<float>(p.have) / static_cast<float>(p.need);
    r.progress->text = p.unlocked ? Localisation::Get("AchievementDone") : std::to_string(p.have) + " / " + std::to_string(p.need);
    r.icon->sprite = p.unlocked ? unlockedSprite_ : lockedSprite_;
  }
}

}  // namespace vt
