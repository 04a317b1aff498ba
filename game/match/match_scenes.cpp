/*
 * Builds the match's scenes in code. Register hands the world one builder for "Game" and one for
 * each level, and a level's JSON file is read only when its builder runs. BuildGame makes the
 * controller, cameras and walls, while BuildLevel makes a Theme with its ground and parallax
 * layers. The two meet in kBackgroundLayer: the level puts its backdrop on that node layer, and
 * the cameras divide the drawing by it.
 */
#include "game/match/match_scenes.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/platform/paths.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/combat/combat_templates.h"
#include "game/match/tank_game.h"
#include "game/match/theme.h"

namespace vt {

namespace {
using nlohmann::json;

// A two-element array gets z 0. Anything that is not an array, or is shorter than two, gives the
// fallback, so a missing key can be passed in as null JSON.
Vec3 ReadVec3(const json& j, Vec3 fallback = {}) {
  if (!j.is_array() || j.size() < 2) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.f};
}

Color ReadColor(const json& j, Color fallback) {
  if (!j.is_string()) return fallback;
  const std::string s = j.get<std::string>();
  if (s.size() != 7 || s[0] != '#') return fallback;
  // Reads two hex digits at a time from "#RRGGBB": "#FF8000" gives 255, 128 and 0.
  auto hex = [&](size_t i) { return static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)); };
  return Color::Bytes(hex(1), hex(3), hex(5));
}

// Sprite names in the level files are paths under assets/ ("art/levels/…"); sprites load by
// their path under assets/art.
Sprite* LoadSprite(const json& j) {
  if (!j.is_string()) return nullptr;
  std::string name = j.get<std::string>();
  // rfind from position 0 matches only at the start of the name, so "art/levels/hill" becomes
  // "levels/hill" and a later "art/" is left alone.
  if (name.rfind("art/", 0) == 0) name = name.substr(4);
  return Sprite::Load(name);
}

int LayerOr(std::string_view name, int fallback) {
  const int layer = PhysicsLayers::Find(name);
  return layer >= 0 ? layer : fallback;
}

Node* MakeWall(const char* name, Node* parent) {
  Node* wall = parent->CreateChild(name);
  wall->SetLayer(LayerOr("Wall", 0));
  // A tall invisible wall standing on the ground line.
  Node* body = wall->CreateChild("Collider");
  body->SetLayer(wall->Layer());
  // Centred here, the box spans x -1 to 0 and y 0 to 100 in the wall's space, so the wall node's
  // own x marks its right-hand face.
  body->SetLocalPosition({-0.5f, 50, 0});
  body->AddComponent<BoxCollider2D>()->SetSize({1, 100});
  return wall;
}

void BuildGame(Scene& scene) {
  Node* root = Node::Create("Game", scene);
  auto* game = root->AddComponent<TankGame>();
  // The parallax background: its own camera, drawn first, standing still.
  Node* bgCam = Node::Create("Background Camera", scene);
  bgCam->SetLocalPosition({0, 0, -10});
  auto* background = bgCam->AddComponent<Camera>();
  // The lower depth draws this camera before the match camera at depth 0.
  background->depth = -1;
  background->cullingMask = 1u << MatchScenes::kBackgroundLayer;
  game->backgroundCamera = background;
  // The match camera under its container.
  Node* container = root->CreateChild("Cameras");
  game->cameraContainer = container;
  Node* camNode = container->CreateChild("Main Camera");
  camNode->SetLocalPosition({0, 0, -10});
  auto* cam = camNode->AddComponent<Camera>();
  cam->depth = 0;
  // Clearing here would wipe out the backdrop that the background camera has just drawn.
  cam->clearFlags = Camera::ClearFlags::Nothing;
  // The exact complement of the background camera's mask, so no node layer is drawn by both
  // cameras or by neither.
  cam->cullingMask = ~(1u << MatchScenes::kBackgroundLayer);
  game->ingameCameras.push_back(cam);
  game->backBlockerContainer = MakeWall("Back Blocker", root);
  game->backBlockerContainer->SetLocalPosition({-50, 0, 0});
  // Behind the back wall whatever gets past it goes: spent shells back to their pools, scrap and
  // stray parts out of the match.
  if (Node* zone = CombatTemplates::Instantiate("pickups/clearZone", game->backBlockerContainer)) {
    zone->SetName("Clear Zone");
    // The offset is local to the back wall, so the zone stays six units behind it when the wall is
    // moved.
    zone->SetLocalPosition({-6, 30, 0});
  }
  game->frontBlockerContainer = MakeWall("Front Blocker", root);
  game->frontBlockerContainer->SetLocalPosition({60, 0, 0});
}

