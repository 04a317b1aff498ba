#pragma once
#include <cstdint>
#include <string>

#include "engine/math/vec2.h"
#include "engine/ui/graphic.h"

namespace vt {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// A text in DejaVu Sans, wrapped to its rectangle's width. With `richText`, `<b>…</b>` and
/// `<color=#rrggbb>…</color>` (or #rrggbbaa) change weight and colour of a span.
class Text : public Graphic {
 public:
  Text() = default;
  ~Text() override;

  std::string text;
  /// Canvas units.
  int fontSize = 32;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  bool richText = true;
  bool wrap = true;
  float lineSpacing = 1;

  void SetText(std::string t) { text = std::move(t); }
  /// Shows a localisation term's text and remembers the term, so a change of language can
  /// show it again in the new one.
  void SetTerm(std::string term);
  const std::string& Term() const { return term_; }
  /// Takes the term's text in the current language, unless code has written another text
  /// over it since.
  void Relocalise();
  /// The size the text takes unwrapped, in canvas units.
  Vec2 PreferredSize() const;
  /// Sizes the rectangle to the preferred size.
  void SetNativeSize();

  void DrawUI(RenderContext& ctx, const UIDrawState& state) override;

 private:
  std::string term_;
  std::string termText_;  // what the term gave, to tell it from a text code wrote
  mutable Vec2 preferred_;
  mutable uint64_t preferredHash_ = 0;
};

}  // namespace vt
