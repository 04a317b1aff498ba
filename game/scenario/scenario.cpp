/*
 * Drives a running game one fixed frame at a time and tallies what happened. Start has to succeed
 * first, because it clears the record and sets the time origin that later steps, Play and Report
 * measure from. In each step the driver's decision passes through the hands before the tick, and
 * the match's totals are copied out after it. The last values sent to the hands are remembered, so
 * a control is touched when its decision changes and can be let go at the end.
 */
#include "game/scenario/scenario.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody2d.h"
#include "game/match/match_shell.h"
#include "game/match/scripted_player.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/shell/game_app.h"
#include "game/shell/loading_screen.h"
#include "game/vehicles/tank_container.h"

namespace vt {

namespace {

// The tank is part of the condition because Start goes on to read its position.
bool Playing() {
  return TankGame::instance && TankGame::instance->PlayBegun() && TankGame::instance->playerTankContainer;
}

// A missing match or tank counts as dead, so Play can ask this after the match object has gone.
bool PlayerDead(const TankGame* match) {
  return !match || !match->playerTankContainer || match->playerTankContainer->CurrentHealth <= 0;
}

// Takes a copy to sort, so the record keeps its frame order. Adding 0.5 before the cut rounds to
// the nearest index: with 5 values, p = 0.5 gives index 2, and p = 0.99 gives 3.96 + 0.5, cut to
// 4, the largest.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

const char* ModeName(GameMode mode) {
  switch (mode) {
    case GameMode::Classic: return "classic";
    case GameMode::BossRush: return "bossrush";
    case GameMode::Arena: return "arena";
    case GameMode::Arena2v2: return "arena2v2";
    default: return "adventure";
  }
}

}  // namespace

// A drive call sets both arrow keys, so a direct change from +1 to -1 releases Right as it presses
// Left, and 0 releases both.
PlayerHands KeyboardHands() {
  return {[](int direction) {
            Input::InjectKey(Key::Right, direction > 0);
            Input::InjectKey(Key::Left, direction < 0);
          },
          [](bool held) { Input::InjectKey(Key::Space, held); },
          [](bool down) { Input::InjectKey(Key::B, down); }};
}

Scenario::Scenario(GameApp& game, PlayerHands hands, ScenarioDriver driver)
    : game_(game), hands_(std::move(hands)), driver_(driver) {}

// Held controls are released through the hands, so their callbacks must still be callable when the
// scenario is destroyed.
Scenario::~Scenario() { Lift(); }

bool Scenario::Start(GameMode mode) {
  mode_ = mode;
  // 1800 frames, allowed separately to the wait for the menu and to the wait for play.
  constexpr int kStartFrames = 60 * 30;
  const bool firstStart = !ShellPlayerData::Get().BeenInAppBefore();
  // A first start in a mode other than Adventure takes this path too, and so also needs the menu
  // to appear.
  if (!(firstStart && mode == GameMode::Adventure)) {
    // A returning player: the main menu, then its play pass with the mode selected.
    const bool menu = StepUntil(
        [] {
          return ShellPlayerData::Get().IsInitialized() && MatchShell::Get().MenuControllerExists() &&
                 !LoadingScreen::IsLoading();
        },
        kStartFrames);
    if (!menu) return false;
    ShellPlayerData::Get().SetSelectedGameMode(mode);
    TankGame::running = true;
    LoadingScreen::ReloadGame([] {
      MatchShell::Get().ShowMainMenu(false);
      TankGame::running = true;
    });
  }
  if (!StepUntil(Playing, kStartFrames)) return false;
  // The result is ignored on purpose of the flow: a loading screen still up after 300 frames does
  // not fail the start.
  StepUntil([] { return !LoadingScreen::IsLoading(); }, 60 * 5);
  // The waiting steps above have already recorded frame times and perhaps booster presses;
  // clearing here makes the record begin with play.
  record_ = {};
  record_.startX = record_.lastX = TankGame::instance->playerTankContainer->GetNode()->Position().x;
  playStart_ = Time::time;
  progressCheckAt_ = Time::time + 3;
  reverseUntil_ = -1;
  progressX_ = record_.startX;
  return true;
}

int Scenario::DecideDrive(TankGame& match) {
  if (driver_ == ScenarioDriver::Idle || !TankGame::running || !match.playerTankContainer) return 0;
  if (driver_ == ScenarioDriver::Forward) return 1;
  int drive = ScriptedPlayer::Drive(match);
  // Moving forward without getting anywhere for three seconds: back off for a moment.
  if (drive <= 0 || reverseUntil_ >= Time::time) {
    progressCheckAt_ = Time::time + 3;
    progressX_ = record_.lastX;
  } else if (Time::time >= progressCheckAt_) {
    // A gain of 0.4 between 7 s and 10 s sets the reverse to last until 11.5 s. The window keeps
    // restarting meanwhile, so the next check falls at about 14.5 s.
    if (record_.lastX - progressX_ < 1) reverseUntil_ = Time::time + 1.5;
    progressX_ = record_.lastX;
    progressCheckAt_ = Time::time + 3;
  }
  return reverseUntil_ >= Time::time ? -1 : drive;
}

void Scenario::Step() {
  if (TankGame* match = TankGame::instance) {
    // The refill comes before the tick, so damage taken within a tick stands until the next step.
    if (keepPlayerAlive && TankGame::running && match->playerTankContainer)
      match->playerTankContainer->CurrentHealth = match->playerTankContainer->GetStats().health;
    const int drive = DecideDrive(*match);
    if (drive != driving_ && hands_.drive) hands_.drive(drive);
    driving_ = drive;
    const bool fire = driver_ == ScenarioDriver::Scripted && TankGame::running && match->playerTankContainer &&
                      ScriptedPlayer::WantsToFire(*match);
    if (fire != firing_ && hands_.fire) hands_.fire(fire);
    firing_ = fire;
    // The booster goes down for one frame when the moment is right.
    const bool boost = driver_ == ScenarioDriver::Scripted && !boosterDown_ && TankGame::running &&
                       match->playerTankContainer && ScriptedPlayer::WantsBooster(*match);
    // A booster that was down last frame makes the decision false here, which sends the release.
    // If the right moment lasts, presses therefore come every second frame.
    if (boost != boosterDown_ && hands_.booster) hands_.booster(boost);
    if (boost && record_.boosterPresses++ == 0) record_.boosterFirstPressAt = Time::time - playStart_;
    boosterDown_ = boost;
  }
  const auto t0 = std::chrono::steady_clock::now();
  game_.Tick(kFrame);
  const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // The tick's wall time includes drawing, so that share is taken off: 9 ms with 0.004 s of
  // rendering is stored as 5 ms.
  record_.frameMs.push_back(total - game_.LastRenderSeconds() * 1000);
  UpdateRecord();
}

void Scenario::UpdateRecord() {
  TankGame* match = TankGame::instance;
  record_.seconds = Time::time - playStart_;
  // Without a match the clock still advances, while the counts and position keep their last
  // values.
  if (!match) return;
  if (match->playerTankContainer) record_.lastX = match->playerTankContainer->GetNode()->Position().x;
  const MatchState& s = match->State();
  // Latched, so the win stays recorded even if the match's own flag is cleared later.
  record_.bossDefeated = record_.bossDefeated || s.bossKilled;
  record_.kills = s.enemiesKilled;
  record_.score = s.score;
  record_.coins = s.coinsGotten;
  record_.stagesCleared = s.stagesCleared;
  record_.bossesDefeated = s.bossesDefeated;
}

// The condition is tested after a step, so one frame runs even if it already holds; with
// `maxFrames` at 0 nothing runs and the result is false.
bool Scenario::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    Step();
    if (done()) return true;
  }
  return false;
}

