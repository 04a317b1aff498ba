#pragma once
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/records.h"

namespace vt {

/// A configuration file that cannot be used: the message names the file and the field.
/// Start-up stops on it.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Platform game-services identifiers of the achievements, indexed by AchievementID.
class TankAchievement {
 public:
  std::array<std::string, 34> achievementIds;

  const std::string& Get(AchievementID id) const;
  /// The identifier text of an achievement of the loaded configuration ("" for None).
  static const std::string& GetAchievement(AchievementID id);
};

/// Platform game-services identifiers of the leaderboards, indexed by LeaderboardID. The same
/// text is the save-store key of the best score on that leaderboard.
class TankLeaderboard {
 public:
  std::array<std::string, 7> leaderboardIds;

  const std::string& Get(LeaderboardID id) const;
  static const std::string& GetLeaderboard(LeaderboardID id);
};

/// An enemy type drawn for a spawn, with its index in `enemies`; null and −1 for none.
struct EnemyDraw {
  const EnemyTank* enemy = nullptr;
  int index = -1;
};

/// The single read-only configuration asset: levels, enemies, tanks, boosters, ranks, chests,
/// economy and camera constants, and the lookups over them.
class Variables {
 public:
  // ---- Records, in the asset's order ----
  std::vector<Level> levels;
  GroundGenerationSettings adventureGenerationSettings;
  GroundGenerationSettings arenaGenerationSettings;
  float wheelSuspensionFrequency = 0;
  float wheelSuspensionDampening = 0;
  float defaultFumes = 0;
  float engineSoundAlteringSpeed = 0;
  float engineMaxPitch = 0;
  float engineMinVolume = 0;
  float engineMaxVolume = 0;
  float speedFumes = 0;
  Color nearDeathFumesColor;
  int maxDustPartices = 50;
  float maxDustParticleSpeed = 10;
  float screenWidth = 0;
  float cameraSpring = 0;
  float cameraOffset = 0;
  float cameraRecoil = 0;
  float cameraShootShake = 0;
  float cameraShakeFrequency = 0;
  float cameraShakeDampening = 0;
  float cameraShakeExplosion = 0;
  float cameraShakeExplosionRange = 0;
  Curve cameraShakeExplosionCurve;
  float selfDamageScale = 0;
  Curve damageRangeCurve;
  Vec2 tankDeathForce;
  float tankDeathForceOffset = 0;
  Curve tankDeathForceHpFactorCurve;
  float tankDeathForceHpFactorHpCap = 0;
  Curve damageRangeSpriteGrowCurve;
  Curve damageRangeSpriteAlphaCurve;
  float damageRangeSpriteTime = 0;
  float damageScaleDownDistance = 18;
  float maxDamageDistance = 25;
  float damageScaleDownStart = 0.75f;
  float damageScaleDownEnd = 0;
  std::vector<EnemyTank> enemies;
  float enemyScrapDuration = 3.5f;
  float enemyScrapFadeOutTime = 1.75f;
  std::vector<Tank> tanks;
  std::vector<int> tankOrder;
  TemplateName particleEffectShoot;
  TemplateName particleEffectBulletHitGround;
  TemplateName particleEffectBulletHitTank;
  float coinsInsteadOfEnemiesChance = 0.25f;
  int coinGroupSize = 5;
  float coinExtraSpacing = 2;
  std::vector<Rank> ranks;
  float dollarGemValue = 0;
  float gemCoinValue = 0;
  float premiumOfferMultiplier = 0;
  std::vector<TankCardDrop> premiumOfferProbabilities;
  std::vector<float> premiumDailyOfferDiscounts;
  MinMaxFloat dailyOfferDiscount;
  MinMaxFloat dailyOfferStackSize;
  int reviveCost = 10;
  float reviveTime = 5;
  float reviveHealthRestore = 0.5f;
  MinMaxInt tankLevelMinMax;
  std::vector<TankRarityProgression> tankRarityProgression;
  std::vector<ChestStruct> chests;
  std::vector<ChestGenerationSettings> chestRewards;
  std::vector<ChestProgression> chestProgression;
  std::vector<int> dailyBonusAmounts;
  std::vector<ScoreAchievement> scoreAchievements;
  std::vector<Booster> boosters;
  std::vector<int> boosterLevelUpCosts;
  std::vector<int> boosterCardsPerLevelUp;
  int maxCardsInReward = 0;
  TemplateName circleSawTemplate;
  std::vector<RankStats> rankStats;
  std::vector<int> winStreakBonuses;
  std::vector<WinStreakAchievement> winStreakAchievements;
  Uniform allyUniform;
  Uniform enemyUniform;
  Uniform vipUniform;
  float stageDifficultyAddition = 0.15f;
  float classicPerKillDifficultyAddition = 0.05f;
  TransactionCost bossRushCost;
  int bossRushStageReward = 10;
  std::vector<int> bossSpawnOrder;
  float bossRushDifficultyIncrease = 0.2f;
  ButtonSprites defaultButtonSprites;
  ButtonSprites roundedButtonSprites;
  int easterEggCoins = 25;
  // Loaded so the configuration stays complete; the match does not wear down a flipped tank.
  float flippedOverDamageTime = 1;
  float flippedOverDamagePerSecond = 1;

