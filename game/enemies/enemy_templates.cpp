/*
 * Turns a JSON template into a live enemy vehicle. Instantiate reads the template, creates an
 * inactive root node, picks the vehicle component from "kind" and lets a Builder hang the parts on
 * it before the root is switched on. The Builder's steps pass nodes to each other through a map of
 * names and a few member pointers, so a step that creates a node must run before the steps that
 * look it up. A required key that at() cannot find throws, and Instantiate then destroys the
 * half-built root and returns null.
 */
#include "game/enemies/enemy_templates.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/enemies/enemy_parts.h"
#include "game/enemies/helicopter.h"
#include "game/enemies/walker.h"
#include "game/vehicles/walker_animator.h"
#include "game/vehicles/art.h"
#include "game/vehicles/rigidbody_rotation_constraint.h"
#include "game/vehicles/health_bar_holder.h"
#include "game/vehicles/match_markers.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/template_file.h"
#include "game/vehicles/vehicle_template.h"

namespace vt {

using nlohmann::json;

namespace {

// Checks the name before any file is looked for. Both a bad name and a failed read reach the
// caller as null, so Instantiate needs only one test.
std::shared_ptr<const json> Read(std::string_view name) {
  const std::string file = EnemyTemplates::FileName(name);
  if (file.empty()) {
    Log::Error("enemy template \"{}\" is not a template name", std::string(name));
    return nullptr;
  }
  return template_file::Read("enemies", file, "enemy", name);
}

using template_file::V2;

/// Builds one enemy; the root stays inactive until every part is set.
class Builder {
 public:
  Builder(const json& t, Vehicle* vehicle, Node* root) : t_(t), v_(vehicle), root_(root) {
    layer_ = LayerMask::NameToLayer(t.value("layer", "EnemyTank"));
    // A negative index means the layer name is unknown; the parts then go on the ordinary enemy
    // layer.
    if (layer_ < 0) layer_ = LayerMask::NameToLayer("EnemyTank");
    // The hull is the enemy's main part: the player's blasts, flames and bolts look for it there.
    root_->SetLayer(LayerMask::NameToLayer("EnemyTankMain"));
  }

  // The order matters: the body and chassis come first, the turret step creates the EnemyParts
  // that the name plate is stored in, legs and rotors must be in the map before sprites name them
  // as parents, and the name plate hangs on the health bar's holder. The kind-specific step comes
  // last because it collects what the others made.
  void Build() {
    BuildBody();
    nodes_["root"] = root_;
    nodes_["chassis"] = MakeNode("Chassis", root_, V2(t_.value("chassis", json::array({0, 0}))));
    BuildTurret();
    BuildLegs();
    BuildRotors();
    BuildSprites();
    BuildWheels();
    BuildHealthBar();
    BuildNamePlate();
    BuildKindParts();
  }

 private:
  Node* MakeNode(const std::string& name, Node* parent, Vec2 pos) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition({pos.x, pos.y, 0});
    n->SetLayer(layer_);
    return n;
  }

  // Every sprite made here is also entered in the vehicle's spriteRenderers; a renderer added
  // another way would be missing from that list.
  SpriteRenderer* AddSprite(Node* n, const std::string& svg, Vec2 size, float order, const char* layer = nullptr) {
    auto* r = n->AddComponent<SpriteRenderer>();
    r->sprite = LoadArt(svg);
    r->size = size;
    r->SetSortingLayerName(layer ? layer : VehicleTemplates::kSortingLayer);
    // Scaled by ten so that templates can slot a sprite between two whole orders: 9.5 becomes 95,
    // between 90 and 100.
    r->sortingOrder = static_cast<int>(order * 10);
    v_->spriteRenderers.push_back(r);
    return r;
  }

