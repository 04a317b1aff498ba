#pragma once
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/render/renderer.h"

namespace vt {

class Sprite;

/// Draws triangles in the node's space, coloured or textured. Texture coordinates repeat:
/// the texture tiles once per unit of uv (times `textureScale`), so a terrain strip can
/// carry its world x as u.
class MeshRenderer : public Renderer {
 public:
  Sprite* texture = nullptr;
  /// Multiplies the texture (or is the fill, without one).
  Color color = Color::White();
  /// Repeats of the texture per unit of uv.
  Vec2 textureScale{1, 1};

  /// Copies the mesh; uvs may be empty (then the texture is not used). Indices are
  /// triangles; an index out of range drops its triangle.
  void SetMesh(const std::vector<Vec3>& vertices, const std::vector<Vec2>& uvs, const std::vector<int>& indices);
  /// Per-vertex colours (multiplied with `color`); empty clears them.
  void SetColors(const std::vector<Color>& colors);
  void Clear();

  size_t VertexCount() const { return vertices_.size(); }
  size_t TriangleCount() const { return indices_.size() / 3; }
  /// Triangles after splitting at texture repeats (what is drawn).
  size_t DrawnTriangleCount() const { return tiled_.size() / 3; }

  void Draw(RenderContext& ctx) override;

  /// One drawn corner: position in the node's space, uv inside one repeat, colour.
  struct TiledVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
  };

 private:
  void Rebuild();
  std::vector<Vec3> vertices_;
  std::vector<Vec2> uvs_;
  std::vector<int> indices_;
  std::vector<Color> colors_;
  std::vector<TiledVertex> tiled_;  // triangle list
  std::vector<TiledVertex> scratchA_, scratchB_;
  Vec2 worldPerUv_{1, 1};  // world length of one uv unit, to pick the texture's pixel size
  bool dirty_ = false;
  bool builtTextured_ = false;
  Vec2 builtScale_{1, 1};
};

}  // namespace vt
