#include "game/results/game_end_menu.h"

#include "game/results/fill_target.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/platform/localisation.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/variables.h"
#include "game/match/loading_passes.h"
#include "game/match/match_shell.h"
#include "game/match/shell_player_data.h"
#include "engine/ui/ui_build.h"
#include "game/save/player_data_manager.h"
#include "game/save/tank_prefs.h"
#include "game/vehicles/art.h"

namespace vt {

namespace {

const Color kPanel = Color::Bytes(34, 38, 52);
const Color kGold = Color::Bytes(255, 206, 64);
const Color kBar = Color::Bytes(22, 24, 32);
const Color kXp = Color::Bytes(110, 200, 255);

// A localised term with its parameters, or the fallback text when the term is not there yet.
std::string Term(std::string_view term, std::string_view fallback, const Localisation::Parameters& params = {}) {
  if (Localisation::HasTerm(term)) return Localisation::Get(term, params);
  return Localisation::ApplyParameters(fallback, params);
}

Sprite* Art(const std::string& name) { return name.empty() ? nullptr : LoadArt(name); }

void Show(Node* n, bool visible) {
  if (n) n->SetActive(visible);
}

void SetScale(RectTransform* rt, float s) {
  if (rt) rt->GetNode()->SetLocalScale({s, s, 1});
}

void SetAngle(RectTransform* rt, float z) {
  if (rt) rt->GetNode()->SetLocalEulerAngles({0, 0, z});
}

// A bar: background, a fill from the left, an indicator riding its edge, rank images at the ends.
struct BarParts {
  Node* container;
  Image* fill;
  RectTransform* indicator;
  Image* left;
  Image* right;
};

BarParts MakeBar(Node* parent, const std::string& name, Vec2 position, float width) {
  RectTransform* c = UiBuild::Rect(parent, name, {0.5f, 0.5f}, position, {width + 140, 60});
  UiBuild::Panel(c->GetNode(), "Background", {0.5f, 0.5f}, {0, 0}, {width, 26}, kBar, 13);
  RectTransform* fillRt = UiBuild::Rect(c->GetNode(), "Fill", {0.5f, 0.5f}, {0, 0}, {width - 8, 18});
  auto* fill = fillRt->GetNode()->AddComponent<Image>();
  fill->color = kXp;
  fill->fillAmount = 0;
  RectTransform* ind = UiBuild::Rect(fillRt->GetNode(), "Indicator", {0, 0.5f}, {0, 0}, {10, 34});
  ind->GetNode()->AddComponent<Image>()->color = Color::White();
  auto rankImage = [&](const char* what, float x) {
    RectTransform* r = UiBuild::Rect(c->GetNode(), what, {0.5f, 0.5f}, {x, 0}, {56, 56});
    auto* img = r->GetNode()->AddComponent<Image>();
    img->color = kGold;  // a plain badge until the rank has its picture
    img->cornerRadius = 28;
    img->preserveAspect = true;
    return img;
  };
  return {c->GetNode(), fill, ind, rankImage("PrevRank", -width / 2 - 40), rankImage("NextRank", width / 2 + 40)};
}

}  // namespace

// ---- Building ----

GameEndMenu* GameEndMenu::Create(Node* parent) {
  Node* root = Node::Create("GameEndMenu", parent);
  root->SetActive(false);
  root->AddComponent<RectTransform>()->Stretch();
  root->AddComponent<Canvas>()->sortingOrder = 30;
  auto* m = root->AddComponent<GameEndMenu>();
  instance = m;  // reachable before its first showing
  auto* dim = UiBuild::Stretch(root, "Dim")->GetNode()->AddComponent<Image>();
  dim->color = Color::Bytes(0, 0, 0, 150);

  // Adventure-type block.
  Node* adv = UiBuild::Panel(root, "Adventure", {0.5f, 0.5f}, {0, 20}, {760, 520}, kPanel, 36)->GetNode();
  m->gameOverAdventureContainer = adv;
  auto caption = [&](const char* name, const std::string& text, Color colour) {
    RectTransform* r = UiBuild::Rect(adv, name, {0.5f, 1}, {0, -52}, {700, 60});
    UiBuild::Label(r->GetNode(), "Text", text, 44, colour);
    return r->GetNode();
  };
  m->gameOverBossDefeatedContainer = caption("BossDefeated", Term("BossDefeated", "BOSS DEFEATED!"), kGold);
  m->gameOverDiedContainer = caption("Died", Term("TankDestroyed", "TANK DESTROYED"), Color::Bytes(255, 110, 90));
  RectTransform* shine = UiBuild::Rect(adv, "Shine", {0.5f, 1}, {0, -175}, {230, 230});
  auto* shineImg = shine->GetNode()->AddComponent<Image>();
  shineImg->color = Color::Bytes(255, 214, 90, 45);
  shineImg->cornerRadius = 115;
  m->gameOverShine = shine;
  RectTransform* score = UiBuild::Rect(adv, "NewScore", {0.5f, 1}, {0, -170}, {600, 110});
  m->newScoreText = UiBuild::Label(score->GetNode(), "Text", "0", 96, Color::White());
  RectTransform* best = UiBuild::Rect(adv, "OldScore", {0.5f, 1}, {0, -245}, {600, 40});
  m->oldScoreText = UiBuild::Label(best->GetNode(), "Text", "", 28, Color::Bytes(200, 205, 220), false);
  RectTransform* hs = UiBuild::Rect(adv, "NewHighscore", {1, 1}, {-150, -120}, {300, 56});
  UiBuild::Panel(hs->GetNode(), "Plate", {0.5f, 0.5f}, {0, 0}, {300, 56}, Color::Bytes(214, 48, 49), 28);
  UiBuild::Label(hs->GetNode(), "Text", Term("NewHighscore", "NEW HIGH SCORE!"), 24, Color::White());
  m->newHighscoreAnnouncement = hs;
  RectTransform* coins = UiBuild::Rect(adv, "Coins", {0.5f, 1}, {0, -300}, {400, 50});
  auto* coinIcon = UiBuild::Rect(coins->GetNode(), "Icon", {0, 0.5f}, {100, 0}, {40, 40})->GetNode()->AddComponent<Image>();
  coinIcon->color = kGold;
  coinIcon->cornerRadius = 20;
  m->coinsText = UiBuild::Label(coins->GetNode(), "Text", "", 36, kGold);
  BarParts xp = MakeBar(adv, "XpBar", {0, -130}, 420);
  m->gameOverXpContainer = xp.container;
  m->gameOverXpBarFill = xp.fill;
  m->gameOverXpIndicator = xp.indicator;
  m->gameOverPrevRank = xp.left;
  m->gameOverNextRank = xp.right;
  auto* xpTarget = xp.fill->GetNode()->AddComponent<FillTarget>();
  xpTarget->image = xp.fill;
  xpTarget->moveImages.push_back(xp.indicator);
  RectTransform* top = UiBuild::Rect(adv, "LastRank", {0.5f, 0.5f}, {0, -130}, {80, 80});
  m->gameOverLastRankImage = top->GetNode()->AddComponent<Image>();
  m->gameOverLastRankImage->preserveAspect = true;

  // Arena blocks: a win screen and an other screen each, and the player lines.
  auto arenaBlock = [&](const char* name, std::vector<Ref<Text>>& captions, ArenaResultScreen& win,
                        ArenaResultScreen& other, std::vector<GameOverPlayerInfo>& players, int playerCount) {
    Node* block = UiBuild::Panel(root, name, {0.5f, 0.5f}, {0, 20}, {760, 520}, kPanel, 36)->GetNode();
    for (const char* c : {"VICTORY!", "DEFEAT", "DRAW"}) {
      RectTransform* r = UiBuild::Rect(block, c, {0.5f, 1}, {0, -52}, {700, 60});
      captions.push_back(UiBuild::Label(r->GetNode(), "Text", Term(std::string("Arena") + c, c), 44, kGold));
    }
    for (int i = 0; i < playerCount; ++i) {
      GameOverPlayerInfo info;
      RectTransform* line = UiBuild::Rect(block, "Player", {0.5f, 1}, {(i % 2 ? 180.f : -180.f), -130.f - 50.f * (i / 2)}, {330, 44});
      auto image = [&](const char* what, float x) {
        auto* img = UiBuild::Rect(line->GetNode(), what, {0, 0.5f}, {x, 0}, {40, 40})->GetNode()->AddComponent<Image>();
        img->preserveAspect = true;
        return img;
      };
      info.profileImage = image("Profile", 22);
      info.rankImage = image("Rank", 66);
      info.flagImage = image("Flag", 110);
      RectTransform* nameRt = UiBuild::Rect(line->GetNode(), "Name", {0, 0.5f}, {220, 0}, {200, 40});
      info.nameText = UiBuild::Label(nameRt->GetNode(), "Text", "", 24, Color::White(), false);
      RectTransform* ratingRt = UiBuild::Rect(line->GetNode(), "Rating", {1, 0.5f}, {-30, 0}, {60, 40});
      info.ratingText = UiBuild::Label(ratingRt->GetNode(), "Text", "", 22, kGold, false);
      players.push_back(info);
    }
    for (ArenaResultScreen* s : {&win, &other}) {
      Node* c = UiBuild::Rect(block, s == &win ? "Win" : "Other", {0.5f, 0.5f}, {0, -60}, {700, 260})->GetNode();
      s->container = c;
      s->ratingText = UiBuild::Label(UiBuild::Rect(c, "Rating", {0.5f, 1}, {0, -40}, {400, 70})->GetNode(), "Text", "", 64,
                                     Color::White());
      s->ratingChangeText = UiBuild::Label(UiBuild::Rect(c, "Change", {0.5f, 1}, {0, -100}, {300, 44})->GetNode(), "Text",
                                           "", 36, s == &win ? Color::Bytes(120, 230, 120) : Color::Bytes(255, 120, 100));
      s->winStreakCountText = UiBuild::Label(UiBuild::Rect(c, "Streak", {0, 1}, {150, -150}, {280, 40})->GetNode(), "Text",
                                             "", 26, Color::White(), false);
      s->winStreakBonusText = UiBuild::Label(UiBuild::Rect(c, "Bonus", {1, 1}, {-150, -150}, {200, 40})->GetNode(), "Text",
                                             "", 26, kGold);
      BarParts bar = MakeBar(c, "TrophyBar", {0, -90}, 420);
      s->barContainer = bar.container;
      s->barFill = bar.fill;
      s->barFillIndicator = bar.indicator;
      s->prevRank = bar.left;
      s->nextRank = bar.right;
    }
    return block;
  };
  m->gameOverArenaContainer = arenaBlock("Arena", m->arenaGameOverTexts, m->arenaWinResult, m->arenaOtherResult,
                                         m->gameOverPlayerInfos, 2);
  m->gameOverArena2v2Container = arenaBlock("Arena2v2", m->arena2v2GameOverTexts, m->arena2v2WinResult,
                                            m->arena2v2OtherResult, m->gameOver2v2PlayerInfos, 4);

  // Promotion block.
  Node* promo = UiBuild::Panel(root, "Promotion", {0.5f, 0.5f}, {0, 20}, {760, 520}, kPanel, 36)->GetNode();
  m->promotionContainer = promo;
  UiBuild::Label(UiBuild::Rect(promo, "Title", {0.5f, 1}, {0, -52}, {700, 60})->GetNode(), "Text",
                 Term("Promoted", "PROMOTED!"), 44, kGold);
  RectTransform* rshine = UiBuild::Rect(promo, "Shine", {0.5f, 0.5f}, {0, 40}, {240, 240});
  auto* rs = rshine->GetNode()->AddComponent<Image>();
  rs->color = Color::Bytes(255, 230, 120, 70);
  rs->cornerRadius = 30;
  m->newRankShine = rshine;
  m->newRank = UiBuild::Rect(promo, "NewRank", {0.5f, 0.5f}, {0, 40}, {160, 160})->GetNode()->AddComponent<Image>();
  m->newRank->preserveAspect = true;
  m->promotionRankText = UiBuild::Label(UiBuild::Rect(promo, "RankName", {0.5f, 0.5f}, {0, -80}, {600, 50})->GetNode(),
                                        "Text", "", 36, Color::White());
  BarParts pbar = MakeBar(promo, "XpBar", {0, -160}, 420);
  m->promotionXpContainer = pbar.container;
  m->promotionXpBarFill = pbar.fill;
  m->promotionXpIndicator = pbar.indicator;
  m->promotionPrevRank = pbar.left;
  m->promotionNextRank = pbar.right;

  // Buttons under the blocks.
  m->gameOverBackToMainButton = UiBuild::TextButton(root, "Continue", Term("Continue", "CONTINUE"), {0.5f, 0.5f},
                                                    {120, -290}, {280, 72}, Color::Bytes(46, 160, 67));
  m->shareButton = UiBuild::TextButton(root, "Share", Term("Share", "SHARE"), {0.5f, 0.5f}, {-200, -290}, {220, 72},
                                       Color::Bytes(52, 120, 220));
  GameEndMenu* self = m;
  Ref<GameEndMenu> ref(self);
  m->gameOverBackToMainButton->onClick.Subscribe([ref] {
    if (ref) ref->OnBack();
  });
  m->shareButton->onClick.Subscribe([ref] {
    if (ref) ref->Share();
  });
  Show(adv, false);
  Show(m->gameOverArenaContainer.Get(), false);
  Show(m->gameOverArena2v2Container.Get(), false);
  Show(promo, false);
  return m;
}

// ---- Lifecycle ----

void GameEndMenu::Awake() { instance = this; }

void GameEndMenu::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void GameEndMenu::OnEnable() {
  // The interstitial and banner of the publisher's SDK would be asked for here.
  if (coinsText) coinsText->text.clear();
  leaving_ = false;
}

void GameEndMenu::Update() {
  if (Input::BackKeyDown()) OnBack();
}

void GameEndMenu::Play(const std::string& sound) {
  if (playSound) playSound(sound);
  else MatchShell::Get().PlayEffectAt(sound, {});
}

void GameEndMenu::CommonInit() {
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
  CommonInit();
  // 1.
  Show(gameOverBossDefeatedContainer.Get(), bossDefeated);
  Show(gameOverDiedContainer.Get(), !bossDefeated);
  Show(newHighscoreAnnouncement ? newHighscoreAnnouncement->GetNode() : nullptr, false);
  Show(gameOverShine ? gameOverShine->GetNode() : nullptr, false);
  // 2.
  ranks = Variables::instance().GetRanks(oldXpBefore, score);
  oldXp = oldXpBefore;
  oldHighscore = highscore;
  scoreGotten = score;
  coinsGotten = coins;
  // 3.
  if (newScoreText) newScoreText->text = std::to_string(score);
  if (oldScoreText) oldScoreText->text = Term("BestScore", "BEST {SCORE}", {{"SCORE", std::to_string(highscore)}});
  // 4.
  SetXpBar(ranks, oldXp, gameOverXpBarFill.Get(), gameOverXpIndicator.Get(), gameOverPrevRank.Get(),
           gameOverNextRank.Get(), gameOverXpContainer.Get(), gameOverLastRankImage.Get());
  if (nextRank && gameOverXpBarFill)
    if (auto* target = gameOverXpBarFill->GetNode()->GetComponent<FillTarget>()) target->Reset(XpFill(oldXp));
  // 5.
  scoreRoll_ = StartRoutine(ScoreRoll());
}

float GameEndMenu::XpFill(int xp) const {
  if (!nextRank) return 1;
  const float from = prevRank ? static_cast<float>(prevRank->xp) : 0.f;
  const float span = static_cast<float>(nextRank->xp) - from;
  return span > 0 ? Mathf::Clamp01((static_cast<float>(xp) - from) / span) : 1.f;
}

void GameEndMenu::SetXpBar(const Ranks& list, int currentXp, Image* xpBarFill, RectTransform* xpIndicator,
                           Image* prevRankImage, Image* nextRankImage, Node* xpBarContainer, Image* lastRankImage) {
  (void)xpBarFill, (void)xpIndicator;
  prevRank = nullptr;
  nextRank = nullptr;
  for (const Rank& r : list.ranks) {
    if (r.xp <= currentXp) prevRank = &r;
    else if (!nextRank) nextRank = &r;
  }
  if (nextRank) {
    Show(xpBarContainer, true);
    Show(lastRankImage ? lastRankImage->GetNode() : nullptr, false);
    if (prevRankImage) {
      prevRankImage->sprite = prevRank ? Art(prevRank->smallSprite) : nullptr;
      prevRankImage->color = prevRankImage->sprite ? Color::White() : kGold;
      Show(prevRankImage->GetNode(), prevRank != nullptr);
    }
    if (nextRankImage) {
      nextRankImage->sprite = Art(nextRank->smallSprite);
      nextRankImage->color = nextRankImage->sprite ? Color::White() : kGold;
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
  const float T = std::min(0.1f * static_cast<float>(scoreGotten), 2.f);
  FillTarget* bar = gameOverXpBarFill ? gameOverXpBarFill->GetNode()->GetComponent<FillTarget>() : nullptr;
  if (bar) bar->smoothTime = 0.066f;
  // 1.
  if (newScoreText) newScoreText->text = "0";
  co_await Wait::Seconds(1);
  // 2.
  float t = 0;
  while (t < T) {
    const int v = Mathf::RoundToInt(Mathf::Lerp(0, static_cast<float>(scoreGotten), t / T));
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
  // 3.
  if (newScoreText) newScoreText->text = std::to_string(scoreGotten);
  SetXpBar(ranks, oldXp + scoreGotten, gameOverXpBarFill.Get(), gameOverXpIndicator.Get(), gameOverPrevRank.Get(),
           gameOverNextRank.Get(), gameOverXpContainer.Get(), gameOverLastRankImage.Get());
  if (nextRank && bar) bar->fillTarget = XpFill(oldXp + scoreGotten);
  // 4.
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
  // 5.
  FinishRoll();
}

void GameEndMenu::FinishRoll() {
  if (coinsText) coinsText->text = std::to_string(coinsGotten);
  if (newScoreText) newScoreText->text = std::to_string(scoreGotten);
  if (scoreGotten > oldHighscore) {
    highscoreIntro_ = StartRoutine(HighscoreIntro());
    highscoreAnimation_ = StartRoutine(HighscoreAnimation());
    Show(newHighscoreAnnouncement ? newHighscoreAnnouncement->GetNode() : nullptr, true);
    Show(gameOverShine ? gameOverShine->GetNode() : nullptr, true);
    if (oldScoreText) oldScoreText->text = Term("BestScore", "BEST {SCORE}", {{"SCORE", std::to_string(scoreGotten)}});
  }
  SetXpBar(ranks, oldXp + scoreGotten, gameOverXpBarFill.Get(), gameOverXpIndicator.Get(), gameOverPrevRank.Get(),
           gameOverNextRank.Get(), gameOverXpContainer.Get(), gameOverLastRankImage.Get());
}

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
    SetAngle(newHighscoreAnnouncement.Get(), Mathf::PingPong(t * 90, 90) - 45);
    SetAngle(gameOverShine.Get(), t * 45);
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
  didArenaLevelUp = vars.GetRankStats(ratingBefore + ratingDifference).maxTrophies > vars.GetRankStats(ratingBefore).maxTrophies;
  ratingScroll_ = StartRoutine(RatingScroll(ratingBefore, ratingDifference, winStreakCount, winStreakBonus, showWinStreak));
}

void GameEndMenu::SetTrophyBar(ArenaResultScreen& screen, int rating) {
  const Variables& vars = Variables::instance();
  const RankStats& prev = vars.GetPrevRankStats(rating);
  const RankStats& current = vars.GetRankStats(rating);
  const RankStats& next = vars.GetNextRankStats(rating);
  if (screen.prevRank) screen.prevRank->sprite = Art(current.smallSprite);
  if (screen.nextRank) {
    screen.nextRank->sprite = Art(next.smallSprite);
    Show(screen.nextRank->GetNode(), !next.name.empty());
  }
  const float span = static_cast<float>(current.maxTrophies - prev.maxTrophies);
  const float fill = span > 0 ? Mathf::Clamp01(static_cast<float>(rating - prev.maxTrophies) / span) : 1.f;
  if (screen.barFill) screen.barFill->fillAmount = fill;
  if (screen.barFillIndicator && screen.barFill)
    if (auto* rt = screen.barFill->GetNode()->GetComponent<RectTransform>())
      screen.barFillIndicator->SetAnchoredPosition({rt->sizeDelta.x * fill, screen.barFillIndicator->AnchoredPosition().y});
  Show(screen.barContainer.Get(), current.maxTrophies != vars.GetMaxTrophies());
}

Routine GameEndMenu::RatingScroll(int ratingBefore, int ratingDifference, int winStreakCount, int winStreakBonus,
                                  bool showWinStreak) {
  for (ArenaResultScreen* s : {&arenaWinResult, &arenaOtherResult, &arena2v2WinResult, &arena2v2OtherResult})
    Show(s->container.Get(), false);
  const bool twoVsTwo = mode == GameMode::Arena2v2;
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
              Term("WinStreak", "WIN STREAK {AMOUNT}", {{"AMOUNT", std::to_string(winStreakCount)}});
        if (screen.winStreakBonusText) screen.winStreakBonusText->text = "+" + std::to_string(winStreakBonus);
      }
      screen.ratingChangeText->text = "+" + std::to_string(ratingDifference - (showWinStreak ? winStreakBonus : 0));
    }
  }
  SetTrophyBar(screen, ratingBefore);
  co_await Wait::SecondsRealtime(1);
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
  if (leaving_) return;
  // 1. A roll in progress jumps to its end.
  if (ScoreRollRunning()) {
    StopRoutine(scoreRoll_);
    FinishRoll();
    return;
  }
  // 2.
  StopRoutine(highscoreAnimation_);
  const bool adventureShown = gameOverAdventureContainer && gameOverAdventureContainer->ActiveSelf();
  const bool arenaShown = (gameOverArenaContainer && gameOverArenaContainer->ActiveSelf()) ||
                          (gameOverArena2v2Container && gameOverArena2v2Container->ActiveSelf());
  if (!promotionShown_ && ((adventureShown && ranks.DidLevelUp) || (arenaShown && didArenaLevelUp))) {
    InitPromotion();
    return;
  }
  // 3. Back to the main menu, with the store written first.
  leaving_ = true;
  PlayerDataManager::GamesThisSession += 1;
  ShellPlayerData::Get().SetSelectedGameMode(GameMode::Adventure);
  TankPrefs::Save();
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
    const int r = PlayerDataManager::GetRating(mode);
    const RankStats& prev = vars.GetPrevRankStats(r);
    const RankStats& current = vars.GetRankStats(r);
    const RankStats& next = vars.GetNextRankStats(r);
    const float span = static_cast<float>(current.maxTrophies - prev.maxTrophies);
    const float fill = span > 0 ? Mathf::Clamp01(static_cast<float>(r - prev.maxTrophies) / span) : 1.f;
    if (promotionXpBarFill) promotionXpBarFill->fillAmount = fill;
    if (promotionRankText) promotionRankText->text = Term(current.name, current.name);
    if (newRank) newRank->sprite = Art(mode == GameMode::Arena2v2 ? current.sprite2v2 : current.sprite);
    if (promotionPrevRank) promotionPrevRank->sprite = Art(current.smallSprite);
    if (promotionNextRank) promotionNextRank->sprite = Art(next.smallSprite);
  } else if (!ranks.ranks.empty()) {
    // The top rank reached is the last entry; otherwise the one before the rank still ahead.
    const bool top = ranks.ranks.back().xp <= oldXp + scoreGotten;
    const Rank& reached = top || ranks.ranks.size() < 2 ? ranks.ranks.back() : ranks.ranks[ranks.ranks.size() - 2];
    if (promotionRankText) promotionRankText->text = Term(reached.name, reached.name);
    if (newRank) newRank->sprite = Art(reached.sprite);
    SetXpBar(ranks, oldXp + scoreGotten + 1, promotionXpBarFill.Get(), promotionXpIndicator.Get(), promotionPrevRank.Get(),
             promotionNextRank.Get(), promotionXpContainer.Get(), nullptr);
    if (nextRank && promotionXpBarFill) promotionXpBarFill->fillAmount = XpFill(oldXp + scoreGotten);
  }
  promotionShine_ = StartRoutine(PromotionShine());
  Play("promotion");
}

Routine GameEndMenu::PromotionShine() {
  float t = 0;
  while (true) {
    SetAngle(newRankShine.Get(), t * 45);
    co_await Wait::NextFrame();
    t += Time::deltaTime;
  }
}

std::string GameEndMenu::ShareText(int score) {
  std::string text = Term("ShareMessage", "I scored {[SCORE]} points in Vantorra!");
  const std::string key = "{[SCORE]}";
  if (auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), std::to_string(score));
  return text + "\n\n" + Term("ShareLinkAndroid", "https://play.google.com/store/apps/details?id=com.vantorra.game") +
         "\n" + Term("ShareLinkIos", "https://apps.apple.com/app/vantorra");
}

void GameEndMenu::Share() {
  // The share sheet with a screenshot belongs to the platform services; until it exists the text is logged.
  (void)ShareText(scoreGotten);
}

}  // namespace vt
