#pragma once

namespace vt {

class TankGame;

/// The built-in test player of the simulator and the end-to-end tests. Its barrel is fixed, so
/// it aims by moving and fires while a shell from the muzzle would land on an enemy.
struct ScriptedPlayer {
  /// Where to drive: towards the nearest living enemy ahead while the shell would fall short,
  /// back while it would fly over, still while it lands; +1 is right, -1 back, 0 stand. With no
  /// enemy in reach: +1. Never back into the back wall.
  static int Drive(TankGame& match);
  /// Fire while the predicted shell lands within 3 units of a living enemy ahead, or one is
  /// within 8 units in front.
  static bool WantsToFire(TankGame& match);
  /// Use the carried booster now: an airstrike or a mine with an enemy ahead in reach, a
  /// shockwave with one close, a force field under fire, a repair kit below half health.
  static bool WantsBooster(TankGame& match);
};

}  // namespace vt
