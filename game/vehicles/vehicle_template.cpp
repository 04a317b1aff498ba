/*
 * Turns a JSON vehicle template into a live tree of nodes: bodies, joints, sprites, particle
 * effects, a driver and a health bar. Instantiate reads the template, makes an inactive root,
 * picks the component class that will own the parts, and hands both to Builder, which walks the
 * template section by section. Each step creates nodes and records them in the lists and
 * references of the TankContainer, through which the running vehicle later reaches them. The root
 * is activated last, so components wake with their parts in place. A template that lacks a
 * required section is logged and its half-built tree destroyed.
 */
#include "game/vehicles/vehicle_template.h"

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/audio/audio_map.h"
#include "game/data/variables.h"
#include "game/vehicles/art.h"
#include "game/vehicles/chain.h"
#include "game/vehicles/driver.h"
#include "game/vehicles/rigidbody_rotation_constraint.h"
#include "game/vehicles/health_bar_holder.h"
#include "game/vehicles/match_markers.h"
#include "game/vehicles/tank_container.h"
#include "game/vehicles/template_file.h"
#include "game/vehicles/walker_animator.h"

namespace vt {

using nlohmann::json;

namespace {

// Accepts a name with or without folder and extension, so "vehicles/scout.json" and "scout" both
// give "scout". The 9 is the length of "vehicles/", which is removed once at most; a bare ".json"
// is too short to be trimmed and stays as it is.
std::string FileName(std::string_view name) {
  std::string n(name);
  if (n.rfind("vehicles/", 0) == 0) n = n.substr(9);
  if (n.size() > 5 && n.substr(n.size() - 5) == ".json") n.resize(n.size() - 5);
  return n;
}

// The name is checked after FileName has trimmed it, so a leading "vehicles/" passes while
// "vehicles/a/b" is refused for its remaining slash. Callers must handle a null result.
std::shared_ptr<const json> Read(std::string_view name) {
  std::string file = FileName(name);
  // Only plain template names: a name never walks out of the vehicles folder.
  if (file.empty() || file.find_first_of("/\\") != std::string::npos || file.find("..") != std::string::npos) {
    Log::Error("vehicle template \"{}\" is not a template name", std::string(name));
    return nullptr;
  }
  return template_file::Read("vehicles", file, "vehicle", name);
}

using template_file::V2;

// Art is looked up without its extension, so "hull.svg" becomes "hull". A value that is not a
// string throws a json exception, which Instantiate catches while it builds.
std::string ArtName(const json& j) {
  std::string s = j.get<std::string>();
  if (s.size() > 4 && s.substr(s.size() - 4) == ".svg") s.resize(s.size() - 4);
  return s;
}

/// Builds one vehicle; every node is made while the root is inactive, so the components wake
/// with their parts already set.
class Builder {
 public:
  // The template is kept by reference, so it must outlive the builder; Instantiate holds the
  // shared pointer for the whole build.
  Builder(const json& t, TankContainer* tank, Node* root) : t_(t), tank_(tank), root_(root) {
    layer_ = LayerMask::NameToLayer("PlayerTank");
    driverLayer_ = LayerMask::NameToLayer("TankDriver");
  }

  // The order matters: BuildHull adds the hull's body before any joint is put on the root, and
  // BuildTop creates topNode_ and turretNode_, under which the effects, driver and scraps are
  // hung.
  void Build() {
    BuildHull();
    BuildTop();
    BuildWheels();
    BuildLegs();
    BuildTrack();
    BuildEffects();
    BuildDriver();
    BuildHealthBar();
    BuildAnchors();
    BuildScraps();
    BuildEngineSound();
  }

 private:
  // The position is local to the parent. A negative layer means the vehicle's own layer; driver
  // parts pass driverLayer_ instead.
  Node* MakeNode(const char* name, Node* parent, Vec2 pos, int layer = -1) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition({pos.x, pos.y, 0});
    n->SetLayer(layer >= 0 ? layer : layer_);
    return n;
  }