  void BuildBody() {
    auto* body = root_->AddComponent<Rigidbody2D>();
    const std::string kind = t_.value("kind", "tank");
    // Walkers and helicopters are placed by their own steps; tanks roll under physics.
    if (kind != "tank") body->SetBodyType(RigidbodyType2D::Kinematic);
    body->SetMass(t_.value("mass", 2.f));
    body->SetAngularDrag(0.5f);
    v_->rigidbodies.push_back(body);
    std::vector<Vec2> pts;
    // The outline is required: without "collider" at() throws and the whole enemy is given up.
    for (auto& p : t_.at("collider")) pts.push_back(V2(p));
    auto* c = root_->AddComponent<PolygonCollider2D>();
    c->SetPoints(pts);
    c->SetFriction(t_.value("friction", 0.4f));
    v_->collider2Ds.push_back(c);
    body_ = body;
  }

  void BuildTurret() {
    const json& tu = t_.at("turret");
    // Only "root" and "chassis" are in the map at this point, so the turret's parent has to be one
    // of them.
    Node* parent = nodes_[tu.value("parent", "chassis")];
    Node* turret = MakeNode("Turret", parent, V2(tu["pos"]));
    nodes_["turret"] = turret;
    Node* muzzle = MakeNode("Muzzle", turret, V2(tu["muzzle"], {-1, 0}));
    auto* parts = root_->AddComponent<EnemyParts>();
    parts->turret = turret;
    parts->muzzle = muzzle;
    // The flash is a child of the muzzle, so it follows the turret's aim. It starts inactive and
    // is handed to the vehicle through muzzleFlashes.
    Node* flash = MakeNode("MuzzleFlash", muzzle, {-0.15f, 0});
    AddSprite(flash, "vehicles/muzzleFlash", {0.5f, 0.35f}, 9.5f);
    flash->SetLocalEulerAngles({0, 0, 180});
    flash->SetActive(false);
    v_->muzzleFlashes.push_back(flash);
    parts_ = parts;
  }

  void BuildLegs() {
    int i = 0;
    for (auto& l : t_.value("legs", json::array())) {
      // Hips hang on the root and not on the chassis, so moving the chassis node does not drag the
      // legs along.
      Node* hip = MakeNode("Leg" + std::to_string(i), nodes_["root"], V2(l["pos"]));
      // The numbered name lets a sprite attach itself to a leg: the first leg is "leg0", the
      // second "leg1".
      nodes_["leg" + std::to_string(i)] = hip;
      legs_.push_back({hip, l.value("phase", 0.f), l.value("angle", 0.f)});
      ++i;
    }
  }

  void BuildRotors() {
    // A rotor that the template leaves out gets no map entry, which BuildKindParts later turns
    // into a null pointer.
    if (t_.contains("rotor")) nodes_["rotor"] = MakeNode("MainRotor", root_, V2(t_["rotor"]["pos"]));
    if (t_.contains("rearRotor")) nodes_["rearRotor"] = MakeNode("RearRotor", root_, V2(t_["rearRotor"]["pos"]));
  }

  void BuildSprites() {
    for (auto& s : t_.at("sprites")) {
      const std::string parentName = s.value("parent", "chassis");
      auto it = nodes_.find(parentName);
      // find() is used so that an unknown name adds no empty entry. The sprite falls back to the
      // chassis, for example when it asks for "leg3" on a walker with two legs.
      Node* parent = it != nodes_.end() ? it->second : nodes_["chassis"];
      Node* n = MakeNode(s.value("name", "Sprite"), parent, V2(s["pos"]));
      if (s.contains("angle")) n->SetLocalEulerAngles({0, 0, s["angle"].get<float>()});
      auto* r = AddSprite(n, s.at("svg").get<std::string>(), V2(s["size"]), s.value("order", 5.f));
      if (s.contains("pivot")) r->pivot = V2(s["pivot"]);
    }
  }

