/*
 * Runs the results screen after a match, from binding its layout to returning to the main menu.
 * One `Init` overload shows adventure results and starts `ScoreRoll`, the other shows arena
 * results and starts `RatingScroll`; both go through `CommonInit` first. `SetXpBar` picks the
 * ranks around an xp value and leaves them in `prevRank` and `nextRank`, which `XpFill` then
 * reads, so it has to run first. `OnBack` works in stages: it completes a running score roll, then
 * shows a promotion if one was earned, then saves and reloads.
 */
#include "game/results/game_end_menu.h"

#include "game/results/fill_target.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/platform/localisation.h"
#include "engine/render/sprite.h"
#include "game/platform/native_share_tool.h"
#include "game/platform/tank_analytics.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/match/loading_passes.h"
#include "game/match/match_shell.h"
#include "game/match/shell_player_data.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/vehicles/art.h"

namespace vt {

namespace {

// A localised term with its parameters; a term the tables lack shows as itself (rank names
// from the configuration may have no translation).
std::string Term(std::string_view term, const Localisation::Parameters& params = {}) {
  if (Localisation::HasTerm(term)) return Localisation::Get(term, params);
  return Localisation::ApplyParameters(term, params);
}

// An empty name means there is no art and gives null, which clears the image it is assigned to;
// callers also test for it to choose a fallback colour.
Sprite* Art(const std::string& name) { return name.empty() ? nullptr : LoadArt(name); }

// A null node is ignored, so callers can pass optional layout parts without checking them.
void Show(Node* n, bool visible) {
  if (n) n->SetActive(visible);
}

void SetScale(RectTransform* rt, float s) {
  if (rt) rt->GetNode()->SetLocalScale({s, s, 1});
}

void SetAngle(RectTransform* rt, float z) {
  if (rt) rt->GetNode()->SetLocalEulerAngles({0, 0, z});
}

// A bar of the layout's "bar" template: a fill from the left, an indicator riding its edge,
// rank images at the ends.
struct BarParts {
  Node* container;
  Image* fill;
  RectTransform* indicator;
  Image* left;
  Image* right;
};

// The paths are relative to the bar's own node. For "Promotion/XpBar" the indicator is looked up
// at "Promotion/XpBar/Fill/Indicator", so a new bar has to keep the template's child names to be
// bound here.
BarParts BindBar(const Layout& layout, const std::string& path) {
  return {layout.Find(path), layout.Get<Image>(path + "/Fill"), layout.Get<RectTransform>(path + "/Fill/Indicator"),
          layout.Get<Image>(path + "/PrevRank"), layout.Get<Image>(path + "/NextRank")};
}

// Appends to `captions` and `players` without clearing them, so it has to run once per block for
// the indices to hold.
void BindArenaBlock(const Layout& layout, const std::string& block, std::vector<Ref<Text>>& captions,
                    GameEndMenu::ArenaResultScreen& win, GameEndMenu::ArenaResultScreen& other,
                    std::vector<GameEndMenu::GameOverPlayerInfo>& players, int playerCount) {
  // Indexed by the match's outcome: 0 loss, 1 draw, 2 win.
  for (const char* c : {"Defeat", "Draw", "Victory"}) captions.push_back(layout.Get<Text>(block + "/" + c + "/Text"));
  // Layout lines count from 1 but the list counts from 0: "Arena/Player1" ends up at index 0.
  // `Init` matches these entries to the player stats by index.
  for (int i = 1; i <= playerCount; ++i) {
    const std::string line = block + "/Player" + std::to_string(i);
    GameEndMenu::GameOverPlayerInfo info;
    info.profileImage = layout.Get<Image>(line + "/Profile");
    info.rankImage = layout.Get<Image>(line + "/Rank");
    info.flagImage = layout.Get<Image>(line + "/Flag");
    info.nameText = layout.Get<Text>(line + "/Name/Text");
    info.ratingText = layout.Get<Text>(line + "/Rating/Text");
    players.push_back(info);
  }
  // Both result screens have the same child names, so one loop binds them and only the container's
  // name differs.
  for (const auto& [screen, name] : {std::pair{&win, "Win"}, std::pair{&other, "Other"}}) {
    const std::string c = block + "/" + name;
    screen->container = layout.Find(c);
    screen->ratingText = layout.Get<Text>(c + "/Rating/Text");
    screen->ratingChangeText = layout.Get<Text>(c + "/Change/Text");
    screen->winStreakCountText = layout.Get<Text>(c + "/Streak/Text");
    screen->winStreakBonusText = layout.Get<Text>(c + "/Bonus/Text");
    const BarParts bar = BindBar(layout, c + "/TrophyBar");
    screen->barContainer = bar.container;
    screen->barFill = bar.fill;
    screen->barFillIndicator = bar.indicator;
    screen->prevRank = bar.left;
    screen->nextRank = bar.right;
  }
}

}  // namespace

// ---- Building ----

GameEndMenu* GameEndMenu::Create(Node* parent) {
  const Layout layout = Layout::Build("results", parent);
  auto* m = layout.Root()->AddComponent<GameEndMenu>();
  instance = m;  // reachable before its first showing

  m->gameOverAdventureContainer = layout.Find("Adventure");
  m->gameOverBossDefeatedContainer = layout.Find("Adventure/BossDefeated");
  m->gameOverDiedContainer = layout.Find("Adventure/Died");
  m->gameOverShine = layout.Get<RectTransform>("Adventure/Shine");
  m->newScoreText = layout.Get<Text>("Adventure/NewScore/Text");
  m->oldScoreText = layout.Get<Text>("Adventure/OldScore/Text");
  m->newHighscoreAnnouncement = layout.Get<RectTransform>("Adventure/NewHighscore");
  m->coinsText = layout.Get<Text>("Adventure/Coins/Text");
  const BarParts xp = BindBar(layout, "Adventure/XpBar");
  m->gameOverXpContainer = xp.container;
  m->gameOverXpBarFill = xp.fill;
  m->gameOverXpIndicator = xp.indicator;
  m->gameOverPrevRank = xp.left;
  m->gameOverNextRank = xp.right;
  // The adventure bar gets a `FillTarget` because its fill is eased during the score roll. The
  // trophy and promotion bars have none here, and their fill is written directly.
  auto* xpTarget = xp.fill->GetNode()->AddComponent<FillTarget>();
  xpTarget->image = xp.fill;
  xpTarget->moveImages.push_back(xp.indicator);
  m->gameOverLastRankImage = layout.Get<Image>("Adventure/LastRank");
  // The layout's own badge colour has to be read now, because `SetXpBar` later overwrites it with
  // white when a rank has a sprite and needs it back when one does not.
  m->rankBadgeColor = xp.left->color;

  m->gameOverArenaContainer = layout.Find("Arena");
  BindArenaBlock(layout, "Arena", m->arenaGameOverTexts, m->arenaWinResult, m->arenaOtherResult, m->gameOverPlayerInfos, 2);
  m->gameOverArena2v2Container = layout.Find("Arena2v2");
  BindArenaBlock(layout, "Arena2v2", m->arena2v2GameOverTexts, m->arena2v2WinResult, m->arena2v2OtherResult,
                 m->gameOver2v2PlayerInfos, 4);

  m->promotionContainer = layout.Find("Promotion");
  m->newRankShine = layout.Get<RectTransform>("Promotion/Shine");
  m->newRank = layout.Get<Image>("Promotion/NewRank");
  m->promotionRankText = layout.Get<Text>("Promotion/RankName/Text");
  const BarParts pbar = BindBar(layout, "Promotion/XpBar");
  m->promotionXpContainer = pbar.container;
  m->promotionXpBarFill = pbar.fill;
  m->promotionXpIndicator = pbar.indicator;
  m->promotionPrevRank = pbar.left;
  m->promotionNextRank = pbar.right;

  m->gameOverBackToMainButton = layout.Get<Button>("Continue");
  m->shareButton = layout.Get<Button>("Share");
  // The click handlers hold a `Ref` and test it, so a click arriving after the menu is gone does
  // nothing.
  Ref<GameEndMenu> ref(m);
  m->gameOverBackToMainButton->onClick.Subscribe([ref] {
    if (ref) ref->OnBack();
  });
  m->shareButton->onClick.Subscribe([ref] {
    if (ref) ref->Share();
  });
  return m;
}

// ---- Lifecycle ----

void GameEndMenu::Awake() { instance = this; }

void GameEndMenu::OnDestroy() {
  // Another menu may have registered itself since; its registration must survive this one's
  // destruction.
  if (instance == this) instance = nullptr;
}

void GameEndMenu::OnEnable() {
  // The interstitial and banner of the publisher's SDK would be asked for here.
  if (coinsText) coinsText->text.clear();
  // Leaving deactivates the menu without destroying it, so the flag has to be lowered when the
  // same object is shown again, or `OnBack` would ignore every press.
  leaving_ = false;
}

void GameEndMenu::Update() {
  if (Input::BackKeyDown()) OnBack();
}

// A set `playSound` replaces the match shell's playback entirely.
void GameEndMenu::Play(const std::string& sound) {
  if (playSound) playSound(sound);
  else MatchShell::Get().PlayEffectAt(sound, {});
}

void GameEndMenu::CommonInit() {
  // The mode is copied because `OnBack` sets the shared selection back to Adventure, while the
  // rating scroll and the promotion page still need the mode of the match just played.
  mode = ShellPlayerData::Get().SelectedGameMode();
  GetNode()->SetActive(true);
  Show(gameOverAdventureContainer.Get(), !IsArena(mode));
  Show(gameOverArenaContainer.Get(), mode == GameMode::Arena);
  Show(gameOverArena2v2Container.Get(), mode == GameMode::Arena2v2);
  Show(promotionContainer.Get(), false);
  promotionShown_ = false;
  MatchShell::Get().CrossFadeToMenuMusic(3);
}

// ---- Adventure-type results ----

void GameEndMenu::Init(int highscore, int oldXpBefore, int score, int coins, bool bossDefeated) {
  // `highscore` and `oldXpBefore` are the values from before this match: the score is added to the
  // xp here and compared with the highscore in `FinishRoll`.
  CommonInit();
  Show(gameOverBossDefeatedContainer.Get(), bossDefeated);
  Show(gameOverDiedContainer.Get(), !bossDefeated);
  Show(newHighscoreAnnouncement ? newHighscoreAnnouncement->GetNode() : nullptr, false);
  Show(gameOverShine ? gameOverShine->GetNode() : nullptr, false);
  // `prevRank` and `nextRank` point into this list, so replacing it leaves them stale until the
  // `SetXpBar` call below sets them again.
  ranks = Variables::instance().GetRanks(oldXpBefore, score);
  oldXp = oldXpBefore;
  oldHighscore = highscore;
  scoreGotten = score;
  coinsGotten = coins;
  if (newScoreText) newScoreText->text = std::to_string(score);
  if (oldScoreText) oldScoreText->text = Term("BestScore", {{"SCORE", std::to_string(highscore)}});
  SetXpBar(ranks, oldXp, gameOverXpBarFill.Get(), gameOverXpIndicator.Get(), gameOverPrevRank.Get(),
           gameOverNextRank.Get(), gameOverXpContainer.Get(), gameOverLastRankImage.Get());
  // Jumping to the starting fill keeps the bar from gliding there from whatever an earlier result
  // left behind.
  if (nextRank && gameOverXpBarFill)
    if (auto* target = gameOverXpBarFill->GetNode()->GetComponent<FillTarget>()) target->Reset(XpFill(oldXp));
  scoreRoll_ = StartRoutine(ScoreRoll());
}

// Share of the way from the previous rank to the next. With ranks at 100 and 300, 150 xp gives
// (150 - 100) / 200 = 0.25. Below the first rank the count starts from 0; with no next rank, or a
// span that is not positive, the bar is full.
float GameEndMenu::XpFill(int xp) const {
  if (!nextRank) return 1;
  const float from = prevRank ? static_cast<float>(prevRank->xp) : 0.f;
  const float span = static_cast<float>(nextRank->xp) - from;
  return span > 0 ? Mathf::Clamp01((static_cast<float>(xp) - from) / span) : 1.f;
}

void GameEndMenu::SetXpBar(const Ranks& list, int currentXp, Image* xpBarFill, RectTransform* xpIndicator,
                           Image* prevRankImage, Image* nextRankImage, Node* xpBarContainer, Image* lastRankImage) {
  (void)xpBarFill, (void)xpIndicator;
  // Both are cleared first, since the loop below keeps the first `nextRank` it finds and would
  // otherwise hold on to the one from the previous call.
  prevRank = nullptr;
  nextRank = nullptr;
  // Relies on the list being in ascending xp order: the last rank at or below the xp wins as
  // previous, the first one above it as next. With ranks at 100 and 300, an xp of exactly 100
  // already counts as having reached the first.
  for (const Rank& r : list.ranks) {
    if (r.xp <= currentXp) prevRank = &r;
    else if (!nextRank) nextRank = &r;
  }
  // While a rank lies ahead the bar is shown; past the last one the bar gives way to the single
  // image of the top rank.
  if (nextRank) {
    Show(xpBarContainer, true);
    Show(lastRankImage ? lastRankImage->GetNode() : nullptr, false);
    if (prevRankImage) {
      prevRankImage->sprite = prevRank ? Art(prevRank->smallSprite) : nullptr;
      // Without a sprite the badge falls back to its layout colour; with one, white leaves the art
      // untinted.
      prevRankImage->color = prevRankImage->sprite ? Color::White() : rankBadgeColor;
      Show(prevRankImage->GetNode(), prevRank != nullptr);
    }
    if (nextRankImage) {
      nextRankImage->sprite = Art(nextRank->smallSprite);
      nextRankImage->color = nextRankImage->sprite ? Color::White() : rankBadgeColor;
      if (nextRankImage->sprite) nextRankImage->SetNativeSize();
    }
  } else {
    Show(xpBarContainer, false);
    if (lastRankImage) {
      Show(lastRankImage->GetNode(), true);
      if (prevRank) lastRankImage->sprite = Art(prevRank->smallSprite);
    }
  }
}

bool GameEndMenu::ScoreRollRunning() const { return IsRoutineRunning(scoreRoll_); }

Routine GameEndMenu::ScoreRoll() {
  // The roll takes 0.1 s per point, capped at 2 s: 7 points take 0.7 s, and 20 or more take 2 s. A
  // score of 0 gives no duration, so the loop is skipped and `t / T` never divides by zero.
  const float T = std::min(0.1f * static_cast<float>(scoreGotten), 2.f);
  FillTarget* bar = gameOverXpBarFill ? gameOverXpBarFill->GetNode()->GetComponent<FillTarget>() : nullptr;
  // The target moves on each frame of the roll, so the bar needs a shorter smoothing time than its
  // default 0.25 to keep up.
  if (bar) bar->smoothTime = 0.066f;
  if (newScoreText) newScoreText->text = "0";
  co_await Wait::Seconds(1);
  float t = 0;
  while (t < T) {
    const int v = Mathf::RoundToInt(Mathf::Lerp(0, static_cast<float>(scoreGotten), t / T));
    // The ranks are looked up again for each shown value because the score may cross a rank
    // midway, and `XpFill` below measures against the ranks found here.
    SetXpBar(ranks, oldXp + v, gameOverXpBarFill.Get(), gameOverXpIndicator.Get(), gameOverPrevRank.Get(),
             gameOverNextRank.Get(), gameOverXpContainer.Get(), gameOverLastRankImage.Get());
    if (newScoreText) newScoreText->text = std::to_string(v);
    Play("scoreroll");
    if (nextRank && bar) {
      const float f = XpFill(oldXp + v);
      if (f < bar->fillTarget) bar->Reset(f);  // a new rank began: the bar starts again
      else bar->fillTarget = f;
    }
    co_await Wait::NextFrame();
    t += Time::deltaTime;
  }
  // The loop ends once `t` reaches `T`, usually with a value just short of the total on screen, so
  // the exact figures are written afterwards.
  if (newScoreText) newScoreText->text = std::to_string(scoreGotten);
  SetXpBar(ranks, oldXp + scoreGotten, gameOverXpBarFill.Get(), gameOverXpIndicator.Get(), gameOverPrevRank.Get(),
           gameOverNextRank.Get(), gameOverXpContainer.Get(), gameOverLastRankImage.Get());
  if (nextRank && bar) bar->fillTarget = XpFill(oldXp + scoreGotten);
  // Coins follow the same timing as the score, 0.1 s each up to 2 s. Each frame shows the value
  // computed on the frame before, so the count opens at 0, and `FinishRoll` writes the exact
  // total.
  const float C = std::min(0.1f * static_cast<float>(coinsGotten), 2.f);
  if (C > 0) {
    int value = 0;
    t = 0;
    while (t < C) {
      if (coinsText) coinsText->text = std::to_string(value);
      Play("coinroll");
      value = Mathf::RoundToInt(Mathf::Lerp(0, static_cast<float>(coinsGotten), t / C));
      co_await Wait::NextFrame();
      t += Time::deltaTime;
    }
  }
  FinishRoll();
}

// Reached from the end of `ScoreRoll` or from `OnBack` after it has stopped the roll, so it writes
// both final texts itself and does not count on how far the roll got.
void GameEndMenu::FinishRoll() {
  if (coinsText) coinsText->text = std::to_string(coinsGotten);
  if (newScoreText) newScoreText->text = std::to_string(scoreGotten);
  // Equalling the old highscore does not count as a new one.
  if (scoreGotten > oldHighscore) {
    highscoreIntro_ = StartRoutine(HighscoreIntro());
    highscoreAnimation_ = StartRoutine(HighscoreAnimation());
    Show(newHighscoreAnnouncement ? newHighscoreAnnouncement->GetNode() : nullptr, true);
    Show(gameOverShine ? gameOverShine->GetNode() : nullptr, true);
    if (oldScoreText) oldScoreText->text = Term("BestScore", {{"SCORE", std::to_string(scoreGotten)}});
  }
  SetXpBar(ranks, oldXp + scoreGotten, gameOverXpBarFill.Get(), gameOverXpIndicator.Get(), gameOverPrevRank.Get(),
           gameOverNextRank.Get(), gameOverXpContainer.Get(), gameOverLastRankImage.Get());
}

// Grows the announcement and shine from nothing to full size in half a second; at 0.25 s the scale
// is 0.5. The last frame may stop short of 1, hence the exact values after the loop.
Routine GameEndMenu::HighscoreIntro() {
  float t = 0;
  while (t < 0.5f) {
    const float s = Mathf::Lerp(0, 1, 2 * t);
    SetScale(newHighscoreAnnouncement.Get(), s);
    SetScale(gameOverShine.Get(), s);
    co_await Wait::NextFrame();
    t += Time::deltaTime;
  }
  SetScale(newHighscoreAnnouncement.Get(), 1);
  SetScale(gameOverShine.Get(), 1);
}

Routine GameEndMenu::HighscoreAnimation() {
  float t = 0;
  while (true) {
    // Swings between -45 and 45 degrees, one second each way: -45 at 0 s, 0 at 0.5 s, 45 at 1 s
    // and back to -45 at 2 s.
    SetAngle(newHighscoreAnnouncement.Get(), Mathf::PingPong(t * 90, 90) - 45);
    SetAngle(gameOverShine.Get(), t * 45);
    // The pulse waits until `HighscoreIntro` has finished with the same scale, then runs between 1
    // and 1.5: 1.25 at 0.75 s, 1.5 at 1 s, 1 again at 1.5 s.
    if (t > 0.5f) SetScale(newHighscoreAnnouncement.Get(), 1 + Mathf::PingPong(t - 0.5f, 0.5f));
    co_await Wait::NextFrame();
    t += Time::deltaTime;
  }
}

// ---- Arena results ----

void GameEndMenu::Init(int ratingBefore, int ratingDifference, const std::vector<ArenaGameOverStats>& playerStats,
                       int winStreakCount, int winStreakBonus, bool showWinStreak) {
  CommonInit();
  auto& lines = mode == GameMode::Arena2v2 ? gameOver2v2PlayerInfos : gameOverPlayerInfos;
  // Stops at the shorter of the two lists, so a different number of stats and layout lines never
  // reads out of bounds.
  for (size_t i = 0; i < lines.size() && i < playerStats.size(); ++i) {
    const ArenaGameOverStats& s = playerStats[i];
    GameOverPlayerInfo& info = lines[i];
    if (info.profileImage) {
      info.profileImage->sprite = s.profileTexture;
      Show(info.profileImage->GetNode(), s.profileTexture != nullptr);
    }
    if (info.flagImage) info.flagImage->sprite = s.flagSprite;
    if (info.rankImage) info.rankImage->sprite = s.rankSprite;
    if (info.nameText) info.nameText->text = s.name;
    if (mode == GameMode::Arena2v2 && info.ratingText) info.ratingText->text = s.rating;
  }
  const Variables& vars = Variables::instance();
  // A promotion is recognised by the rank's upper trophy limit rising; a gain that stays within
  // the same rank leaves it equal.
  didArenaLevelUp = vars.GetRankStats(ratingBefore + ratingDifference).maxTrophies > vars.GetRankStats(ratingBefore).maxTrophies;
  ratingScroll_ = StartRoutine(RatingScroll(ratingBefore, ratingDifference, winStreakCount, winStreakBonus, showWinStreak));
}

// Fills the bar by the rating's place between the previous rank's limit and the current one's.
// With limits of 100 and 200, a rating of 150 gives 0.5. The left image shows the current rank,
// the right one the next.
void GameEndMenu::SetTrophyBar(ArenaResultScreen& screen, int rating) {
  const Variables& vars = Variables::instance();
  const RankStats& prev = vars.GetPrevRankStats(rating);
  const RankStats& current = vars.GetRankStats(rating);
  const RankStats& next = vars.GetNextRankStats(rating);
  if (screen.prevRank) screen.prevRank->sprite = Art(current.smallSprite);
  if (screen.nextRank) {
    screen.nextRank->sprite = Art(next.smallSprite);
    // An entry with an empty name stands for no further rank, so its badge is hidden.
    Show(screen.nextRank->GetNode(), !next.name.empty());
  }
  const float span = static_cast<float>(current.maxTrophies - prev.maxTrophies);
  const float fill = span > 0 ? Mathf::Clamp01(static_cast<float>(rating - prev.maxTrophies) / span) : 1.f;
  if (screen.barFill) screen.barFill->fillAmount = fill;
  // No `FillTarget` moves this indicator, so it is placed by hand at bar width times fill: 100 for
  // a width of 400 and a fill of 0.25.
  if (screen.barFillIndicator && screen.barFill)
    if (auto* rt = screen.barFill->GetNode()->GetComponent<RectTransform>())
      screen.barFillIndicator->SetAnchoredPosition({rt->sizeDelta.x * fill, screen.barFillIndicator->AnchoredPosition().y});
  Show(screen.barContainer.Get(), current.maxTrophies != vars.GetMaxTrophies());
}

Routine GameEndMenu::RatingScroll(int ratingBefore, int ratingDifference, int winStreakCount, int winStreakBonus,
                                  bool showWinStreak) {
  // All four screens are hidden first because the menu is reused, and an earlier match may have
  // left a different one showing.
  for (ArenaResultScreen* s : {&arenaWinResult, &arenaOtherResult, &arena2v2WinResult, &arena2v2OtherResult})
    Show(s->container.Get(), false);
  const bool twoVsTwo = mode == GameMode::Arena2v2;
  // The win screen needs both a shown streak and a rating gain; a gain without a streak uses the
  // other screen.
  const bool win = showWinStreak && ratingDifference > 0;
  ArenaResultScreen& screen = twoVsTwo ? (win ? arena2v2WinResult : arena2v2OtherResult) : (win ? arenaWinResult : arenaOtherResult);
  shownArenaScreen_ = &screen;
  Show(screen.container.Get(), true);
  if (screen.ratingText) screen.ratingText->text = std::to_string(ratingBefore);
  if (screen.winStreakCountText) Show(screen.winStreakCountText->GetNode(), showWinStreak);
  if (screen.ratingChangeText) {
    Show(screen.ratingChangeText->GetNode(), ratingDifference != 0);
    if (ratingDifference < 0) {
      screen.ratingChangeText->text = std::to_string(ratingDifference);
    } else if (ratingDifference > 0) {
      if (showWinStreak) {
        if (screen.winStreakCountText)
          screen.winStreakCountText->text =
              Term("WinStreak", {{"AMOUNT", std::to_string(winStreakCount)}});
        if (screen.winStreakBonusText) screen.winStreakBonusText->text = "+" + std::to_string(winStreakBonus);
      }
      // The streak bonus has its own text, so it is taken out of the change shown here. A gain of
      // 35 with a bonus of 5 reads "+30" and "+5", while the scroll below still covers all 35.
      screen.ratingChangeText->text = "+" + std::to_string(ratingDifference - (showWinStreak ? winStreakBonus : 0));
    }
  }
  SetTrophyBar(screen, ratingBefore);
  co_await Wait::SecondsRealtime(1);
  // The rating moves one point per 0.1 s without a cap, so a change of 30 takes about 3 s. From
  // 100 with a change of -3 it shows 99, 98 and 97; with no change the loop is skipped.
  const int steps = std::abs(ratingDifference);
  const int sign = ratingDifference < 0 ? -1 : 1;
  for (int i = 1; i <= steps; ++i) {
    const int r = ratingBefore + i * sign;
    if (screen.ratingText) screen.ratingText->text = std::to_string(r);
    SetTrophyBar(screen, r);
    co_await Wait::SecondsRealtime(0.1f);
  }
}

// ---- Back button, promotion, share ----

void GameEndMenu::OnBack() {
  // The back key and the Continue button both land here, and further presses while the reload is
  // under way must not count the game or start the reload again.
  if (leaving_) return;
  // A roll in progress jumps to its end.
  if (ScoreRollRunning()) {
    // The roll has to be stopped before finishing it by hand; left running, it would call
    // `FinishRoll` a second time and start the highscore routines twice.
    StopRoutine(scoreRoll_);
    FinishRoll();
    return;
  }
  // `HighscoreAnimation` loops forever and has to be stopped from outside.
  StopRoutine(highscoreAnimation_);
  const bool adventureShown = gameOverAdventureContainer && gameOverAdventureContainer->ActiveSelf();
  const bool arenaShown = (gameOverArenaContainer && gameOverArenaContainer->ActiveSelf()) ||
                          (gameOverArena2v2Container && gameOverArena2v2Container->ActiveSelf());
  // The visible container tells which kind of result applies, so a level-up flag left from the
  // other kind is not taken into account. `promotionShown_` makes the next press leave the menu.
  if (!promotionShown_ && ((adventureShown && ranks.DidLevelUp) || (arenaShown && didArenaLevelUp))) {
    InitPromotion();
    return;
  }
  // Back to the main menu, with the store written first.
  leaving_ = true;
  PlayerDataManager::GamesThisSession += 1;
  ShellPlayerData::Get().SetSelectedGameMode(GameMode::Adventure);
  TankPrefs::Save();
  // The reload may finish after this menu is gone: the backup is made regardless, and the menu is
  // touched only if it still exists.
  Ref<GameEndMenu> self(this);
  auto done = [self] {
    TankPrefs::CheckAndCreateLongtermBackup();
    if (self) self->GetNode()->SetActive(false);
  };
  if (reloadGame) reloadGame(done);
  else LoadingPasses::Get().ReloadGame(done);
}

void GameEndMenu::InitPromotion() {
  promotionShown_ = true;
  Show(gameOverAdventureContainer.Get(), false);
  Show(gameOverArenaContainer.Get(), false);
  Show(gameOverArena2v2Container.Get(), false);
  Show(promotionContainer.Get(), true);
  const Variables& vars = Variables::instance();
  if (IsArena(mode)) {
    // The rating comes from the player data, not from the values passed to `Init`.
    const int r = PlayerDataManager::GetRating(mode);
    const RankStats& prev = vars.GetPrevRankStats(r);
    const RankStats& current = vars.GetRankStats(r);
    const RankStats& next = vars.GetNextRankStats(r);
    const float span = static_cast<float>(current.maxTrophies - prev.maxTrophies);
    const float fill = span > 0 ? Mathf::Clamp01(static_cast<float>(r - prev.maxTrophies) / span) : 1.f;
    if (promotionXpBarFill) promotionXpBarFill->fillAmount = fill;
    if (promotionRankText) promotionRankText->text = Term(current.name);
    if (newRank) newRank->sprite = Art(mode == GameMode::Arena2v2 ? current.sprite2v2 : current.sprite);
    if (promotionPrevRank) promotionPrevRank->sprite = Art(current.smallSprite);
    if (promotionNextRank) promotionNextRank->sprite = Art(next.smallSprite);
  } else if (!ranks.ranks.empty()) {
    // The top rank reached is the last entry; otherwise the one before the rank still ahead.
    const bool top = ranks.ranks.back().xp <= oldXp + scoreGotten;
    // The size check keeps a single-entry list from being indexed at `size() - 2`, which would
    // wrap around. With ranks at 100 and 300 and 150 xp, the last is still ahead, so the first is
    // the one reached.
    const Rank& reached = top || ranks.ranks.size() < 2 ? ranks.ranks.back() : ranks.ranks[ranks.ranks.size() - 2];
    if (promotionRankText) promotionRankText->text = Term(reached.name);
    if (newRank) newRank->sprite = Art(reached.sprite);
    SetXpBar(ranks, oldXp + scoreGotten + 1, promotionXpBarFill.Get(), promotionXpIndicator.Get(), promotionPrevRank.Get(),
             promotionNextRank.Get(), promotionXpContainer.Get(), nullptr);
    // `XpFill` uses the ranks that the `SetXpBar` call above has just chosen.
    if (nextRank && promotionXpBarFill) promotionXpBarFill->fillAmount = XpFill(oldXp + scoreGotten);
  }
  promotionShine_ = StartRoutine(PromotionShine());
  Play("promotion");
}

Routine GameEndMenu::PromotionShine() {
  float t = 0;
  while (true) {
    // At 45 degrees per second a full turn takes 8 s.
    SetAngle(newRankShine.Get(), t * 45);
    co_await Wait::NextFrame();
    t += Time::deltaTime;
  }
}

std::string GameEndMenu::ShareText(int score) {
  std::string text = Term("ShareMessage");
  const std::string key = "{[SCORE]}";
  // Only the first occurrence of the placeholder is replaced, and a message without it is left
  // unchanged. With a score of 120, "{[SCORE]}" becomes "120".
  if (auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), std::to_string(score));
  return text + "\n\n" + Term("ShareLinkAndroid") +
         "\n" + Term("ShareLinkIos");
}

void GameEndMenu::Share() {
  auto* tool = GetNode()->GetComponent<NativeShareTool>();
  if (!tool) tool = GetNode()->AddComponent<NativeShareTool>();
  // Tested before the analytics call, so clicks during a running share are not counted.
  if (tool->Sharing()) return;
  TankAnalytics::ShareButtonClicked();
  tool->ShareScreenshotWithText(ShareText(scoreGotten));
}

}  // namespace vt
