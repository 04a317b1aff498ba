// Two headless runs with the same seed end in the same place, bit for bit.
#include <cstring>

#include "app_harness.h"
#include "engine/core/random.h"
#include "engine/physics/rigidbody2d.h"
#include "game/vehicles/tank_container.h"

namespace vt {
namespace {

// Seeds the shared generator, plays a fresh match for 600 steps with the right button held, and
// flattens the tank's body poses, the back wall's x and the camera's y into floats that the test
// compares across two runs.
std::vector<float> DriveAndRecord(uint64_t seed) {
  Random::Seed(seed);
  auto data = std::make_shared<SessionPlayerData>(false);
  data->SetSelectedLevel(3);
  test::AppHarness h(data);
  if (!h.StepUntilPlaying()) return {};
  h.PressButton("Right Button");
  h.Step(600);
  std::vector<float> out;
  for (auto& body : TankGame::instance->playerTankContainer->rigidbodies)
    if (body) {
      out.push_back(body->Position().x);
      out.push_back(body->Position().y);
      out.push_back(body->Rotation());
    }
  out.push_back(TankGame::instance->backBlockerContainer->Position().x);
  out.push_back(TankGame::instance->cameraContainer->Position().y);
  return out;
}

TEST(Determinism, SameSeedSameMatch) {
  const auto a = DriveAndRecord(42);
  const auto b = DriveAndRecord(42);
  // Two runs that never reached play would both return an empty list and compare equal, so that
  // case must fail here.
  ASSERT_FALSE(a.empty());
  // memcmp reads a.size() floats from both buffers, so the lengths have to match first.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace vt
