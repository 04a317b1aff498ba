// Reads the configuration files into Variables and refuses anything it cannot use, with one
// message that names the file and the field ("variables.json: levels[2].bosses[0]: ...").
#include <fmt/core.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/paths.h"
#include "game/data/variables.h"

namespace vt {
namespace {

using nlohmann::json;

// Where a value sits: the file and the field path inside it.
struct Ctx {
  // Text put in front of each message: the path of the file as Load built it from the config
  // directory.
  std::string file;
  // Points at the list owned by Variables::Load, which the variables and flags passes share.
  // Because it is a pointer, readers can append through a const Ctx. Null, as for
  // gameservices.json, means names are not collected.
  std::vector<std::string>* assetNames = nullptr;
};

// Ends the whole load by throwing, so callers need no return path after it. An empty path, meaning
// the document itself, is shown as "(root)".
[[noreturn]] void Fail(const Ctx& ctx, const std::string& path, const std::string& problem) {
  throw ConfigError(fmt::format("{}: {}: {}", ctx.file, path.empty() ? "(root)" : path, problem));
}

// A cursor into the parsed document. It refers to the JSON value and the Ctx without owning them,
// so the root json and the Ctx must outlive each Node made from them; only the path is a copy of
// its own.
struct Node {
  const json& j;
  std::string path;
  const Ctx& ctx;

