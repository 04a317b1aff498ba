/*
 * Turns the speed and throttle computed by Vehicle::SetMovement into wheel motor speed, chain
 * speed, dust, fumes and engine sound, all through SetSpeed. The static helpers hold the
 * arithmetic and touch no members. Recoil has two independent halves: AddRecoil pushes the body,
 * while DoCannonMove runs a routine that slides the barrel. SetSkin and Flip change the looks and
 * the facing of the assembled tank.
 */
#include "game/vehicles/tank_container.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/data/variables.h"
#include "game/vehicles/art.h"
#include "game/vehicles/chain.h"

namespace vt {

namespace {

// Half a turn about y, wrapped so that two calls cancel: 0 becomes 180, and 180 becomes 360, which
// wraps to 0.
Vec3 Mirrored(Vec3 euler) { return {euler.x, std::fmod(euler.y + 180.f, 360.f), euler.z}; }

template <class J>
void FlipAnchors(Node* root) {
  for (J* j : root->GetComponentsInChildren<J>(true)) {
    Vec2 a = j->Anchor();
    Vec2 c = j->ConnectedAnchor();
    j->SetAnchor({-a.x, a.y});
    j->SetConnectedAnchor({-c.x, c.y});
  }
}

}  // namespace

void TankContainer::Awake() {
  Vehicle::Awake();
  Rigidbody = GetComponent<Rigidbody2D>();
}

std::vector<SpriteRenderer*>& TankContainer::SlotSprites(Slot slot) {
  switch (slot) {
    case Gun: return gunSprite;
    case GunRecoil: return gunRecoilSprite;
    case Turret: return turretSprite;
    case ChassisLower: return chassisLowerSprite;
    case ChassisTop: return chassisTopSprite;
    case Cogwheel: return cogwheelSprite;
    case SmallWheel: return smallWheelSprite;
    case Wheel: return wheelSprite;
    default: return suspensionSprite;
  }
}

// Dust is thickest when the throttle is open and the wheels are slow, and gone at maxDustSpeed.
// With maxDust 40 and maxDustSpeed 200, a speed of 50 gives t = 0.75 and an emission of 30.
float TankContainer::DustEmission(float speed, float movement, float maxDust, float maxDustSpeed) {
  if (movement == 0) return 0;
  float t = maxDustSpeed > 0 ? Mathf::Clamp01(1.f - std::fabs(speed) / maxDustSpeed) : 0.f;
  return Mathf::Lerp(0, maxDust, t);
}

void TankContainer::StepEngine(float& pitch, float& volume, float movement, float dt, const EngineLimits& limits) {
  // The engine winds down twice as fast as it revs up: at alteringSpeed 0.5 and dt 0.02 the step
  // is +0.01 under throttle and -0.02 without.
  float step = (movement == 0 ? -2.f : 1.f) * limits.alteringSpeed * dt;
  pitch = Mathf::Clamp(pitch + step, 1.f, limits.maxPitch);
  volume = Mathf::Clamp(volume + step, limits.minVolume, limits.maxVolume);
}

void TankContainer::SetSpeed(float speed, float movement) {
  const Variables& v = Variables::instance();
  for (auto& j : wheelJoints) {
    if (!j) continue;
    JointSuspension2D s = j->Suspension();
    s.frequency = v.wheelSuspensionFrequency;
    s.dampingRatio = v.wheelSuspensionDampening;
    j->SetSuspension(s);
    j->SetMotorSpeed(speed);
  }
  for (auto& c : chains)
    if (c) c->wheelSpeed = speed;
  ApplyDustEmission(DustEmission(speed, movement, static_cast<float>(v.maxDustPartices), v.maxDustParticleSpeed),
                    movement * 10.f);
  ApplyFumeEmission(v.defaultFumes + std::fabs(movement) * v.speedFumes);
  if (audioSourceEngine) {
    // The walker's minimum volume is 0, so its engine fades to silence when idle.
    bool walker = tankType == PlayerTankType::Arachno;
    EngineLimits limits{v.engineSoundAlteringSpeed, walker ? engineMaxPitch : v.engineMaxPitch,
                        walker ? 0.f : v.engineMinVolume, v.engineMaxVolume};
    StepEngine(audioSourceEngine->pitch, audioSourceEngine->volume, movement, Time::deltaTime, limits);
  }
}

void TankContainer::SetDustColors(const std::vector<Color>& colors) {
  // Colours pair with emitters by index; surplus entries on either side are ignored.
  for (size_t i = 0; i < dustParticles.size() && i < colors.size(); ++i)
    if (dustParticles[i]) dustParticles[i]->startColor = ParticleColorRange(colors[i]);
}

void TankContainer::DisableAliveStuff() {
  Vehicle::DisableAliveStuff();
  ApplyFumeEmission(0);
  ApplyDustEmission(0, 0);
}

void TankContainer::AddRecoil(Vec2 force) {
  if (Rigidbody) Rigidbody->AddForce(force, ForceMode2D::Impulse);
}

void TankContainer::DoCannonMove(float time) {
  // A shot during a running recoil does not restart it, so the barrel finishes its stroke.
  if (cannonRoutine_.Valid() && IsRoutineRunning(cannonRoutine_)) return;
  cannonRoutine_ = StartRoutine(CannonLogic(time));
}

Routine TankContainer::CannonLogic(float time) {
  // The recoiling part of the gun (the first gun-recoil sprite's node) kicks back and returns.
  if (gunRecoilSprite.empty() || !gunRecoilSprite[0]) co_return;
  Node* barrel = gunRecoilSprite[0]->GetNode();
  // The rest position is taken once, before the first kick, so a later run returns to it even if
  // an earlier one stopped halfway.
  if (!barrelRestKnown_) {
    barrelRest_ = barrel->LocalPosition();
    barrelRestKnown_ = true;
  }
  Vec3 p = barrelRest_;
  Vec3 back = p + Vec3{-0.12f, 0, 0};
  // A time of 1 gives a 0.05 second kick and a 0.95 second return. A time of 0 skips both loops,
  // so neither division by zero is reached.
  float kick = time * 0.05f, ret = time * 0.95f;
  for (float t = 0; t < kick; t += Time::deltaTime) {
    barrel->SetLocalPosition(Vec3::Lerp(p, back, t / kick));
    co_await Wait::NextFrame();
  }
  for (float t = 0; t < ret; t += Time::deltaTime) {
    barrel->SetLocalPosition(Vec3::Lerp(back, p, t / ret));
    co_await Wait::NextFrame();
  }
  // The loop ends before t reaches ret, so the exact rest position is set here.
  barrel->SetLocalPosition(p);
}

void TankContainer::SetSkin(const TankSkin& skin) {
  // The order must match the Slot enum, since the index below selects both the name and its
  // sprites.
  const std::string* names[SlotCount] = {&skin.gun,        &skin.gunRecoil, &skin.turret,
                                         &skin.chassisLower, &skin.chassisTop, &skin.cogwheel,
                                         &skin.smallWheel, &skin.wheel,     &skin.suspension};
  for (int i = 0; i < SlotCount; ++i) {
    auto& sprites = SlotSprites(static_cast<Slot>(i));
    if (sprites.empty() || names[i]->empty()) continue;
    Sprite* s = LoadArt(*names[i]);
    if (!s) continue;
    for (SpriteRenderer* r : sprites)
      if (r) r->sprite = s;
  }
}

void TankContainer::Flip() {
  Flipped = !Flipped;
  Node* root = GetNode();
  root->SetLocalEulerAngles(Mirrored(root->LocalEulerAngles()));
  FlipAnchors<HingeJoint2D>(root);
  FlipAnchors<SpringJoint2D>(root);
  FlipAnchors<WheelJoint2D>(root);
  for (auto& c : chains) {
    if (!c) continue;
    if (Node* parent = c->GetNode()->Parent()) parent->SetLocalEulerAngles(Mirrored(parent->LocalEulerAngles()));
    c->Flip();
  }
  for (Node* n : componentsToFlip) {
    if (!n) continue;
    // These parts undo the root's turn. Under an untilted root, a direct child at local x 1 moves
    // to -1, which the turned root maps back to the side it was on.
    n->SetLocalEulerAngles(Mirrored(n->LocalEulerAngles()));
    Vec3 p = n->LocalPosition();
    n->SetLocalPosition({-p.x, p.y, p.z});
  }
}

}  // namespace vt
