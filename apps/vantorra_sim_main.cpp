// vantorra-sim: the game headless — scripted matches, AI runs, benchmarks, screenshots.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <iostream>
#include <string>
#include <vector>

#include "apps/command_line.h"
#include "engine/core/crash_handler.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/paths.h"
#include "engine/render/screenshot.h"
#include "game/data/variables.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"
#include "game/scenario/scenario.h"
#include "game/shell/game_app.h"
#include "game/shell/local_arena_opponents.h"
#include "game/ai/ai_behaviour.h"
#include "game/match/arena_match.h"
#include "game/meta/economy_model.h"
#include "game/online/backend_manager.h"
#include "game/save/tank_prefs.h"
#include "game/vehicles/tank_container.h"

namespace {

// Plays matches without a window and turns what happened into a JSON report. The program's main
// checks the options, seeds the random numbers for each match and calls RunMatch, which builds a
// fresh GameApp, lets a Scenario play it and samples the live game through a callback. The match
// reports then go through EconomyOf, which plays a new player's economy over them. Soak takes
// another path: it repeats RunMatch until its time is up and judges only the growth of resident
// memory. Matches run one after another because they share static state such as
// LoadingScreen::opponents and ArenaMatch::aiDrivesPlayer.
int NotAvailable(const std::string& what) {
  std::fprintf(stderr, "vantorra-sim: %s is not available in this build yet\n", what.c_str());
  return 2;
}

/// How an arena run meets its opponents.
struct ArenaOptions {
  int rating = 0;          ///< the player's rating of the mode
  int opponentRating = -1; ///< the drawn opponents' centre (-1: the player's)
  // Handed on as it is to LocalArenaOpponents::ratingSpread, and used in the arena modes alone.
  int ratingSpread = 150;
  bool sameTank = false;   ///< opponents drive the player's tank at the player's level
};

// What one match hands back. ok stays false when the match never started, and the report is then
// empty. A screenshot that could not be written is kept apart from ok, so the match's figures
// still reach the report.
struct MatchRun {
  nlohmann::json report;
  bool ok = false;
  bool screenshotFailed = false;
};

// The arena names match the values of --mode and go into the report; Soak uses the names in its
// failure message. A mode without a case of its own reads as "adventure".
const char* ModeName(vt::GameMode mode) {
  switch (mode) {
    case vt::GameMode::Classic: return "classic";
    case vt::GameMode::BossRush: return "bossrush";
    case vt::GameMode::Arena: return "arena";
    case vt::GameMode::Arena2v2: return "arena2v2";
    default: return "adventure";
  }
}

// One match, then `seconds` of play. Adventure starts cold, as a first start does (the two
// loading passes straight into a match); the other modes start as a returning player does,
// from the main menu with that mode selected.
MatchRun RunMatch(vt::GameMode mode, int level, int tankDisplayIndex, int tankLevel, const std::string& driver, float seconds,
                  const std::string& dataDir, const std::string& screenshot, float screenshotAt,
                  const std::string& recordAudio, const std::optional<vt::Booster>& booster,
                  const ArenaOptions& arenaOptions = {}) {
  using namespace vt;
  MatchRun run;
  const bool arena = IsArena(mode);
  // Declared before the GameApp, so it is destroyed after it: the loading screen is given a
  // pointer to this object below.
  LocalArenaOpponents localOpponents;
  // A static that outlives the match, so it is set on every run, to false as well, or the last
  // match's choice would carry over.
  ArenaMatch::aiDrivesPlayer = arena && driver == "ai";
  // Adventure starts cold, as a first start does (the two loading passes straight into a
  // match); the other modes start as a returning player does, from the main menu.
  auto data = std::make_shared<SessionPlayerData>(mode != GameMode::Adventure);
  data->SetBooster(booster);
  // Levels count from 1 on the command line and from 0 in the player data: --level 3 selects 2.
  data->SetSelectedLevel(level - 1);
  data->SetSelectedTank(tankDisplayIndex);
  data->SetTankLevel(tankLevel);
  GameAppOptions options;
  options.dataDir = dataDir;
  options.recordAudio = recordAudio;
  options.playerData = data;
  GameApp game(options);
  const ScenarioDriver who = driver == "idle" ? ScenarioDriver::Idle
                             : driver == "scripted" ? ScenarioDriver::Scripted
                                                    : ScenarioDriver::Forward;
  // With "ai" the scripted hands stay idle, so they do not steer against the AI that drives the
  // player's tank. That AI is switched on for arena modes only; in the others "ai" plays like
  // "idle".
  Scenario scenario(game, KeyboardHands(), driver == "ai" ? ScenarioDriver::Idle : who);
  if (arena) {
    // Each arena mode has its own rating key. It is written before scenario.Start, so the match
    // begins with the rating asked for.
    TankPrefs::SetInt(mode == GameMode::Arena ? "rating" : "rating2v2", arenaOptions.rating);
    localOpponents.aroundRating = arenaOptions.opponentRating;
    localOpponents.ratingSpread = arenaOptions.ratingSpread;
    if (arenaOptions.sameTank) {
      const Tank* t = Variables::instance().GetTank(tankDisplayIndex);
      localOpponents.tankId = t ? t->id : "";
      // The opponents' level starts at 1, so the default --tank-level of 0 gives them level 1.
      localOpponents.tankLevel = std::max(1, tankLevel);
    }
    LoadingScreen::opponents = &localOpponents;
  }
  // The arena's figures, kept frame by frame like the rest.
  int arenaOutcome = -1, ratingChange = 0, boostersUsed = 0, stuck = 0, shots = 0;
  std::array<int, 7> boostersByType{};
  float damageDealt = 0, damageTaken = 0, arenaSeconds = 0;
  // Both lists run parallel to the controller's aiBehaviours: the seconds each tank has stood
  // still, and the plan count last seen for it.
  std::vector<float> stuckFor;
  std::vector<int> plansSeen;
  if (!scenario.Start(mode)) {
    Log::Error("the match did not start within 30 seconds");
    return run;
  }
  // An empty path counts as a picture already taken, which switches off both places that save one.
  bool shot = screenshot.empty();
  const auto wallStart = std::chrono::steady_clock::now();
  // What the road looks like at the end: live enemies sunk under the ground, a boss left behind.
  int enemiesBelowGround = 0;
  bool bossLeftBehind = false;
  scenario.Play(seconds, [&](double played) {
    if (TankGame* g = TankGame::instance; g && arena) {
      const MatchState& st = g->State();
      // The outcome tested here is still the one from the call before, so the frame that decides
      // the match is counted too. The intro is left out.
      if (arenaOutcome < 0 && st.arenaIntroDone) arenaSeconds += Scenario::kFrame;
      arenaOutcome = st.arenaOutcome;
      ratingChange = st.arenaRatingChange;
      damageDealt = st.arenaDamageDealt;
      damageTaken = st.arenaDamageTaken;
      boostersUsed = st.arenaBoostersUsed;
      if (g->Arena()) boostersByType = g->Arena()->BoostersUsedByType();
      // Once the match is decided the stuck and shot counts freeze, so tanks standing about after
      // the end do not count as stuck.
      if (AI::AIController* ai = g->Arena() ? g->Arena()->Controller() : nullptr; ai && arenaOutcome < 0) {
        // Resizing keeps the entries there are. A new tank starts at 0 seconds and plan count -1,
        // so its first real count reads as a new plan.
        stuckFor.resize(ai->aiBehaviours.size(), 0);
        plansSeen.resize(ai->aiBehaviours.size(), -1);
        // Rebuilt from zero on each call, since it is a sum over the tanks and not over the
        // frames.
        shots = 0;
        for (size_t i = 0; i < ai->aiBehaviours.size(); ++i) {
          const AI::AIBehaviour& b = *ai->aiBehaviours[i];
          shots += b.shotsDecided;
          // Stuck: standing still for longer than its stationary window without a new plan.
          const bool replanned = b.plansMade != plansSeen[i];
          plansSeen[i] = b.plansMade;
          const bool still = b.self.IsActive && b.self.IsStationary && b.WaypointSet();
          // Standing still on the same plan adds a frame; moving or replanning sets the clock to
          // 0. A negative value marks a tank already counted and must survive the reset, or the
          // tank would be counted again.
          stuckFor[i] = still && !replanned ? stuckFor[i] + Scenario::kFrame : (stuckFor[i] < 0 ? stuckFor[i] : 0);
          // The limit is twice the tank's own window plus one frame: a stationaryCheckTime of 2 s
          // allows just over 4 s of standing.
          if (stuckFor[i] > 2 * b.self.stationaryCheckTime + Scenario::kFrame) {
            ++stuck;
            stuckFor[i] = -1e9f;  // counted once per tank
          }
        }
      }
    }
    if (TankGame* g = TankGame::instance) {
      // Counted afresh each time, so the report shows how things stood on the last frame with a
      // game, not a total over the match.
      enemiesBelowGround = 0;
      for (const Enemy& e : g->State().enemies)
        if (e.vehicleContainer && e.vehicleContainer->CurrentHealth > 0) {
          const Vec3 p = e.vehicleContainer->GetNode()->Position();
          // One unit of sinking is tolerated. With a ground height of 3 and a ground node at -2
          // the surface is at 1, so an enemy counts below 0.
          if (p.y < g->GetGroundHeight(p.x, false) + g->GroundNodeY() - 1) ++enemiesBelowGround;
        }
      bossLeftBehind = false;
      const auto& boss = g->State().boss;
      if (boss && boss->vehicleContainer && boss->vehicleContainer->CurrentHealth > 0 && g->playerTankContainer) {
        const float bx = boss->vehicleContainer->GetNode()->Position().x;
        // Left behind means more than one screen width to the left of the player. With the player
        // at x 50 and a width of 20, a boss at 29 counts and one at 31 does not.
        bossLeftBehind = bx < g->playerTankContainer->GetNode()->Position().x - Variables::instance().screenWidth;
      }
    }
    if (!shot && played >= screenshotAt) {
      // Set before the save, so a failed write is not tried again on every later frame.
      shot = true;
      run.screenshotFailed = !Screenshot::Save(screenshot);
    }
  });
  // Play ended before the moment asked for, as with --seconds 10 --at 30: the final picture is
  // taken instead.
  if (!shot) run.screenshotFailed = !Screenshot::Save(screenshot);
  if (run.screenshotFailed) Log::Error("cannot write the screenshot {}", screenshot);
  scenario.Lift();
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const Tank* tank = Variables::instance().GetTank(tankDisplayIndex);
  // The keys set below are added to the scenario's report, and replace its values where it already
  // has the same key.
  run.report = scenario.Report(level, tank ? tank->id : std::string());
  run.report["enemiesBelowGround"] = enemiesBelowGround;
  run.report["bossLeftBehind"] = bossLeftBehind;
  if (arena) {
    static const char* results[] = {"loss", "draw", "win"};
    run.report["mode"] = ModeName(mode);
    // The outcome must be tested before it is used as an index: it is still -1 when the time ran
    // out undecided.
    run.report["result"] = arenaOutcome >= 0 ? results[arenaOutcome] : "timeout";
    run.report["seconds"] = arenaSeconds;
    run.report["damageDealt"] = damageDealt;
    run.report["damageTaken"] = damageTaken;
    run.report["ratingChange"] = ratingChange;
    run.report["rating"] = arenaOptions.rating;
    // Taken from the match data and not from the options, where -1 can stand for the player's own
    // rating.
    run.report["opponentRating"] = BackendManager::arenaMatchData.arenaPayload.rating;
    run.report["boostersUsed"] = boostersUsed;
    nlohmann::json byType = nlohmann::json::object();
    // Entry 0 is skipped, and types with no use are left out, so an empty object means none of the
    // others was used.
    for (size_t t = 1; t < boostersByType.size(); ++t)
      if (boostersByType[t] > 0) byType[std::string(vt::EnumName(static_cast<vt::BoosterGameplayType>(t)))] = boostersByType[t];
    run.report["boostersUsedByType"] = byType;
    run.report["stuck"] = stuck;
    run.report["shots"] = shots;
    run.report["deaths"] = arenaOutcome == 0 ? 1 : 0;
    // The object is local to this call, so the static pointer must not outlast it.
    LoadingScreen::opponents = nullptr;
  }
  // Game seconds played per second of wall time, the whole frame included.
  run.report["realTimeFactor"] = wallSeconds > 0 ? scenario.Record().seconds / wallSeconds : 0;
  if (booster) {
    run.report["booster"] = booster->id;
    run.report["boosterFirstPressAt"] = scenario.Record().boosterFirstPressAt;
  }
  run.ok = true;
  return run;
}

// A new player's economy over the matches played: coins and cards earned in one pass, and the
// minutes of play to the first upgrade, the first rare tank and a maxed common tank (the
// matches played again in order). Runs on a save store in a scratch folder of its own.
nlohmann::json EconomyOf(const nlohmann::json& matches) {
  // Fields are read with defaults, so a report without one of them counts as zero there. The order
  // of the matches is kept, because the time to each milestone depends on it.
  std::vector<vt::MatchYield> yields;
  for (const nlohmann::json& m : matches) {
    vt::MatchYield y;
    y.seconds = m.value("seconds", 0.0);
    y.coins = m.value("coins", 0);
    // A stage cleared on the road is a point toward the adventure chest.
    y.chestPoints = m.value("mode", "") == "adventure" ? m.value("stagesCleared", 0) : 0;
    yields.push_back(y);
  }
  // The process id keeps simulators running side by side out of each other's folder.
  const auto scratch = std::filesystem::temp_directory_path() / ("vantorra-sim-economy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  // The persistent path is global. It is pointed at the scratch folder only while the economy is
  // played, then put back, so the saves in the caller's folder are not touched.
  const auto previous = vt::Paths::Persistent();
  vt::Paths::SetPersistent(scratch);
  const vt::EconomyReport r = vt::PlayEconomy(yields);
  vt::Paths::SetPersistent(previous);
  std::error_code ec;
  // With the error code a folder that cannot be deleted is left behind quietly instead of throwing
  // away the finished report.
  std::filesystem::remove_all(scratch, ec);
  // A negative time means the goal was not reached and becomes null; others are rounded to a
  // tenth, 12.34 to 12.3.
  auto minutes = [](double m) { return m < 0 ? nlohmann::json(nullptr) : nlohmann::json(std::round(m * 10) / 10); };
  return {{"minutes", std::round(r.minutes * 10) / 10},
          {"coinsFromMatches", r.coinsFromMatches},
          {"coinsFromChests", r.coinsFromChests},
          {"gemsFromChests", r.gemsFromChests},
          {"chestsOpened", r.chestsOpened},
          {"tankCards", r.tankCards},
          {"boosterCards", r.boosterCards},
          {"upgradesBought", r.upgradesBought},
          {"minutesToFirstUpgrade", minutes(r.minutesToFirstUpgrade)},
          {"minutesToFirstRareTank", minutes(r.minutesToFirstRareTank)},
          {"minutesToMaxedCommonTank", minutes(r.minutesToMaxedCommonTank)}};
}

// Resident memory of this process, from the kernel's own count.
double RssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The kernel gives the figure in kB: "VmRSS: 204800 kB" is cut after the colon, stod skips the
  // blanks and stops at the unit, and 204800 / 1024 gives 200 MB. Without such a line the result
  // is 0.
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Matches of every mode and level back to back in this one process for `minutes`, the
// resident memory printed each minute. Fails when it grows more than 5 % past the level it
// had once warmed up (the first fifth of the run, at least a minute): something is kept per
// match that should not be.
int Soak(double minutes, const std::string& tank, int tankIndex, int tankLevel, float seconds, const std::string& dataDir,
         unsigned long long seed) {
  using Clock = std::chrono::steady_clock;
  const vt::GameMode modes[] = {vt::GameMode::Adventure, vt::GameMode::Classic, vt::GameMode::BossRush};
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(minutes * 60));
  // A run of 30 minutes warms up for 6, one of 3 minutes for 1.
  const double warmUpMinutes = std::max(1.0, minutes / 5);
  double warmRss = 0, peakAfterWarmUp = 0;
  int nextReport = 1, matches = 0;
  std::printf("soak: %.0f minutes of adventure, classic and boss rush matches (%s), one process\n", minutes, tank.c_str());
  std::printf("soak: minute 0 rss %.1f MB\n", RssMb());
  std::fflush(stdout);
  // The clock is looked at between matches only, so the last match may run past the end.
  while (Clock::now() < end) {
    // The mode changes with every match and the level after every three, so 15 matches cover all
    // pairs. Match 7 is classic (7 % 3 = 1) on level 3 (1 + 2 % 5).
    const vt::GameMode mode = modes[matches % 3];
    const int level = 1 + (matches / 3) % 5;
    // Each match has a seed of its own, made from its number, so the matches are not all alike.
    vt::Random::Seed(seed + static_cast<unsigned long long>(matches));
    if (!RunMatch(mode, level, tankIndex, tankLevel, "scripted", seconds, dataDir, "", 0, "", std::nullopt).ok) {
      std::fprintf(stderr, "soak: match %d (%s, level %d) did not run\n", matches, ModeName(mode), level);
      return 1;
    }
    ++matches;
    const double elapsedMinutes = std::chrono::duration<double>(Clock::now() - start).count() / 60;
    const double rss = RssMb();
    if (elapsedMinutes >= warmUpMinutes) {
      // 0 stands for no reading yet. The same reading also enters the peak on the next line, so
      // growth cannot come out negative.
      if (warmRss == 0) warmRss = rss;
      peakAfterWarmUp = std::max(peakAfterWarmUp, rss);
    }
    // A long match can pass several minute marks. At 3.2 minutes with minute 2 still due, lines
    // for 2 and 3 are printed with the same figure.
    while (elapsedMinutes >= nextReport) {
      std::printf("soak: minute %d rss %.1f MB after %d matches\n", nextReport++, rss, matches);
      std::fflush(stdout);
    }
  }
  // From 200 MB once warm, a peak of 209 MB is 4.5 % and passes; 211 MB is 5.5 % and fails.
  const double growth = warmRss > 0 ? (peakAfterWarmUp - warmRss) / warmRss * 100 : 0;
  std::printf("soak: %d matches; rss %.1f MB once warm, at most %.1f MB after (%+.1f %%)\n", matches, warmRss,
              peakAfterWarmUp, growth);
  // No warm reading means nothing was compared, which must not pass as a success.
  if (warmRss == 0) {
    std::fprintf(stderr, "soak: the run ended before it warmed up; give it more minutes\n");
    return 1;
  }
  if (growth > 5.0) {
    std::fprintf(stderr, "soak: resident memory grew %.1f %% after warm-up (limit 5 %%)\n", growth);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vt::Log::SetLevelFromEnvironment();
  vt::CrashHandler::Install({});
  CLI::App cli{"Vantorra headless simulator"};
  std::string mode = "adventure", tank = "tank0", driver = "forward", dataDir, backend = "none";
  std::string screenshot, report, recordAudio;
  int level = 1, tankLevel = 0, matches = 1;
  unsigned long long seed = 1;
  float seconds = 60, at = 1;
  vt::apps::AddVersion(cli);
  cli.add_option("--mode", mode, "game mode")
      ->check(CLI::IsMember({"adventure", "classic", "bossrush", "arena", "arena2v2"}));
  cli.add_option("--level", level, "level number (1-5)")->check(CLI::Range(1, 5));
  cli.add_option("--tank", tank, "player tank id (tank0-tank8)")->check(CLI::Validator(
      [](std::string& id) -> std::string {
        const auto& variables = vt::Variables::instance();
        for (size_t i = 0; i < variables.tankOrder.size(); ++i)
          if (const vt::Tank* t = variables.GetTank(static_cast<int>(i)); t && t->id == id) return {};
        return "unknown tank '" + id + "'";
      },
      "TANK"));
  cli.add_option("--tank-level", tankLevel, "player tank upgrade level")->check(CLI::Range(0, 1000));
  cli.add_option("--driver", driver, "who drives the player's tank")
      ->check(CLI::IsMember({"idle", "forward", "scripted", "ai"}));
  // A day of game time at most: the per-frame figures are kept for the report.
  cli.add_option("--seconds", seconds, "game seconds per match")->check(CLI::Range(0.f, 86400.f));
  cli.add_option("--matches", matches, "number of matches")->check(CLI::Range(1, 100000));
  cli.add_option("--seed", seed, "random seed");
  cli.add_option("--data-dir", dataDir, "folder for saves and settings");
  // Takes any text here; everything but "none" is turned down after parsing, with exit code 2.
  cli.add_option("--backend", backend, "backend URL, 'embedded' or 'none'");
  auto* shot = cli.add_option("--screenshot", screenshot, "write a PNG of the screen");
  cli.add_option("--at", at, "game seconds at which to take the screenshot")->needs(shot)->check(CLI::Range(0.f, 86400.f));
  cli.add_option("--report", report, "write the JSON report to a file, or - for stdout");
  cli.add_option("--record-audio", recordAudio, "write the first match's sound, as played, to a WAV file");
  double soakMinutes = 0;
  cli.add_option("--soak-minutes", soakMinutes,
                 "play every mode and level back to back for this long, reporting memory each minute");
  std::string boosterId;
  int boosterLevel = 0, boosterCount = 1;
  auto* boosterOption = cli.add_option("--booster", boosterId, "fit the player's tank with this booster (an id of the configuration)");
  // Level and count have no meaning without a booster, so giving either alone is a usage error.
  cli.add_option("--booster-level", boosterLevel, "its level (0-14)")->check(CLI::Range(0, 14))->needs(boosterOption);
  cli.add_option("--booster-count", boosterCount, "its card count (0 hides its button)")->check(CLI::NonNegativeNumber)->needs(boosterOption);
  ArenaOptions arenaOptions;
  cli.add_option("--rating", arenaOptions.rating, "arena: the player's rating of the mode")->check(CLI::Range(0, 5000));
  cli.add_option("--opponent-rating", arenaOptions.opponentRating, "arena: the drawn opponents' rating (default: the player's)");
  cli.add_option("--rating-spread", arenaOptions.ratingSpread, "arena: spread of the drawn ratings either side")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag("--same-tank", arenaOptions.sameTank, "arena: opponents drive the player's tank at its level");
  if (auto code = vt::apps::Parse(cli, argc, argv)) return *code;

  if (const auto missing = vt::Paths::MissingAsset(); !missing.empty()) {
    vt::Log::Error("the game's files are missing: {} (VANTORRA_ASSETS_DIR names another assets folder)", missing.string());
    return 1;
  }
  // The mode was checked while parsing, so the last branch stands for "adventure" only.
  const vt::GameMode gameMode =
      mode == "classic"    ? vt::GameMode::Classic
      : mode == "bossrush" ? vt::GameMode::BossRush
      : mode == "arena"    ? vt::GameMode::Arena
      : mode == "arena2v2" ? vt::GameMode::Arena2v2
                           : vt::GameMode::Adventure;
  if (backend != "none") return NotAvailable("--backend " + backend);

  vt::Random::Seed(seed);
  int tankIndex = -1;
  const auto& variables = vt::Variables::instance();
  // RunMatch wants the tank's place in the display order, not its id. The validator above sees
  // only a value given on the command line, so the default id is first looked up here.
  for (size_t i = 0; i < variables.tankOrder.size(); ++i) {
    const vt::Tank* t = variables.GetTank(static_cast<int>(i));
    if (t && t->id == tank) tankIndex = static_cast<int>(i);
  }
  if (tankIndex < 0) {
    std::fprintf(stderr, "vantorra-sim: unknown tank %s\n", tank.c_str());
    return 1;
  }

  std::optional<vt::Booster> booster;
  if (!boosterId.empty()) {
    // Takes a copy, so the level and count set below change this run's booster and not the shared
    // configuration.
    for (const vt::Booster& b : variables.boosters)
      if (b.id == boosterId) booster = b;
    if (!booster) {
      std::fprintf(stderr, "vantorra-sim: unknown booster %s\n", boosterId.c_str());
      return 2;
    }
    booster->Level = boosterLevel;
    booster->Count = boosterCount;
  }

  // A soak replaces the normal run: it picks its own modes, levels and driver, and writes no JSON
  // report.
  if (soakMinutes > 0) return Soak(soakMinutes, tank, tankIndex, tankLevel, seconds, dataDir, seed);

  nlohmann::json out = {{"seed", seed}, {"matches", nlohmann::json::array()}};
  bool screenshotFailed = false;
  for (int m = 0; m < matches; ++m) {
    // Match m uses seed + m, so with --seed 10 the third match is seeded with 12, just as the
    // first match of a run with --seed 12 is.
    vt::Random::Seed(seed + static_cast<unsigned long long>(m));
    // Only the first match gets the two output paths, otherwise each later match would write over
    // the files.
    MatchRun run = RunMatch(gameMode, level, tankIndex, tankLevel, driver, seconds, dataDir, m == 0 ? screenshot : "", at,
                            m == 0 ? recordAudio : "", booster, arenaOptions);
    // One match that does not start ends the whole run, and no report is written.
    if (!run.ok) return 1;
    screenshotFailed = screenshotFailed || run.screenshotFailed;
    out["matches"].push_back(run.report);
  }
  out["economy"] = EconomyOf(out["matches"]);
  const std::string text = out.dump(2) + "\n";
  if (report == "-") {
    std::cout << text;
  } else if (!report.empty()) {
    std::ofstream f(report);
    f << text;
    f.close();
    // Checked after closing, because buffered text may reach the disk only then. A file that could
    // not be opened is caught here as well.
    if (!f) {
      std::fprintf(stderr, "vantorra-sim: cannot write %s\n", report.c_str());
      return 1;
    }
  }
  // A lost screenshot fails the run only now, after the report has been written.
  return screenshotFailed ? 1 : 0;
}