  // Builds the child's path as it descends: "hat" at the root, "levels[2].hat" below "levels[2]".
  // at() throws the library's own exception if the key is absent, which Guarded would report
  // without a field path, so callers test for the key or use Obj::Required first.
  Node Key(const std::string& key) const { return {j.at(key), path.empty() ? key : path + "." + key, ctx}; }
  // The readers check the array's size before they ask for an element, so a wrong length gets a
  // message of its own rather than the library's out-of-range error.
  Node Index(size_t i) const { return {j.at(i), fmt::format("{}[{}]", path, i), ctx}; }
  // The vt:: is needed: inside Node a plain Fail would find this one-argument member and not the
  // free function.
  [[noreturn]] void Fail(const std::string& problem) const { vt::Fail(ctx, path, problem); }
};

const char* TypeName(const json& j) { return j.type_name(); }

// Whole numbers are accepted too, so both 3 and 3.0 are valid for a float field.
void Read(const Node& n, float& out) {
  if (!n.j.is_number()) n.Fail(fmt::format("expected a number, found {}", TypeName(n.j)));
  // Taken as a double so the range can be tested before narrowing. 1e39 is an ordinary double but
  // beyond the largest float, about 3.4e38, and converting it anyway would be undefined behaviour.
  double v = n.j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) n.Fail("number out of range");
  out = static_cast<float>(v);
}

void Read(const Node& n, int& out) {
  // Strict about how the number is written: 3.0 is stored by the library as a floating-point value
  // and is refused here, even though it is whole.
  if (!n.j.is_number_integer()) n.Fail(fmt::format("expected an integer, found {}", TypeName(n.j)));
  // Non-negative integers are parsed as unsigned 64-bit. Without this test 18446744073709551615
  // would turn into -1 in the int64_t below and pass the second range check.
  if (n.j.is_number_unsigned() && n.j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
    n.Fail("integer out of range");
  auto v = n.j.get<int64_t>();
  // Mostly for negative values: anything below -2147483648 stops here, since unsigned values that
  // are too large have already failed.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) n.Fail("integer out of range");
  out = static_cast<int>(v);
}

void Read(const Node& n, bool& out) {
  if (!n.j.is_boolean()) n.Fail(fmt::format("expected true or false, found {}", TypeName(n.j)));
  out = n.j.get<bool>();
}

void Read(const Node& n, std::string& out) {
  if (!n.j.is_string()) n.Fail(fmt::format("expected a text, found {}", TypeName(n.j)));
  out = n.j.get<std::string>();
}

// Enums are written by name, and a bare number is refused, so renumbering an enum does not change
// what an existing file means. The constraint keeps this overload away from plain int and float
// fields.
template <class E>
  requires std::is_enum_v<E>
void Read(const Node& n, E& out) {
  if (n.j.is_string()) {
    auto name = n.j.get<std::string>();
    if (auto v = ParseEnum<E>(name)) {
      out = *v;
      return;
    }
    // Does not return, so the "expected a name" message below is reached only when the value is
    // not a string.
    n.Fail(fmt::format("unknown name \"{}\"", name));
  }
  n.Fail(fmt::format("expected a name, found {}", TypeName(n.j)));
}

// An int field that holds an enum value: authored by name.
template <class E>
struct EnumInt {
  // A reference to the caller's field. The wrapper exists to steer overload resolution: a bare
  // int& would pick the integer reader and demand a number. It is created as a temporary in the
  // field lists, hence passed by value.
  int& value;
};
template <class E>
void Read(const Node& n, EnumInt<E> out) {
  // Goes through a real E so that the enum reader does the parsing; the int field is written only
  // after the name has been recognised.
  E e{};
  Read(n, e);
  out.value = static_cast<int>(e);
}

// A template or sprite name; remembered so unresolved names can be reported after loading.
struct AssetName {
  // Refers to the real string field. Wrapping it chooses the overload that records the name, while
  // an unwrapped std::string, such as shootAudioName, is read without being recorded.
  std::string& value;
};
void Read(const Node& n, AssetName out) {
  Read(n, out.value);
  // An empty name is a legal value and is stored, but it is not queued, so it never shows up as
  // unresolved. Duplicates are queued as they come; ReportUnresolved removes them.
  if (!out.value.empty() && n.ctx.assetNames) n.ctx.assetNames->push_back(out.value);
}

// Turns two hex digits at position at into 0 to 255: "1F" gives 1 * 16 + 15 = 31. Both cases of
// letters work. The caller must have checked the length, because s[at + 1] is read without a test.
int HexByte(const Node& n, const std::string& s, size_t at) {
  auto digit = [&](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    n.Fail(fmt::format("bad colour \"{}\"", s));
  };
  return digit(s[at]) * 16 + digit(s[at + 1]);
}

// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0…1.
void Read(const Node& n, Color& out) {
  if (n.j.is_string()) {
    auto s = n.j.get<std::string>();
    // 7 is '#' plus three digit pairs, 9 adds an alpha pair. This has to come before s[0] and the
    // HexByte calls, which index the string at fixed places.
    if (s.size() != 7 && s.size() != 9) n.Fail(fmt::format("bad colour \"{}\" (#RRGGBB or #RRGGBBAA)", s));
    if (s[0] != '#') n.Fail(fmt::format("bad colour \"{}\" (#RRGGBB or #RRGGBBAA)", s));
    // Without an alpha pair the colour is fully opaque. The pairs start at 1, 3, 5 and 7 because
    // the '#' occupies position 0.
    int a = s.size() == 9 ? HexByte(n, s, 7) : 255;
    out = Color::Bytes(static_cast<uint8_t>(HexByte(n, s, 1)), static_cast<uint8_t>(HexByte(n, s, 3)),
                       static_cast<uint8_t>(HexByte(n, s, 5)), static_cast<uint8_t>(a));
    return;
  }
  if (!n.j.is_array() || (n.j.size() != 3 && n.j.size() != 4)) n.Fail("expected a colour (\"#RRGGBB\" or [r, g, b, a])");
  // The alpha starts at 1, so a three-element list gives an opaque colour; the loop overwrites it
  // only when there is a fourth element.
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < n.j.size(); ++i) Read(n.Index(i), c[i]);
  out = {c[0], c[1], c[2], c[3]};
}

void Read(const Node& n, Vec2& out) {
  if (!n.j.is_array() || n.j.size() != 2) n.Fail("expected [x, y]");
  Read(n.Index(0), out.x);
  Read(n.Index(1), out.y);
}

// A number (constant), [[t, v], …] (straight segments), [[t, v, in, out], …] (tangents given)
// or {"smooth": [[t, v], …]} (averaged tangents). Key times must rise.
void Read(const Node& n, Curve& out) {
  // A plain number becomes a curve with the same value throughout, so a designer need not write
  // keys for something that does not vary.
  if (n.j.is_number()) {
    float v = 0;
    Read(n, v);
    out = Curve::Constant(v);
    return;
  }
  // From here on an object can only be the "smooth" form, and a second key beside it is refused
  // rather than ignored.
  bool smooth = n.j.is_object();
  if (smooth && (n.j.size() != 1 || !n.j.contains("smooth"))) n.Fail("a curve object has only \"smooth\"");
  // Both list forms share the loop below. Descending through Key keeps the path exact, so a bad
  // key is reported as, for example, "cameraShakeExplosionCurve.smooth[1]".
  const Node keysNode = smooth ? n.Key("smooth") : n;
  if (!keysNode.j.is_array() || keysNode.j.empty()) keysNode.Fail("expected a curve: a number or a list of [time, value] keys");
  std::vector<Curve::Key> keys;
  bool tangents = false;
  for (size_t i = 0; i < keysNode.j.size(); ++i) {
    Node k = keysNode.Index(i);
    // A key has two numbers, or four with its tangents. Four are refused under "smooth", where
    // MakeSmoothTangents works the tangents out instead.
    if (!k.j.is_array() || (k.j.size() != 2 && k.j.size() != 4) || (smooth && k.j.size() != 2))
      k.Fail(smooth ? "expected [time, value]" : "expected [time, value] or [time, value, inTangent, outTangent]");
    Curve::Key key;
    Read(k.Index(0), key.time);
    Read(k.Index(1), key.value);
    if (k.j.size() == 4) {
      Read(k.Index(2), key.inTangent);
      Read(k.Index(3), key.outTangent);
      // One key with given tangents is enough to keep MakeLinearTangents from running on the whole
      // list.
      tangents = true;
    }
    // Strictly rising: times 0, 1, 1 fail at the third key. Because each key is compared with the
    // one before it, the finished list is sorted and free of duplicate times.
    if (!keys.empty() && key.time <= keys.back().time) k.Fail("curve key times must rise");
    keys.push_back(key);
  }
  // The tangent helpers work on the finished curve, so they run after the keys have been moved in.
  out = Curve(std::move(keys));
  if (smooth)
    out.MakeSmoothTangents();
  else if (!tangents)
    out.MakeLinearTangents();
}

// An object's fields; every key of the object must be read, so a misspelt field is refused
// instead of silently keeping its default.
class Obj {
 public:
  // Refuses anything but an object up front, so contains() and the key lookups that follow have an
  // object to work on.
  explicit Obj(const Node& n) : n_(n) {
    if (!n.j.is_object()) n.Fail(fmt::format("expected an object, found {}", TypeName(n.j)));
  }
  // Reads one optional field and returns the object so that calls can be chained. An absent key
  // leaves out as it was, which is how defaults from the structs survive. The Read overload is
  // chosen by the type of out, including ones declared further down, which are found through
  // Node's namespace when the template is instantiated.
  template <class T>
  Obj& operator()(const char* key, T&& out) {
    // Noted even when the key is absent; Done only asks whether keys that are present were noted.
    seen_.insert(key);
    if (n_.j.contains(key)) Read(n_.Key(key), std::forward<T>(out));
    return *this;
  }
  // Checks for presence first, so the message names the parent object and the missing field, then
  // hands over to the optional reader.
  template <class T>
  Obj& Required(const char* key, T&& out) {
    if (!n_.j.contains(key)) n_.Fail(fmt::format("missing field \"{}\"", key));
    return (*this)(key, std::forward<T>(out));
  }
  /// A key read by hand.
  Obj& Known(const char* key) {
    seen_.insert(key);
    return *this;
  }
  // Must be the last call of a chain, since a key not yet noted by then counts as unknown. Leaving
  // it out would let misspelt fields pass unnoticed.
  void Done() const {
    for (auto it = n_.j.begin(); it != n_.j.end(); ++it)
      if (!seen_.count(it.key())) vt::Fail(n_.ctx, n_.Key(it.key()).path, "unknown field");
  }