void Scenario::Play(float seconds, const std::function<void(double played)>& onFrame) {
  const bool adventure = mode_ == GameMode::Adventure;
  record_.frameMs.reserve(record_.frameMs.size() + static_cast<size_t>(seconds * 60) + 1);
  // The limit counts from Start, not from this call: Play(10) followed by Play(30) adds about 20
  // seconds.
  while (Time::time - playStart_ < seconds) {
    Step();
    if (onFrame) onFrame(record_.seconds);
    if (!TankGame::instance) break;
    if (!TankGame::running && (adventure || PlayerDead(TankGame::instance))) break;
  }
  record_.died = PlayerDead(TankGame::instance);
}

// Clearing the remembered values makes a second call send nothing, and lets a later Step press
// again whatever the driver still wants.
void Scenario::Lift() {
  if (driving_ != 0 && hands_.drive) hands_.drive(0);
  if (firing_ && hands_.fire) hands_.fire(false);
  if (boosterDown_ && hands_.booster) hands_.booster(false);
  driving_ = 0;
  firing_ = false;
  boosterDown_ = false;
}

nlohmann::json Scenario::Report(int level, const std::string& tankId) const {
  const ScenarioRecord& r = record_;
  const bool adventure = mode_ == GameMode::Adventure;
  double sum = 0;
  for (double f : r.frameMs) sum += f;
  // In Adventure a beaten boss outranks death: the result is "bossDefeated" with 0 deaths even
  // when `died` is set, as it is when the match object has gone. In the other modes a beaten boss
  // leaves the result at "died" or "timeout".
  return {{"mode", ModeName(mode_)},
          {"level", level},
          {"tank", tankId},
          {"seconds", r.seconds},
          {"distance", r.lastX - r.startX},
          {"kills", r.kills},
          {"score", r.score},
          {"coins", r.coins},
          {"bossesDefeated", r.bossesDefeated},
          {"stagesCleared", r.stagesCleared},
          {"deaths", r.died && !(adventure && r.bossDefeated) ? 1 : 0},
          {"result", adventure && r.bossDefeated ? "bossDefeated" : (r.died ? "died" : "timeout")},
          {"frameMs",
           {{"mean", r.frameMs.empty() ? 0 : sum / static_cast<double>(r.frameMs.size())},
            {"p50", Percentile(r.frameMs, 0.5)},
            {"p99", Percentile(r.frameMs, 0.99)}}}};
}

std::string Scenario::PoseHash() const {
  // FNV-1a over the bit patterns, body by body in scene and hierarchy order.
  uint64_t h = 1469598103934665603ull;
  // Works on bits, not values, so even 0.0 and -0.0 hash differently. Shifting out the low byte
  // first keeps the result independent of the machine's byte order.
  auto mix = [&h](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  World& world = game_.GetWorld();
  std::vector<Rigidbody2D*> bodies;
  for (size_t s = 0; s < world.SceneCount(); ++s) {
    Scene* scene = world.SceneAt(s);
    for (size_t i = 0; i < scene->RootCount(); ++i) {
      bodies.clear();
      scene->Root(i)->GetComponentsInChildren(bodies, false);
      for (const Rigidbody2D* b : bodies) {
        const Vec2 p = b->Position(), v = b->Velocity();
        for (float f : {p.x, p.y, b->Rotation(), v.x, v.y, b->AngularVelocity()}) mix(f);
      }
    }
  }
  return fmt::format("{:016x}", h);
}

}  // namespace vt
