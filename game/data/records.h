#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/mathf.h"
#include "engine/math/vec2.h"
#include "game/core/enums.h"
#include "game/core/shared_records.h"

// The records of the configuration asset. Plain data: the loader fills them from
// assets/config/variables.json, field names there are the field names here.

namespace vt {

/// Terrain mesh settings of a mode.
struct GroundGenerationSettings {
  float groundWidth = 0;        ///< world width of one ground block, centred on the build position
  float groundHeight = 0;       ///< depth of the ground body below the surface line
  int groundRefreshInterval = 0;  ///< surface segments the build position may move before a rebuild
  int groundPrecision = 0;      ///< surface points per block
};

/// One terrain layer; the layers of a level are summed.
struct Hill {
  enum class Mode : int { PerlinNoise = 0, Sin = 1 };
  Mode mode = Mode::PerlinNoise;
  bool disabled = false;
  float frequency = 0;
  float amplitude = 0;
  float pow = 0;
  bool subtractive = false;
  float offset = 0;
};

template <>
struct EnumInfo<Hill::Mode> {
  static constexpr int first = 0;
  static constexpr std::array<std::string_view, 2> names = {"PerlinNoise", "Sin"};
};

struct EnemyProbabilityPair {
  int enemyIndex = 0;      ///< into Variables::enemies
  float probability = 0;   ///< relative weight
};

/// The enemy mix once `afterTanks` enemies have spawned.
struct SpawnRegion {
  int afterTanks = 0;
  std::vector<EnemyProbabilityPair> enemyProbabilities;
};

/// One playable level.
struct Level {
  std::string name;
  std::vector<Hill> hills;
  float gravity = -6.93f;
  float minSpawnDistance = 0;
  Curve minSpawnDistanceCurve;
  float maxSpawnDistance = 0;
  Curve maxSpawnDistanceCurve;
  float spawnDistanceCurveCap = 0;
  float spawnRadius = 0;
  int maxGroupSize = 0;
  Curve extraTankProbabilityCurve;
  float extraTankProbabilityDistanceCap = 0;
  float extraTankSpacing = 0;
  std::vector<SpawnRegion> spawnRegions;  ///< ascending afterTanks
  std::vector<int> bosses;                ///< into Variables::enemies
  HatType hat = HatType::Normal;
  std::vector<Color> dustColors;
  int price = 0;          ///< classic-mode unlock price in coins
  int coinsPerScore = 0;  ///< classic-mode coins per score point
  std::vector<float> levelOffsets;
  int leaderboard = 0;    ///< a LeaderboardID
  std::string scene;      ///< the level scene that holds its Theme ("Level 1")
};

/// The seven stats of a vehicle. For direct weapons (flame, machine gun, lightning)
/// `damage` is per second; otherwise per projectile.
struct Stats {
  float damage = 0;
  float reloadTime = 0;
  float health = 0;
  float acceleration = 0;
  float maxSpeed = 0;
  float brake = 0;
  float dps = 0;

  bool operator==(const Stats&) const = default;
};

/// One phase set of an enemy's attack pattern (seconds).
struct Shot {
  float aimDuration = 0;
  float shootDuration = 0;
  float moveDuration = 0;
};

/// What a weapon fires.
struct BulletDefinition {
  BulletType type = BulletType::Cannon;
  std::string shootAudioName;
  std::string shootStartAudioName;
  std::string shootEndAudioName;
  TemplateName particleEffectShoot;  ///< empty: the Variables default
  TemplateName particleEffectBulletHitGround;
  TemplateName particleEffectBulletHitTank;
  TemplateName bulletTemplate;
  float speed = 0;
  float bulletGravityScale = 2;
  float recoil = 400;
  float hitForce = 25;
  float damageRange = 10;  ///< blast diameter; the reach of flame and beams
  float perMissileTime = 0.25f;
  float angleRandomization = 15;
  float explosionDelay = 1;
  float warmupTime = 0;
  float shootTime = 0.1f;
  float targetVarianceMin = -0.025f;
  float targetVarianceMax = 0.025f;
  float maxDistance = 40;
  float maxTime = 3;
  bool preventSpriteRotation = false;
};

/// An enemy or boss type.
struct EnemyTank {
  std::string name;
  SpriteName nameSprite;
  TemplateName vehicleTemplate;
  int spawnLimit = 0;  ///< most alive at once; below 1 means no limit
  Stats stats;
  float speedWhileAttacking = 0;
  float distanceTarget = 0;
  bool hasToBeSeenBeforeAttacks = true;
  bool getBackToPlayerAfterPassing = false;
  BulletDefinition bullet;
  float minAngle = 0;
  float maxAngle = 0;
  std::vector<Shot> shots;
  /// How far (world units) a cannon or grenade shot may be predicted to land from the player's
  /// tank and still be fired; such enemies open fire only within the view's width of the player.
  float maxAimDistance = 1.5f;
  float selfDamageScale = 1;
  int scoreReward = 1;
  int achievement = 0;  ///< an AchievementID, unlocked when defeated as a boss
};

/// Stats at level 0 and at the top level; interpolated by level.
struct TankProgression {
  Stats minStep;
  Stats maxStep;