 private:
  // Only a reference, so the Node has to outlive the Obj. The readers here pass their own
  // parameter or a named local.
  const Node& n_;
  std::set<std::string> seen_;
};

// A field whose presence is checked here and which is read elsewhere.
struct Present {};
// Does nothing on purpose: Required has already tested for the key and noted it by the time this
// is called.
void Read(const Node&, Present) {}

// Handles a list of anything that has a Read overload. An empty list is accepted here; Validate
// decides which lists may not be empty.
template <class T>
void Read(const Node& n, std::vector<T>& out) {
  if (!n.j.is_array()) n.Fail(fmt::format("expected a list, found {}", TypeName(n.j)));
  // Clearing before the resize gives each element T's default values, so a field left out of the
  // file cannot keep a value from earlier contents.
  out.clear();
  out.resize(n.j.size());
  for (size_t i = 0; i < n.j.size(); ++i) Read(n.Index(i), out[i]);
}

// {"min": a, "max": b} or [a, b].
template <class R, class V>
void ReadRange(const Node& n, R& out) {
  V lo{}, hi{};
  if (n.j.is_array()) {
    if (n.j.size() != 2) n.Fail("expected [min, max]");
    Read(n.Index(0), lo);
    Read(n.Index(1), hi);
  } else {
    Obj{n}.Required("min", lo).Required("max", hi).Done();
  }
  // Equal ends are allowed, so [3, 3] is a valid way to fix a value.
  if (hi < lo) n.Fail("max is below min");
  out = R(lo, hi);
}
void Read(const Node& n, MinMaxInt& out) { ReadRange<MinMaxInt, int>(n, out); }
void Read(const Node& n, MinMaxFloat& out) { ReadRange<MinMaxFloat, float>(n, out); }

void Read(const Node& n, TransactionCost& out) {
  Obj{n}.Required("currency", out.currency).Required("amount", out.amount).Done();
}

void Read(const Node& n, GroundGenerationSettings& g) {
  Obj{n}("groundWidth", g.groundWidth)("groundHeight", g.groundHeight)("groundRefreshInterval", g.groundRefreshInterval)(
       "groundPrecision", g.groundPrecision)
      .Done();
  // Checks on a single struct's values sit in its reader, after Done, where the node still
  // supplies the path. Checks that compare different parts of the configuration belong in
  // Validate.
  if (g.groundPrecision < 2) n.Key("groundPrecision").Fail("needs at least 2 surface points");
  if (g.groundWidth <= 0) n.Fail("groundWidth must be above 0");
}

void Read(const Node& n, Hill& h) {
  Obj{n}("mode", h.mode)("disabled", h.disabled)("frequency", h.frequency)("amplitude", h.amplitude)("pow", h.pow)(
       "subtractive", h.subtractive)("offset", h.offset)
      .Done();
}

void Read(const Node& n, EnemyProbabilityPair& p) {
  Obj{n}.Required("enemyIndex", p.enemyIndex)("probability", p.probability).Done();
  // Zero is allowed and leaves an entry without weight; Validate then refuses a region whose
  // entries are all zero.
  if (p.probability < 0) n.Key("probability").Fail("must not be negative");
}

void Read(const Node& n, SpawnRegion& r) {
  Obj{n}.Required("afterTanks", r.afterTanks).Required("enemyProbabilities", r.enemyProbabilities).Done();
}

// Required marks the fields a level cannot do without; the rest keep the defaults of Level. The
// enemy indices in spawnRegions and bosses are only read as integers here and are checked against
// the enemies list in Validate.
void Read(const Node& n, Level& l) {
  Obj{n}
      .Required("name", l.name)
      .Required("scene", l.scene)
      .Required("hills", l.hills)("gravity", l.gravity)("minSpawnDistance", l.minSpawnDistance)(
          "minSpawnDistanceCurve", l.minSpawnDistanceCurve)("maxSpawnDistance", l.maxSpawnDistance)(
          "maxSpawnDistanceCurve", l.maxSpawnDistanceCurve)("spawnDistanceCurveCap", l.spawnDistanceCurveCap)(
          "spawnRadius", l.spawnRadius)("maxGroupSize", l.maxGroupSize)("extraTankProbabilityCurve",
                                                                          l.extraTankProbabilityCurve)(
          "extraTankProbabilityDistanceCap", l.extraTankProbabilityDistanceCap)("extraTankSpacing", l.extraTankSpacing)
      .Required("spawnRegions", l.spawnRegions)
      .Required("bosses", l.bosses)("hat", l.hat)("dustColors", l.dustColors)("price", l.price)(
          "coinsPerScore", l.coinsPerScore)("levelOffsets", l.levelOffsets)
      .Required("leaderboard", EnumInt<LeaderboardID>{l.leaderboard})
      .Done();
}

void Read(const Node& n, Stats& s) {
  Obj{n}("damage", s.damage)("reloadTime", s.reloadTime)("health", s.health)("acceleration", s.acceleration)(
       "maxSpeed", s.maxSpeed)("brake", s.brake)("dps", s.dps)
      .Done();
}

void Read(const Node& n, Shot& s) {
  Obj{n}("aimDuration", s.aimDuration)("shootDuration", s.shootDuration)("moveDuration", s.moveDuration).Done();
}

void Read(const Node& n, BulletDefinition& b) {
  Obj{n}
      .Required("type", b.type)("shootAudioName", b.shootAudioName)("shootStartAudioName", b.shootStartAudioName)(
          "shootEndAudioName", b.shootEndAudioName)("particleEffectShoot", AssetName{b.particleEffectShoot})(
          "particleEffectBulletHitGround", AssetName{b.particleEffectBulletHitGround})(
          "particleEffectBulletHitTank", AssetName{b.particleEffectBulletHitTank})(
          "bulletTemplate", AssetName{b.bulletTemplate})("speed", b.speed)("bulletGravityScale", b.bulletGravityScale)(
          "recoil", b.recoil)("hitForce", b.hitForce)("damageRange", b.damageRange)("perMissileTime", b.perMissileTime)(
          "angleRandomization", b.angleRandomization)("explosionDelay", b.explosionDelay)("warmupTime", b.warmupTime)(
          "shootTime", b.shootTime)("targetVarianceMin", b.targetVarianceMin)("targetVarianceMax", b.targetVarianceMax)(
          "maxDistance", b.maxDistance)("maxTime", b.maxTime)("preventSpriteRotation", b.preventSpriteRotation)
      .Done();
}

// Nested values such as stats, bullet and shots go through their own readers, so an error inside
// one has the full path, for example "enemies[3].bullet.speed".
void Read(const Node& n, EnemyTank& e) {
  Obj{n}
      .Required("name", e.name)("nameSprite", AssetName{e.nameSprite})
      .Required("vehicleTemplate", AssetName{e.vehicleTemplate})("spawnLimit", e.spawnLimit)
      .Required("stats", e.stats)("speedWhileAttacking", e.speedWhileAttacking)("distanceTarget", e.distanceTarget)(
          "hasToBeSeenBeforeAttacks", e.hasToBeSeenBeforeAttacks)("getBackToPlayerAfterPassing",
                                                                  e.getBackToPlayerAfterPassing)
      .Required("bullet", e.bullet)("minAngle", e.minAngle)("maxAngle", e.maxAngle)
      .Required("shots", e.shots)("maxAimDistance", e.maxAimDistance)("selfDamageScale", e.selfDamageScale)(
          "scoreReward", e.scoreReward)("achievement", EnumInt<AchievementID>{e.achievement})
      .Done();
  // An empty list passes Required, which only looks for the key, so the length needs a test of its
  // own.
  if (e.shots.empty()) n.Key("shots").Fail("needs at least one shot");
}

// Reads the fields that tanks and boosters share. It takes the caller's Obj, not a Node, so that
// both halves note their keys in one set. It must not call Done: the caller's own fields would
// still be unread and would be refused as unknown.
void ReadCollectible(Obj& o, Collectible& c) {
  o.Required("name", c.name).Required("id", c.id)("cardType", c.cardType)
      .Required("rarity", c.rarity)("fullSprite", AssetName{c.fullSprite})("bigCard", AssetName{c.bigCard})(
          "card", AssetName{c.card})("coinValue", c.coinValue);
}

void Read(const Node& n, TankProgression& p) { Obj{n}.Required("minStep", p.minStep).Required("maxStep", p.maxStep).Done(); }

void Read(const Node& n, TankSkin& s) {
  Obj{n}
      .Required("name", s.name)("price", s.price)("uiPreview", AssetName{s.uiPreview})("gun", AssetName{s.gun})(
          "gunRecoil", AssetName{s.gunRecoil})("turret", AssetName{s.turret})("chassisLower", AssetName{s.chassisLower})(
          "chassisTop", AssetName{s.chassisTop})("cogwheel", AssetName{s.cogwheel})("smallWheel", AssetName{s.smallWheel})(
          "wheel", AssetName{s.wheel})("suspension", AssetName{s.suspension})
      .Done();
}

void Read(const Node& n, Tank& t) {
  // Set before the fields are read so that it acts as the default; a "cardType" in the file still
  // replaces it.
  t.cardType = CardType::TankCard;
  Obj o(n);
  ReadCollectible(o, t);
  o.Required("type", t.type)
      .Required("progression", t.progression)
      .Required("vehicleTemplate", AssetName{t.vehicleTemplate})
      .Required("bullet", t.bullet)("tankMass", t.tankMass)
      .Required("tankSkins", t.tankSkins)("boosters", t.boosters)
      .Done();
}

void Read(const Node& n, Booster& b) {
  // As with tanks, this comes before ReadCollectible, or it would overwrite a "cardType" given in
  // the file.
  b.cardType = CardType::BoosterCard;
  Obj o(n);
  ReadCollectible(o, b);
  o.Required("type", b.type)("activationType", b.activationType)("tankName", b.tankName)(
       "inGameIcon", AssetName{b.inGameIcon})("minValue", b.minValue)("maxValue", b.maxValue)
      .Done();
}

void Read(const Node& n, TankRarityProgression& p) {
  Obj{n}
      .Required("rarity", p.rarity)
      .Required("levelUpCostCards", p.levelUpCostCards)
      .Required("levelUpCostCoins", p.levelUpCostCoins)("cardGemValue", p.cardGemValue)
      .Done();
}

void Read(const Node& n, Rank& r) {
  Obj{n}
      .Required("xp", r.xp)
      .Required("name", r.name)("sprite", AssetName{r.sprite})("smallSprite", AssetName{r.smallSprite})(
          "achievement", EnumInt<AchievementID>{r.achievement})
      .Done();
}

void Read(const Node& n, RankStats& r) {
  Obj{n}
      .Required("name", r.name)
      .Required("maxTrophies", r.maxTrophies)("loseTrophies", r.loseTrophies)("winTrophies", r.winTrophies)(
          "coinRewards", r.coinRewards)("sprite", AssetName{r.sprite})("sprite2v2", AssetName{r.sprite2v2})(
          "smallSprite", AssetName{r.smallSprite})("inGameSprite", AssetName{r.inGameSprite})
      .Done();
}

// The achievement is written by name but stored as the enum's integer value, as in the other
// structs that use EnumInt.
void Read(const Node& n, ScoreAchievement& a) {
  Obj{n}.Required("score", a.score).Required("achievement", EnumInt<AchievementID>{a.achievement}).Done();
}

void Read(const Node& n, WinStreakAchievement& a) {
  Obj{n}
      .Required("streak", a.streak)
      .Required("mode", a.mode)
      .Required("achievement", EnumInt<AchievementID>{a.achievement})
      .Done();
}

void Read(const Node& n, ChestStruct& c) {
  Obj{n}.Required("rarity", c.rarity)("gemValue", c.gemValue)("dropProbability", c.dropProbability)(
             "sprite", AssetName{c.sprite})
      .Done();
}

void Read(const Node& n, TankCardDrop& d) {
  Obj{n}.Required("rarity", d.rarity)("probability", d.probability)("stackSize", d.stackSize).Done();
}

void Read(const Node& n, ChestGenerationSettings& s) {
  Obj{n}
      .Required("rarity", s.rarity)("newTankCardProbability", s.newTankCardProbability)(
          "newTankCardsMax", s.newTankCardsMax)("newBoosterCardProbability", s.newBoosterCardProbability)(
          "newBoosterCardsMax", s.newBoosterCardsMax)("gemDropProbability", s.gemDropProbability)
      .Required("tankCardPool", s.tankCardPool)("tankCardCount", s.tankCardCount)(
          "boosterCardCount", s.boosterCardCount)("boosterStackSize", s.boosterStackSize)("coinCount", s.coinCount)(
          "gemCount", s.gemCount)
      .Done();
}

void Read(const Node& n, ChestProgression& c) {
  Obj{n}.Required("type", c.type).Required("pointsToOpen", c.pointsToOpen).Done();
}

// No piece is required, so {} is a valid uniform. Names that are given are recorded for the asset
// check.
void Read(const Node& n, Uniform& u) {
  Obj{n}("hat", AssetName{u.hat})("torso", AssetName{u.torso})("arm", AssetName{u.arm})("leg", AssetName{u.leg})(
       "foot", AssetName{u.foot})
      .Done();
}

void Read(const Node& n, ButtonSprites& b) {
  Obj{n}("defaultState", AssetName{b.defaultState})("disabledState", AssetName{b.disabledState})(
       "toggledState", AssetName{b.toggledState})
      .Done();
}

// Maps the root object onto Variables. A new field needs an entry here, otherwise Done refuses any
// file that uses it. Keys must match letter for letter, "maxDustPartices" included. Only single
// values are judged at this stage; references between lists wait for Validate, because the order
// of keys in the file must not matter.
void ReadVariables(const Node& n, Variables& v) {
  Obj{n}
      .Required("levels", v.levels)
      .Required("adventureGenerationSettings", v.adventureGenerationSettings)
      .Required("arenaGenerationSettings", v.arenaGenerationSettings)("wheelSuspensionFrequency",
                                                                      v.wheelSuspensionFrequency)(
          "wheelSuspensionDampening", v.wheelSuspensionDampening)("defaultFumes", v.defaultFumes)(
          "engineSoundAlteringSpeed", v.engineSoundAlteringSpeed)("engineMaxPitch", v.engineMaxPitch)(
          "engineMinVolume", v.engineMinVolume)("engineMaxVolume", v.engineMaxVolume)("speedFumes", v.speedFumes)(
          "nearDeathFumesColor", v.nearDeathFumesColor)("maxDustPartices", v.maxDustPartices)(
          "maxDustParticleSpeed", v.maxDustParticleSpeed)("screenWidth", v.screenWidth)("cameraSpring",
                                                                                         v.cameraSpring)(
          "cameraOffset", v.cameraOffset)("cameraRecoil", v.cameraRecoil)("cameraShootShake", v.cameraShootShake)(
          "cameraShakeFrequency", v.cameraShakeFrequency)("cameraShakeDampening", v.cameraShakeDampening)(
          "cameraShakeExplosion", v.cameraShakeExplosion)("cameraShakeExplosionRange", v.cameraShakeExplosionRange)(
          "cameraShakeExplosionCurve", v.cameraShakeExplosionCurve)("selfDamageScale", v.selfDamageScale)(
          "damageRangeCurve", v.damageRangeCurve)("tankDeathForce", v.tankDeathForce)(
          "tankDeathForceOffset", v.tankDeathForceOffset)("tankDeathForceHpFactorCurve",
                                                          v.tankDeathForceHpFactorCurve)(
          "tankDeathForceHpFactorHpCap", v.tankDeathForceHpFactorHpCap)("damageRangeSpriteGrowCurve",
                                                                        v.damageRangeSpriteGrowCurve)(
          "damageRangeSpriteAlphaCurve", v.damageRangeSpriteAlphaCurve)("damageRangeSpriteTime",
                                                                        v.damageRangeSpriteTime)(
          "damageScaleDownDistance", v.damageScaleDownDistance)("maxDamageDistance", v.maxDamageDistance)(
          "damageScaleDownStart", v.damageScaleDownStart)("damageScaleDownEnd", v.damageScaleDownEnd)
      .Required("enemies", v.enemies)("enemyScrapDuration", v.enemyScrapDuration)(
          "enemyScrapFadeOutTime", v.enemyScrapFadeOutTime)
      .Required("tanks", v.tanks)
      .Required("tankOrder", v.tankOrder)("particleEffectShoot", AssetName{v.particleEffectShoot})(
          "particleEffectBulletHitGround", AssetName{v.particleEffectBulletHitGround})(
          "particleEffectBulletHitTank", AssetName{v.particleEffectBulletHitTank})(
          "coinsInsteadOfEnemiesChance", v.coinsInsteadOfEnemiesChance)("coinGroupSize", v.coinGroupSize)(
          "coinExtraSpacing", v.coinExtraSpacing)
      .Required("ranks", v.ranks)("dollarGemValue", v.dollarGemValue)("gemCoinValue", v.gemCoinValue)(
          "premiumOfferMultiplier", v.premiumOfferMultiplier)("premiumOfferProbabilities",
                                                              v.premiumOfferProbabilities)(
          "premiumDailyOfferDiscounts", v.premiumDailyOfferDiscounts)("dailyOfferDiscount", v.dailyOfferDiscount)(
          "dailyOfferStackSize", v.dailyOfferStackSize)("reviveCost", v.reviveCost)("reviveTime", v.reviveTime)(
          "reviveHealthRestore", v.reviveHealthRestore)
      .Required("tankLevelMinMax", v.tankLevelMinMax)
      .Required("tankRarityProgression", v.tankRarityProgression)
      .Required("chests", v.chests)
      .Required("chestRewards", v.chestRewards)
      .Required("chestProgression", v.chestProgression)
      .Required("dailyBonusAmounts", v.dailyBonusAmounts)("scoreAchievements", v.scoreAchievements)
      .Required("boosters", v.boosters)
      .Required("boosterLevelUpCosts", v.boosterLevelUpCosts)
      .Required("boosterCardsPerLevelUp", v.boosterCardsPerLevelUp)("maxCardsInReward", v.maxCardsInReward)(
          "circleSawTemplate", AssetName{v.circleSawTemplate})
      .Required("rankStats", v.rankStats)
      .Required("winStreakBonuses", v.winStreakBonuses)("winStreakAchievements", v.winStreakAchievements)(
          "allyUniform", v.allyUniform)("enemyUniform", v.enemyUniform)("vipUniform", v.vipUniform)(
          "stageDifficultyAddition", v.stageDifficultyAddition)("classicPerKillDifficultyAddition",
                                                                v.classicPerKillDifficultyAddition)(
          "bossRushCost", v.bossRushCost)("bossRushStageReward", v.bossRushStageReward)
      .Required("bossSpawnOrder", v.bossSpawnOrder)("bossRushDifficultyIncrease", v.bossRushDifficultyIncrease)(
          "defaultButtonSprites", v.defaultButtonSprites)("roundedButtonSprites", v.roundedButtonSprites)(
          "easterEggCoins", v.easterEggCoins)("flippedOverDamageTime", v.flippedOverDamageTime)(
          "flippedOverDamagePerSecond", v.flippedOverDamagePerSecond)
      .Done();
}

// ---- Cross-checks once everything is read ----

struct Checker {
  const Ctx& ctx;

