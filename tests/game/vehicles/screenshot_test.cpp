#include <cstdlib>
#include <filesystem>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/vehicles/rigidbody_rotation_constraint.h"
#include "game/vehicles/vehicle_template.h"
#include "vehicle_fixture.h"

namespace vt {
namespace {

std::filesystem::path ScreenshotDir() {
  const char* build = std::getenv("VT_BUILD_DIR");
  std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "screenshots";
  std::filesystem::create_directories(dir);
  return dir;
}

TankSkin Paint(int tank, int skin) {
  // Written the way the configuration writes them, with the leading "art/".
  std::string base = "art/vehicles/tank" + std::to_string(tank) + "/skin" + std::to_string(skin) + "/";
  TankSkin s;
  s.gun = base + "gun";
  s.gunRecoil = base + "gunRecoil";
  s.turret = base + "turret";
  s.chassisLower = base + "chassisLower";
  s.chassisTop = base + "chassisTop";
  s.cogwheel = base + "cogwheel";
  s.smallWheel = base + "smallWheel";
  s.wheel = base + "wheel";
  s.suspension = base + "suspension";
  return s;
}

class TankScreenshots : public test::VehicleTest {
 protected:
  // Null backend: frames draw nothing, each screenshot draws the world once.
  RenderSystem render{{RenderBackend::Null, 1280, 720}};
  Camera* camera = nullptr;

  void SetUp() override {
    app.AddSystem(&render);
    camera = Node::Create("Camera")->AddComponent<Camera>();
    camera->backgroundColor = Color::Bytes(170, 214, 240);
    FlatGround();
    Turf(0, 400);
  }

  /// A strip of grass with its top at y, so the tanks stand on something visible.
  static void Turf(float y, float halfLength, float x = 0) {
    Node* turf = Node::Create("Turf");
    turf->SetPosition({x, y, 1});
    auto* m = turf->AddComponent<MeshRenderer>();
    m->color = Color::Bytes(96, 150, 70);
    m->SetMesh({{-halfLength, -1.5f, 0}, {halfLength, -1.5f, 0}, {halfLength, 0, 0}, {-halfLength, 0, 0}}, {},
               {0, 1, 2, 0, 2, 3});
  }
};

/// Every tank in every paint, parked and then driving, as a person would see it: written to
/// build/screenshots/tankN_skinK.png for looking at.
TEST_F(TankScreenshots, EveryTankInEveryPaint) {
  for (int t = 0; t < 9; ++t) {
    for (int k = 0; k < 3; ++k) {
      TankContainer* tank = VehicleTemplates::Instantiate("vehicles/tank" + std::to_string(t), {0, 0.9f});
      ASSERT_NE(tank, nullptr);
      tank->GetNode()->AddComponent<RigidbodyRotationConstraint>();
      tank->SetStats(test::DriveStats());
      tank->SetSkin(Paint(t, k));
      tank->CurrentHealth = 100 - 30 * k;  // full, 70 % and 40 %: the bar's colours
      tank->SetHealth();
      for (auto* r : tank->wheelSprite) ASSERT_NE(r->sprite, nullptr);
      EXPECT_EQ(tank->chassisLowerSprite[0]->sprite->Name().find("skin" + std::to_string(k)) != std::string::npos,
                true);
      Run(0.4f);
      for (int f = 0; f < 40; ++f) {
        driver.RunFrames(1);
        tank->SetMovement(-1);
      }
      Vec3 p = tank->GetNode()->Position();
      camera->GetNode()->SetPosition({p.x + 0.2f, p.y + 0.3f, -10});
      camera->orthographicSize = 1.6f;
      driver.RunFrames(1);
      auto path = ScreenshotDir() / ("tank" + std::to_string(t) + "_skin" + std::to_string(k) + ".png");
      ASSERT_TRUE(render.SaveScreenshot(path));
      EXPECT_GT(std::filesystem::file_size(path), 5000u);
      Destroy(tank->GetNode());
      driver.RunFrames(1);
    }
  }
}

/// All nine tanks (columns) in their three paints (rows) in one picture.
TEST_F(TankScreenshots, Gallery) {
  std::vector<TankContainer*> tanks;
  for (int k = 0; k < 3; ++k) {
    float y = 20.f + 3.2f * static_cast<float>(2 - k);
    Node* g = Node::Create("Shelf");
    g->SetLayer(LayerMask::NameToLayer("Ground"));
    g->SetPosition({16, y - 0.5f, 0});
    g->AddComponent<BoxCollider2D>()->SetSize({40, 1});
    Turf(y, 20, 16);
    for (int t = 0; t < 9; ++t) {
      TankContainer* tank = VehicleTemplates::Instantiate("vehicles/tank" + std::to_string(t),
                                                          {3.6f * static_cast<float>(t), y + 0.9f});
      ASSERT_NE(tank, nullptr);
      tank->SetSkin(Paint(t, k));
      tank->SetStats(test::DriveStats());
      tank->SetHealth();
      tanks.push_back(tank);
    }
  }
  Run(0.8f);
  camera->GetNode()->SetPosition({14.4f, 24.f, -10});
  camera->orthographicSize = 9.2f;
  ASSERT_TRUE(render.SaveScreenshot(ScreenshotDir() / "tanks_gallery.png"));
}

/// Two tanks facing each other, the right one mirrored as arena opponents are.
TEST_F(TankScreenshots, FacingOpponents) {
  TankContainer* a = VehicleTemplates::Instantiate("vehicles/tank5", {-2.2f, 0.9f});
  TankContainer* b = VehicleTemplates::Instantiate("vehicles/tank4", {2.2f, 0.9f});
  ASSERT_TRUE(a && b);
  b->Flip();
  for (auto* t : {a, b}) {
    t->SetStats(test::DriveStats());
    t->SetHealth();
  }
  Run(0.6f);
  camera->GetNode()->SetPosition({0, 0.8f, -10});
  camera->orthographicSize = 2.5f;
  ASSERT_TRUE(render.SaveScreenshot(ScreenshotDir() / "tanks_facing.png"));
}

/// The look at match zoom: a tank mid-drive with its dust and exhaust.
TEST_F(TankScreenshots, MidDriveAtMatchZoom) {
  TankContainer* tank = VehicleTemplates::Instantiate("vehicles/tank0", {0, 0.9f});
  ASSERT_NE(tank, nullptr);
  tank->GetNode()->AddComponent<RigidbodyRotationConstraint>();
  tank->SetStats(test::DriveStats());
  Run(0.3f);
  for (int f = 0; f < 30; ++f) {
    driver.RunFrames(1);
    tank->SetMovement(-1);
  }
  tank->CurrentHealth = 40;
  tank->SetHealth();
  Vec3 p = tank->GetNode()->Position();
  camera->GetNode()->SetPosition({p.x + 2, p.y + 2, -10});
  camera->orthographicSize = 5;
  driver.RunFrames(1);
  ASSERT_TRUE(render.SaveScreenshot(ScreenshotDir() / "tank_mid_drive.png"));
}

}  // namespace
}  // namespace vt
