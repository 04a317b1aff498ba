#pragma once
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/core/enums.h"

namespace vt {

class CombatMatch;
class Variables;
class Vehicle;

/// The end of a vehicle in a match and the player's health: pays out a kill per mode, blows
/// the wreck apart (driver thrown, joints cut, parts flung, scrap released), fades it out
/// later, heals the player over a second and makes the player briefly invincible. Lives on
/// the match object.
class VehicleDestruction : public Component {
 public:
  static constexpr size_t kWreckQueueCapacity = 20;
  static inline VehicleDestruction* instance = nullptr;

  CombatMatch* match = nullptr;
  int currentScrapCount = 0;
  std::mutex scrapCountLock;
  /// Wrecks waiting for their fade-out (started the next frame).
  std::deque<Ref<Vehicle>> destroyedVehicles;
  std::string sparkleParticleTemplate = "effects/sparkle";

  /// Pays score, coins and experience for a destroyed enemy.
  void AddScore(Vehicle& vehicle);
  void AddCoins(int coins, bool sync, bool cloudSync);
  /// Loose scrap pieces: +1 when one is thrown off, −1 when one is switched off.
  void AddScrap(int count);
  int ScrapCount();
  void DestroyVehicle(Vehicle& vehicle, float forceFactor, bool fadeAway);
  Routine FadeVehicleOut(Ref<Vehicle> vehicle);
  /// Heals `player` by `percentage` of its full health over one second.
  static void GivePlayerHealth(Vehicle* player, float percentage);
  Routine GiveHealthToPlayer(Ref<Vehicle> player, float health);
  Routine PlayerInvincible(float seconds);
  /// How a new wreck's scrap disappears with `looseScrap` pieces already lying around.
  static ScrapMode ScrapModeFor(int looseScrap, bool lowEndDevice);
  /// Whether this vehicle has already been destroyed in this match.
  bool IsDestroyed(const Vehicle* vehicle) const;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  /// The match's configuration (built-in defaults without a match).
  const Variables& Config() const;
  Routine DeathSoundLater(Ref<Vehicle> vehicle);
  std::vector<Ref<Vehicle>> destroyed_;
};

}  // namespace vt