  [[noreturn]] void Fail(const std::string& path, const std::string& problem) const { vt::Fail(ctx, path, problem); }

  void EnemyIndex(const std::string& path, int index, size_t count) const {
    // The sign is tested before the cast, since a negative int would become a huge size_t. With 5
    // enemies the valid indices are 0 to 4.
    if (index < 0 || static_cast<size_t>(index) >= count)
      Fail(path, fmt::format("index {} is out of range (enemies has {} entries)", index, count));
  }
  void NotEmpty(const std::string& path, size_t size) const {
    if (size == 0) Fail(path, "must not be empty");
  }
};

// Needs "tank" and at least one digit after it: "tank7" and "tank012" pass, "tank" and "tank7b" do
// not.
bool IsTankId(const std::string& id) {
  if (id.size() < 5 || id.compare(0, 4, "tank") != 0) return false;
  for (size_t i = 4; i < id.size(); ++i)
    if (id[i] < '0' || id[i] > '9') return false;
  return true;
}

// Checks what one reader cannot see alone: list sizes, order, uniqueness and references between
// lists. It must run after ReadVariables has filled everything. The first problem throws, so later
// checks may rely on the earlier ones having passed.
void Validate(const Ctx& ctx, const Variables& v) {
  Checker c{ctx};
  const size_t enemyCount = v.enemies.size();
  c.NotEmpty("levels", v.levels.size());
  c.NotEmpty("enemies", enemyCount);
  c.NotEmpty("tanks", v.tanks.size());
  c.NotEmpty("ranks", v.ranks.size());
  c.NotEmpty("rankStats", v.rankStats.size());
  c.NotEmpty("boosters", v.boosters.size());
  c.NotEmpty("boosterCardsPerLevelUp", v.boosterCardsPerLevelUp.size());
  c.NotEmpty("boosterLevelUpCosts", v.boosterLevelUpCosts.size());
  c.NotEmpty("winStreakBonuses", v.winStreakBonuses.size());
  c.NotEmpty("bossSpawnOrder", v.bossSpawnOrder.size());

  for (size_t l = 0; l < v.levels.size(); ++l) {
    const Level& level = v.levels[l];
    std::string lp = fmt::format("levels[{}]", l);
    if (level.scene.empty()) c.Fail(lp + ".scene", "needs the name of the level scene");
    c.NotEmpty(lp + ".hills", level.hills.size());
    c.NotEmpty(lp + ".spawnRegions", level.spawnRegions.size());
    c.NotEmpty(lp + ".bosses", level.bosses.size());
    for (size_t r = 0; r < level.spawnRegions.size(); ++r) {
      const SpawnRegion& region = level.spawnRegions[r];
      std::string rp = fmt::format("{}.spawnRegions[{}]", lp, r);
      // Equal neighbours are allowed; only a drop is refused. The first region has nothing to be
      // compared with.
      if (r > 0 && region.afterTanks < level.spawnRegions[r - 1].afterTanks)
        c.Fail(rp + ".afterTanks", "spawn regions must be in ascending afterTanks order");
      c.NotEmpty(rp + ".enemyProbabilities", region.enemyProbabilities.size());
      float sum = 0;
      for (size_t p = 0; p < region.enemyProbabilities.size(); ++p) {
        c.EnemyIndex(fmt::format("{}.enemyProbabilities[{}].enemyIndex", rp, p),
                     region.enemyProbabilities[p].enemyIndex, enemyCount);
        sum += region.enemyProbabilities[p].probability;
      }
      // Negative probabilities were refused while reading, so this catches a region in which each
      // entry is 0 and no enemy could be drawn by weight.
      if (sum <= 0) c.Fail(rp + ".enemyProbabilities", "the probabilities sum to 0");
    }
    for (size_t b = 0; b < level.bosses.size(); ++b)
      c.EnemyIndex(fmt::format("{}.bosses[{}]", lp, b), level.bosses[b], enemyCount);
    if (level.spawnDistanceCurveCap <= 0) c.Fail(lp + ".spawnDistanceCurveCap", "must be above 0");
    if (level.extraTankProbabilityDistanceCap <= 0)
      c.Fail(lp + ".extraTankProbabilityDistanceCap", "must be above 0");
  }
  for (size_t i = 0; i < v.bossSpawnOrder.size(); ++i)
    c.EnemyIndex(fmt::format("bossSpawnOrder[{}]", i), v.bossSpawnOrder[i], enemyCount);

  std::set<std::string> tankIds;
  for (size_t t = 0; t < v.tanks.size(); ++t) {
    const Tank& tank = v.tanks[t];
    std::string tp = fmt::format("tanks[{}]", t);
    // The form is checked before uniqueness, so a malformed id is reported as such even if it also
    // occurs twice.
    if (!IsTankId(tank.id)) c.Fail(tp + ".id", fmt::format("\"{}\" is not \"tank\" followed by a number", tank.id));
    // insert reports false in second when the id is already there, which makes the later of the
    // two tanks the one named in the message.
    if (!tankIds.insert(tank.id).second) c.Fail(tp + ".id", fmt::format("\"{}\" is used twice", tank.id));
    c.NotEmpty(tp + ".tankSkins", tank.tankSkins.size());
    for (size_t b = 0; b < tank.boosters.size(); ++b)
      if (!v.FindBooster(tank.boosters[b]))
        c.Fail(fmt::format("{}.boosters[{}]", tp, b), fmt::format("no booster has the id \"{}\"", tank.boosters[b]));
  }
  std::set<std::string> boosterIds;
  for (size_t b = 0; b < v.boosters.size(); ++b)
    if (!boosterIds.insert(v.boosters[b].id).second)
      c.Fail(fmt::format("boosters[{}].id", b), fmt::format("\"{}\" is used twice", v.boosters[b].id));
  for (size_t i = 0; i < v.tankOrder.size(); ++i)
    if (v.tankOrder[i] < 0 || static_cast<size_t>(v.tankOrder[i]) >= v.tanks.size())
      c.Fail(fmt::format("tankOrder[{}]", i),
             fmt::format("index {} is out of range (tanks has {} entries)", v.tankOrder[i], v.tanks.size()));

  // Strictly ascending, so two ranks with the same xp are refused as well. Starting at 1 leaves
  // each entry a predecessor to compare with.
  for (size_t r = 1; r < v.ranks.size(); ++r)
    if (v.ranks[r].xp <= v.ranks[r - 1].xp) c.Fail(fmt::format("ranks[{}].xp", r), "ranks must be in ascending xp order");
  for (size_t r = 1; r < v.rankStats.size(); ++r)
    if (v.rankStats[r].maxTrophies <= v.rankStats[r - 1].maxTrophies)
      c.Fail(fmt::format("rankStats[{}].maxTrophies", r), "trophy ranks must be in ascending maxTrophies order");

  // Chests are indexed by the rarity's value, progressions looked up by rarity.
  if (v.chests.size() != 3) c.Fail("chests", "needs one entry per rarity (Common, Rare, Epic)");
  // Position and rarity value must agree: with the order Common, Rare, Epic, chests[1] has to be
  // Rare. Together with the size check this also rules out duplicates.
  for (size_t i = 0; i < v.chests.size(); ++i)
    if (static_cast<size_t>(v.chests[i].rarity) != i)
      c.Fail(fmt::format("chests[{}].rarity", i), fmt::format("entry {} must be {}", i, EnumName(static_cast<Rarity>(i))));
  // Stricter than the reader for MinMaxInt, which accepts equal ends; here there must be at least
  // one level to gain.
  if (v.tankLevelMinMax.max <= v.tankLevelMinMax.min) c.Fail("tankLevelMinMax", "max must be above min");
  for (int r = 0; r < 3; ++r) {
    auto rarity = static_cast<Rarity>(r);
    // Null if there is no entry for the rarity. Otherwise it points into v.tankRarityProgression,
    // and the subtraction below relies on that to recover the entry's position for the message.
    const TankRarityProgression* p = v.GetTankLevelUpRequirements(rarity);
    if (!p) c.Fail("tankRarityProgression", fmt::format("no entry for {}", EnumName(rarity)));
    size_t index = static_cast<size_t>(p - v.tankRarityProgression.data());
    std::string pp = fmt::format("tankRarityProgression[{}]", index);
    // With a maximum level of 10 both cost lists need 10 entries or more; extra ones are
    // tolerated.
    if (p->levelUpCostCards.size() < static_cast<size_t>(v.tankLevelMinMax.max))
      c.Fail(pp + ".levelUpCostCards", fmt::format("needs at least {} entries (tankLevelMinMax.max)", v.tankLevelMinMax.max));
    if (p->levelUpCostCoins.size() < static_cast<size_t>(v.tankLevelMinMax.max))
      c.Fail(pp + ".levelUpCostCoins", fmt::format("needs at least {} entries (tankLevelMinMax.max)", v.tankLevelMinMax.max));
    if (!v.GetChestSettings(rarity)) c.Fail("chestRewards", fmt::format("no entry for {}", EnumName(rarity)));
  }
  for (size_t i = 0; i < v.chestRewards.size(); ++i) {
    const auto& pool = v.chestRewards[i].tankCardPool;
    c.NotEmpty(fmt::format("chestRewards[{}].tankCardPool", i), pool.size());
    // The rarity draw walks the pool from the back and gives Common the rest.
    for (size_t k = 1; k < pool.size(); ++k)
      if (pool[k].rarity <= pool[k - 1].rarity)
        c.Fail(fmt::format("chestRewards[{}].tankCardPool[{}].rarity", i, k), "the pool must be in the order Common, Rare, Epic");
  }
  // The reward calendar cycles through seven days.
  if (v.dailyBonusAmounts.size() != 7) c.Fail("dailyBonusAmounts", "needs one amount for each of the 7 days");
  // The two lists are parallel, one entry in each per level-up, so they must have the same length.
  if (v.boosterCardsPerLevelUp.size() != v.boosterLevelUpCosts.size())
    c.Fail("boosterCardsPerLevelUp", "needs as many entries as boosterLevelUpCosts");
  for (size_t i = 1; i < v.boosterCardsPerLevelUp.size(); ++i)
    if (v.boosterCardsPerLevelUp[i] < v.boosterCardsPerLevelUp[i - 1])
      c.Fail(fmt::format("boosterCardsPerLevelUp[{}]", i), "card requirements must not fall");
}

// Reads the file whole and parses it. Its errors carry no field path, because there is no document
// yet. An empty file ends up as malformed JSON, since empty text is not a valid document.
json ParseFile(const std::filesystem::path& file, const Ctx& ctx) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError(fmt::format("{}: cannot open the file", ctx.file));
  std::stringstream text;
  text << in.rdbuf();
  try {
    return json::parse(text.str());
  } catch (const json::parse_error& e) {
    throw ConfigError(fmt::format("{}: malformed JSON: {}", ctx.file, e.what()));
  }
}