  /// Every stat = lerp(min, max, level / maxLevel), the fraction clamped to 0…1.
  Stats GetStep(int level, int maxLevel) const {
    float t = maxLevel > 0 ? Mathf::Clamp01(static_cast<float>(level) / static_cast<float>(maxLevel)) : 0.f;
    auto l = [t](float a, float b) { return Mathf::Lerp(a, b, t); };
    return {l(minStep.damage, maxStep.damage),         l(minStep.reloadTime, maxStep.reloadTime),
            l(minStep.health, maxStep.health),         l(minStep.acceleration, maxStep.acceleration),
            l(minStep.maxSpeed, maxStep.maxSpeed),     l(minStep.brake, maxStep.brake),
            l(minStep.dps, maxStep.dps)};
  }
};

/// A paint of a tank: sprites that replace its parts.
struct TankSkin {
  std::string name;
  int price = 0;
  SpriteName uiPreview, gun, gunRecoil, turret, chassisLower, chassisTop, cogwheel, smallWheel, wheel,
      suspension;
};

/// The top tank level: stats interpolate over it and the AI assumes it.
inline constexpr int kMaxTankLevel = 14;

/// A player tank.
struct Tank : Collectible {
  PlayerTankType type = PlayerTankType::Cobra;
  TankProgression progression;
  TemplateName vehicleTemplate;
  BulletDefinition bullet;
  float tankMass = 2.96f;
  std::vector<TankSkin> tankSkins;  ///< entry 0 is the stock paint
  std::vector<std::string> boosters;  ///< ids of this tank's boosters

  Stats GetProgression(int level, int maxLevel = kMaxTankLevel) const { return progression.GetStep(level, maxLevel); }
  /// The stats at the player's upgrade level of this tank.
  Stats GetMaxProgression(int upgradeLevel) const { return progression.GetStep(upgradeLevel, kMaxTankLevel); }
};

/// Card and coin costs of levelling tanks of one rarity.
struct TankRarityProgression {
  Rarity rarity = Rarity::Common;
  std::vector<int> levelUpCostCards;  ///< extra cards that level i → i + 1 adds to the requirement
  std::vector<int> levelUpCostCoins;  ///< coin price of level i → i + 1
  float cardGemValue = 0;             ///< money value of one card
};

/// A booster. The authored part comes from the configuration; the run-time part
/// (level, cards) is filled in from the player data.
struct Booster : Collectible {
  BoosterGameplayType type = BoosterGameplayType::None;
  BoosterGameplayActivation activationType = BoosterGameplayActivation::Active;
  std::string tankName;  ///< display name of the owning tank
  SpriteName inGameIcon;
  float minValue = 0;  ///< effect strength at level 0
  float maxValue = 0;  ///< at level 14

  // Run-time, from the player data.
  bool MaxLevel = false;
  int Level = 0;
  int Count = 0;
  int NextLevelCount = 0;
  int ThisLevelCount = 0;
  int MaxCount = 0;

  bool HasMaxCount() const { return Count == MaxCount; }
  float GetValue() const { return Mathf::Lerp(minValue, maxValue, static_cast<float>(Level) / kMaxTankLevel); }
};

/// An experience rank.
struct Rank {
  int xp = 0;  ///< experience at which the rank begins
  std::string name;
  SpriteName sprite;
  SpriteName smallSprite;
  int achievement = 0;  ///< AchievementID unlocked on reaching it

