/*
 * Keeps live particles packed in the first `count_` slots of a pool and runs them in two phases.
 * Simulate emits what the rate and bursts owe, then ages, moves and removes particles; Draw turns
 * the survivors into one batch of quads for the render context. Play, Stop and Emit only change
 * flags and counters around these phases, and EmitOne fills a slot for each new particle. The pool
 * must be sized by EnsurePool before emitting, because EmitOne never grows it.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/geometry_scratch.h"
#include "engine/render/render_context.h"

namespace vt {
namespace {
// Particles draw from their own generator so effects never shift the game's random stream.
uint64_t gParticleSeed = 0x9E3779B97F4A7C15ull;
// Xorshift step; the state starts non-zero and so never becomes zero. The top 24 bits divided by
// 2^24 fit a float exactly, so the result is at least 0 and below 1.
float NextUnit() {
  gParticleSeed ^= gParticleSeed << 13;
  gParticleSeed ^= gParticleSeed >> 7;
  gParticleSeed ^= gParticleSeed << 17;
  return static_cast<float>(gParticleSeed >> 40) / static_cast<float>(1 << 24);
}
float Pick(const ParticleRange& r) { return r.min + (r.max - r.min) * NextUnit(); }
constexpr float kGravity = -9.81f;
}  // namespace

int ParticleSystem::PeakParticles() const {
  // The most that can be alive at once: a lifetime's worth of the steady rate, plus every
  // firing of each burst that can still be alive (a looping effect fires them again each loop).
  const float life = std::max(startLifetime.min, startLifetime.max);
  // With the default lifetime, duration and rate (5, 5, 10) and looping on, `loops` is 1 + 1 = 2
  // and the steady part is 50 + 1 = 51; a single-cycle burst of 10 adds 20.
  const double loops = looping ? std::ceil(life / std::max(duration, 1e-3f)) + 1 : 1;
  double peak = std::ceil(std::max(0.f, rateOverTime) * life) + 1;
  for (const Burst& b : bursts) {
    const double interval = std::max(b.interval, 1e-3f);
    double firings = (b.cycles == 0 ? std::ceil(duration / interval) + 1 : b.cycles) * loops;
    // An endless burst is bounded by what one lifetime can overlap: duration 5, interval 0.5 and
    // life 1 give 22 firings over two loops, cut here to 2 + 2 = 4.
    if (b.cycles == 0) firings = std::min(firings, std::ceil(life / interval) + loops);
    peak += std::max(0, b.count) * firings;
  }
  // The sum stays in double until it is capped, so a huge rate or burst count cannot overflow the
  // int.
  return static_cast<int>(std::min(peak, static_cast<double>(std::max(0, maxParticles))));
}

void ParticleSystem::EnsurePool(int atLeast) {
  // Room for a few bursts up front: pooled effects first played mid-match then allocate nothing.
  if (burstFired_.capacity() < 4) burstFired_.reserve(4);
  // Sized by what the effect can emit, not by its cap: most effects never come near it.
  const size_t cap = static_cast<size_t>(std::max(0, maxParticles));
  const size_t want = std::min(cap, static_cast<size_t>(std::max(PeakParticles(), atLeast)));
  // The pool shrinks only when `maxParticles` was lowered below its size. Live particles past the
  // new end are lost, so `count_` must follow.
  if (particles_.size() < want || particles_.size() > cap) {
    particles_.resize(std::min(std::max(particles_.size(), want), cap));
    count_ = std::min(count_, static_cast<int>(particles_.size()));
  }
}

void ParticleSystem::Awake() { EnsurePool(); }

void ParticleSystem::Start() {
  if (playOnAwake && !controlled_) Play();
}

void ParticleSystem::Play() {
  EnsurePool();
  controlled_ = true;
  // Playing again while already playing changes nothing; after a Stop it restarts the clock and
  // bursts, and particles still alive stay.
  if (playing_) return;
  playing_ = true;
  stopping_ = false;
  time_ = 0;
  emitAccumulator_ = 0;
  burstFired_.assign(bursts.size(), 0);
}

void ParticleSystem::Stop(bool clear) {
  controlled_ = true;
  if (playing_) stopping_ = true;
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { count_ = 0; }

void ParticleSystem::Emit(int count) {
  EnsurePool(count_ + std::max(0, count));
  controlled_ = true;
  if (!playing_) stopping_ = true;  // shown until they die, as after a play
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  // A full pool drops the new particle silently; no live one is replaced.
  if (count_ >= static_cast<int>(particles_.size())) return;
  const Node* n = GetNode();
  const float base = n->Rotation2D() + 90.f;  // around the node's up
  float angle;
  switch (shape) {
    case Shape::Cone: angle = base + (NextUnit() - 0.5f) * shapeAngle; break;
    default: angle = NextUnit() * 360.f; break;
  }
  const Vec2 dir = Vec2::FromAngle(angle);
  Vec2 offset{};
  // The square root spreads points evenly over the disc's area; without it they would crowd the
  // centre.
  if (shapeRadius > 0) {
    // Circle: from a point inside the radius; cone: across its base.
    if (shape == Shape::Circle) offset = dir * (shapeRadius * std::sqrt(NextUnit()));
    else offset = Vec2::FromAngle(base - 90.f) * ((NextUnit() * 2 - 1) * shapeRadius);
  }
  Particle& p = particles_[static_cast<size_t>(count_++)];
  // In World space the node's position is baked in, so particles stay behind when the node moves.
  // In Local space only the offset is stored and Draw adds the node's current position.
  const Vec2 origin = simulationSpace == SimulationSpace::World ? Vec2(n->Position()) : Vec2{};
  p.position = origin + offset;
  p.velocity = dir * Pick(startSpeed);
  p.rotation = Pick(startRotation);
  p.size = Pick(startSize);
  p.age = 0;
  // The floor keeps Draw's division of age by lifetime away from zero.
  p.lifetime = std::max(Pick(startLifetime), 1e-3f);
  p.color = Color::Lerp(startColor.min, startColor.max, NextUnit());
}

void ParticleSystem::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  if (playing_) {
    EnsurePool();
    time_ += dt;
    // The fraction left over carries to the next step: at rate 10 and dt 0.016 the seventh step
    // reaches 1.12, emits one and keeps 0.12.
    emitAccumulator_ += rateOverTime * dt;
    const int due = static_cast<int>(emitAccumulator_);
    emitAccumulator_ -= static_cast<float>(due);
    for (int i = 0; i < due; ++i) EmitOne();
    if (burstFired_.size() != bursts.size()) burstFired_.assign(bursts.size(), 0);
    for (size_t b = 0; b < bursts.size(); ++b) {
      const Burst& burst = bursts[b];
      int& fired = burstFired_[b];
      // Catches up after a long step: with start 0, interval 0.5 and enough cycles, reaching time
      // 1.2 fires three times (0, 0.5, 1.0). The interval's floor makes the threshold climb, so an
      // endless burst with interval 0 still leaves the loop.
      while ((burst.cycles == 0 || fired < burst.cycles) &&
             time_ >= burst.time + static_cast<float>(fired) * std::max(burst.interval, 1e-3f) &&
             burst.time + static_cast<float>(fired) * burst.interval <= duration) {
        for (int i = 0; i < burst.count; ++i) EmitOne();
        ++fired;
      }
    }
    if (time_ >= duration) {
      if (looping) {
        // Keeps the overshoot, so 5.02 with duration 5 continues at 0.02 and loops do not drift.
        time_ = std::fmod(time_, std::max(duration, 1e-3f));
        std::fill(burstFired_.begin(), burstFired_.end(), 0);
      } else {
        playing_ = false;
        stopping_ = true;
      }
    }
  }
  const float gravity = kGravity * gravityModifier * dt;
  for (int i = 0; i < count_;) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live particle fills the hole and `i` stays put, since the moved one has not been
      // aged yet. Pool order is therefore not stable.
      p = particles_[static_cast<size_t>(--count_)];
      continue;
    }
    p.velocity.y += gravity;
    p.position += (p.velocity + Vec2{velocityOverLifetimeX, 0}) * dt;
    ++i;
  }
  if (stopping_ && count_ == 0) stopping_ = false;
}

void ParticleSystem::Draw(RenderContext& ctx) {
  if (count_ == 0) return;
  const Vec2 origin = simulationSpace == SimulationSpace::Local ? Vec2(GetNode()->Position()) : Vec2{};
  const float ppu = ctx.PixelsPerUnit();
  float maxSize = 0;
  // One texture, picked for the largest start size, serves all particles, so they fit in a single
  // draw call.
  for (int i = 0; i < count_; ++i) maxSize = std::max(maxSize, particles_[static_cast<size_t>(i)].size);
  SDL_Texture* tex = sprite ? ctx.SpriteTexture(sprite, maxSize * ppu, maxSize * ppu) : ctx.DotTexture();
  auto& g = GeometryScratch::Shared();
  g.Clear();
  const Rect& view = ctx.WorldView();
  for (int i = 0; i < count_; ++i) {
    const Particle& p = particles_[static_cast<size_t>(i)];
    const float t = p.age / p.lifetime;
    const float size = p.size * (1.f + (sizeOverLifetimeEnd - 1.f) * t);
    const Vec2 w = origin + p.position;
    // The margin is a full size rather than half, which also covers a rotated quad, whose corners
    // reach about 0.71 of its size.
    if (w.x + size < view.x || w.x - size > view.x + view.width || w.y + size < view.y || w.y - size > view.y + view.height)
      continue;
    Color c = p.color;
    if (colorOverLifetimeEnabled) {
      const Color k = colorOverLifetime.Evaluate(t);
      c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    }
    const Vec2 center = ctx.WorldToPixel(w);
    const float h = size * 0.5f * ppu;
    Vec2 ax{h, 0}, ay{0, h};
    if (p.rotation != 0) {
      // Negated because pixel y points down: a rotation of 90 turns the quad's right side to
      // screen up.
      const float r = -p.rotation * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
      ax = {cs * h, sn * h};
      ay = {-sn * h, cs * h};
    }
    const int base = g.VertexCount();
    g.Add(center - ax - ay, {0, 0}, c);
    g.Add(center + ax - ay, {1, 0}, c);
    g.Add(center + ax + ay, {1, 1}, c);
    g.Add(center - ax + ay, {0, 1}, c);
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Four vertices per quad, so this counts only particles that passed the culling.
  ctx.Stats().particles += g.VertexCount() / 4;
  ctx.DrawGeometryRaw(tex, g.xy.data(), 8, g.rgba.data(), 4, g.uv.data(), 8, g.VertexCount(), g.indices.data(),
                      static_cast<int>(g.indices.size()));
}

}  // namespace vt