void ReadFlags(const Node& n, FlagData& f) {
  Obj o(n);
  o.Required("unknownFlag", AssetName{f.unknownFlag});
  // One entry per country code, placed at the enum's value. Names are filled in before the file is
  // consulted, so a code that the file does not mention still has its entry.
  f.flags.assign(EnumCount<CountryCode>(), {});
  for (int i = 0; i < EnumCount<CountryCode>(); ++i) f.flags[i].name = std::string(EnumName(static_cast<CountryCode>(i)));
  if (n.j.contains("flags")) {
    // {"AF": "art/flags/af", …}: keyed by code, so the order cannot slip.
    Node flags = n.Key("flags");
    // Tested by hand because this object is not read through Obj; the loop below plays the part of
    // Done by refusing unknown codes.
    if (!flags.j.is_object()) flags.Fail("expected an object of country code → sprite");
    for (auto it = flags.j.begin(); it != flags.j.end(); ++it) {
      auto code = ParseEnum<CountryCode>(it.key());
      if (!code) flags.Key(it.key()).Fail(fmt::format("unknown country code \"{}\"", it.key()));
      // The code's value picks the slot, whatever the order in the file. Using AssetName puts the
      // sprite on the same list as the names from variables.json.
      Read(flags.Key(it.key()), AssetName{f.flags[static_cast<size_t>(*code)].sprite});
    }
  }
  // "flags" was handled above without the Obj, so it is declared here; otherwise Done would refuse
  // it as unknown.
  o.Known("flags").Done();
}