  // Besides creating the renderer, this enters it in tank_->spriteRenderers, so muzzle flash,
  // ragdoll and health bar sprites are in that list too, not just the armour.
  SpriteRenderer* AddSprite(Node* n, const std::string& sprite, float order) {
    auto* r = n->AddComponent<SpriteRenderer>();
    r->sprite = LoadArt(sprite);
    r->SetSortingLayerName(VehicleTemplates::kSortingLayer);
    // Templates give the order as a decimal and the renderer wants an integer, so it is scaled by
    // ten first: 8.5 becomes 85 and lands between parts at 8 and 9.
    r->sortingOrder = static_cast<int>(order * 10);
    tank_->spriteRenderers.push_back(r);
    return r;
  }

  void Slot(TankContainer::Slot slot, SpriteRenderer* r) { tank_->SlotSprites(slot).push_back(r); }

  // The names must stay in the order of the TankContainer::Slot values, because the index found is
  // cast straight to the enum. An absent or unknown name gives SlotCount, which Slot passes on to
  // SlotSprites unchanged.
  static TankContainer::Slot SlotOf(const std::string& s) {
    static const char* names[] = {"gun",        "gunRecoil",  "turret", "chassisLower", "chassisTop",
                                  "cogwheel",   "smallWheel", "wheel",  "suspension"};
    for (int i = 0; i < TankContainer::SlotCount; ++i)
      if (s == names[i]) return static_cast<TankContainer::Slot>(i);
    return TankContainer::SlotCount;
  }

  // The points are in the node's local space. The collider is also recorded in tank_->collider2Ds,
  // which the scrap, hat and ragdoll colliders are not.
  void AddPolygon(Node* n, const json& points, float friction) {
    std::vector<Vec2> pts;
    for (auto& p : points) pts.push_back(V2(p));
    auto* c = n->AddComponent<PolygonCollider2D>();
    c->SetPoints(pts);
    c->SetFriction(friction);
    tank_->collider2Ds.push_back(c);
  }

  void BuildHull() {
    // Sections read with at() are required: a missing one throws and ends the build. Those read
    // with value() are optional and take the default given beside them.
    const json& hull = t_.at("hull");
    hullBody_ = root_->AddComponent<Rigidbody2D>();
    hullBody_->SetMass(hull.value("mass", 2.f));
    hullBody_->SetAngularDrag(0.5f);
    if (hull.contains("centerOfMass")) hullBody_->SetCenterOfMass(V2(hull["centerOfMass"]));
    tank_->rigidbodies.push_back(hullBody_);
    AddPolygon(root_, hull.at("collider"), hull.value("friction", 0.4f));
    tank_->tankType = static_cast<PlayerTankType>(t_.value("tankType", 0));
    for (auto& s : t_.at("sprites")) {
      // A sprite without a "part" counts as hull. The top loop uses the same default and the
      // turret loop an empty one, so such a sprite is drawn once, here.
      if (s.value("part", "hull") != "hull") continue;
      Node* n = MakeNode(s.value("slot", "sprite").c_str(), root_, V2(s["pos"]));
      auto* r = AddSprite(n, ArtName(s.at("svg")), s.value("order", 5.f));
      Slot(SlotOf(s.value("slot", "")), r);
    }
  }

