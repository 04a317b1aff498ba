/*
 * Turns a screen's JSON into a tree of nodes with their UI components. Build loads the text and
 * hands it to BuildFromText, which gives a Reader the shared styles first, then has it check the
 * screen and turn it into NodeDesc values; Make creates the live nodes from those. Reading ends
 * before Make starts, so a file that fails a check throws LayoutError without leaving half a
 * screen behind. Styles and templates are resolved while reading, so Make sees plain values only.
 * Find then gives callers nodes by path.
 */
#include "engine/ui/layout.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/platform/localisation.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace vt {

namespace {

using Json = nlohmann::json;

// The defaults are what a node gets for keys that neither its JSON nor its style gives; the other
// Desc structs work the same way.
struct ImageDesc {
  std::string sprite;
  Color color = Color::White();
  float cornerRadius = 0;
  float fill = 1;
  Image::FillOrigin fillOrigin = Image::FillOrigin::Left;
  bool preserveAspect = false;
  bool raycast = true;
};

struct TextDesc {
  std::string term;
  int fontSize = 32;
  Color color = Color::White();
  bool bold = false;
  TextAnchor align = TextAnchor::MiddleCenter;
  bool wrap = true;
  // Off unless asked for, unlike an image's, so a label does not catch the pointer meant for the
  // button under it.
  bool raycast = false;
};

struct GroupDesc {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

struct GridDesc {
  Vec2 cellSize{100, 100}, spacing;
  int columns = 0;  // 0: as many as fit
  bool fitContent = false;
};

struct ScrollDesc {
  bool horizontal = false, vertical = true;
};

// One checked node with its template merged in. An empty optional means the file did not ask for
// that part, and Make adds no component for it.
struct NodeDesc {
  std::string name;
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 position, size{100, 100};
  float scale = 1;
  bool active = true;
  // Set for an empty "canvas" object too, with order 0, so its presence alone decides whether
  // there is a Canvas.
  std::optional<int> canvasOrder;
  bool canvasOverride = false;
  std::optional<GroupDesc> group;
  std::optional<ImageDesc> image;
  std::optional<TextDesc> text;
  std::optional<float> buttonPressedScale;
  std::string buttonPressedSprite;
  std::optional<GridDesc> grid;
  std::optional<ScrollDesc> scroll;
  bool mask = false;
  std::vector<NodeDesc> children;
};

// Reads one file's JSON into node descriptions, checking every key and value on the way.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // Must run before ReadFile, whose own entries overwrite shared ones of the same name.
  void AddShared(const Json& doc) { Collect(doc, "the shared styles"); }

  // The file's styles and templates are gathered before the root is read, since nodes look them up
  // by name as they are read.
  NodeDesc ReadFile(const Json& doc) {
    if (!doc.is_object()) Fail("", "the file is not a JSON object");
    Allow(doc, "", {"styles", "templates", "root"});
    Collect(doc, "");
    if (!doc.contains("root")) Fail("", "no \"root\" node");
    return ReadNode(doc["root"], "", 0);
  }

 private:
  // Never returns, so code after a failed check can rely on it. An empty path blames the file as a
  // whole; otherwise the message reads like: assets/ui/shop.json: node "Root/Title": unknown key
  // "colour".
  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    if (path.empty()) throw LayoutError(file_ + ": " + what);
    throw LayoutError(file_ + ": node \"" + path + "\": " + what);
  }

  // Checks only that each entry is an object: bad keys inside a style or template are reported
  // when a node uses it, under that node's path. A later entry replaces an earlier one whole,
  // without mixing their keys.
  void Collect(const Json& doc, const std::string& where) {
    for (const char* section : {"styles", "templates"}) {
      if (!doc.contains(section)) continue;
      const Json& s = doc[section];
      if (!s.is_object()) Fail("", std::string(where.empty() ? "" : where + ": ") + "\"" + section + "\" is not an object");
      for (auto it = s.begin(); it != s.end(); ++it) {
        if (!it.value().is_object()) Fail("", std::string(section) + " \"" + it.key() + "\" is not an object");
        (section[0] == 's' ? styles_ : templates_)[it.key()] = it.value();
      }
    }
  }