// Fills a table indexed by enum value from an object keyed by name. Unlike most readers it wants a
// complete set: unknown names fail first, then each value without an entry does.
template <class E, size_t N>
void ReadIdTable(const Node& n, std::array<std::string, N>& ids, bool achievements) {
  if (!n.j.is_object()) n.Fail("expected an object of name → identifier");
  for (auto it = n.j.begin(); it != n.j.end(); ++it)
    if (!ParseEnum<E>(it.key())) n.Key(it.key()).Fail(fmt::format("unknown name \"{}\"", it.key()));
  for (size_t i = 0; i < N; ++i) {
    auto id = static_cast<E>(i);
    std::string name(EnumName(id));
    // Value 0 of the achievements stands for no achievement: it gets an empty identifier, and an
    // entry for it in the file is an error. Leaderboards have no such value, so their entry 0 is
    // required like the others.
    if (achievements && i == 0) {
      if (n.j.contains(name)) n.Key(name).Fail("None has no identifier");
      ids[i].clear();
      continue;
    }
    if (!n.j.contains(name)) n.Fail(fmt::format("missing identifier for \"{}\"", name));
    Node entry = n.Key(name);
    Read(entry, ids[i]);
    // Four achievements are tracked by the game itself under their own plain names.
    bool plain = achievements && (name == "AllArmor" || name == "AllGun" || name == "AllEngine" || name == "AllOneTank");
    // For these four the value must repeat the name, as in "AllGun": "AllGun". They skip the
    // length rule, which such a short text could not meet.
    if (plain && ids[i] != name) entry.Fail(fmt::format("must be \"{}\"", name));
    if (!plain && ids[i].size() != 18) entry.Fail("a game-services identifier has 18 characters");
  }
}

