#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "game/data/variables.h"
#include "game/vehicles/tank_container.h"

namespace vt::test {

/// The driving constants the tests use (a stand-in for the configuration's values).
inline std::shared_ptr<Variables> TestVariables() {
  auto v = std::make_shared<Variables>();
  v->wheelSuspensionFrequency = 4;
  v->wheelSuspensionDampening = 0.7f;
  v->defaultFumes = 4;
  v->speedFumes = 12;
  v->engineSoundAlteringSpeed = 0.5f;
  v->engineMaxPitch = 1.3f;
  v->engineMinVolume = 0.2f;
  v->engineMaxVolume = 0.6f;
  v->maxDustPartices = 50;
  v->maxDustParticleSpeed = 400;
  v->nearDeathFumesColor = Color(0.15f, 0.1f, 0.1f, 1);
  return v;
}

inline Stats DriveStats() {
  Stats s;
  s.health = 100;
  s.acceleration = 500;
  s.maxSpeed = 900;
  s.brake = 1200;
  s.damage = 10;
  s.reloadTime = 1;
  return s;
}

/// A real application with a physics world at the levels' gravity, stepped headless.
class VehicleTest : public ::testing::Test {
 protected:
  Application app;
  Physics2D physics{app};
  HeadlessDriver driver{app, 1.f / 60.f};

  VehicleTest() {
    Random::Seed(7);
    std::filesystem::path data = std::filesystem::temp_directory_path() / "vt_vehicles_test";
    std::filesystem::create_directories(data);
    Paths::SetPersistent(data);
    app.GetWorld().CreateScene("Test");
    physics.SetGravity({0, -6.93f});
    Variables::SetInstance(TestVariables());
  }

  void Run(float seconds) { driver.RunSeconds(seconds); }

  /// A long flat strip of ground with its top at y = 0.
  Node* FlatGround(float halfLength = 400) {
    Node* g = Node::Create("Ground");
    g->SetLayer(LayerMask::NameToLayer("Ground"));
    g->SetPosition({0, -1, 0});
    auto* c = g->AddComponent<BoxCollider2D>();
    c->SetSize({halfLength * 2, 2});
    c->SetFriction(1);
    return g;
  }
};

}  // namespace vt::test