  void BuildTop() {
    const json& top = t_.at("top");
    topNode_ = MakeNode("Top", root_, {0, 0});
    auto* body = topNode_->AddComponent<Rigidbody2D>();
    body->SetMass(top.value("mass", 0.5f));
    tank_->rigidbodies.push_back(body);
    AddPolygon(topNode_, top.at("collider"), 0.4f);
    for (auto& s : t_.at("sprites")) {
      std::string part = s.value("part", "hull");
      if (part != "top") continue;
      Node* n = MakeNode(s.value("slot", "sprite").c_str(), topNode_, V2(s["pos"]));
      Slot(SlotOf(s.value("slot", "")), AddSprite(n, ArtName(s.at("svg")), s.value("order", 7.f)));
    }
    // The upper hull is pinned to the chassis; the pin is cut at death so the turret flies.
    auto* hinge = root_->AddComponent<HingeJoint2D>();
    hinge->SetConnectedBody(body);
    hinge->SetAnchor(V2(top["anchor"]));
    // Both bodies share the hull's origin; set explicitly so a flip before the first step is exact.
    hinge->SetConnectedAnchor(V2(top["anchor"]));
    // Enabled limits of zero to zero leave the hinge no room to turn, so the upper hull rides
    // rigidly on the chassis for as long as the joint exists.
    hinge->SetUseLimits(true);
    hinge->SetLimits({0, 0});
    tank_->topJoints.push_back(hinge);

    const json& tu = t_.at("turret");
    turretNode_ = MakeNode("Turret", topNode_, V2(tu["pos"]));
    // Turret sprites are put directly on the turret node, so their own "pos" is not read, unlike
    // hull and top sprites, which get a node each.
    for (auto& s : t_.at("sprites"))
      if (s.value("part", "") == "turret")
        Slot(TankContainer::Turret, AddSprite(turretNode_, ArtName(s.at("svg")), s.value("order", 9.f)));
    const json& b = t_.at("barrel");
    Node* barrel = MakeNode("Barrel", turretNode_, V2(b["pos"]));
    barrel->SetLocalEulerAngles({0, 0, b.value("angle", 0.f)});
    Node* gun = MakeNode("Gun", barrel, {0, 0});
    Slot(TankContainer::Gun, AddSprite(gun, ArtName(b.at("gun").at("svg")), b["gun"].value("order", 8.f)));
    Node* recoil = MakeNode("Recoil", barrel, {0, 0});
    Slot(TankContainer::GunRecoil,
         AddSprite(recoil, ArtName(b.at("recoil").at("svg")), b["recoil"].value("order", 8.f)));
    // The muzzle hangs under the recoil node rather than the gun, so it moves along when that node
    // is shifted. The flash sits a little further out and stays inactive until a shot shows it.
    Node* muzzle = MakeNode("Muzzle", recoil, V2(b["muzzle"]));
    Node* flash = MakeNode("MuzzleFlash", muzzle, {0.15f, 0});
    AddSprite(flash, "vehicles/muzzleFlash", 8.5f);
    flash->SetActive(false);
    tank_->muzzleFlashes.push_back(flash);
  }

  // Each wheel is a body of its own, joined to the hull by a wheel joint on the root. A template
  // without wheels, such as a walker's, simply skips the loop. Wheel sprites and joints are added
  // in step, so the same index in tank_->wheels and tank_->wheelJoints means the same wheel.
  void BuildWheels() {
    float mass = t_.value("wheelMass", 0.2f);
    float friction = t_.value("wheelFriction", 1.f);
    float torque = t_.value("motorTorque", 5.f);
    const json susp = t_.value("suspension", json::object());
    int i = 0;
    for (auto& w : t_.value("wheels", json::array())) {
      std::string name = "Wheel" + std::to_string(i++);
      Vec2 pos = V2(w["pos"]);
      Node* n = MakeNode(name.c_str(), root_, pos);
      auto* body = n->AddComponent<Rigidbody2D>();
      body->SetMass(mass);
      tank_->rigidbodies.push_back(body);
      auto* c = n->AddComponent<CircleCollider2D>();
      // The physical radius may differ from the drawn one: "collider" wins, then "radius", then
      // 0.2.
      c->SetRadius(w.value("collider", w.value("radius", 0.2f)));
      c->SetFriction(friction);
      tank_->collider2Ds.push_back(c);
      auto* r = AddSprite(n, ArtName(w.at("svg")), w.value("order", 3.f));
      Slot(SlotOf(w.value("slot", "wheel")), r);
      tank_->wheels.push_back(r);
      auto* j = root_->AddComponent<WheelJoint2D>();
      j->SetConnectedBody(body);
      // The hull's anchor is the wheel's position and the wheel's anchor its own centre. Since the
      // wheel node is placed at that position under the root, the two coincide when the vehicle is
      // built.
      j->SetAnchor(pos);
      j->SetConnectedAnchor({0, 0});
      j->SetSuspension({susp.value("dampingRatio", 0.7f), susp.value("frequency", 4.f), susp.value("angle", 90.f)});
      // The motor is on from the start at speed zero, so it resists rolling with up to the
      // template's torque until a speed is set.
      j->SetMotor({0, torque});
      j->SetUseMotor(true);
      // The presence of "lower" alone decides whether travel is limited; an "upper" without it has
      // no effect. With only "lower" given, the upper limit is 0.1.
      if (susp.contains("lower")) {
        j->SetLimits({susp.value("lower", -0.1f), susp.value("upper", 0.1f)});
        j->SetUseLimits(true);
      }
      tank_->wheelJoints.push_back(j);
    }
  }

