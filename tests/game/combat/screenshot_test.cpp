/*
 * Stages short combat scenes and saves a picture of each, with assertions only that the templates
 * load and the files are written. SetUp adds a renderer, a camera and a visible strip of turf to
 * the fixture's world. One test then goes through the nine tanks in a single world, so it has to
 * clear away each tank, target and enemy entry before the next; the other lines the pickups up in
 * a row.
 */
#include <cstdlib>
#include <filesystem>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "game/combat/combat_templates.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle_template.h"
#include "tests/game/combat/combat_fixture.h"

namespace vt::test {
namespace {

// Falls back to the working directory when the variable is not set, and creates the folder so that
// saving cannot fail for lack of it.
std::filesystem::path ScreenshotDir() {
  const char* build = std::getenv("VT_BUILD_DIR");
  std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "screenshots";
  std::filesystem::create_directories(dir);
  return dir;
}

/// Pictures of the fighting for a person to look at: build/screenshots/combat_tankN.png
/// (each tank mid-fire at a target) and combat_pickups.png.
class CombatScreenshots : public CombatTest {
 protected:
  RenderSystem render{{RenderBackend::Null, 1280, 720}};
  Camera* camera = nullptr;

  void SetUp() override {
    app.AddSystem(&render);
    camera = Node::Create("Camera")->AddComponent<Camera>();
    camera->backgroundColor = Color::Bytes(170, 214, 240);
    camera->orthographicSize = 4.5f;
    camera->GetNode()->SetPosition({4, 2.5f, -10});
    Ground();
    Node* turf = Node::Create("Turf");
    // One unit behind the tanks as the camera at z = -10 sees them, so the turf does not cover
    // them.
    turf->SetPosition({0, 0, 1});
    auto* m = turf->AddComponent<MeshRenderer>();
    m->color = Color::Bytes(96, 150, 70);
    // Two triangles make a quad from y = -3 to 0, whose upper edge matches the surface of the
    // ground collider, which draws nothing itself.
    m->SetMesh({{-200, -3, 0}, {200, -3, 0}, {200, 0, 0}, {-200, 0, 0}}, {}, {0, 1, 2, 0, 2, 3});
  }
};

TEST_F(CombatScreenshots, EveryTankMidFire) {
  std::vector<const BulletDefinition*> defs;
  for (const vt::Tank& t : vars->tanks) defs.push_back(&t.bullet);
  // Registered in tank order, so the loop index i picks both the tank and its bullet pool.
  bullets->Setup(&match, defs, matchNode);
  for (int i = 0; i < 9; ++i) {
    const vt::Tank& tank = vars->tanks[static_cast<size_t>(i)];
    TankContainer* player = VehicleTemplates::Instantiate(tank.vehicleTemplate, {0, 0.9f});
    ASSERT_NE(player, nullptr);
    player->SetStats(tank.GetProgression(0));
    match.player = player;
    Weapon::Equip(*player, tank.bullet, i, bullets, &match);
    // The high health keeps the target standing for the picture.
    Vehicle* target = Enemy("Target", 7.5f, 1000, {1.6f, 2});
    auto* look = target->GetNode()->AddComponent<SpriteRenderer>();  // a plain crate to aim at
    look->sprite = Sprite::White();
    look->size = {1.6f, 2};
    look->color = Color::Bytes(120, 84, 60);
    look->SetSortingLayerName("Vehicles");
    Run(0.4f);
    // Hold long enough for a shell to land; the machine gun, flame and bolt show at once.
    int frames = tank.bullet.type == BulletType::Cannon || tank.bullet.type == BulletType::Grenade ? 24 : 40;
    // At 60 frames a second this holds fire for about 1.5 s, against 0.4 s for a cannon and 0.67 s
    // for the rest, because a grenade explodes only after its delay.
    if (tank.bullet.type == BulletType::Grenade) frames = 92;
    for (int f = 0; f < frames; ++f) {
      // The trigger is set again before every step and stays held until the picture has been
      // taken.
      player->Shoot(true);
      driver.RunFrames(1);
    }
    auto path = ScreenshotDir() / ("combat_tank" + std::to_string(i) + ".png");
    ASSERT_TRUE(render.SaveScreenshot(path));
    player->Shoot(false);
    Run(0.2f);
    Destroy(player->GetNode());
    Destroy(target->GetNode());
    // The enemy entries outlive the destroyed target, so without this the next tank would share
    // the match with empty slots.
    match.enemyVehicles.clear();
    match.enemySettings.clear();
    // Gives shells and effects still about time to vanish before the next tank appears at the same
    // place.
    Run(1.5f);
  }
}

TEST_F(CombatScreenshots, Pickups) {
  Node* n = CombatTemplates::Instantiate("pickups/coin", matchNode, {0, 0.6f, 0});
  ASSERT_NE(n, nullptr);
  CombatTemplates::Instantiate("pickups/coin", matchNode, {1, 0.6f, 0});
  CombatTemplates::Instantiate("pickups/healthPack", matchNode, {3, 1, 0});
  for (int i = 0; i < 3; ++i)
    CombatTemplates::Instantiate("pickups/scrap" + std::to_string(i), matchNode, {5.f + static_cast<float>(i), 1, 0});
  // Switched on by hand so that the wrench shows in the picture without a tank touching the pack.
  Node* wrench = CombatTemplates::Instantiate("pickups/healthPack", matchNode, {9, 2.5f, 0})->Find("Wrench");
  wrench->SetActive(true);
  Run(1);
  ASSERT_TRUE(render.SaveScreenshot(ScreenshotDir() / "combat_pickups.png"));
}

}  // namespace
}  // namespace vt::test