  // ---- The second asset (flags.json) and the game-services tables (gameservices.json) ----
  FlagData flagData;
  TankAchievement achievementTable;
  TankLeaderboard leaderboardTable;
  /// Asset names the configuration gives that nothing under the assets holds (logged at load).
  std::vector<std::string> unresolvedAssets;

  // ---- Loading ----
  /// Reads variables.json, flags.json and gameservices.json from a config folder and checks
  /// them. Throws ConfigError naming the file and the field on anything unusable. Asset names
  /// (templates, sprites) that do not resolve under the folder's parent are logged once.
  static Variables Load(const std::filesystem::path& configDir);
  /// Load(Paths::Assets() / "config").
  static Variables LoadFromAssets();

  /// The one configuration object; loaded from the assets on first use if none was set.
  static Variables& instance();
  static void SetInstance(std::shared_ptr<Variables> variables);
  static bool HasInstance();

  // ---- The selected level (set by the match controller) and its per-level properties ----
  int SelectedLevel = 0;
  /// levels[SelectedLevel], the index clamped to the table; an empty level without levels.
  const Level& CurrentLevel() const;
  const std::vector<Hill>& hills() const { return CurrentLevel().hills; }
  int leaderboard() const { return CurrentLevel().leaderboard; }
  float minSpawnDistance() const { return CurrentLevel().minSpawnDistance; }
  const Curve& minSpawnDistanceCurve() const { return CurrentLevel().minSpawnDistanceCurve; }
  float maxSpawnDistance() const { return CurrentLevel().maxSpawnDistance; }
  const Curve& maxSpawnDistanceCurve() const { return CurrentLevel().maxSpawnDistanceCurve; }
  float spawnDistanceCurveCap() const { return CurrentLevel().spawnDistanceCurveCap; }
  float spawnRadius() const { return CurrentLevel().spawnRadius; }
  int maxGroupSize() const { return CurrentLevel().maxGroupSize; }
  const Curve& extraTankProbabilityCurve() const { return CurrentLevel().extraTankProbabilityCurve; }
  float extraTankProbabilityDistanceCap() const { return CurrentLevel().extraTankProbabilityDistanceCap; }
  float extraTankSpacing() const { return CurrentLevel().extraTankSpacing; }
  float gravity() const { return CurrentLevel().gravity; }
  const std::vector<SpawnRegion>& spawnRegions() const { return CurrentLevel().spawnRegions; }
  const std::vector<Color>& dustColors() const { return CurrentLevel().dustColors; }
  const std::vector<int>& bosses() const { return CurrentLevel().bosses; }
  const std::vector<float>& levelOffsets() const { return CurrentLevel().levelOffsets; }

