#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/vec3.h"
#include "engine/render/renderer.h"

namespace vt {

class Sprite;

/// A value drawn uniformly between min and max (both included) for each new particle.
struct ParticleRange {
  float min = 0, max = 0;
  ParticleRange() = default;
  ParticleRange(float v) : min(v), max(v) {}
  ParticleRange(float lo, float hi) : min(lo), max(hi) {}
};

/// A colour drawn between two colours for each new particle.
struct ParticleColorRange {
  Color min = Color::White(), max = Color::White();
  ParticleColorRange() = default;
  ParticleColorRange(Color c) : min(c), max(c) {}
  ParticleColorRange(Color a, Color b) : min(a), max(b) {}
};

/// Emits, moves and draws particles from a pool sized by what its rate and bursts can keep
/// alive at once (and by `Emit` calls), never more than `maxParticles`: nothing is allocated
/// while it plays as set up.
class ParticleSystem : public Renderer {
 public:
  enum class Shape { Point, Circle, Cone };
  enum class SimulationSpace { World, Local };
  struct Burst {
    float time = 0;
    int count = 10;
    /// How many times it fires (0: every interval for ever), `interval` seconds apart.
    int cycles = 1;
    float interval = 0.01f;
  };

  // Main.
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  bool useUnscaledTime = false;
  int maxParticles = 1000;
  SimulationSpace simulationSpace = SimulationSpace::World;
  ParticleRange startLifetime{5};
  ParticleRange startSpeed{5};
  ParticleRange startSize{1};
  ParticleRange startRotation{0};
  ParticleColorRange startColor;
  /// Times the world's gravity (−9.81 in y).
  float gravityModifier = 0;

  // Emission.
  float rateOverTime = 10;
  std::vector<Burst> bursts;

  // Shape: directions are around the node's up (+y); Cone spreads ±angle/2.
  Shape shape = Shape::Cone;
  float shapeAngle = 25;
  float shapeRadius = 0;

  // Over lifetime.
  /// Added to each particle's x velocity (world units per second) while it lives.
  float velocityOverLifetimeX = 0;
  bool colorOverLifetimeEnabled = false;
  Gradient colorOverLifetime;
  /// Size multiplier at the end of life (1: unchanged); blends linearly from 1.
  float sizeOverLifetimeEnd = 1;

  /// Drawn per particle (null: a soft round dot).
  Sprite* sprite = nullptr;

  void Play();
  /// Stops emitting; with `clear` also removes the live particles.
  void Stop(bool clear = false);
  void Clear();
  void Emit(int count);
  /// Playing, or still showing particles from its last play.
  bool IsPlaying() const { return playing_ || (stopping_ && count_ > 0); }
  bool IsEmitting() const { return playing_; }
  int ParticleCount() const { return count_; }
  /// Particles the pool holds; it grows as the effect emits, up to what the effect can keep alive.
  int PoolSize() const { return static_cast<int>(particles_.size()); }
  /// Seconds since Play (wraps with the duration when looping).
  float Time() const { return time_; }

  void Awake() override;
  /// Plays on start when `playOnAwake` and nothing has played or stopped it yet (so code
  /// can set it up after adding it).
  void Start() override;
  void Update() override;
  void Draw(RenderContext& ctx) override;
  /// Moves the particles by `dt` seconds (Update does this with the frame time).
  void Simulate(float dt);

  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float rotation;
    float size;
    float age;
    float lifetime;
    Color color;
  };
  const Particle& ParticleAt(int i) const { return particles_[static_cast<size_t>(i)]; }

 private:
  void EnsurePool(int atLeast = 0);
  int PeakParticles() const;
  void EmitOne();
  std::vector<Particle> particles_;
  int count_ = 0;
  bool playing_ = false;
  bool stopping_ = false;
  bool controlled_ = false;  // played, stopped or emitted by code before Start
  float time_ = 0;
  float emitAccumulator_ = 0;
  std::vector<int> burstFired_;
  std::vector<float> scratch_;  // vertex floats, reused each frame
  std::vector<int> indices_;
};

}  // namespace vt
