/*
 * Builds small UI node trees: each helper creates a node under the parent, gives it a rectangle
 * and adds the components it needs. The larger helpers stand on the smaller ones, a button being a
 * panel with a label inside. What they return is a component on the new node, through which
 * callers reach the node itself.
 */
#include "engine/ui/ui_build.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace vt::UiBuild {

RectTransform* Rect(Node* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  Node* n = Node::Create(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  // With both anchors on one point the distance between them is zero, so sizeDelta is the full
  // size.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(position);
  return rt;
}

RectTransform* Stretch(Node* parent, const std::string& name) {
  Node* n = Node::Create(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->Stretch();
  return rt;
}

Image* Panel(Node* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size, Color color,
             float cornerRadius) {
  RectTransform* rt = Rect(parent, name, anchor, position, size);
  auto* img = rt->GetNode()->AddComponent<Image>();
  img->color = color;
  // At most half the shorter side, so opposite corners cannot overlap: 200 by 60 with a radius of
  // 50 gets 30.
  const float r = std::min(cornerRadius, std::min(size.x, size.y) * 0.5f);
  if (r <= 0 || size.x == size.y) {
    img->cornerRadius = r;
    return img;
  }
  // A rounded rectangle of a cross of two plain bars and four round corners: the engine's
  // rounded panels only draw right when they are square.
  img->color = color.WithAlpha(0);
  Node* n = rt->GetNode();
  auto piece = [&](const char* what, Vec2 anchor2, Vec2 pos, Vec2 sz, float radius) {
    RectTransform* p = Rect(n, what, anchor2, pos, sz);
    auto* part = p->GetNode()->AddComponent<Image>();
    part->color = color;
    part->cornerRadius = radius;
    // Only the panel's own image is left to take pointers. The pieces hold their own copy of the
    // colour, so a later change to the returned image's colour does not reach them.
    part->raycastTarget = false;
  };
  piece("Bar H", {0.5f, 0.5f}, {0, 0}, {size.x, size.y - 2 * r}, 0);
  piece("Bar V", {0.5f, 0.5f}, {0, 0}, {size.x - 2 * r, size.y}, 0);
  // Centres of the corner pieces. For 200 by 60 with a radius of 18 the bars are 200 by 24 and 164
  // by 60, and the corners, 36 wide, sit at ±82, ±12, so they end at the panel's edges.
  const float cx = size.x * 0.5f - r, cy = size.y * 0.5f - r;
  for (Vec2 c : {Vec2{-cx, -cy}, Vec2{cx, -cy}, Vec2{-cx, cy}, Vec2{cx, cy}})
    piece("Corner", {0.5f, 0.5f}, c, {2 * r, 2 * r}, r);
  return img;
}

Text* Label(Node* parent, const std::string& name, const std::string& text, int fontSize, Color color, bool bold) {
  RectTransform* rt = Stretch(parent, name);
  auto* t = rt->GetNode()->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  t->raycastTarget = false;
  return t;
}

Button* TextButton(Node* parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 position,
                   Vec2 size, Color color) {
  // Radius and caption follow the height: 60 gives a radius of 18 and a font size of 25, the
  // fraction being cut off.
  Image* img = Panel(parent, name, anchor, position, size, color, size.y * 0.3f);
  auto* b = img->GetNode()->AddComponent<Button>();
  b->targetGraphic = img;
  Label(img->GetNode(), "Caption", caption, static_cast<int>(size.y * 0.42f), Color::White());
  return b;
}

}  // namespace vt::UiBuild