  // ---- Lookups: configuration ----
  const GroundGenerationSettings& GetGroundGenerationSettings(GameMode mode) const;
  /// Damage after the fall-off with horizontal shot distance.
  float GetDamageAdjustedWithPosition(float startX, float endX, float damage) const;
  /// Position of the next enemy spawn after `previousSpawnPosition` (selected level).
  float GetRandomEnemySpawnOffset(float previousSpawnPosition) const;
  /// Size of the next enemy group at `spawnPosition`, at most `max`.
  int GetRandomGroupSize(float spawnPosition, int max) const;
  /// Weighted draw from the spawn region reached after `spawned` enemies; `alive` counts the
  /// living enemies per type (indexed like `enemies`, missing entries count as 0).
  EnemyDraw GetRandomEnemy(int spawned, const std::vector<int>& alive) const;
  /// A boss of the selected level, avoiding `lastBoss` when the level has another.
  EnemyDraw GetRandomBoss(int lastBoss) const;
  float EvaluateDeathForceFactor(float hp) const;
  static float GetPerlinNoise(float x, float y);

  const Tank* GetTank(std::string_view id) const;
  int GetTankIndex(std::string_view id) const;
  bool IsValidTankId(std::string_view id) const;
  /// tanks[tankOrder[displayIndex]]; null out of range.
  const Tank* GetTank(int displayIndex) const;
  /// A copy of the booster with that id; an empty booster (level 0, no cards) when unknown.
  Booster GetBooster(std::string_view id) const;
  /// The booster with that id, or null.
  const Booster* FindBooster(std::string_view id) const;
  /// A booster to pay out as coins. `firstBoosterCount` is the player's card count of the
  /// first booster of the first tank (0: boosters[0]); without it the stored `Count` is used.
  const Booster& GetRandomBooster() const;
  const Booster& GetRandomBooster(int firstBoosterCount) const;
  const ChestStruct& GetChest(Rarity rarity) const;
  int GetWinStreakBonus(int wins) const;

  // ---- Lookups: tank progression and boosters ----
  const TankRarityProgression* GetTankLevelUpRequirements(Rarity rarity) const;
  int GetTankLevelUpCoins(Rarity rarity, int level) const;
  int GetTankLevelUpCards(Rarity rarity, int level) const;
  int GetTankLevelUpCardsCumulative(Rarity rarity, int level) const;
  int GetMaxTankUpgradeLevel(const Tank& tank) const;
  int GetMaxTankUpgradeLevel(std::string_view tankId) const;
  int GetMaxTankCardCount(const Tank& tank) const;
  int GetMaxTankCardCount(Rarity rarity) const;
  int GetTankPossibleLevel(const Tank& tank, int cards) const;
  int GetTankCardCoinValue(Rarity rarity) const;
  int GetTankGemValue(const Tank& tank) const;
  TankProgression GetMaxProgression() const;
  int GetBoosterCardCountNextLevel(int currentLevel) const;
  int GetBoosterCardCountMax() const;
  int GetBoosterLevelUpPriceForNextLevel(int currentLevel) const;
  bool CanUpgradeBooster(const Booster& booster) const;

  // ---- Lookups: chests (the tables; the draw itself belongs to the player data) ----
  const ChestGenerationSettings* GetChestSettings(Rarity rarity) const;
  int GetChestPointsNeeded(ChestProgressionType type) const;

  // ---- Lookups: ranks, trophies, achievements ----
  std::vector<Rank> GetRanksUntil(int xp) const;
  Ranks GetRanks(int xp, int xpAdd) const;
  const RankStats& GetRankStats(int rating) const;
  /// The trophy rank below / above that of the rating; an empty record when there is none.
  const RankStats& GetPrevRankStats(int rating) const;
  const RankStats& GetNextRankStats(int rating) const;
  int GetMaxTrophies() const;
  std::vector<ScoreAchievement> GetScoreAchievements(int score) const;
  std::vector<WinStreakAchievement> GetWinStreakAchievements(GameMode mode, int streak) const;

 private:
  int RankStatsIndex(int rating) const;
};

}  // namespace vt