  /// A walker's legs: each swings about its hip with the walk cycle and carries its foot's
  /// wheel; the inner pair is drawn behind the body, the back pair mirrored. The two feet
  /// reference points tell the walker where it stands.
  void BuildLegs() {
    // Legs are optional, but once a template has them it must also supply "leg", "foot",
    // "pivotBack" and "pivotFront". The one leg and one foot description serve all legs; an entry
    // in "legs" adds only position, phase, mirroring and depth.
    if (!t_.contains("legs")) return;
    const json& leg = t_.at("leg");
    const json& foot = t_.at("foot");
    auto* animator = root_->AddComponent<WalkerAnimator>();
    animator->swing = t_.value("legSwing", 18.f);
    int i = 0;
    for (auto& l : t_.at("legs")) {
      const std::string name = "Leg" + std::to_string(i++);
      Node* hip = MakeNode(name.c_str(), root_, V2(l["pos"]));
      const bool far = l.value("far", false);
      // Half a turn about y flips x for the hip and everything under it, so a foot at x 0.1 on a
      // mirrored leg ends up at −0.1 from the hip.
      if (l.value("mirror", false)) hip->SetLocalEulerAngles({0, 180, 0});
      const float order = far ? leg.value("farOrder", 2.f) : leg.value("order", 6.5f);
      auto* r = AddSprite(hip, ArtName(leg.at("svg")), order);
      Slot(TankContainer::Suspension, r);
      Node* footNode = MakeNode("Foot", hip, V2(foot["pos"]));
      auto* w = AddSprite(footNode, ArtName(foot.at("svg")), order + 0.05f);
      // The foot takes the Wheel slot for its art, yet it is not entered in tank_->wheels and is
      // given no body or joint.
      Slot(TankContainer::Wheel, w);
      // The far legs are in the body's shade.
      if (far) r->color = w->color = Color(0.72f, 0.72f, 0.76f, 1);
      // The hip node is what the animator receives, so turning it swings leg and foot together.
      animator->legs.push_back({hip, l.value("phase", 0.f), 0.f});
    }
    MakeNode("PivotBack", root_, V2(t_.at("pivotBack")));
    MakeNode("PivotFront", root_, V2(t_.at("pivotFront")));
  }

  void BuildTrack() {
    // Only tracked vehicles have this section. The waypoints are created in template order, before
    // the Chain component that is their sibling.
    if (!t_.contains("track")) return;
    const json& tr = t_.at("track");
    Node* track = MakeNode("Track", root_, {0, 0});
    int i = 0;
    for (auto& w : tr.at("waypoints")) {
      std::string name = "WayPoint" + std::to_string(i++);
      Node* n = MakeNode(name.c_str(), track, V2(w["pos"]));
      auto* wp = n->AddComponent<ChainWayPoint>();
      for (auto& a : w.at("angles")) wp->pointAngles.push_back(a.get<float>());
      wp->offset = w.value("offset", 0.15f);
    }
    Node* chainNode = MakeNode("Chain", track, {0, 0});
    auto* mesh = chainNode->AddComponent<MeshRenderer>();
    mesh->texture = Sprite::Load(ArtName(tr.at("texture")));
    mesh->SetSortingLayerName(VehicleTemplates::kSortingLayer);
    // Set directly, so already on the scale AddSprite multiplies up to: 45 lies between wheels at
    // the default order 3 (30) and hull sprites at the default 5 (50).
    mesh->sortingOrder = 45;
    tank_->spriteRenderers.push_back(mesh);
    tank_->chains.push_back(chainNode->AddComponent<Chain>());
  }

