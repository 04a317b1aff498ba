/*
 * Builds enemies from their templates and checks them in two ways, by their parts and by pictures.
 * The first tests cover template names and confirm that each enemy in the shipped configuration
 * has the expected class and parts. The screenshot tests then place enemies on simple ground, run
 * the simulation, and save images through a null render backend for a person to look at. Two of
 * them also arm the enemies with real weapons and start their routines, which needs the match, the
 * stats and the weapon to be set before the routine begins.
 */
#include <cstdlib>
#include <filesystem>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/weapon.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/enemy_templates.h"
#include "game/enemies/helicopter.h"
#include "game/enemies/walker.h"
#include "game/vehicles/vehicle_template.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace vt::test {
namespace {

// Falls back to the working directory when VT_BUILD_DIR is not set. The folder is created on each
// call, and an existing one is no error.
std::filesystem::path ScreenshotDir() {
  const char* build = std::getenv("VT_BUILD_DIR");
  std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "screenshots";
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(EnemyTemplateNames, OnlyPlainNamesInsideTheFolder) {
  EXPECT_EQ(EnemyTemplates::FileName("vehicles/enemies/goliath"), "goliath");
  EXPECT_EQ(EnemyTemplates::FileName("enemies/goliath.json"), "goliath");
  EXPECT_EQ(EnemyTemplates::FileName("goliath"), "goliath");
  // A path that climbs out of the folder, or names another one, gives an empty name instead of a
  // shortened one.
  EXPECT_EQ(EnemyTemplates::FileName("vehicles/enemies/../../config/variables"), "");
  EXPECT_EQ(EnemyTemplates::FileName("vehicles/tank0/x"), "");
  // A well-formed name without a template yields null, so callers have to check the result.
  EXPECT_EQ(EnemyTemplates::Instantiate("vehicles/enemies/nothingLikeThis", nullptr, {}), nullptr);
}

class EnemyTemplateTest : public EnemyTest {
 protected:
  Variables shipped = Variables::LoadFromAssets();
};

// Every enemy and boss of the shipped configuration has a template of the right kind, with a
// turret, a health bar, drawn parts, and a name plate for the bosses.
TEST_F(EnemyTemplateTest, EveryConfiguredEnemyBuilds) {
  // Bosses are not marked on the enemy itself. An enemy is one when some level lists its index.
  std::vector<bool> isBoss(shipped.enemies.size(), false);
  for (const Level& l : shipped.levels)
    for (int b : l.bosses) isBoss[static_cast<size_t>(b)] = true;
  for (size_t i = 0; i < shipped.enemies.size(); ++i) {
    const EnemyTank& e = shipped.enemies[i];
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(EnemyTemplates::Exists(e.vehicleTemplate));
    Vehicle* v = EnemyTemplates::Instantiate(e.vehicleTemplate, nullptr, {static_cast<float>(i) * 10, 5, 0});
    ASSERT_NE(v, nullptr);
    // The kind is worked out from the configuration, not from the template, so the two sources
    // check each other. A new walker or helicopter has to fit these rules or the test will fail.
    const bool walker = e.bullet.type == BulletType::Laser && e.stats.acceleration < 10;
    const bool heli = e.name.find("Helicopter") != std::string::npos || e.name == "Stormcrow";
    EXPECT_EQ(dynamic_cast<Walker*>(v) != nullptr, walker);
    EXPECT_EQ(dynamic_cast<Helicopter*>(v) != nullptr, heli);
    auto* parts = v->GetComponent<EnemyParts>();
    ASSERT_NE(parts, nullptr);
    EXPECT_TRUE(parts->turret && parts->muzzle);
    EXPECT_LT(parts->muzzle->Position().x, parts->turret->Position().x);  // guns point at the player (−x)
    EXPECT_TRUE(v->healthBar);
    EXPECT_EQ(static_cast<bool>(parts->namePlate), isBoss[i]);
    for (auto& r : v->spriteRenderers) {
      // Renderers of other kinds have no sprite field and are passed over.
      if (auto* s = dynamic_cast<SpriteRenderer*>(r.Get())) {
        EXPECT_NE(s->sprite, nullptr) << s->GetNode()->Name();
      }
    }
    EXPECT_TRUE(std::filesystem::exists(Paths::Assets() / (e.nameSprite + ".svg"))) << e.nameSprite;
  }
}

class EnemyScreenshots : public EnemyTest {
 protected:
  RenderSystem render{{RenderBackend::Null, 1280, 720}};
  Camera* camera = nullptr;
  Variables shipped = Variables::LoadFromAssets();

  void SetUp() override {
    app.AddSystem(&render);
    camera = Node::Create("Camera")->AddComponent<Camera>();
    camera->backgroundColor = Color::Bytes(170, 214, 240);
  }
  // The ground's top surface is at y: the collider is 2 high and centred 1 below. For a shelf at 8
  // it fills 6 to 8.
  void Shelf(float y, float x, float halfLength) {
    Node* g = Node::Create("Shelf");
    g->SetLayer(LayerMask::NameToLayer("Ground"));
    g->SetPosition({x, y - 1, 0});
    g->AddComponent<BoxCollider2D>()->SetSize({halfLength * 2, 2});
    Node* turf = Node::Create("Turf");
    // Moved to z = 1, away from the plane at z = 0 where the vehicles stand.
    turf->SetPosition({x, y, 1});
    auto* m = turf->AddComponent<MeshRenderer>();
    m->color = Color::Bytes(96, 150, 70);
    m->SetMesh({{-halfLength, -1.5f, 0}, {halfLength, -1.5f, 0}, {halfLength, 0, 0}, {-halfLength, 0, 0}}, {},
               {0, 1, 2, 0, 2, 3});
  }
};

/// The regular enemies on one row and the bosses under them, as a person would see them:
/// build/screenshots/enemies_gallery.png.
TEST_F(EnemyScreenshots, Gallery) {
  Shelf(8, 22, 30);
  Shelf(0, 22, 30);
  // Separate write positions for the two rows, as regular enemies and bosses come mixed in the
  // list.
  float xr = 0, xb = 0;
  for (size_t i = 0; i < shipped.enemies.size(); ++i) {
    const EnemyTank& e = shipped.enemies[i];
    // The gallery sorts by health alone, so an enemy above 300 lands in the boss row whatever the
    // levels say.
    const bool boss = e.stats.health > 300;
    float& x = boss ? xb : xr;
    const float ground = boss ? 0.f : 8.f;
    const bool heli = e.name.find("Helicopter") != std::string::npos || e.name == "Stormcrow";
    Vehicle* v = EnemyTemplates::Instantiate(e.vehicleTemplate, nullptr, {x + (boss ? 3.5f : 2.f), ground + 1.5f, 0});
    ASSERT_NE(v, nullptr);
    if (auto* w = dynamic_cast<Walker*>(v)) {
      // Walkers differ in leg length, so the body is shifted until the front pivot is 0.25 below
      // the ground line. With the ground at 0 and the pivot at -1, the body goes up by 0.75.
      const float feet = w->pivotFront->Position().y;
      const Vec3 p = w->GetNode()->Position();
      w->Rigidbody->SetPosition({p.x, p.y + (ground - 0.25f - feet)});
    }
    // Helicopters are lifted off the shelf so that they are drawn in the air.
    if (heli) v->GetNode()->SetPosition(v->GetNode()->Position() + Vec3{0, boss ? 3.f : 2.5f, 0});
    v->SetStats(e.stats);
    // Cycles through 40, 70 and 100 percent health, so the picture shows the bars at different
    // fill levels.
    v->CurrentHealth = e.stats.health * (0.4f + 0.6f * static_cast<float>(i % 3) / 2);
    v->SetHealth();
    x += boss ? 7.5f : 4.f;
  }
  // Gives the vehicles a second to settle on the ground before the picture is taken.
  Run(1.0f);
  camera->GetNode()->SetPosition({22, 7.5f, -10});
  camera->orthographicSize = 12.5f;
  ASSERT_TRUE(render.SaveScreenshot(ScreenshotDir() / "enemies_gallery.png"));
  // Closer, at about twice the match zoom, so the details can be checked.
  camera->orthographicSize = 3.2f;
  for (int part = 0; part < 3; ++part) {
    // Three pictures centred at x = 5.5, 16.5 and 27.5 along the upper row.
    camera->GetNode()->SetPosition({5.5f + 11.f * static_cast<float>(part), 10, -10});
    // A frame has to run after each camera move so that the picture shows the new view.
    driver.RunFrames(1);
    ASSERT_TRUE(render.SaveScreenshot(ScreenshotDir() / ("enemies_close" + std::to_string(part) + ".png")));
  }
  camera->orthographicSize = 5.f;
  for (int part = 0; part < 3; ++part) {
    // The lower row is more widely spaced, so the steps are longer: 8, 23 and 38.
    camera->GetNode()->SetPosition({8.f + 15.f * static_cast<float>(part), 2.5f, -10});
    driver.RunFrames(1);
    ASSERT_TRUE(render.SaveScreenshot(ScreenshotDir() / ("bosses_close" + std::to_string(part) + ".png")));
  }
}

/// Real enemies from their templates on flat ground, driven by their routine: a light tank rolls
/// towards the player, a laser walker walks in to its distance, a helicopter climbs to hover
/// above the player. build/screenshots/enemies_in_action.png shows the moment.
TEST_F(EnemyScreenshots, InAction) {
  Shelf(0, 0, 200);
  Variables::SetInstance(std::make_shared<Variables>(shipped));
  director->vehicleFactory = nullptr;  // the real templates
  // Resized to the shipped enemy list, whose indices are used from here on.
  match.state.enemyCountByType.assign(shipped.enemies.size(), 0);
  match.player->GetNode()->SetPosition({0, 0.5f, 0});
  // Finds the enemy by name and prepares it as a spawn would, without the director's schedule. An
  // unknown name returns null, which the assertion after the three calls catches.
  auto spawn = [&](const char* name, float x) {
    for (size_t i = 0; i < shipped.enemies.size(); ++i)
      if (shipped.enemies[i].name == name) {
        Enemy record{&shipped.enemies[i], nullptr, true, 0, static_cast<int>(i)};
        Vehicle* v = EnemyTemplates::Instantiate(shipped.enemies[i].vehicleTemplate, match.root, {x, 2, 0});
        v->world = &match;
        // The record needs its vehicle, and the vehicle its stats, before the weapon is fitted.
        record.vehicleContainer = v;
        v->SetStats(shipped.enemies[i].stats);
        // The number of tanks is added because enemy definitions follow the player's tanks in the
        // shared numbering.
        match.EnemyMatch::ArmEnemy(*v, record, static_cast<int>(i + shipped.tanks.size()));  // the real weapon
        match.state.enemies.push_back(record);
        v->StartRoutine(EnemyDirector::EnemyLogic(&match, Ref<Vehicle>(v), 0));
        return v;
      }
    return static_cast<Vehicle*>(nullptr);
  };
  Vehicle* tank = spawn("Light Tank", 14);
  Vehicle* walker = spawn("Laser Walker", 22);
  Vehicle* heli = spawn("Attack Helicopter", 30);
  ASSERT_TRUE(tank && walker && heli);
  Run(4);
  EXPECT_LT(tank->GetNode()->Position().x, 12);
  EXPECT_LT(walker->GetNode()->Position().x, 20);
  EXPECT_GT(walker->GetNode()->Position().x, 11);  // stops near its distance target (12)
  // The same foot height of 0.25 below the ground that the gallery sets by hand. Here the walker
  // has to reach it by itself.
  EXPECT_NEAR(dynamic_cast<Walker*>(walker)->pivotFront->Position().y, -0.25f, 0.05f);
  EXPECT_GT(heli->GetNode()->Position().y, 3.5f);
  ASSERT_TRUE(tank->GetComponent<Weapon>() && heli->GetComponent<Weapon>());
  EXPECT_GT(tank->GetComponent<Weapon>()->projectilesLaunched, 0);  // aimed shells, one at a time
  // The upper limit catches a tank that fires without pause during the four seconds.
  EXPECT_LE(tank->GetComponent<Weapon>()->projectilesLaunched, 3);
  EXPECT_LT(heli->GetNode()->Position().x, 30);
  camera->GetNode()->SetPosition({12, 4, -10});
  camera->orthographicSize = 9;
  ASSERT_TRUE(render.SaveScreenshot(ScreenshotDir() / "enemies_in_action.png"));
}

/// A boss fight: the starter tank against the Goliath, both with their real weapons, the boss
/// aiming by prediction. build/screenshots/boss_fight.png.
TEST_F(EnemyScreenshots, BossFight) {
  Shelf(0, 0, 200);
  Variables::SetInstance(std::make_shared<Variables>(shipped));
  match.state.enemyCountByType.assign(shipped.enemies.size(), 0);
  Destroy(match.player->GetNode());
  TankContainer* player = VehicleTemplates::Instantiate("vehicles/tank0", {0, 1}, match.root);
  ASSERT_NE(player, nullptr);
  player->world = &match;
  player->SetStats(shipped.tanks[0].progression.GetStep(0, 14));
  match.player = player;
  const int goliath = 11;
  // The index is fixed in the code, so this check fails clearly if the enemy list is reordered.
  ASSERT_EQ(shipped.enemies[goliath].name, "Goliath");
  Vehicle* boss = EnemyTemplates::Instantiate(shipped.enemies[goliath].vehicleTemplate, match.root, {14, 2, 0});
  ASSERT_NE(boss, nullptr);
  boss->world = &match;
  boss->SetStats(shipped.enemies[goliath].stats);
  // The boss goes into its own record, not into the enemies list, and is armed through that same
  // record.
  match.state.boss = Enemy{&shipped.enemies[goliath], boss, true, 0, goliath};
  match.EnemyMatch::ArmEnemy(*boss, *match.state.boss, goliath + static_cast<int>(shipped.tanks.size()));
  boss->StartRoutine(EnemyDirector::EnemyLogic(&match, Ref<Vehicle>(boss), 0));
  // The miss distance of a shell from the muzzle along the direction, landing at the height of
  // the player's hull on flat ground, as the prediction would give it.
  match.miss = [&, boss](Vec3 d) {
    const float g = 6.93f * 1.2f, v = 24;
    Vec3 p = boss->GetComponent<EnemyParts>()->muzzle->Position();
    Vec2 vel{d.x * v, d.y * v};
    // Steps the flight by 0.01 seconds until the shell is down to 0.6, or for 4 seconds at most so
    // that the loop must end. A landing at x = 2 with the player at x = 0 gives 2.
    for (int i = 0; i < 400 && p.y > 0.6f; ++i) {
      p.x += vel.x * 0.01f;
      p.y += vel.y * 0.01f;
      vel.y -= g * 0.01f;
    }
    return p.x - player->GetNode()->Position().x;
  };
  Run(2.6f);
  for (int f = 0; f < 30; ++f) {
    // Set again before each frame, so the player keeps driving towards the boss.
    player->SetMovement(-1);
    driver.RunFrames(1);
  }
  // Health is written directly, so SetHealth has to follow for the bar to show the new value.
  boss->CurrentHealth = boss->GetStats().health * 0.55f;
  boss->SetHealth();
  player->SetHealth();
  driver.RunFrames(20);  // the bars take their colours
  camera->GetNode()->SetPosition({7, 3, -10});
  camera->orthographicSize = 6;
  ASSERT_TRUE(render.SaveScreenshot(ScreenshotDir() / "boss_fight.png"));
  // Shows that the boss really found a shot through the prediction above and fired during the run.
  EXPECT_GT(boss->GetComponent<Weapon>()->projectilesLaunched, 0);
}

}  // namespace
}  // namespace vt::test
