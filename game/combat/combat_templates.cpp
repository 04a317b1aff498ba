/*
 * Builds node trees for combat objects from JSON files in the assets' combat folder. Instantiate
 * asks Find for the parsed document, creates the root node and hands both to Build, which adds
 * components and recurses into the children. All lookups share one cache that lasts until Clear,
 * so a file is read from disk once, and later edits to it show up only after a Clear. A missing or
 * unparsable file yields a null result instead of an exception.
 */
#include "game/combat/combat_templates.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/physics.h"
#include "engine/platform/paths.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "game/combat/boosters.h"
#include "game/combat/bullet.h"
#include "game/combat/pickups.h"

namespace vt {
namespace {

using json = nlohmann::json;

// The transparent comparator std::less<> lets Find look up a string_view without first building a
// std::string key.
std::map<std::string, json, std::less<>>& Cache() {
  static std::map<std::string, json, std::less<>> cache;
  return cache;
}

// Returns a pointer into the cache. Map nodes don't move on insertion, so it stays valid while
// other templates load, but Clear invalidates it.
const json* Find(std::string_view name) {
  auto& cache = Cache();
  // A null entry is a remembered failure: it returns nullptr here without touching the disk or
  // logging again.
  if (auto it = cache.find(name); it != cache.end()) return it->second.is_null() ? nullptr : &it->second;
  std::filesystem::path file = Paths::Assets() / "combat" / (std::string(name) + ".json");
  json doc;
  std::ifstream in(file);
  if (in) {
    try {
      doc = json::parse(in);
    } catch (const std::exception& e) {
      Log::Warn("combat template {}: {}", file.string(), e.what());
      doc = nullptr;
    }
  } else {
    Log::Warn("combat template {} does not exist", std::string(name));
  }
  // Failures are stored too, since doc is still null when the file couldn't be opened or parsed.
  // The warning therefore appears once per name, not on each spawn.
  auto [it, _] = cache.emplace(std::string(name), std::move(doc));
  return it->second.is_null() ? nullptr : &it->second;
}

// Anything but an array of two or more elements gives the fallback, including the null json that
// callers pass for an absent key.
Vec2 V2(const json& j, Vec2 fallback = {}) {
  if (!j.is_array() || j.size() < 2) return fallback;
  return {j[0].get<float>(), j[1].get<float>()};
}
// Alpha is optional: [1, 0, 0] gives opaque red, [1, 0, 0, 0.5] a half-transparent one. Fewer than
// three elements give the fallback.
Color Col(const json& j, Color fallback = Color::White()) {
  if (!j.is_array() || j.size() < 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.f};
}
// A single number makes a fixed value, so 2 becomes {2, 2}, while [1, 3] becomes {1, 3}. Unlike
// V2, an array must have exactly two elements or the fallback is used.
ParticleRange Range(const json& j, ParticleRange fallback) {
  if (j.is_number()) return {j.get<float>(), j.get<float>()};
  if (j.is_array() && j.size() == 2) return {j[0].get<float>(), j[1].get<float>()};
  return fallback;
}

// Every key is optional, and a component is added only when its key is present. The keys "name",
// "pos", "z" and "active" are read by the parent's children loop, so they have no effect on a
// template's root.
void Build(Node* n, const json& t) {
  if (t.contains("layer")) n->SetLayer(LayerMask::NameToLayer(t["layer"].get<std::string>()));
  if (t.contains("scale")) {
    Vec2 s = V2(t["scale"], {1, 1});
    n->SetLocalScale({s.x, s.y, 1});
  }
  if (t.contains("angle")) n->SetLocalEulerAngles({0, 0, t["angle"].get<float>()});
  if (t.contains("sprite")) {
    const json& s = t["sprite"];
    auto* r = n->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Load(s.value("svg", ""));
    r->size = V2(s.value("size", json()), {0, 0});
    r->color = Col(s.value("color", json()));
    r->SetSortingLayerName(s.value("sortingLayer", "Projectiles"));
    r->sortingOrder = s.value("order", 0);
  }
  if (t.contains("body")) {
    const json& b = t["body"];
    auto* body = n->AddComponent<Rigidbody2D>();
    std::string type = b.value("type", "dynamic");
    // Any type string other than "kinematic" or "static" ends up dynamic.
    body->SetBodyType(type == "kinematic" ? RigidbodyType2D::Kinematic
                                          : type == "static" ? RigidbodyType2D::Static : RigidbodyType2D::Dynamic);
    body->SetMass(b.value("mass", 1.f));
    body->SetGravityScale(b.value("gravityScale", 1.f));
    body->SetDrag(b.value("drag", 0.f));
    body->SetAngularDrag(b.value("angularDrag", 0.05f));
    body->SetBullet(b.value("bullet", false));
    body->SetFreezeRotation(b.value("freezeRotation", false));
  }
  // Settings common to both collider shapes. A node may carry a circle and a box together, each
  // with its own values.
  auto collider = [&](Collider2D* c, const json& j) {
    c->SetIsTrigger(j.value("trigger", false));
    c->SetFriction(j.value("friction", 0.4f));
    c->SetBounciness(j.value("bounciness", 0.f));
    c->SetDensity(j.value("density", 1.f));
    c->SetOffset(V2(j.value("offset", json()), {0, 0}));
  };
  if (t.contains("circle")) {
    auto* c = n->AddComponent<CircleCollider2D>();
    c->SetRadius(t["circle"].value("radius", 0.1f));
    collider(c, t["circle"]);
  }
  if (t.contains("box")) {
    auto* c = n->AddComponent<BoxCollider2D>();
    c->SetSize(V2(t["box"].value("size", json()), {1, 1}));
    collider(c, t["box"]);
  }
  if (t.contains("trail")) {
    const json& j = t["trail"];
    auto* tr = n->AddComponent<TrailRenderer>();
    tr->time = j.value("time", 0.3f);
    tr->startWidth = j.value("startWidth", 0.1f);
    tr->endWidth = j.value("endWidth", 0.f);
    tr->startColor = Col(j.value("startColor", json()));
    // Without an endColor the trail ends in fully transparent white rather than the opaque white
    // Col would give.
    tr->endColor = Col(j.value("endColor", json()), Color::White().WithAlpha(0));
    tr->SetSortingLayerName(j.value("sortingLayer", "Trail"));
  }
  if (t.contains("line")) {
    const json& j = t["line"];
    auto* l = n->AddComponent<LineRenderer>();
    l->startWidth = j.value("startWidth", 0.05f);
    l->endWidth = j.value("endWidth", 0.05f);
    l->startColor = Col(j.value("startColor", json()));
    l->endColor = Col(j.value("endColor", json()));
    l->SetSortingLayerName(j.value("sortingLayer", "Effects"));
    // The line starts with no points; whoever uses the node has to supply them.
    l->SetPositionCount(0);
  }
  if (t.contains("particles")) {
    const json& j = t["particles"];
    auto* p = n->AddComponent<ParticleSystem>();
    p->duration = j.value("duration", 1.f);
    p->looping = j.value("looping", false);
    p->playOnAwake = j.value("playOnAwake", false);
    p->maxParticles = j.value("maxParticles", 64);
    p->startLifetime = Range(j.value("lifetime", json()), {0.5f, 0.5f});
    p->startSpeed = Range(j.value("speed", json()), {2, 2});
    p->startSize = Range(j.value("size", json()), {0.3f, 0.3f});
    // colorMax falls back to colorMin, so giving only colorMin makes both ends of the colour range
    // equal.
    p->startColor = {Col(j.value("colorMin", json())), Col(j.value("colorMax", j.value("colorMin", json())))};
    p->gravityModifier = j.value("gravity", 0.f);
    p->rateOverTime = j.value("rate", 0.f);
    p->shapeAngle = j.value("angle", 25.f);
    p->shapeRadius = j.value("radius", 0.f);
    std::string shape = j.value("shape", "cone");
    p->shape = shape == "circle" ? ParticleSystem::Shape::Circle
                                 : shape == "point" ? ParticleSystem::Shape::Point : ParticleSystem::Shape::Cone;
    if (j.contains("burst")) p->bursts.push_back({0, j["burst"].get<int>(), 1, 0.01f});
    if (j.contains("fadeTo")) {
      p->colorOverLifetimeEnabled = true;
      p->colorOverLifetime = Gradient::TwoColors(Color::White(), Col(j["fadeTo"]));
    }
    p->sizeOverLifetimeEnd = j.value("sizeEnd", 1.f);
    if (j.contains("svg")) p->sprite = Sprite::Load(j["svg"].get<std::string>());
    p->SetSortingLayerName(j.value("sortingLayer", "Effects"));
  }
  if (t.contains("components")) {
    for (const json& c : t["components"]) {
      // Behaviours are matched by exact name. A new one needs its own branch here, otherwise it is
      // logged and skipped while the rest of the node is still built.
      std::string name = c.get<std::string>();
      if (name == "Coin") n->AddComponent<Coin>();
      else if (name == "Scrap") n->AddComponent<Scrap>();
      else if (name == "ClearColliders") n->AddComponent<ClearColliders>();
      else if (name == "HealthPack") n->AddComponent<HealthPack>();
      else if (name == "Shockwave") n->AddComponent<Shockwave>();
      else if (name == "Mine") n->AddComponent<Mine>();
      else if (name == "ForceField") n->AddComponent<ForceField>();
      else if (name == "CircleSaw") n->AddComponent<CircleSaw>();
      else if (name == "AfterBurner") n->AddComponent<AfterBurner>();
      else if (name == "BulletContainer") n->AddComponent<BulletContainer>();
      else Log::Warn("combat template: unknown component {}", name);
    }
  }
  if (t.contains("children")) {
    for (const json& c : t["children"]) {
      Node* child = Node::Create(c.value("name", "Child"), n);
      // The parent's layer is set before Build so that the child's own "layer" key can override
      // it. Without that key the layer passes on down to the grandchildren.
      child->SetLayer(n->Layer());
      Vec2 p = V2(c.value("pos", json()), {0, 0});
      child->SetLocalPosition({p.x, p.y, c.value("z", 0.f)});
      Build(child, c);
      // Switched off only after the whole subtree below it has been built.
      if (!c.value("active", true)) child->SetActive(false);
    }
  }
}

}  // namespace

Node* CombatTemplates::Instantiate(std::string_view name, Node* parent, Vec3 position) {
  const json* t = Find(name);
  if (!t) return nullptr;
  // The node is named after the last path segment: "effects/damageRange" gives "damageRange", and
  // a name without a slash is used whole.
  std::string leaf(name.substr(name.find_last_of('/') == std::string_view::npos ? 0 : name.find_last_of('/') + 1));
  Node* n = Node::Create(leaf, parent);
  n->SetPosition(position);
  Build(n, *t);
  // The wrench of a health pack is its child named so.
  if (auto* pack = n->GetComponent<HealthPack>()) pack->wrench = n->Find("Wrench");
  // Has to follow Build, which is what adds the HealthPack. The percentage comes from the
  // template's top level; without it the component keeps its own default.
  if (auto* pack = n->GetComponent<HealthPack>(); pack && t->contains("percentage")) pack->percentage = (*t)["percentage"].get<float>();
  return n;
}

// Not just a file check: the first call for a name reads, parses and caches the template, so a
// file that fails to parse counts as absent.
bool CombatTemplates::Exists(std::string_view name) { return Find(name) != nullptr; }
// Also forgets remembered failures, so a file added since then can be found.
void CombatTemplates::Clear() { Cache().clear(); }

}  // namespace vt
