// The match camera's spring, lead, shake and decay.
#include <cmath>

#include "match_test_support.h"

namespace vt {
namespace {

// Gives a bare match a camera container and a target to follow, both at the origin. The match's
// own updates are disabled, so the camera moves only when a test calls UpdateCamera. Unless a test
// changes them, the spring is 1 and the dampening one half.
struct CameraRig {
  test::BareMatch m;
  Node* target = nullptr;
  CameraRig() {
    m.game->cameraContainer = m.root->CreateChild("Cameras");
    target = m.root->CreateChild("Target");
    m.game->cameraFollowTransform = target;
  }
};

TEST(MatchCamera, SpringOneSitsOnTheTargetAndATenthClosesATenth) {
  // One update covers spring × gap on each axis: 0.1 of (10, −4) is (1, −0.4), and a spring of 0
  // never leaves the origin.
  struct Case {
    float spring;
    Vec2 expected;
  } cases[] = {{1, {10, -4}}, {0.1f, {1, -0.4f}}, {0, {0, 0}}};
  for (auto c : cases) {
    CameraRig rig;
    rig.m.variables.cameraSpring = c.spring;
    rig.target->SetPosition({10, -4, 0});
    rig.m.game->UpdateCamera();
    const Vec3 p = rig.m.game->cameraContainer->Position();
    EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.spring;
    EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.spring;
  }
}

TEST(MatchCamera, ATenthSpringClosesATenthOfTheRemainingGapEachUpdate) {
  CameraRig rig;
  rig.m.variables.cameraSpring = 0.1f;
  rig.target->SetPosition({10, 0, 0});
  float gap = 10;
  for (int i = 0; i < 5; ++i) {
    rig.m.game->UpdateCamera();
    // The gap shrinks by a factor rather than a fixed amount: 10, 9, 8.1, 7.29, down to about 5.9
    // after five updates.
    gap *= 0.9f;
    EXPECT_NEAR(10 - rig.m.game->cameraContainer->Position().x, gap, 1e-4f);
  }
}

TEST(MatchCamera, ShakeAndPushHalveEveryUpdateWithDampeningOneHalf) {
  CameraRig rig;
  rig.m.game->cameraShake = {1, 1};
  rig.m.game->cameraOffset = {2, -2};
  for (int i = 1; i <= 4; ++i) {
    rig.m.game->UpdateCamera();
    const float k = std::pow(0.5f, static_cast<float>(i));
    EXPECT_NEAR(rig.m.game->cameraShake.x, k, 1e-6f);
    EXPECT_NEAR(rig.m.game->cameraShake.y, k, 1e-6f);
    // The push decays by the same factor as the shake but starts at 2, hence 1, 0.5, 0.25 and
    // 0.125.
    EXPECT_NEAR(rig.m.game->cameraOffset.x, 2 * k, 1e-6f);
  }
}

TEST(MatchCamera, ADampeningOutsideZeroToOneNeverMakesTheShakeGrow) {
  for (float dampening : {4.f, -1.f}) {
    CameraRig rig;
    rig.m.variables.cameraShakeDampening = dampening;
    rig.m.game->cameraShake = {1, 1};
    // Fifty updates give even slight growth time to show. The absolute value is compared, so a
    // shake that flips sign is held to the same bound.
    for (int i = 0; i < 50; ++i) rig.m.game->UpdateCamera();
    EXPECT_LE(std::fabs(rig.m.game->cameraShake.x), 1.f) << dampening;
    EXPECT_TRUE(std::isfinite(rig.m.game->cameraContainer->Position().x)) << dampening;
  }
}

TEST(MatchCamera, WithoutATargetThePushIsAddedToWhereItIs) {
  CameraRig rig;
  rig.m.game->cameraFollowTransform.Reset();
  rig.m.game->cameraContainer->SetPosition({5, 5, -3});
  rig.m.game->cameraOffset = {1, 0};
  rig.m.game->UpdateCamera();
  const Vec3 p = rig.m.game->cameraContainer->Position();
  // The push counts in full on the update that halves it: 5 + 1 = 6, not 5.5. The camera keeps its
  // own depth of −3.
  EXPECT_NEAR(p.x, 6, 1e-5f);
  EXPECT_NEAR(p.y, 5, 1e-5f);
  EXPECT_NEAR(p.z, -3, 1e-5f);
}

TEST(MatchCamera, InTheArenaItWaitsForTheIntro) {
  CameraRig rig;
  rig.m.data->SetSelectedGameMode(GameMode::Arena);
  rig.target->SetPosition({10, 0, 0});
  rig.m.game->UpdateCamera();
  EXPECT_EQ(rig.m.game->cameraContainer->Position().x, 0);
  // With a spring of 1, the first update after the intro closes the whole gap at once, so x is
  // exactly 10.
  rig.m.game->State().arenaIntroDone = true;
  rig.m.game->UpdateCamera();
  EXPECT_EQ(rig.m.game->cameraContainer->Position().x, 10);
}

}  // namespace
}  // namespace vt
