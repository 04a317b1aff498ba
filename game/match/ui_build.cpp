/*
 * Builds interface elements in code: each call makes a new child node under the given parent and
 * returns its main component. The helpers stack, a text button being a panel with a stretched
 * label inside, and a panel a fixed-size rectangle with an image. Nothing is kept between calls.
 */
#include "game/match/ui_build.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace vt::UiBuild {

RectTransform* Rect(Node* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  Node* n = Node::Create(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  // Both anchors share one point, so the size does not depend on the parent's.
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
  img->cornerRadius = cornerRadius;
  return img;
}

Text* Label(Node* parent, const std::string& name, const std::string& text, int fontSize, Color color, bool bold) {
  RectTransform* rt = Stretch(parent, name);
  auto* t = rt->GetNode()->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = bold;
  // The caption lies over its button and must not catch the press.
  t->raycastTarget = false;
  return t;
}

Button* TextButton(Node* parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 position,
                   Vec2 size, Color color) {
  // Radius and caption follow the height: 50 gives a radius of 15 and font size 21.
  Image* img = Panel(parent, name, anchor, position, size, color, size.y * 0.3f);
  auto* b = img->GetNode()->AddComponent<Button>();
  b->targetGraphic = img;
  Label(img->GetNode(), "Caption", caption, static_cast<int>(size.y * 0.42f), Color::White());
  return b;
}

}  // namespace vt::UiBuild
