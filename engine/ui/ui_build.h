#pragma once
#include <string>

#include "engine/math/color.h"
#include "engine/math/vec2.h"

namespace vt {

class Button;
class Image;
class Node;
class RectTransform;
class Text;

/// Small helpers that put together the UI nodes of the shell's scenes (rectangles in canvas
/// units, 1280 × 720 reference).
namespace UiBuild {
/// A node with a rectangle hanging from `anchor` of its parent, at `position` from it.
RectTransform* Rect(Node* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
/// A rectangle over all of its parent.
RectTransform* Stretch(Node* parent, const std::string& name);
Image* Panel(Node* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size, Color color,
             float cornerRadius = 0);
Text* Label(Node* parent, const std::string& name, const std::string& text, int fontSize, Color color,
            bool bold = true);
/// A rounded button with a caption.
Button* TextButton(Node* parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 position,
                   Vec2 size, Color color);
}  // namespace UiBuild

}  // namespace vt