  void BuildWheels() {
    const float mass = t_.value("wheelMass", 0.25f);
    const float torque = t_.value("motorTorque", 8.f);
    const json susp = t_.value("suspension", json::object());
    int i = 0;
    for (auto& w : t_.value("wheels", json::array())) {
      const Vec2 pos = V2(w["pos"]);
      Node* n = MakeNode("Wheel" + std::to_string(i++), root_, pos);
      auto* body = n->AddComponent<Rigidbody2D>();
      body->SetMass(mass);
      v_->rigidbodies.push_back(body);
      auto* c = n->AddComponent<CircleCollider2D>();
      const float radius = w.value("radius", 0.25f);
      c->SetRadius(radius);
      c->SetFriction(t_.value("wheelFriction", 1.f));
      v_->collider2Ds.push_back(c);
      // The art is drawn a tenth larger than the collider: a radius of 0.25 gives a circle 0.5
      // across and a sprite of 0.55.
      auto* r = AddSprite(n, w.at("svg").get<std::string>(), {radius * 2.2f, radius * 2.2f}, w.value("order", 3.f));
      // The wheel's sprite and its joint are pushed in the same pass, so wheels and wheelJoints
      // share their indices.
      v_->wheels.push_back(r);
      auto* j = root_->AddComponent<WheelJoint2D>();
      j->SetConnectedBody(body);
      // The anchor on the hull equals the wheel's own starting position and the wheel is held at
      // its centre, so the joint starts without an offset to pull in.
      j->SetAnchor(pos);
      j->SetConnectedAnchor({0, 0});
      j->SetSuspension({susp.value("dampingRatio", 0.7f), susp.value("frequency", 4.f), susp.value("angle", 90.f)});
      // Motor speed zero with torque available: the wheels resist rolling until a speed is set.
      j->SetMotor({0, torque});
      j->SetUseMotor(true);
      j->SetLimits({susp.value("lower", -0.15f), susp.value("upper", 0.15f)});
      j->SetUseLimits(true);
      v_->wheelJoints.push_back(j);
    }
  }

  void BuildHealthBar() {
    const json hb = t_.value("healthBar", json::object());
    const MatchMarkers::HealthBar& look = MatchMarkers::Get().healthBar;
    // A template can widen the bar but not make it narrower than the shared look. With a look of
    // 1.5, a template's 1 becomes 1.5 and its 2 stays 2.
    const float width = std::max(hb.value("width", 1.f), look.width);
    const Vec2 pos = V2(hb.value("pos", json::array({0, 1.2})));
    Node* holder = MakeNode("HealthBarHolder", root_, pos);
    // The holder component gets the same offset as the node's local position, so the two must be
    // changed together.
    holder->AddComponent<HealthBarHolder>()->offset = pos;
    Node* base = MakeNode("HealthBarBase", holder, {0, 0});
    AddSprite(base, "vehicles/healthBarBase", {width + 2 * look.border, look.height + 2 * look.border}, 20, "WorldUI")->color =
        look.back;
    // The bar starts at the left end of the base and its pivot is on its left edge, so a change of
    // its horizontal scale leaves that edge in place.
    Node* bar = MakeNode("HealthBar", base, {-width / 2, 0});
    auto* r = AddSprite(bar, "vehicles/healthBar", {width, look.height}, 21, "WorldUI");
    r->pivot = {0, 0.5f};
    v_->healthBar = bar;
    v_->healthBarBase = base;
    holder_ = holder;
  }

  void BuildNamePlate() {
    if (!t_.contains("namePlate")) return;
    const json& np = t_["namePlate"];
    Node* plate = MakeNode("NamePlate", holder_, V2(np["pos"], {0, 0.4f}));
    AddSprite(plate, np.at("svg").get<std::string>(), V2(np["size"], {2.4f, 0.5f}), 22, "WorldUI");
    parts_->namePlate = plate;
  }