  bool operator==(const Rank& o) const { return xp == o.xp && name == o.name; }
};

/// The ranks for the end-of-match XP bar.
struct Ranks {
  std::vector<Rank> ranks;
  bool DidLevelUp = false;
};

/// An arena trophy rank.
struct RankStats {
  std::string name;
  int maxTrophies = 0;  ///< highest rating that still belongs to it
  int loseTrophies = 0;
  int winTrophies = 0;
  int coinRewards = 0;
  SpriteName sprite, sprite2v2, smallSprite, inGameSprite;
};

struct ScoreAchievement {
  int score = 0;
  int achievement = 0;
};

struct WinStreakAchievement {
  int streak = 0;
  GameMode mode = GameMode::Arena;
  int achievement = 0;
};

/// A chest rarity: its price and how likely it is as the next progress chest.
struct ChestStruct {
  Rarity rarity = Rarity::Common;
  int gemValue = 0;
  float dropProbability = 0;
  SpriteName sprite;
};

/// A rarity weight of tank card draws, with the stack size for an owned tank.
struct TankCardDrop {
  Rarity rarity = Rarity::Common;
  float probability = 0;
  MinMaxInt stackSize;
};

/// What a chest of one rarity may hold.
struct ChestGenerationSettings {
  Rarity rarity = Rarity::Common;
  float newTankCardProbability = 0;
  int newTankCardsMax = 0;
  float newBoosterCardProbability = 0;
  int newBoosterCardsMax = 0;  ///< authored; the draw does not use it
  float gemDropProbability = 0;
  std::vector<TankCardDrop> tankCardPool;  ///< Common, Rare, Epic
  MinMaxInt tankCardCount;
  MinMaxInt boosterCardCount;
  MinMaxInt boosterStackSize;
  MinMaxInt coinCount;
  MinMaxInt gemCount;

  /// The rarity of a tank card for a draw in 0…1: the pool from its last entry down to its
  /// second sums weights until the sum exceeds the draw; Common takes what is left.
  Rarity GetTankRarity(float draw) const {
    float sum = 0;
    for (size_t i = tankCardPool.size(); i-- > 1;) {
      sum += tankCardPool[i].probability;
      if (sum > draw) return tankCardPool[i].rarity;
    }
    return Rarity::Common;
  }
  /// The first pool entry of that rarity, or none.
  const TankCardDrop* GetDrop(Rarity r) const {
    for (const TankCardDrop& d : tankCardPool)
      if (d.rarity == r) return &d;
    return nullptr;
  }
};

/// Points that open a progress chest of one kind.
struct ChestProgression {
  ChestProgressionType type = ChestProgressionType::Pvp;
  int pointsToOpen = 0;
};

/// Driver clothing.
struct Uniform {
  SpriteName hat, torso, arm, leg, foot;
};

/// Images of a toggle button.
struct ButtonSprites {
  SpriteName defaultState, disabledState, toggledState;
};

struct Flag {
  std::string name;
  SpriteName sprite;
};

/// Country flags, indexed by CountryCode; `unknownFlag` for a missing or unknown code.
struct FlagData {
  SpriteName unknownFlag;
  std::vector<Flag> flags;

  const SpriteName& GetFlag(std::string_view countryCode) const {
    auto code = ParseEnum<CountryCode>(countryCode);
    if (!code || static_cast<size_t>(*code) >= flags.size()) return unknownFlag;
    const SpriteName& sprite = flags[static_cast<size_t>(*code)].sprite;
    return sprite.empty() ? unknownFlag : sprite;
  }
};

/// Per-menu display flags.
struct MenuSettings {
  bool useDimmer = false, useBg = false, hidePrev = false, hideOnlyPrev = false, showTopCurrencies = false,
       showTopCurrencyButtons = false, showTopChests = false, showTopExitButton = false, showTopSubInfo = false,
       showTopBackground = false, showSideMenu = false, dimSideMenu = false;
};

/// Rarities in the order a chest falls back through them: the rarity itself first.
inline std::array<Rarity, 3> GetRaritiesOrderedPriorityLow(Rarity r) {
  switch (r) {
    case Rarity::Rare: return {Rarity::Rare, Rarity::Common, Rarity::Epic};
    case Rarity::Epic: return {Rarity::Epic, Rarity::Rare, Rarity::Common};
    default: return {Rarity::Common, Rarity::Rare, Rarity::Epic};
  }
}

}  // namespace vt
