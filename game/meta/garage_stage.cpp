#include "game/meta/garage_stage.h"

#include <string>

#include "engine/core/node.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_layers.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/bullet_system.h"
#include "game/combat/weapon.h"
#include "game/data/variables.h"
#include "game/save/player_account.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/vehicle_template.h"

namespace vt {

namespace {
// The backdrop pictures of a level, back to front, with their size and height on the stage.
struct BackdropPart {
  const char* picture;
  const char* layer;
  Vec2 size;
  float y;
};
// The level's sky and hills fill the view, as on the main menu; the floor strip is the level's
// ground under the tanks.
constexpr BackdropPart kBackdrop[] = {
    {"sky", "Sky", {24, 12}, 0},
    {"layer0", "Background", {24, 12}, 0},
    {"layer1", "Background", {24, 12}, 0},
    {"layer2", "Background", {24, 12}, 0},
    {"ground", "Terrain", {24, 3}, -3.7f},
};
}  // namespace

const Level& GarageStage::CurrentLevel() const { return config_->CurrentLevel(); }

void GarageStage::Build(const Variables& config) {
  config_ = &config;
  Node* root = GetNode();
  bullets_ = root->AddComponent<BulletSystem>();
  context_ = {config_, Physics2D::Current(), bullets_, &PlayerAccount::Saved()};

  // The floor the tanks stand on, as long as the row of tanks and a screen more either side.
  const int count = static_cast<int>(config.tankOrder.size());
  Node* floor = root->CreateChild("Floor");
  floor->SetLayer(LayerMask::NameToLayer("Ground"));
  floor->SetPosition({tankOffset * (count - 1) / 2.f, floorY - 1, 0});
  auto* collider = floor->AddComponent<BoxCollider2D>();
  collider->SetSize({tankOffset * (count + 2), 2});
  collider->SetFriction(1);

  Node* camNode = root->CreateChild("Garage Camera");
  camera = camNode->AddComponent<Camera>();
  camera->orthographicSize = viewHalfHeight;
  camera->depth = -2;
  for (int level = 0; level < static_cast<int>(config.levels.size()); ++level) BuildBackground(level);

  // Player tank i fires bullet index i, as in a match.
  std::vector<const BulletDefinition*> defs;
  for (const vt::Tank& t : config.tanks) defs.push_back(t.bullet.bulletTemplate.empty() ? nullptr : &t.bullet);
  bullets_->Setup(this, std::move(defs), root->CreateChild("Bullet Cache"), 4);

  for (int i = 0; i < count; ++i) {
    const vt::Tank* record = config.GetTank(i);
    TankContainer* tank = record ? VehicleTemplates::Instantiate(record->vehicleTemplate, {tankOffset * i, floorY + 1.5f}, root)
                                 : nullptr;
    if (tank) {
      tank->world = this;
      Weapon* weapon = Weapon::Equip(*tank, record->bullet, config.GetTankIndex(record->id), bullets_, this);
      // The garage pulls the trigger itself.
      weapon->followVehicleTrigger = false;
      tank->SetStats(record->GetProgression(0, kMaxTankLevel));
      // Nothing hurts a tank here: no health bar.
      if (tank->healthBarBase && tank->healthBarBase->Parent()) tank->healthBarBase->Parent()->SetActive(false);
    }
    tanks.push_back(tank);
  }
  LookAt(0);
}

void GarageStage::BuildBackground(int level) {
  Node* bg = camera->GetNode()->CreateChild("Background " + std::to_string(level + 1));
  bg->SetLocalPosition({0, 0, 10});
  const std::string folder = "art/levels/level" + std::to_string(level + 1) + "/";
  for (const BackdropPart& part : kBackdrop) {
    Node* n = bg->CreateChild(part.picture);
    n->SetLocalPosition({0, part.y, 0});
    auto* r = n->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Load(folder + part.picture);
    r->size = part.size;
    r->SetSortingLayerName(part.layer);
  }
  backgrounds.push_back(bg);
}

TankContainer* GarageStage::TankAt(int index) const {
  return index >= 0 && index < static_cast<int>(tanks.size()) ? tanks[static_cast<size_t>(index)] : nullptr;
}

Weapon* GarageStage::WeaponOf(int index) const {
  TankContainer* t = TankAt(index);
  return t ? t->GetNode()->GetComponent<Weapon>() : nullptr;
}

void GarageStage::LookAt(float position) {
  // The tank stands a little left of the middle and low, under the captions and over the buttons.
  if (camera) camera->GetNode()->SetPosition({position * tankOffset + 1.5f, floorY + 2.2f, -10});
}

void GarageStage::ShowBackground(int level) {
  for (size_t i = 0; i < backgrounds.size(); ++i) backgrounds[i]->SetActive(static_cast<int>(i) == level);
}

void GarageStage::SetLevel(int index, int level) {
  const vt::Tank* record = config_ ? config_->GetTank(index) : nullptr;
  if (TankContainer* t = TankAt(index); t && record) t->SetStats(record->GetProgression(level, kMaxTankLevel));
}

void GarageStage::SetCurrent(int index) { current_ = TankAt(index); }

}  // namespace vt