  // Common base for exhaust, dust, black smoke and damage smoke; callers override what differs
  // afterwards. Lifetime and size are spread around the arguments: a lifetime of 1.4 gives 0.98 to
  // 1.4, a size of 0.22 gives about 0.15 to 0.26.
  static ParticleSystem* Smoke(Node* n, Color color, float lifetime, float size) {
    auto* p = n->AddComponent<ParticleSystem>();
    p->sprite = Sprite::Load("vehicles/puff");
    p->SetSortingLayerName(VehicleTemplates::kSortingLayer);
    p->sortingOrder = 2;
    p->maxParticles = 60;
    p->startLifetime = ParticleRange(lifetime * 0.7f, lifetime);
    p->startSpeed = ParticleRange(0.4f, 0.9f);
    p->startSize = ParticleRange(size * 0.7f, size * 1.2f);
    p->startColor = ParticleColorRange(color);
    p->gravityModifier = -0.04f;
    p->shapeAngle = 25;
    p->colorOverLifetimeEnabled = true;
    p->colorOverLifetime = Gradient({{0, Color(1, 1, 1, 0.75f)}, {1, Color(1, 1, 1, 0)}});
    p->sizeOverLifetimeEnd = 2.5f;
    // Nothing is emitted until a rate is set. Exhaust and dust are left at zero here, since the
    // vehicle sets their emission as it drives; the two damage smokes get a fixed rate.
    p->rateOverTime = 0;
    return p;
  }

  void BuildEffects() {
    for (auto& e : t_.value("exhaust", json::array())) {
      Node* n = MakeNode("Exhaust", topNode_, V2(e["pos"]));
      n->SetLocalEulerAngles({0, 0, 40});
      tank_->fumes.push_back(Smoke(n, Color(0.85f, 0.85f, 0.85f, 1), 1.4f, 0.22f));
    }
    for (auto& d : t_.value("dust", json::array())) {
      Node* n = MakeNode("Dust", root_, V2(d["pos"]));
      auto* p = Smoke(n, Color::Bytes(170, 140, 100), 0.7f, 0.28f);
      // Dust is thrown faster, wider and with downward pull, where plain smoke drifts up. Its
      // order of 60 puts it in front of the track and of hull sprites at the default order.
      p->startSpeed = ParticleRange(1.f, 2.2f);
      p->gravityModifier = 0.25f;
      p->shapeAngle = 50;
      p->sortingOrder = 60;
      tank_->dustParticles.push_back(p);
    }
    Vec2 ex = V2(t_.value("explosion", json::array({0, 0.2})));
    Node* boom = MakeNode("Explosion", root_, ex);
    auto* e = boom->AddComponent<ParticleSystem>();
    e->sprite = Sprite::Load("vehicles/puff");
    e->SetSortingLayerName(VehicleTemplates::kSortingLayer);
    e->sortingOrder = 100;
    // The explosion waits to be played. With no looping and a rate of zero, the burst is its only
    // source of particles, so each play is a single blast.
    e->playOnAwake = false;
    e->looping = false;
    e->duration = 1;
    e->rateOverTime = 0;
    e->bursts = {ParticleSystem::Burst{0, 40, 1, 0.01f}};
    e->maxParticles = 60;
    e->startLifetime = ParticleRange(0.4f, 0.9f);
    e->startSpeed = ParticleRange(2, 7);
    e->startSize = ParticleRange(0.3f, 0.8f);
    e->startColor = ParticleColorRange(Color::Bytes(255, 220, 90), Color::Bytes(255, 120, 30));
    e->shape = ParticleSystem::Shape::Circle;
    e->colorOverLifetimeEnabled = true;
    e->colorOverLifetime = Gradient({{0, Color(1, 1, 1, 1)}, {0.5f, Color(0.6f, 0.3f, 0.2f, 0.8f)}, {1, Color(0.2f, 0.2f, 0.2f, 0)}});
    tank_->explosionParticles = e;
    Node* smokeNode = MakeNode("BlackSmoke", root_, ex);
    auto* smoke = Smoke(smokeNode, Color::Bytes(40, 40, 44), 2.5f, 0.5f);
    // The rate is already set, so only this flag keeps a healthy vehicle from trailing black
    // smoke.
    smoke->playOnAwake = false;
    smoke->rateOverTime = 10;
    tank_->blackSmoke = smoke;
    // Damage state: smoke from the engine deck below half health.
    Node* dmg = MakeNode("DamageSmoke", topNode_, V2(t_["exhaust"][0]["pos"]) + Vec2{0.3f, 0});
    auto* ds = Smoke(dmg, Color::Bytes(90, 90, 96), 1.6f, 0.3f);
    ds->rateOverTime = 6;
    // This smoke is held back by its inactive node instead, and the damage state below switches
    // the node on. With a full health of 200 that happens at 100 or less.
    dmg->SetActive(false);
    tank_->setActiveAtHealth.push_back({0.5f, true, dmg});
  }