  // The casts find out what Instantiate created. A wheeled tank matches neither and gets just the
  // camera point; a walker must have both pivots in its template, or at() throws.
  void BuildKindParts() {
    v_->cameraFollowTransform = MakeNode("CameraFollow", root_, V2(t_.value("camera", json::array({0, 0.5}))));
    if (auto* walker = dynamic_cast<Walker*>(v_)) {
      walker->pivotBack = MakeNode("PivotBack", root_, V2(t_.at("pivotBack")));
      walker->pivotFront = MakeNode("PivotFront", root_, V2(t_.at("pivotFront")));
      walker->chassis = nodes_["chassis"];
      walker->collisionRadius = t_.value("collisionRadius", 2.f);
      walker->recoilRigidbody = body_;
      auto* animator = root_->AddComponent<WalkerAnimator>();
      animator->legs = legs_;
      animator->swing = t_.value("legSwing", 18.f);
      walker->animator = animator;
    }
    if (auto* heli = dynamic_cast<Helicopter*>(v_)) {
      heli->body = body_;
      // A null rotor is allowed: the flight step skips the animation of a rotor it does not have.
      heli->mainRotor = nodes_.count("rotor") ? nodes_["rotor"] : nullptr;
      heli->rearRotor = nodes_.count("rearRotor") ? nodes_["rearRotor"] : nullptr;
      heli->minAngle = t_.value("minAngle", -12.f);
      heli->maxAngle = t_.value("maxAngle", 12.f);
      heli->unitsAbovePlayer = t_.value("unitsAbovePlayer", 5.f);
      heli->heightOscillation = t_.value("heightOscillation", 0.5f);
      heli->heightOscillationTime = t_.value("heightOscillationTime", 0.5f);
    }
  }

  // Held by reference, so the template must outlive the builder; Instantiate keeps its shared
  // pointer for that long.
  const json& t_;
  Vehicle* v_;
  Node* root_;
  Node* holder_ = nullptr;
  Rigidbody2D* body_ = nullptr;
  EnemyParts* parts_ = nullptr;
  std::map<std::string, Node*> nodes_;
  std::vector<WalkerAnimator::Leg> legs_;
  int layer_ = 0;
};

}  // namespace

// Strips at most one known prefix and then a ".json" ending: "vehicles/enemies/lightTank.json"
// gives "lightTank". With "enemies/enemies/x" a slash is left over, so the result is empty.
std::string EnemyTemplates::FileName(std::string_view name) {
  std::string n(name);
  for (const char* prefix : {"vehicles/enemies/", "enemies/"})
    if (n.rfind(prefix, 0) == 0) {
      n = n.substr(std::string_view(prefix).size());
      break;
    }
  if (n.size() > 5 && n.substr(n.size() - 5) == ".json") n.resize(n.size() - 5);
  // Only plain names: a template name never walks out of the enemies folder.
  if (n.empty() || n.find_first_of("/\\") != std::string::npos || n.find("..") != std::string::npos) return {};
  return n;
}

Vehicle* EnemyTemplates::Instantiate(std::string_view name, Node* parent, Vec3 position) {
  auto t = Read(name);
  if (!t) return nullptr;
  Node* root = Node::Create(FileName(name), parent);
  // Inactive while the parts are added, so the vehicle does not start up with half of its
  // references set.
  root->SetActive(false);
  root->SetPosition(position);
  Vehicle* v = nullptr;
  const std::string kind = t->value("kind", "tank");
  if (kind == "walker") v = root->AddComponent<Walker>();
  else if (kind == "helicopter") v = root->AddComponent<Helicopter>();
  else v = root->AddComponent<TankContainer>();
  try {
    Builder(*t, v, root).Build();
  } catch (const json::exception& e) {
    Log::Error("enemy template \"{}\" is incomplete: {}", std::string(name), e.what());
    // Takes the parts already attached down with the root, so a broken template leaves nothing in
    // the scene.
    Destroy(root);
    return nullptr;
  }
  root->SetActive(true);
  return v;
}

bool EnemyTemplates::Exists(std::string_view name) {
  const std::string file = FileName(name);
  std::error_code ec;
  // The error_code overload does not throw; a failed lookup counts as not existing. A true result
  // says that the file is there, not that it can be built.
  return !file.empty() && std::filesystem::exists(Paths::Assets() / "enemies" / (file + ".json"), ec);
}

void EnemyTemplates::ClearCache() { template_file::Clear("enemies"); }

}  // namespace vt
