#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/math/color.h"
#include "game/core/enums.h"
#include "game/data/records.h"

namespace vt {

class Button;
class FillTarget;
class Image;
class RectTransform;
class Sprite;
class Text;

/// The results menu at the end of a match. Everything the match earned is already credited;
/// this presents it: the score, coin and experience rolls and a new high score in the
/// adventure-type modes, the rating scroll in the arena, then the rank promotion when a rank
/// was reached, and finally the way back to the main menu through a loading pass.
class GameEndMenu : public Component {
 public:
  static inline GameEndMenu* instance = nullptr;

  /// One arena result screen (win or other, 1v1 or 2v2).
  struct ArenaResultScreen {
    Ref<Node> container;
    Ref<Text> winStreakCountText, winStreakBonusText, ratingChangeText, ratingText;
    Ref<Image> prevRank, nextRank;
    Ref<Node> barContainer;
    Ref<Image> barFill;
    Ref<RectTransform> barFillIndicator;
  };
  /// One player line of the arena results.
  struct GameOverPlayerInfo {
    Ref<Image> profileImage, rankImage, flagImage;
    Ref<Text> nameText, ratingText;
  };
  /// What the arena match hands over per player.
  struct ArenaGameOverStats {
    Sprite* profileTexture = nullptr;
    Sprite* flagSprite = nullptr;
    Sprite* rankSprite = nullptr;
    std::string name;
    std::string rating;
  };

  // ---- Scene references (made by Create) ----
  Ref<Button> gameOverBackToMainButton, shareButton;
  Ref<Node> gameOverAdventureContainer;
  Ref<Text> oldScoreText, newScoreText, coinsText;
  Ref<RectTransform> gameOverShine, newHighscoreAnnouncement;
  Ref<Image> gameOverPrevRank, gameOverNextRank, gameOverXpBarFill, gameOverLastRankImage;
  Ref<RectTransform> gameOverXpIndicator;
  Ref<Node> gameOverXpContainer, gameOverBossDefeatedContainer, gameOverDiedContainer;
  Ref<Node> gameOverArenaContainer, gameOverArena2v2Container;
  /// The outcome captions, indexed by the outcome (0 loss, 1 draw, 2 win).
  std::vector<Ref<Text>> arenaGameOverTexts, arena2v2GameOverTexts;
  ArenaResultScreen arenaWinResult, arenaOtherResult, arena2v2WinResult, arena2v2OtherResult;
  std::vector<GameOverPlayerInfo> gameOverPlayerInfos, gameOver2v2PlayerInfos;
  Ref<Node> promotionContainer;
  Ref<Text> promotionRankText;
  Ref<Image> promotionPrevRank, promotionNextRank, promotionXpBarFill, newRank;
  Ref<RectTransform> promotionXpIndicator, newRankShine;
  Ref<Node> promotionXpContainer;

  // ---- State ----
  bool didArenaLevelUp = false;
  Ranks ranks;
  const Rank* prevRank = nullptr;
  const Rank* nextRank = nullptr;
  int oldXp = 0, oldHighscore = 0, scoreGotten = 0, coinsGotten = 0;
  /// A rank image while it has no picture (the layout's colour for it).
  Color rankBadgeColor = Color::White();
  /// The game mode the results are for (the selected one when Init runs).
  GameMode mode = GameMode::Adventure;

  /// The loading pass back to the menu; defaults to LoadingPasses::ReloadGame.
  std::function<void(std::function<void()>)> reloadGame;
  /// Plays a named sound (defaults to the match shell's one-shot sounds).
  std::function<void(const std::string&)> playSound;

  /// Builds the menu from its layout (assets/ui/results.json) under `parent` and returns it.
  static GameEndMenu* Create(Node* parent);

  /// Adventure-type results (from the end of a level).
  void Init(int highscore, int oldXpBefore, int score, int coins, bool bossDefeated);
  /// Arena results.
  void Init(int ratingBefore, int ratingDifference, const std::vector<ArenaGameOverStats>& playerStats,
            int winStreakCount, int winStreakBonus, bool showWinStreak);
  /// The back button (and the device back key).
  void OnBack();
  void Share();
  /// Picks prevRank / nextRank for `currentXp` and shows the bar or the top-rank image.
  void SetXpBar(const Ranks& list, int currentXp, Image* xpBarFill, RectTransform* xpIndicator, Image* prevRankImage,
                Image* nextRankImage, Node* xpBarContainer, Image* lastRankImage);

  bool ScoreRollRunning() const;
  bool PromotionShown() const { return promotionShown_; }
  /// The text the share sheet gets for a score.
  static std::string ShareText(int score);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void CommonInit();
  Routine ScoreRoll();
  void FinishRoll();
  Routine HighscoreIntro();
  Routine HighscoreAnimation();
  Routine RatingScroll(int ratingBefore, int ratingDifference, int winStreakCount, int winStreakBonus,
                       bool showWinStreak);
  void SetTrophyBar(ArenaResultScreen& screen, int rating);
  void InitPromotion();
  Routine PromotionShine();
  float XpFill(int xp) const;
  void Play(const std::string& sound);

  RoutineHandle scoreRoll_, highscoreIntro_, highscoreAnimation_, ratingScroll_, promotionShine_;
  bool promotionShown_ = false;
  bool leaving_ = false;
  ArenaResultScreen* shownArenaScreen_ = nullptr;
};

}  // namespace vt