  void BuildDriver() {
    const Variables* vars = Variables::HasInstance() ? &Variables::instance() : nullptr;
    // Picks one piece of the ally uniform by member pointer. Without a Variables instance, or when
    // that piece is not set, it uses the stock art, for example "vehicles/driver/ally/torso".
    auto uniformPart = [&](const std::string Uniform::*field, const char* fallback) {
      if (vars && !(vars->allyUniform.*field).empty()) return vars->allyUniform.*field;
      return std::string("vehicles/driver/ally/") + fallback;
    };
    const json& d = t_.at("driver");
    float order = d.value("order", 8.f);
    // The template gives the driver in hull coordinates, but the node hangs under the turret, so
    // the turret's position is taken off: a driver at (0.2, 0.9) with the turret at (0.1, 0.6) is
    // placed at (0.1, 0.3).
    Node* driverNode = MakeNode("Driver", turretNode_, V2(d["pos"]) - V2(t_["turret"]["pos"]), driverLayer_);
    auto* driver = driverNode->AddComponent<Driver>();
    Node* torsoNode = MakeNode("Torso", driverNode, {0, 0.05f}, driverLayer_);
    driver->torsoRenderer = AddSprite(torsoNode, uniformPart(&Uniform::torso, "torso"), order);
    tank_->torso = torsoNode;
    Node* hatNode = MakeNode("Hat", torsoNode, {0, 0.15f}, driverLayer_);
    driver->hatRenderer = AddSprite(hatNode, uniformPart(&Uniform::hat, "hat"), order + 0.1f);
    Node* space = MakeNode("SpaceHelmet", torsoNode, {0, 0.1f}, driverLayer_);
    AddSprite(space, "vehicles/driver/spaceHelmet", order + 0.2f);
    // Both hats carry a body that is not simulated, so they stay on the driver's head until
    // physics is switched on for them. The order of this list is the index by HatType, and
    // ragdollHats below must keep the same one.
    for (Node* h : {hatNode, space}) {
      auto* body = h->AddComponent<Rigidbody2D>();
      body->SetMass(0.05f);
      body->SetSimulated(false);
      auto* c = h->AddComponent<CircleCollider2D>();
      c->SetRadius(0.09f);
      tank_->hats.push_back(h);
    }
    space->SetActive(false);

    // The ragdoll waits inactive beside the hatch until the tank is destroyed.
    Node* rag = MakeNode("DriverRagdoll", root_, V2(d["pos"]) + Vec2{0, 0.05f}, driverLayer_);
    auto* rb = rag->AddComponent<Rigidbody2D>();
    rb->SetMass(0.15f);
    auto* box = rag->AddComponent<BoxCollider2D>();
    box->SetSize({0.16f, 0.36f});
    // Makes a ragdoll piece and records its renderer in ragdollRenderers. The pieces have no
    // bodies of their own: the ragdoll moves as one box.
    auto rpart = [&](const char* name, Vec2 pos, const std::string& sprite, float o) {
      Node* n = MakeNode(name, rag, pos, driverLayer_);
      auto* r = AddSprite(n, sprite, o);
      tank_->ragdollRenderers.push_back(r);
      return r;
    };
    driver->ragdollLegRenderer = rpart("Leg", {0, -0.2f}, uniformPart(&Uniform::leg, "leg"), order);
    driver->ragdollLegRenderer->GetNode()->SetLocalEulerAngles({0, 0, 90});
    driver->ragdollFootRenderer = rpart("Foot", {0.03f, -0.31f}, uniformPart(&Uniform::foot, "foot"), order);
    driver->ragdollTorsoRenderer = rpart("Torso", {0, 0.05f}, uniformPart(&Uniform::torso, "torso"), order + 0.1f);
    driver->ragdollArmRenderer = rpart("Arm", {0.05f, 0.0f}, uniformPart(&Uniform::arm, "arm"), order + 0.2f);
    driver->ragdollArmRenderer->GetNode()->SetLocalEulerAngles({0, 0, -60});
    Node* rh = MakeNode("Hat", rag, {0, 0.2f}, driverLayer_);
    driver->ragdollHatRenderer = AddSprite(rh, uniformPart(&Uniform::hat, "hat"), order + 0.3f);
    tank_->ragdollRenderers.push_back(driver->ragdollHatRenderer);
    Node* rs = MakeNode("SpaceHelmet", rag, {0, 0.15f}, driverLayer_);
    tank_->ragdollRenderers.push_back(AddSprite(rs, "vehicles/driver/spaceHelmet", order + 0.3f));
    tank_->ragdollHats = {rh, rs};
    rs->SetActive(false);
    tank_->driverRagdoll = rag;
    tank_->ragdollRigidbody = rb;
    rag->SetActive(false);
    // The current hat starts as entry 0 of both lists, in line with the two space helmets being
    // hidden above.
    tank_->hat = hatNode->GetComponent<Rigidbody2D>();
    tank_->ragdollHat = rh;
  }