// Where a name may live: a file of its own (art, a layout), or a template the template
// readers find by it — combat pieces under combat/, enemies under enemies/.
bool Resolves(const std::filesystem::path& assetsRoot, const std::string& name) {
  std::error_code ec;
  auto exists = [&](const std::filesystem::path& p) {
    return std::filesystem::exists(p, ec) || std::filesystem::exists(p.string() + ".svg", ec) ||
           std::filesystem::exists(p.string() + ".json", ec);
  };
  if (exists(assetsRoot / name) || exists(assetsRoot / "combat" / name)) return true;
  // Flags are drawn from the system's flag set, or as a lettered badge (FlagArt).
  if (name.starts_with("art/flags/")) return true;
  constexpr std::string_view enemies = "vehicles/enemies/";
  // The prefix is swapped for the folder: "vehicles/enemies/x" is looked up as "enemies/x", again
  // with either extension.
  return name.starts_with(enemies) && exists(assetsRoot / "enemies" / name.substr(enemies.size()));
}

// Missing assets are a warning, not an error, so the game can still start. The result holds each
// unresolved name once, in sorted order, including those the log line leaves out.
std::vector<std::string> ReportUnresolved(const std::filesystem::path& assetsRoot, const std::vector<std::string>& names) {
  std::set<std::string> missing;
  for (const std::string& name : names)
    if (!missing.count(name) && !Resolves(assetsRoot, name)) missing.insert(name);
  if (missing.empty()) return {};
  std::string list;
  int shown = 0;
  for (const std::string& name : missing) {
    // Keeps the log line short: 12 names are listed, and a 13th is replaced by the ellipsis. With
    // exactly 12 there is none.
    if (shown++ == 12) {
      list += ", …";
      break;
    }
    list += (list.empty() ? "" : ", ") + name;
  }
  Log::Warn("configuration: {} asset names do not resolve under {} yet: {}", missing.size(), assetsRoot.string(), list);
  return {missing.begin(), missing.end()};
}

