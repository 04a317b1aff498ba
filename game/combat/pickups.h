#pragma once
#include <string>

#include "engine/core/component.h"
#include "game/core/enums.h"

namespace vt {

class Collider2D;
class Rigidbody2D;
class SpriteRenderer;
class Vehicle;

/// A coin the player's side collects by driving through it.
class Coin : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override;
};

/// A health pack: heals the tank that touches it, with a wrench that flies over the tank.
class HealthPack : public Component {
 public:
  float percentage = 0.2f;
  Ref<Node> wrench;
  Ref<Vehicle> target;
  bool pickedUp = false;

  void OnCollisionEnter2D(const Collision2D& collision) override;

 private:
  Routine WrenchRoutine();
};

/// A piece of armour thrown off a destroyed vehicle; it fades out by its mode.
class Scrap : public Component {
 public:
  Ref<Rigidbody2D> body;
  Ref<Collider2D> collider2d;
  Ref<SpriteRenderer> sprite;
  bool IsActive = false;
  bool IsFadingOut = false;

  /// Released from its vehicle.
  void SetActive(ScrapMode mode);
  void FadeOut(ScrapMode mode);

  void Awake() override;
  void OnDisable() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

 private:
  Routine FadeRoutine(bool immediate);
};

/// An impact sound for a loose part hitting the ground, at most once every half second.
class PlayOnCollision : public Component {
 public:
  static inline float timeLimit = 0.5f;
  std::string audioName;
  double nextTime = 0;
  /// Times it played (tests).
  int played = 0;

  void OnCollisionEnter2D(const Collision2D& collision) override;
};

/// A clean-up zone: spent bullets go back to their pool, anything else that enters is destroyed.
class ClearColliders : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace vt