  void BuildHealthBar() {
    const json& hb = t_.at("healthBar");
    const MatchMarkers::HealthBar& look = MatchMarkers::Get().healthBar;
    // The shared look sets a minimum width; a template can only make the bar wider.
    const float width = std::max(hb.value("width", 1.f), look.width);
    Node* holder = MakeNode("HealthBarHolder", root_, V2(hb["pos"]));
    holder->AddComponent<HealthBarHolder>()->offset = V2(hb["pos"]);
    Node* base = MakeNode("HealthBarBase", holder, {0, 0});
    auto* br = AddSprite(base, "vehicles/healthBarBase", 20);
    br->SetSortingLayerName("WorldUI");
    // The base is larger by one border on each side: a width of 1 and a border of 0.05 give 1.1.
    // Both sprites are moved to the "WorldUI" layer, replacing the vehicle layer AddSprite chose.
    br->size = {width + 2 * look.border, look.height + 2 * look.border};
    br->color = look.back;
    // Together with the pivot on its left edge, this start at minus half the width centres the
    // full bar on its base, and shortening the bar moves only its right end. A bar 1.2 wide runs
    // from −0.6 to 0.6.
    Node* bar = MakeNode("HealthBar", base, {-width / 2, 0});
    auto* r = AddSprite(bar, "vehicles/healthBar", 21);
    r->SetSortingLayerName("WorldUI");
    r->size = {width, look.height};
    r->pivot = {0, 0.5f};
    tank_->healthBar = bar;
    tank_->healthBarBase = base;
  }

  void BuildAnchors() {
    tank_->cameraFollowTransform = MakeNode("CameraFollow", root_, V2(t_["camera"]));
    // Finds the rearmost x of the hull outline. For points at −1.1, 0.4 and 0.9 the result is
    // −1.1; starting from 0 means it is never in front of the origin.
    float back = 0;
    for (auto& p : t_["hull"]["collider"]) back = std::min(back, p[0].get<float>());
    tank_->airControlPointBack = MakeNode("AirControlPointBack", root_, {back, 0});
  }

  // The pieces travel with the upper hull unseen: renderer and collider are disabled and the body
  // is not simulated, so all three must be switched on when they are thrown. The index also names
  // the art, so another position here needs a matching scrap sprite.
  void BuildScraps() {
    static const Vec2 pos[] = {{-0.5f, 0.15f}, {0.3f, 0.2f}, {0.7f, 0.05f}};
    int i = 0;
    for (Vec2 p : pos) {
      std::string name = "Scrap" + std::to_string(i);
      Node* n = MakeNode(name.c_str(), topNode_, p);
      auto* r = AddSprite(n, "vehicles/scrap" + std::to_string(i), 7.5f);
      r->SetEnabled(false);
      // Left out of tank_->rigidbodies, as are the hat and ragdoll bodies, so code that goes
      // through that list does not touch them.
      auto* body = n->AddComponent<Rigidbody2D>();
      // The death throw is a force of a few hundred units over one step: at unit mass a
      // piece rises about half a tank high, at a light mass it would leave the screen.
      body->SetMass(1.f);
      body->SetSimulated(false);
      auto* c = n->AddComponent<BoxCollider2D>();
      c->SetSize({0.2f, 0.12f});
      c->SetEnabled(false);
      tank_->scraps.push_back(n);
      ++i;
    }
  }

