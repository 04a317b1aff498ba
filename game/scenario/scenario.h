#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/core/enums.h"

namespace vt {

class GameApp;
class TankGame;

/// Who drives the player's tank in a scripted match.
enum class ScenarioDriver {
  Idle,      ///< nobody touches the controls
  Forward,   ///< the forward key is held all match
  Scripted,  ///< the built-in test player: drives, aims with the trajectory prediction, fires
};

/// How the driver's decisions reach the game: the simulator presses keys, the e2e tests press
/// the on-screen pads. Each is called when the decision changes.
struct PlayerHands {
  std::function<void(int direction)> drive;  ///< −1 back, 0 let go, +1 forward
  std::function<void(bool held)> fire;
  std::function<void(bool down)> booster;  ///< the booster key or button
};

/// The keyboard's drive and fire keys.
PlayerHands KeyboardHands();

/// What a scripted match counted, kept frame by frame (the match object goes when play ends).
struct ScenarioRecord {
  float startX = 0, lastX = 0;  ///< the player's tank at the start of play and last seen
  double seconds = 0;           ///< game seconds played
  int kills = 0, score = 0, coins = 0, bossesDefeated = 0, stagesCleared = 0;
  bool bossDefeated = false;  ///< a boss fell while the match ran
  bool died = false;          ///< the player's tank was dead (or gone) when play ended
  int boosterPresses = 0;
  double boosterFirstPressAt = -1;  ///< game seconds into play of the first booster press
  std::vector<double> frameMs;  ///< game side of each frame (physics, logic, UI; not drawing)
};

/// Plays one match of a mode in a running game: starts it the way a player does, drives the
/// player's tank, steps frames and reports. vantorra-sim and the e2e tests both run on it.
class Scenario {
 public:
  static constexpr float kFrame = 1.f / 60.f;

  Scenario(GameApp& game, PlayerHands hands, ScenarioDriver driver = ScenarioDriver::Scripted);
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  /// Into a match of `mode`: a first start runs straight into Adventure; otherwise the main
  /// menu's play pass with the mode selected. False when play has not begun in 30 seconds.
  bool Start(GameMode mode);
  /// One frame: the driver decides, the hands act, the game ticks, the record is updated.
  void Step();
  /// Steps until `done` holds after a frame; false when `maxFrames` ran out.
  bool StepUntil(const std::function<bool()>& done, int maxFrames);
  /// Plays up to `seconds` of game time, until play ends (Adventure stops; the other modes play
  /// on between bosses and end with the player's death). `onFrame` sees the seconds played.
  void Play(float seconds, const std::function<void(double played)>& onFrame = {});
  /// Lets go of every control.
  void Lift();

  void SetDriver(ScenarioDriver driver) { driver_ = driver; }
  GameMode Mode() const { return mode_; }
  const ScenarioRecord& Record() const { return record_; }
  /// The match report vantorra-sim writes: mode, level, tank, seconds, distance, kills, score,
  /// coins, bosses, stages, deaths, result and frame cost.
  nlohmann::json Report(int level, const std::string& tankId) const;
  /// A hash of every physics body's position, angle and velocity in the world now (the same
  /// seed and build give the same hash).
  std::string PoseHash() const;

  /// Set through `TestLever::KeepPlayerAlive`: the player's health is topped up every frame.
  bool keepPlayerAlive = false;

 private:
  int DecideDrive(TankGame& match);
  void UpdateRecord();

  GameApp& game_;
  PlayerHands hands_;
  ScenarioDriver driver_;
  GameMode mode_ = GameMode::Adventure;
  ScenarioRecord record_;
  double playStart_ = 0;
  int driving_ = 0;
  bool firing_ = false;
  bool boosterDown_ = false;
  // The scripted player backs off for a moment when it has not got anywhere for three seconds.
  double progressCheckAt_ = 0, reverseUntil_ = -1;
  float progressX_ = 0;
};

}  // namespace vt