void BuildLevel(Scene& scene, int number) {
  const auto file = Paths::Assets() / "levels" / ("level" + std::to_string(number) + ".json");
  json doc;
  // A missing file ends up here too, because parsing an unopened stream throws. The scene then
  // stays empty, without a Theme, and the error is logged.
  try {
    std::ifstream in(file);
    doc = json::parse(in);
  } catch (const std::exception& e) {
    Log::Error("{} cannot be read: {}", file.string(), e.what());
    return;
  }
  Node* root = Node::Create(scene.Name(), scene);
  auto* theme = root->AddComponent<Theme>();
  theme->backgroundColor = ReadColor(doc.value("backgroundColor", json()), Color::Black());
  // Ground: the surface strip, the darker band under it, and the solid outline.
  Node* ground = root->CreateChild("Ground");
  ground->SetLayer(LayerOr("Ground", 0));
  theme->groundMesh = ground->AddComponent<MeshRenderer>();
  theme->groundMesh->texture = LoadSprite(doc["ground"].value("texture", json()));
  theme->groundMesh->sortingOrder = -20;
  theme->groundCollider = ground->AddComponent<PolygonCollider2D>();
  theme->groundCollider->SetFriction(1);
  theme->groundCollider->SetStrips(true);
  Node* middle = root->CreateChild("Middle Ground");
  middle->SetLayer(ground->Layer());
  theme->middleGroundMesh = middle->AddComponent<MeshRenderer>();
  theme->middleGroundMesh->texture = LoadSprite(doc["middleGround"].value("texture", json()));
  // Sorts just after the ground strip at -20, so the band is drawn over it where the two overlap.
  theme->middleGroundMesh->sortingOrder = -19;
  // Background, back to front: the sky first.
  auto addLayer = [&](const json& layerDoc, int order) {
    Node* n = root->CreateChild(layerDoc.value("name", std::string("Layer")));
    n->SetLayer(MatchScenes::kBackgroundLayer);
    n->SetLocalPosition(ReadVec3(layerDoc.value("position", json())));
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->sprite = LoadSprite(layerDoc.value("sprite", json()));
    const Vec3 size = ReadVec3(layerDoc.value("size", json()));
    // Only x and y of the vector count. A layer without a "size" gets 0 by 0 here.
    sr->size = {size.x, size.y};
    sr->sortingOrder = order;
    sr->pixelExact = true;  // a backdrop drawn at one size all match
    auto* layer = n->AddComponent<ParallaxLayer>();
    layer->moveSpeedRelativeToCamera = ReadVec3(layerDoc.value("moveSpeedRelativeToCamera", json()));
    layer->movePerFrame = ReadVec3(layerDoc.value("movePerFrame", json()));
    layer->UseSpriteBounds();
    theme->layers.push_back(layer);
  };
  if (doc.contains("sky")) {
    json sky = doc["sky"];
    // addLayer names the node from the JSON, so the name is set on a copy and replaces one given
    // in the file.
    sky["name"] = "Sky";
    addLayer(sky, -100);
  }
  int order = 0;
  // The first layer in the file gets -90, the next -89 and so on, which puts later ones in front
  // and keeps them all in front of the sky at -100.
  for (const json& layerDoc : doc.value("layers", json::array())) addLayer(layerDoc, -90 + order++);
}
}  // namespace

void MatchScenes::Register(World& world) {
  world.RegisterScene("Game", BuildGame);
  // Level numbers start at 1, as in the file names. The lambda must capture n by value because it
  // is called after the loop variable has moved on.
  for (int n = 1; n <= kLevelCount; ++n)
    world.RegisterScene("Level " + std::to_string(n), [n](Scene& scene) { BuildLevel(scene, n); });
}

// Copies field by field, so a setting added to the layers that BuildLevel makes has to be added
// here as well or clones will lack it. The clone is not entered in any Theme's layer list; that is
// left to the caller.
Node* MatchScenes::CloneLayer(const ParallaxLayer& layer, Node* parent) {
  const Node* original = layer.GetNode();
  Node* n = Node::Create(original->Name(), parent);
  n->SetLayer(original->Layer());
  n->SetLocalPosition(original->LocalPosition());
  n->SetLocalScale(original->LocalScale());
  // A layer without a sprite is still cloned, with its transform and parallax settings only.
  if (auto* sr = original->GetComponent<SpriteRenderer>()) {
    auto* copy = n->AddComponent<SpriteRenderer>();
    copy->sprite = sr->sprite;
    copy->color = sr->color;
    copy->size = sr->size;
    copy->pivot = sr->pivot;
    copy->pixelExact = sr->pixelExact;
    copy->sortingOrder = sr->sortingOrder;
    copy->SetSortingLayerName(sr->SortingLayerName());
  }
  auto* p = n->AddComponent<ParallaxLayer>();
  p->moveSpeedRelativeToCamera = layer.moveSpeedRelativeToCamera;
  p->movePerFrame = layer.movePerFrame;
  // Taken from the original instead of calling UseSpriteBounds, so bounds changed after the level
  // was built carry over.
  p->bounds = layer.bounds;
  return n;
}

}  // namespace vt
