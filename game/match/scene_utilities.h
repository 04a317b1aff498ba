#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/math/ease.h"
#include "engine/math/rect.h"
#include "engine/math/vec3.h"

// Small components that scene authors attach to menu and match objects.

namespace vt {

/// Turns its node continuously; with `useUnscaled` it keeps turning while the game is paused.
class ConstantRotation : public Component {
 public:
  float speed = 1;
  Vec3 rotation;  ///< degrees per second per axis
  bool useUnscaled = true;
  void Update() override;
};

/// Breathes its node's scale between `min` and `max`, one cycle every 2 / `speed` seconds.
class ConstantScale : public Component {
 public:
  Vec3 min{1, 1, 1};
  Vec3 max{1, 1, 1};
  float speed = 1;
  float t = 0;
  void Update() override;
};

/// Rocks its node between two rotations.
class PingPongRotation : public Component {
 public:
  bool lockWorld = false;
  Vec3 from, to;
  Vec3 world;  ///< the rotation the node had when created
  float time = 0;
  void Awake() override;
  void Update() override;
};

/// Scales its node from `from` to `to` every time it is enabled.
class ScaleOnEnable : public Component {
 public:
  Vec3 from{0, 0, 0};
  Vec3 to{1, 1, 1};
  float time = 1;
  EaseCurve type = Ease::OutBack;
  void OnEnable() override;
};

/// Keeps its node's renderer on a sorting layer and order.
class SetSortingLayer : public Component {
 public:
  std::string sortingLayerName;
  int sortingOrder = 0;
  void Update() override;
};

/// Keeps its UI rectangle inside the screen's safe area (notches, rounded corners).
class UISafeAreaHandler : public Component {
 public:
  void Update() override;
  /// The safe area in screen pixels, bottom-left origin (the whole screen on the desktop).
  static Rect SafeArea();
};

/// A mode button of the main menu and what it animates.
class GameModeButton : public Component {
 public:
  class Button* button = nullptr;
  class Text* scoreText = nullptr;
  Node* glow = nullptr;
  class ParticleSystem* sparkleParticles = nullptr;
  Node* starFlightStart = nullptr;
};

/// Switches its node off on its first frame when the game runs on `platform`.
class DisableOnPlatform : public Component {
 public:
  std::string platform;
  void Start() override;
  /// The platform the game runs on (the SDL platform name, e.g. "Linux").
  static std::string CurrentPlatform();
};

}  // namespace vt