  // Catches misspelt keys, which would otherwise be ignored and leave the default in place. Nodes,
  // images and texts are passed in already merged, so keys from a style or template are checked
  // too.
  void Allow(const Json& obj, const std::string& path, std::initializer_list<const char*> keys) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) Fail(path, "unknown key \"" + it.key() + "\"");
    }
  }

  // Layout numbers are canvas units, scales and counts: anything past a million is a typo (and
  // would not even fit the float or int it becomes).
  float Number(const Json& v, const std::string& path, const char* key) const {
    if (!v.is_number()) Fail(path, std::string("\"") + key + "\" is not a number");
    const double d = v.get<double>();
    // Written with a negation so that NaN, for which the comparison is false, would fail as well.
    if (!(std::abs(d) <= 1e6)) Fail(path, std::string("\"") + key + "\" is out of range");
    return static_cast<float>(d);
  }
  // Whole numbers survive the trip through float, which holds each one up to 16,777,216, while
  // Number allows a million at most.
  int Whole(const Json& v, const std::string& path, const char* key) const {
    const float f = Number(v, path, key);
    if (f != std::floor(f)) Fail(path, std::string("\"") + key + "\" is not a whole number");
    return static_cast<int>(f);
  }
  bool Flag(const Json& v, const std::string& path, const char* key) const {
    if (!v.is_boolean()) Fail(path, std::string("\"") + key + "\" is not true or false");
    return v.get<bool>();
  }
  std::string String(const Json& v, const std::string& path, const char* key) const {
    if (!v.is_string()) Fail(path, std::string("\"") + key + "\" is not a string");
    return v.get<std::string>();
  }
  Vec2 Pair(const Json& v, const std::string& path, const char* key) const {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      Fail(path, std::string("\"") + key + "\" is not a pair of numbers");
    return {Number(v[0], path, key), Number(v[1], path, key)};
  }
  Color Colour(const Json& v, const std::string& path) const {
    const std::string s = v.is_string() ? v.get<std::string>() : "";
    auto hex = [&](size_t i) -> uint8_t {
      const std::string two = s.substr(i, 2);
      // stoi stops at the first character it cannot use, so "fz" leaves this at 1, and "zz" throws
      // and leaves it at 0; both fail the test below.
      size_t used = 0;
      int value = -1;
      try {
        value = std::stoi(two, &used, 16);
      } catch (const std::exception&) {
      }
      if (used != 2) Fail(path, "\"color\" \"" + s + "\" is not #rrggbb or #rrggbbaa");
      return static_cast<uint8_t>(value);
    };
    // Checked before hex runs, so its offsets stay inside the string. "#80ff00" gives 128, 255, 0
    // and, having no last pair, alpha 255.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(path, "\"color\" is not #rrggbb or #rrggbbaa");
    return Color::Bytes(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 255);
  }

  // The object with the named style's keys under its own.
  Json WithStyle(const Json& obj, const std::string& path) const {
    if (!obj.contains("style")) return obj;
    const std::string name = String(obj["style"], path, "style");
    auto it = styles_.find(name);
    if (it == styles_.end()) Fail(path, "unknown style \"" + name + "\"");
    // A copy, so the stored style stays as it is for other nodes. A style cannot build on another:
    // its own "style" key would stay in the result and be refused by Allow.
    Json merged = it->second;
    for (auto kv = obj.begin(); kv != obj.end(); ++kv)
      if (kv.key() != "style") merged[kv.key()] = kv.value();
    return merged;
  }

  // Checks the values after the style is merged in. Each key is tested with contains first because
  // a const Json may not be indexed by a missing key.
  ImageDesc ReadImage(const Json& raw, const std::string& path) const {
    if (!raw.is_object()) Fail(path, "\"image\" is not an object");
    const Json obj = WithStyle(raw, path);
    Allow(obj, path, {"sprite", "color", "cornerRadius", "fill", "fillOrigin", "preserveAspect", "raycast"});
    ImageDesc desc;
    if (obj.contains("sprite")) desc.sprite = String(obj["sprite"], path, "sprite");
    if (obj.contains("color")) desc.color = Colour(obj["color"], path);
    if (obj.contains("cornerRadius")) desc.cornerRadius = Number(obj["cornerRadius"], path, "cornerRadius");
    if (obj.contains("fill")) desc.fill = Number(obj["fill"], path, "fill");
    if (obj.contains("fillOrigin")) {
      const std::string o = String(obj["fillOrigin"], path, "fillOrigin");
      if (o != "left" && o != "right") Fail(path, "\"fillOrigin\" is not \"left\" or \"right\"");
      desc.fillOrigin = o == "left" ? Image::FillOrigin::Left : Image::FillOrigin::Right;
    }
    if (obj.contains("preserveAspect")) desc.preserveAspect = Flag(obj["preserveAspect"], path, "preserveAspect");
    if (obj.contains("raycast")) desc.raycast = Flag(obj["raycast"], path, "raycast");
    // Loaded here to find missing art while the node's path is known and before any node exists;
    // Make loads it again by name.
    if (!desc.sprite.empty() && !Sprite::Load(desc.sprite)) Fail(path, "no art \"" + desc.sprite + "\" under assets/art");
    return desc;
  }

  TextDesc ReadText(const Json& raw, const std::string& path) const {
    if (!raw.is_object()) Fail(path, "\"text\" is not an object");
    const Json obj = WithStyle(raw, path);
    Allow(obj, path, {"term", "fontSize", "color", "bold", "align", "wrap", "raycast"});
    TextDesc desc;
    if (obj.contains("term")) {
      desc.term = String(obj["term"], path, "term");
      if (!Localisation::HasTerm(desc.term)) Fail(path, "term \"" + desc.term + "\" is not in assets/i18n");
    }
    if (obj.contains("fontSize")) desc.fontSize = Whole(obj["fontSize"], path, "fontSize");
    if (obj.contains("color")) desc.color = Colour(obj["color"], path);
    if (obj.contains("bold")) desc.bold = Flag(obj["bold"], path, "bold");
    if (obj.contains("wrap")) desc.wrap = Flag(obj["wrap"], path, "wrap");
    if (obj.contains("raycast")) desc.raycast = Flag(obj["raycast"], path, "raycast");
    if (obj.contains("align")) {
      static const std::map<std::string, TextAnchor> kAligns{
          {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
          {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
          {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
          {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
          {"LowerRight", TextAnchor::LowerRight}};
      auto it = kAligns.find(String(obj["align"], path, "align"));
      if (it == kAligns.end()) Fail(path, "\"align\" is not one of UpperLeft … LowerRight");
      desc.align = it->second;
    }
    return desc;
  }

  // The node with its template's keys under its own (templates may use templates).
  Json WithTemplate(const Json& node, const std::string& path, int depth) const {
    if (!node.contains("use")) return node;
    // A node's own "use" is depth 0, so a chain of nine passes and a tenth is refused, circle or
    // not.
    if (depth > 8) Fail(path, "templates use each other in a circle");
    const std::string name = String(node["use"], path, "use");
    auto it = templates_.find(name);
    if (it == templates_.end()) Fail(path, "unknown template \"" + name + "\"");
    // Merging is by top-level key. If the template has an "image" with sprite and color and the
    // node's "image" gives only color, the node's object replaces it and the sprite is lost;
    // "children" lists are replaced the same way.
    Json merged = WithTemplate(it->second, path, depth + 1);
    for (auto kv = node.begin(); kv != node.end(); ++kv)
      if (kv.key() != "use") merged[kv.key()] = kv.value();
    return merged;
  }

  NodeDesc ReadNode(const Json& raw, const std::string& parentPath, int depth) const {
    if (!raw.is_object()) Fail(parentPath, "a child is not an object");
    // A template may give the name, so it is read after the template's keys are in.
    const Json obj = WithTemplate(raw, parentPath, 0);
    if (!obj.contains("name") || !obj["name"].is_string() || obj["name"].get<std::string>().empty())
      Fail(parentPath, "a node without a \"name\"");
    NodeDesc desc;
    desc.name = obj["name"].get<std::string>();
    // Names are joined with '/' into paths, so one holding a slash would read as two nodes.
    if (desc.name.find('/') != std::string::npos) Fail(parentPath, "node name \"" + desc.name + "\" holds a '/'");
    const std::string path = parentPath.empty() ? desc.name : parentPath + "/" + desc.name;
    Allow(obj, path,
          {"name", "anchor", "anchorMin", "anchorMax", "stretch", "pivot", "position", "size", "scale", "active",
           "canvas", "group", "image", "text", "button", "grid", "scroll", "mask", "children"});
    // "anchor" sets both corners and the two narrower keys then override it: anchor [0, 0] with
    // anchorMax [1, 0] spans the bottom edge.
    if (obj.contains("anchor")) desc.anchorMin = desc.anchorMax = Pair(obj["anchor"], path, "anchor");
    if (obj.contains("anchorMin")) desc.anchorMin = Pair(obj["anchorMin"], path, "anchorMin");
    if (obj.contains("anchorMax")) desc.anchorMax = Pair(obj["anchorMax"], path, "anchorMax");
    if (obj.contains("stretch") && Flag(obj["stretch"], path, "stretch")) {
      if (obj.contains("anchor") || obj.contains("anchorMin") || obj.contains("anchorMax"))
        Fail(path, "\"stretch\" and anchors together");
      desc.anchorMin = {0, 0};
      desc.anchorMax = {1, 1};
      // The size is added to the span of the anchors, so 0 fills the parent exactly instead of
      // overshooting by the default 100. A "size" in the file is read later and still counts:
      // [-40, -40] leaves the node 40 smaller each way.
      desc.size = {0, 0};
    }
    if (obj.contains("pivot")) desc.pivot = Pair(obj["pivot"], path, "pivot");
    if (obj.contains("position")) desc.position = Pair(obj["position"], path, "position");
    if (obj.contains("size")) desc.size = Pair(obj["size"], path, "size");
    if (obj.contains("scale")) desc.scale = Number(obj["scale"], path, "scale");
    if (obj.contains("active")) desc.active = Flag(obj["active"], path, "active");
    if (obj.contains("canvas")) {
      const Json& c = obj["canvas"];
      if (!c.is_object()) Fail(path, "\"canvas\" is not an object");
      Allow(c, path, {"sortingOrder", "overrideSorting"});
      if (c.contains("overrideSorting")) desc.canvasOverride = Flag(c["overrideSorting"], path, "overrideSorting");
      desc.canvasOrder = c.contains("sortingOrder") ? Whole(c["sortingOrder"], path, "sortingOrder") : 0;
    }
    if (obj.contains("group")) {
      const Json& g = obj["group"];
      if (!g.is_object()) Fail(path, "\"group\" is not an object");
      Allow(g, path, {"alpha", "interactable", "blocksRaycasts"});
      GroupDesc group;
      if (g.contains("alpha")) group.alpha = Number(g["alpha"], path, "alpha");
      if (g.contains("interactable")) group.interactable = Flag(g["interactable"], path, "interactable");
      if (g.contains("blocksRaycasts")) group.blocksRaycasts = Flag(g["blocksRaycasts"], path, "blocksRaycasts");
      desc.group = group;
    }
    if (obj.contains("image")) desc.image = ReadImage(obj["image"], path);
    if (obj.contains("text")) desc.text = ReadText(obj["text"], path);
    // Make gives a button a single target graphic, and this keeps a node to at most one.
    if (desc.image && desc.text) Fail(path, "an image and a text on one node (give the text a child)");
    if (obj.contains("button")) {
      const Json& b = obj["button"];
      if (!b.is_object()) Fail(path, "\"button\" is not an object");
      Allow(b, path, {"pressedScale", "pressedSprite"});
      desc.buttonPressedScale = b.contains("pressedScale") ? Number(b["pressedScale"], path, "pressedScale") : 0.96f;
      if (b.contains("pressedSprite")) {
        desc.buttonPressedSprite = String(b["pressedSprite"], path, "pressedSprite");
        if (!Sprite::Load(desc.buttonPressedSprite)) Fail(path, "no art \"" + desc.buttonPressedSprite + "\" under assets/art");
      }
    }
    if (obj.contains("grid")) {
      const Json& g = obj["grid"];
      if (!g.is_object()) Fail(path, "\"grid\" is not an object");
      Allow(g, path, {"cellSize", "spacing", "columns", "fitContent"});
      GridDesc grid;
      if (g.contains("cellSize")) grid.cellSize = Pair(g["cellSize"], path, "cellSize");
      if (g.contains("spacing")) grid.spacing = Pair(g["spacing"], path, "spacing");
      if (g.contains("columns")) grid.columns = Whole(g["columns"], path, "columns");
      if (g.contains("fitContent")) grid.fitContent = Flag(g["fitContent"], path, "fitContent");
      desc.grid = grid;
    }
    if (obj.contains("scroll")) {
      const Json& sc = obj["scroll"];
      if (!sc.is_object()) Fail(path, "\"scroll\" is not an object");
      Allow(sc, path, {"horizontal", "vertical"});
      ScrollDesc scroll;
      if (sc.contains("horizontal")) scroll.horizontal = Flag(sc["horizontal"], path, "horizontal");
      if (sc.contains("vertical")) scroll.vertical = Flag(sc["vertical"], path, "vertical");
      desc.scroll = scroll;
    }
    if (obj.contains("mask")) desc.mask = Flag(obj["mask"], path, "mask");
    if (obj.contains("children")) {
      const Json& kids = obj["children"];
      if (!kids.is_array()) Fail(path, "\"children\" is not a list");
      // Also stops a template whose children use that same template: each child starts a new
      // template count, so only the nesting grows.
      if (depth > 64) Fail(path, "nodes nested too deep");
      for (const Json& k : kids) desc.children.push_back(ReadNode(k, path, depth + 1));
    }
    return desc;
  }

  std::string file_;
  // Raw JSON objects by name, shared and own together, filled before the first node is read.
  std::map<std::string, Json> styles_;
  std::map<std::string, Json> templates_;
};

// Creates the node, then most of its components, then its children, and returns the node. The
// values come checked from Reader, so they are not checked again here.
Node* Make(const NodeDesc& desc, Node* parent) {
  Node* n = Node::Create(desc.name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->anchorMin = desc.anchorMin;
  rt->anchorMax = desc.anchorMax;
  rt->pivot = desc.pivot;
  rt->sizeDelta = desc.size;
  rt->SetAnchoredPosition(desc.position);
  if (desc.scale != 1) n->SetLocalScale({desc.scale, desc.scale, 1});
  if (desc.canvasOrder) {
    auto* canvas = n->AddComponent<Canvas>();
    canvas->sortingOrder = *desc.canvasOrder;
    canvas->overrideSorting = desc.canvasOverride;
  }
  if (desc.group) {
    auto* g = n->AddComponent<CanvasGroup>();
    g->alpha = desc.group->alpha;
    g->interactable = desc.group->interactable;
    g->blocksRaycasts = desc.group->blocksRaycasts;
  }
  // Remembered for the button below, so image and text must come before it. A button on a node
  // with neither gets a null target.
  Graphic* graphic = nullptr;
  if (const auto& s = desc.image) {
    auto* img = n->AddComponent<Image>();
    if (!s->sprite.empty()) img->sprite = Sprite::Load(s->sprite);
    img->color = s->color;
    img->cornerRadius = s->cornerRadius;
    img->fillAmount = s->fill;
    img->fillOrigin = s->fillOrigin;
    img->preserveAspect = s->preserveAspect;
    img->raycastTarget = s->raycast;
    graphic = img;
  }
  if (const auto& s = desc.text) {
    auto* t = n->AddComponent<Text>();
    if (!s->term.empty()) t->SetTerm(s->term);
    t->fontSize = s->fontSize;
    t->color = s->color;
    t->bold = s->bold;
    t->alignment = s->align;
    t->wrap = s->wrap;
    t->raycastTarget = s->raycast;
    graphic = t;
  }
  if (desc.buttonPressedScale) {
    auto* b = n->AddComponent<Button>();
    b->targetGraphic = graphic;
    b->pressedScale = *desc.buttonPressedScale;
    if (!desc.buttonPressedSprite.empty()) b->pressedSprite = Sprite::Load(desc.buttonPressedSprite);
  }
  if (const auto& g = desc.grid) {
    auto* grid = n->AddComponent<GridLayout>();
    grid->cellSize = g->cellSize;
    grid->spacing = g->spacing;
    grid->fitContent = g->fitContent;
    // With 0 or less the constraint stays Flexible, and GridLayout fits as many columns as its
    // width allows.
    if (g->columns > 0) {
      grid->constraint = GridLayout::Constraint::FixedColumnCount;
      grid->constraintCount = g->columns;
    }
  }
  if (desc.mask) n->AddComponent<RectMask>();
  // Made in the file's order, and before the scroll part, which takes the first child as its
  // content.
  for (const NodeDesc& child : desc.children) Make(child, n);
  if (const auto& sc = desc.scroll) {
    // The node is the viewport; its first child is the content it moves.
    auto* scroll = n->AddComponent<ScrollRect>();
    scroll->horizontal = sc->horizontal;
    scroll->vertical = sc->vertical;
    if (n->ChildCount() > 0) scroll->content = n->Child(0)->GetComponent<RectTransform>();
  }
  // Inactive last, so its children are made under it as under any other node.
  if (!desc.active) n->SetActive(false);
  return n;
}

// Turns the JSON library's exceptions into LayoutError, so callers have one type to catch and the
// message names the file.
Json Parse(const std::string& file, const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {  // a syntax error, or a number too large to hold
    throw LayoutError(file + ": not valid JSON: " + e.what());
  }
}

// Gives an empty optional when the file cannot be opened. An empty file gives an empty string
// instead, which Parse then refuses as invalid JSON.
std::optional<std::string> ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

Layout Layout::BuildFromText(std::string_view file, const std::string& json, Node* parent) {
  const std::string name(file);
  Reader reader(name);
  // Styles and templates every screen shares; a screen's own of the same name win.
  const auto shared = ReadWhole(Paths::Assets() / "ui" / "styles.json");
  // The shared file may be absent; a style it would have held then fails as unknown where it is
  // used. One that is present but malformed stops the build, with its own name in the message.
  if (shared) reader.AddShared(Parse("assets/ui/styles.json", *shared));
  const NodeDesc desc = reader.ReadFile(Parse(name, json));
  return Layout(name, Make(desc, parent));
}

// The name in messages is fixed, while the file is opened under Paths::Assets(): screen "shop" is
// reported as assets/ui/shop.json wherever that folder lies.
Layout Layout::Build(std::string_view screen, Node* parent) {
  const std::string file = "assets/ui/" + std::string(screen) + ".json";
  const auto text = ReadWhole(Paths::Assets() / "ui" / (std::string(screen) + ".json"));
  if (!text) throw LayoutError(file + ": missing");
  return BuildFromText(file, *text, parent);
}

// An empty path gives the root itself. A missing node throws instead of returning null, so callers
// need no null check and the message names the path that failed.
Node* Layout::Find(std::string_view path) const {
  if (path.empty()) return root_;
  Node* n = root_->Find(path);
  if (!n) throw LayoutError(file_ + ": no node \"" + std::string(path) + "\" below \"" + root_->Name() + "\"");
  return n;
}

}  // namespace vt