  // Sound is optional: without an audio map, or with no idle clip in it, audioSourceEngine stays
  // unset and its users have to allow for that. Otherwise the first clip loops, starting at the
  // minimum engine volume.
  void BuildEngineSound() {
    if (!AudioMap::instance) return;
    const auto* set = AudioMap::instance->GetSet("playerEngineIdle");
    if (!set || set->empty()) return;
    auto* s = root_->AddComponent<AudioSource>();
    s->clip = (*set)[0].audioClip;
    s->loop = true;
    s->outputGroup = AudioMap::EngineGroup();
    s->volume = Variables::HasInstance() ? Variables::instance().engineMinVolume : 0.2f;
    tank_->audioSourceEngine = s;
  }

  const json& t_;
  TankContainer* tank_;
  Node* root_;
  // Null until BuildTop has run; the later steps use this node and the turret node as parents
  // without checking.
  Node* topNode_ = nullptr;
  Node* turretNode_ = nullptr;
  Rigidbody2D* hullBody_ = nullptr;
  int layer_ = 0;
  int driverLayer_ = 0;
};

}  // namespace

// Returns null when the template cannot be read or is incomplete; otherwise the vehicle is already
// active and its node belongs to the parent given.
TankContainer* VehicleTemplates::Instantiate(std::string_view name, Vec2 position, Node* parent) {
  auto t = Read(name);
  if (!t) return nullptr;
  Node* root = Node::Create(FileName(name), parent);
  // Must come before the first component is added, or components would wake before their parts are
  // assigned.
  root->SetActive(false);
  root->SetPosition({position.x, position.y, 0});
  TankContainer* tank = nullptr;
  const std::string className = t->value("class", "TankContainer");
  if (className != "TankContainer") {
    auto it = Classes().find(className);
    if (it != Classes().end()) tank = it->second(root);
    else Log::Error("vehicle template \"{}\": class \"{}\" is not registered; built as a tank", std::string(name), className);
  }
  // Covers the plain tank, an unregistered class and a factory that returned null.
  if (!tank) tank = root->AddComponent<TankContainer>();
  try {
    Builder(*t, tank, root).Build();
  } catch (const json::exception& e) {
    Log::Error("vehicle template \"{}\" is incomplete: {}", std::string(name), e.what());
    Destroy(root);
    return nullptr;
  }
  root->SetActive(true);
  return tank;
}

// The map is a local static, created on first use, so classes can be registered during static
// initialisation whichever source file is initialised first.
std::map<std::string, VehicleTemplates::ClassFactory, std::less<>>& VehicleTemplates::Classes() {
  static std::map<std::string, ClassFactory, std::less<>> classes;
  return classes;
}

// Registering a name again replaces the earlier factory. The factory receives the still inactive
// root and should add its component to that node.
void VehicleTemplates::RegisterClass(const std::string& className, ClassFactory factory) {
  Classes()[className] = factory;
}

// Only x and y of the position are used; the vehicle's root is placed at z 0.
Node* VehicleTemplates::InstantiateNode(const std::string& name, Node* parent, Vec3 position) {
  TankContainer* tank = Instantiate(name, {position.x, position.y}, parent);
  return tank ? tank->GetNode() : nullptr;
}

// Looks only for the file and does not parse it, so Instantiate can still return null for a name
// that exists.
bool VehicleTemplates::Exists(std::string_view name) {
  std::string file = FileName(name);
  if (file.empty() || file.find_first_of("/\\") != std::string::npos) return false;
  return std::filesystem::exists(Paths::Assets() / "vehicles" / (file + ".json"));
}

// Drops the cached templates of this folder. Vehicles already built keep no reference to the JSON,
// so they are unaffected.
void VehicleTemplates::ClearCache() { template_file::Clear("vehicles"); }

}  // namespace vt
