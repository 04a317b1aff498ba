/*
 * Runs an arena match from set-up to result. Begin calls SetUp, which spawns a tank per challenge
 * and hands the tanks to the AI controller, then plays the intro; Play runs Clock until one side
 * is down, time is out or the player surrenders, and Verdict settles the ratings and shows the
 * result. Meanwhile UpdateArena books damage and drives the AI. They share MatchState:
 * ArenaPlayerDied lowers the alive counts that Clock watches and Verdict judges by.
 */
#include "game/match/arena_match.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/physics_layers.h"
#include "game/ai/ai_behaviour.h"
#include "game/combat/bullet_system.h"
#include "game/combat/weapon.h"
#include "game/data/variables.h"
#include "game/match/loading_passes.h"
#include "game/match/match_shell.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/online/backend_manager.h"
#include "game/online/online_services.h"
#include "game/save/tank_prefs.h"
#include "game/save/player_data_manager.h"
#include "game/vehicles/tank_container.h"

namespace vt {

using AI::TankData;

const AI::AISettings& ArenaMatch::Settings() {
  static const AI::AISettings settings = AI::AISettings::LoadFromAssets();
  return settings;
}

Challenge ArenaMatch::Sanitised(Challenge c) {
  const Variables& v = Variables::instance();
  // The tank is settled first, since the upgrade limit below depends on it. With a limit of 10, a
  // gun level of 25 becomes 10 and −3 becomes 0.
  if (!v.IsValidTankId(c.tankId)) c.tankId = "tank0";
  const int m = v.GetMaxTankUpgradeLevel(c.tankId);
  c.armorLevel = std::clamp(c.armorLevel, 0, m);
  c.engineLevel = std::clamp(c.engineLevel, 0, m);
  c.gunLevel = std::clamp(c.gunLevel, 0, m);
  c.skin = std::clamp(c.skin, 0, 2);
  c.boosterLevel = std::clamp(c.boosterLevel, 0, 14);
  c.rating = std::clamp(c.rating, 0, v.GetMaxTrophies());
  c.boosterCount = std::clamp(c.boosterCount, 0, v.GetBoosterCardCountMax());
  return c;
}

// ---- AIWorld ----

float ArenaMatch::GroundHeightAt(float x) { return match->GetGroundHeight(x, true) + match->GroundNodeY(); }
float ArenaMatch::BackWallX() const { return match->BackWallX(); }
float ArenaMatch::FrontWallX() const { return match->FrontWallX(); }

float ArenaMatch::PredictShot(const BulletDefinition& definition, Vec3 start, Vec3 direction, int mask, Vehicle* target) {
  BulletSystem* bullets = match->Bullets();
  return bullets ? bullets->PredictTrajectory(definition, start, direction, mask, target) : 3.40282347e+38f;
}

void ArenaMatch::Delay(float seconds, std::function<void()> action) { match->Delay(seconds, std::move(action)); }

void ArenaMatch::DoBooster(Vehicle& vehicle) {
  ++match->State().arenaBoostersUsed;
  if (const Booster* b = vehicle.FittedBooster()) {
    const auto type = static_cast<size_t>(b->type);
    if (type < boostersByType_.size()) ++boostersByType_[type];
  }
  TankGame::DoBooster(&vehicle);
}

void ArenaMatch::SetArenaPlayerCollision(Vehicle& vehicle, bool collides) {
  // The saw container is set to Default last, as the recursive call would otherwise overwrite it
  // when it hangs below the vehicle.
  TankGame::SetLayerRecursive(vehicle.GetNode(), LayerMask::NameToLayer(collides ? "PlayerTankRight" : "EnemyTankPassable"));
  if (vehicle.FittedBooster() && vehicle.FittedBooster()->type == BoosterGameplayType::CircleSaw && vehicle.circleSawContainer)
    TankGame::SetLayerRecursive(vehicle.circleSawContainer.Get(), LayerMask::NameToLayer("Default"));
}

void ArenaMatch::ArenaPlayerDied(TankData& tank) {
  // The lock stops a nested call while a tank is being destroyed, and the active check stops a
  // second report of the same tank, so one death lowers a count once.
  if (deathLock_ || !tank.IsActive) return;
  deathLock_ = true;
  MatchState& s = match->State();
  if (tank.team != Team::Left)
    --s.arenaEnemiesAliveCount;
  else
    --s.arenaAlliesAliveCount;
  tank.Disable();
  if (ai_) ai_->ChargeAll();
  if (Vehicle* v = tank.vehicle.Get()) {
    TankGame::SetLayerRecursive(v->GetNode(), LayerMask::NameToLayer("Scrap"));
    match->DestroyVehicle(*v, 1, false);
  }
  deathLock_ = false;
  // The player's own tank is down: the camera follows who fights on.
  if (ai_ && tank.id == 0) {
    TankData* next = s.arenaAlliesAliveCount > 0 ? ai_->GetClosestAlly(tank)
                                                 : (s.arenaEnemiesAliveCount > 0 ? ai_->GetEnemyLeader(tank) : nullptr);
    if (next && next->vehicle) {
      // Held as a Ref because the tank may be gone when the second is over.
      Ref<Vehicle> follow = next->vehicle;
      match->Delay(1, [this, follow] {
        if (follow) match->FollowWithCamera(follow->GetNode());
      });
    }
  }
}

// ---- Set-up ----

TankContainer* ArenaMatch::SpawnChallenge(const Challenge& c, bool ally, int k) {
  const Variables& v = *match->variables;
  const Tank* tank = v.GetTank(c.tankId);
  if (!tank) return nullptr;
  // Allies line up from the back wall, enemies from the front one: walls at −20 and 30 put allies
  // at −13 and −10, enemies at 20 and 17.
  const float x = ally ? BackWallX() + 7 + 3 * static_cast<float>(k) : FrontWallX() - 10 - 3 * static_cast<float>(k);
  const Vec3 pos{x, match->GetGroundHeight(x, false) + match->GroundNodeY() + 2, -0.5f};
  // Without a tank level the highest part level stands in, never less than 1: gun 4, armour 7 and
  // engine 2 give 7.
  const int level = c.tankLevel >= 1 ? c.tankLevel : std::max({1, c.gunLevel, c.armorLevel, c.engineLevel});
  const Uniform* uniform = c.isVip ? &v.vipUniform : (ally ? &v.allyUniform : &v.enemyUniform);
  TankContainer* t = match->SpawnPlayer(pos, *tank, c.skin, level, uniform);
  if (!t) return nullptr;
  if (!c.boosterId.empty()) t->SetTankBooster(PlayerDataManager::GetBooster(c.boosterId, c.boosterLevel, c.boosterCount));
  Weapon* w = t->GetNode()->GetComponent<Weapon>();
  if (!ally) {
    TankGame::SetLayerRecursive(t->GetNode(), LayerMask::NameToLayer("PlayerTankRight"));
    t->Flip();
  }
  if (w) {
    w->BulletLayer = LayerMask::NameToLayer(ally ? "AllyBullet" : "EnemyBullet");
    w->UpdateHitMask();
  }
  return t;
}

void ArenaMatch::SetUp() {
  MatchState& s = match->State();
  const GameMode mode = match->Mode();
  s.playerSurrendered = false;
  s.arenaAllies.clear();
  s.arenaEnemies.clear();
  // The player counts as one ally from the start but is not put in arenaAllies.
  s.arenaAlliesAliveCount = 1;
  s.arenaEnemiesAliveCount = 0;
  // No result yet; Verdict writes 0 for a loss, 1 for a draw and 2 for a win.
  s.arenaOutcome = -1;
  // The challenges, highest rated first in 2v2 (the first is the ally).
  std::vector<Challenge> challenges;
  if (mode == GameMode::Arena) {
    challenges.push_back(BackendManager::arenaMatchData.arenaPayload);
  } else {
    // Sorted in place, by the ratings as received. Ratings of 900, 1400 and 1100 make the 1400
    // tank the ally and the other two the enemies.
    auto& list = BackendManager::arenaMultiMatchData.arenaPayload;
    std::stable_sort(list.begin(), list.end(), [](const Challenge& a, const Challenge& b) { return a.rating > b.rating; });
    challenges = list;
  }
  for (auto& c : challenges) c = Sanitised(c);
  // Terrain samples for the AI, then the tanks.
  auto ai = std::make_unique<AI::AIController>(Settings(), *this);
  ai->Init(AI::SampleTerrain(*this, FrontWallX(), BackWallX()));
  std::vector<std::unique_ptr<TankData>> others;
  const Vec2 back{BackWallX(), 0}, front{FrontWallX(), 0};
  int allies = 0, enemies = 0;
  std::vector<Ref<Vehicle>> tanks;
  for (size_t k = 0; k < challenges.size(); ++k) {
    const Challenge& c = challenges[k];
    const bool ally = mode == GameMode::Arena2v2 && k == 0;
    TankContainer* t = SpawnChallenge(c, ally, ally ? allies++ : enemies++);
    // A failed spawn is stored as well, so tanks[k] keeps matching challenges[k] in SetUpRows.
    tanks.push_back(Ref<Vehicle>(t));
    if (!t) continue;
    const int rating = mode == GameMode::Arena && c.actualRating == 0 ? c.rating : c.actualRating;
    if (ally) {
      s.arenaAllies.push_back(Ref<Vehicle>(t));
      ++s.arenaAlliesAliveCount;
    } else {
      s.arenaEnemies.push_back(Ref<Vehicle>(t));
      ++s.arenaEnemiesAliveCount;
    }
    others.push_back(std::make_unique<TankData>(ally ? Team::Left : Team::Right, t, rating, back, front));
  }
  Vehicle* player = match->playerTankContainer.Get();
  SetUpRows(challenges, tanks);
  auto playerData = std::make_unique<TankData>(Team::Left, player, PlayerDataManager::GetRating(mode), back, front);
  // Taken before the move empties playerData; the health trigger below needs it.
  TankData* playerRaw = playerData.get();
  ai->AddPlayers(std::move(playerData), std::move(others));
  if (player)
    player->AddHealthLossTrigger({0, [this, playerRaw] {
                                    if (ai_) ArenaPlayerDied(*playerRaw);
                                  }});
  if (aiDrivesPlayer) {
    // No hands on the controls: the AI alone drives the player's tank.
    match->RemovePlayerControllers();
    ai->AddBehaviourForPlayer();
    if (Weapon* w = player ? player->GetNode()->GetComponent<Weapon>() : nullptr) w->followVehicleTrigger = false;
  }
  ai_ = std::move(ai);
  TankGame::OnPlayerHealth.Invoke();
}

void ArenaMatch::SetUpRows(const std::vector<Challenge>& challenges, const std::vector<Ref<Vehicle>>& tanks) {
  const GameMode mode = match->Mode();
  rows_.clear();
  // The player's row comes first, so challenge k ends up in row k + 1.
  Row self;
  self.name = PlayerName();
  self.rating = PlayerDataManager::GetRating(mode);
  self.facebookId = TankPrefs::GetString("facebookId");
  self.countryCode = PlayerDataManager::GetCountryCode();
  self.vehicle = Ref<Vehicle>(match->playerTankContainer.Get());
  rows_.push_back(std::move(self));
  for (size_t k = 0; k < challenges.size(); ++k) {
    const Challenge& c = challenges[k];
    Row r;
    r.name = c.name;
    // A 1v1 opponent from an older client may carry only its capped rating.
    r.rating = mode == GameMode::Arena && c.actualRating == 0 ? c.rating : c.actualRating;
    r.facebookId = c.facebookId;
    r.countryCode = c.countryCode;
    r.team = mode == GameMode::Arena2v2 && k == 0 ? Team::Left : Team::Right;
    r.vehicle = k < tanks.size() ? tanks[k] : Ref<Vehicle>();
    rows_.push_back(std::move(r));
  }
}

std::string ArenaMatch::PlayerName() {
  std::string name = TankPrefs::GetString("challengeName");
  return name.empty() ? OnlineServices::GameServices().LocalUserName() : name;
}

Routine ArenaMatch::Begin() {
  SetUp();
  co_await TankGame::OnArenaIntro.Invoke(match);
  // Until this is set UpdateArena returns early, so the AI is not updated during the intro.
  match->State().arenaIntroDone = true;
  co_await TankGame::OnGameBegin.Invoke(match, match->Mode());
}

Routine ArenaMatch::Play() {
  co_await Clock();
  Verdict();
}

void ArenaMatch::UpdateArena() {
  MatchState& s = match->State();
  if (!ai_ || !s.arenaIntroDone || !TankGame::running || !match->playerTankContainer) return;
  // Damage bookkeeping for the reports: health the two sides lost this frame.
  for (auto& t : ai_->allPlayers) {
    // A tank that is gone counts as 0 health, so what it had left is booked as lost.
    Vehicle* v = t->vehicle.Get();
    const float h = v ? std::max(0.f, v->CurrentHealth) : 0.f;
    auto& last = lastHealth_[t->id];
    // A fall from 80 to 55 adds 25: to damage taken for the player, to a separate tally for an
    // ally, to damage dealt for an enemy, whoever hit it. A rise adds nothing.
    if (last > h) (t->team == Team::Left ? (t->id == 0 ? s.arenaDamageTaken : unusedAllyLoss_) : s.arenaDamageDealt) += last - h;
    last = h;
  }
  if (aiRuns) ai_->Update(Time::deltaTime);
}

Routine ArenaMatch::Clock() {
  MatchState& s = match->State();
  s.arenaTime = 0;
  s.arenaTimeLimit = kTimeLimit;
  s.arenaSuddenDeath = false;
  while (true) {
    while (s.arenaTime < s.arenaTimeLimit && s.arenaAlliesAliveCount > 0 && s.arenaEnemiesAliveCount > 0 &&
           !s.playerSurrendered) {
      s.arenaTime += Time::fixedDeltaTime;
      co_await Wait::ForFixedUpdate();
    }
    // Time left means that deaths or a surrender ended the round; the flag means sudden death has
    // had its turn. The outer loop therefore runs at most twice.
    if (s.arenaTime < s.arenaTimeLimit || s.arenaSuddenDeath) co_return;
    // Sudden death: half the time again, and one hit kills.
    s.arenaTime = 0;
    s.arenaTimeLimit = kTimeLimit / 2;
    // A copy, so adding the enemies and the player leaves the ally list as it is.
    std::vector<Ref<Vehicle>> all = s.arenaAllies;
    all.insert(all.end(), s.arenaEnemies.begin(), s.arenaEnemies.end());
    all.push_back(Ref<Vehicle>(match->playerTankContainer.Get()));
    for (auto& v : all) {
      // Skips the dead, which would otherwise be given health again.
      if (!v || v->CurrentHealth <= 0) continue;
      Stats st = v->GetStats();
      st.health = 10;
      v->SetStats(st);
      // Set after the stats, so 0.5 out of 10 is what stands whatever SetStats does to the current
      // health.
      v->CurrentHealth = 0.5f;
      v->SetHealth();
    }
    match->SetToBossMusic();
    s.arenaSuddenDeath = true;
    co_await OnSuddenDeath.Invoke(match);
    Time::timeScale = 1;
  }
}

void ArenaMatch::Verdict() {
  MatchState& s = match->State();
  const GameMode mode = match->Mode();
  TankGame::running = false;
  const int a = s.arenaAlliesAliveCount, e = s.arenaEnemiesAliveCount;
  PlayerDataManager::PvpGamePlayed();
  // Read before a win or loss is applied, as the change reported later is the difference: 1200 to
  // 1230 gives 30, streak rating included.
  s.arenaRatingBefore = PlayerDataManager::GetRating(mode);
  bool brokenStreak = false;
  // Surrender loses even with no enemy left. Of allies and enemies alive, 0 and 2 is a loss, 1 and
  // 0 a win, 0 and 0 or 1 and 1 a draw.
  if ((a == 0 && e > 0) || s.playerSurrendered) {
    brokenStreak = PlayerDataManager::GetWinStreak(mode) > 0;
    PlayerDataManager::AddLoseRating(mode);
    PlayerDataManager::ResetWinStreak(mode);
    s.arenaOutcome = 0;
  } else if (e == 0 && a >= 1) {
    PlayerDataManager::AddWinRating(mode);
    PlayerDataManager::AddToChestProgress(ChestProgressionType::Pvp, 1);
    MatchShell::Get().AddStarsFromGameMode(mode, 1);
    PlayerDataManager::AdvanceWinStreak(mode);
    PlayerDataManager::AddWinStreakRating(mode);
    s.arenaOutcome = 2;
  } else {
    // A draw adds no win or lose rating but ends the streak, which is read before the reset.
    brokenStreak = PlayerDataManager::GetWinStreak(mode) > 0;
    PlayerDataManager::ResetWinStreak(mode);
    s.arenaOutcome = 1;
  }
  s.arenaRatingChange = PlayerDataManager::GetRating(mode) - s.arenaRatingBefore;
  // Sent after the rating is settled, so the challenge carries the new one.
  SendPlayerChallenge(mode);
  const int streak = PlayerDataManager::GetWinStreak(mode);
  MatchShell::Get().ShowGameMenu(false);
  ShellPlayerData::Get().Save();
  match->RemovePlayerControllers();
  if (ai_) ai_->Disable();
  // The last argument is true for a streak above 1, or when a loss or draw has just ended one; a
  // single win passes false.
  if (!MatchShell::Get().ShowArenaResults(mode, s.arenaOutcome, s.arenaRatingBefore, s.arenaRatingChange, streak,
                                          brokenStreak || streak > 1)) {
    // Without a results screen the match goes straight back to the main menu.
    ShellPlayerData::Get().SetSelectedGameMode(GameMode::Adventure);
    LoadingPasses::Get().ReloadGame([] { MatchShell::Get().ShowMainMenu(true); });
  }
}

void ArenaMatch::SendPlayerChallenge(GameMode mode) {
  BackendManager* backend = BackendManager::Instance();
  const Tank* tank = match->playerTank;
  if (!backend || !tank) return;
  auto& data = ShellPlayerData::Get();
  const int index = data.GetSelectedTank();
  Challenge c;
  c.name = PlayerName();
  c.tankId = tank->id;
  c.skin = data.GetSelectedSkin(index);
  // The part levels are not filled in: SpawnChallenge goes by tankLevel when it is at least 1.
  c.tankLevel = data.GetTankLevel(index);
  if (const Vehicle* v = match->playerTankContainer.Get(); v && v->FittedBooster()) {
    c.boosterId = v->FittedBooster()->id;
    c.boosterCount = v->FittedBooster()->Count;
    c.boosterLevel = v->FittedBooster()->Level;
  }
  c.rating = c.actualRating = PlayerDataManager::GetRating(mode);
  c.countryCode = PlayerDataManager::GetCountryCode();
  c.isVip = true;
  backend->SendChallenge(c, mode);
}

// Clock sees the flag when it next checks its loop, and Verdict then records a loss.
void ArenaMatch::Surrender() { match->State().playerSurrendered = true; }

}  // namespace vt