// Runs one file's reading; anything the JSON library throws past the checks above still
// ends as a ConfigError naming the file, never as a crash.
template <class F>
void Guarded(const Ctx& ctx, F&& read) {
  try {
    read();
  } catch (const ConfigError&) {
    throw;
  } catch (const std::exception& e) {
    throw ConfigError(fmt::format("{}: {}", ctx.file, e.what()));
  }
}

}  // namespace

Variables Variables::Load(const std::filesystem::path& configDir) {
  Variables v;
  std::vector<std::string> assetNames;

  // Declared outside the lambda because the nodes keep references to it while they read.
  Ctx ctx{(configDir / "variables.json").string(), &assetNames};
  Guarded(ctx, [&] {
    // The named local keeps the document alive for the nodes that refer into it. Written with =
    // because brace initialisation of a json can wrap the value in an array.
    json root = ParseFile(configDir / "variables.json", ctx);
    ReadVariables(Node{root, "", ctx}, v);
    // Runs only if reading succeeded, since an error in ReadVariables throws past it.
    Validate(ctx, v);
  });

  Ctx flagsCtx{(configDir / "flags.json").string(), &assetNames};
  Guarded(flagsCtx, [&] {
    json flags = ParseFile(configDir / "flags.json", flagsCtx);
    ReadFlags(Node{flags, "", flagsCtx}, v.flagData);
  });

  // Identifiers are not assets, so this pass gets no list to collect into.
  Ctx servicesCtx{(configDir / "gameservices.json").string(), nullptr};
  Guarded(servicesCtx, [&] {
    json services = ParseFile(configDir / "gameservices.json", servicesCtx);
    Node sn{services, "", servicesCtx};
    // Settles the outer shape first: both tables present and nothing else. The Key calls below can
    // then rely on finding them.
    Obj{sn}.Required("achievements", Present{}).Required("leaderboards", Present{}).Done();
    ReadIdTable<AchievementID>(sn.Key("achievements"), v.achievementTable.achievementIds, true);
    ReadIdTable<LeaderboardID>(sn.Key("leaderboards"), v.leaderboardTable.leaderboardIds, false);
  });

  // Waits until variables.json and flags.json have both added their names. The parent directory is
  // taken as the asset root, so configDir has to be a folder directly below it, given without a
  // trailing separator.
  v.unresolvedAssets = ReportUnresolved(configDir.parent_path(), assetNames);
  return v;
}

Variables Variables::LoadFromAssets() { return Load(Paths::Assets() / "config"); }

}  // namespace vt
