/*
 * Draws a triangle mesh whose texture may repeat, by cutting the triangles into pieces that each
 * lie within one copy of the texture. The setters only copy data and mark the mesh dirty; the next
 * draw rebuilds the cut triangles, which stay in the node's space. Each draw then places them by
 * the node's transform and tints them, so moving or recolouring the object needs no rebuild. The
 * rebuild also measures how large one repeat is, which the draw uses to ask for a texture of
 * fitting size.
 */
#include "engine/render/mesh_renderer.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/render/geometry_scratch.h"
#include "engine/render/render_context.h"
#include "engine/render/sprite.h"

namespace vt {
namespace {
using TV = MeshRenderer::TiledVertex;

TV LerpVertex(const TV& a, const TV& b, float t) {
  return {Vec2::Lerp(a.position, b.position, t), Vec2::Lerp(a.uv, b.uv, t), Color::Lerp(a.color, b.color, t)};
}

// Keeps the part of a convex polygon where uv[axis] * sign >= limit * sign.
void ClipPolygon(const std::vector<TV>& in, std::vector<TV>& out, int axis, float limit, float sign) {
  out.clear();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const TV& a = in[i];
    const TV& b = in[(i + 1) % n];
    const float da = ((axis == 0 ? a.uv.x : a.uv.y) - limit) * sign;
    const float db = ((axis == 0 ? b.uv.x : b.uv.y) - limit) * sign;
    if (da >= 0) out.push_back(a);
    if ((da >= 0) != (db >= 0)) out.push_back(LerpVertex(a, b, da / (da - db)));
  }
}

// Repeats larger than this per triangle are drawn stretched rather than split.
constexpr int kMaxCellsPerTriangle = 256;
}  // namespace

// Colours set earlier are kept. They apply only while their count equals the vertex count;
// otherwise the vertices are white.
void MeshRenderer::SetMesh(const std::vector<Vec3>& vertices, const std::vector<Vec2>& uvs,
                           const std::vector<int>& indices) {
  vertices_.assign(vertices.begin(), vertices.end());
  uvs_.assign(uvs.begin(), uvs.end());
  indices_.assign(indices.begin(), indices.end());
  dirty_ = true;
}

void MeshRenderer::SetColors(const std::vector<Color>& colors) {
  colors_.assign(colors.begin(), colors.end());
  dirty_ = true;
}

void MeshRenderer::Clear() {
  vertices_.clear();
  uvs_.clear();
  indices_.clear();
  colors_.clear();
  tiled_.clear();
  // Nothing is left to rebuild, since the cut triangles were emptied along with the mesh.
  dirty_ = false;
}

// Splits every triangle at the texture's repeat lines, so each piece samples one copy of
// the texture with uvs inside 0…1 (SDL does not wrap texture coordinates).
void MeshRenderer::Rebuild() {
  dirty_ = false;
  tiled_.clear();
  const bool textured = texture && uvs_.size() == vertices_.size();
  const int n = static_cast<int>(vertices_.size());
  bool jacobianFound = false;
  // Recorded so that Draw can notice changes to the texture and scale fields, which do not set the
  // dirty flag.
  builtTextured_ = textured;
  builtScale_ = textureScale;
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    const int i0 = indices_[t], i1 = indices_[t + 1], i2 = indices_[t + 2];
    // A triangle with an index outside the vertex array is skipped and the rest are still built.
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
    TV tri[3];
    const int ids[3] = {i0, i1, i2};
    for (int k = 0; k < 3; ++k) {
      const Vec3& p = vertices_[static_cast<size_t>(ids[k])];
      Vec2 uv = textured ? uvs_[static_cast<size_t>(ids[k])] : Vec2{};
      uv = {uv.x * textureScale.x, uv.y * textureScale.y};
      const Color c = colors_.size() == vertices_.size() ? colors_[static_cast<size_t>(ids[k])] : Color::White();
      tri[k] = {{p.x, p.y}, uv, c};
    }
    if (!textured) {
      tiled_.insert(tiled_.end(), tri, tri + 3);
      continue;
    }
    if (!jacobianFound) {
      // World length of one uv unit along u and v, from the first triangle that spans both.
      const Vec2 e1 = tri[1].position - tri[0].position, e2 = tri[2].position - tri[0].position;
      const Vec2 d1 = tri[1].uv - tri[0].uv, d2 = tri[2].uv - tri[0].uv;
      // Zero when the triangle's uvs lie on one line, which cannot give both directions, so a
      // later triangle is tried.
      const float det = d1.x * d2.y - d1.y * d2.x;
      if (std::fabs(det) > 1e-9f) {
        // Solves the two edges for the change in position per uv. Edges (4, 0) and (0, 2) with uv
        // steps (2, 0) and (0, 1) give a determinant of 2 and lengths 2 and 2, so one repeat
        // covers 2 by 2 units.
        const Vec2 dPdu = (e1 * d2.y - e2 * d1.y) / det;
        const Vec2 dPdv = (e2 * d1.x - e1 * d2.x) / det;
        worldPerUv_ = {dPdu.Magnitude(), dPdv.Magnitude()};
        jacobianFound = true;
      }
    }
    float umin = tri[0].uv.x, umax = umin, vmin = tri[0].uv.y, vmax = vmin;
    for (const TV& v : tri) {
      umin = std::min(umin, v.uv.x);
      umax = std::max(umax, v.uv.x);
      vmin = std::min(vmin, v.uv.y);
      vmax = std::max(vmax, v.uv.y);
    }
    const int cu0 = static_cast<int>(std::floor(umin)), cv0 = static_cast<int>(std::floor(vmin));
    // For u from 0.5 to 2.0 the cells are 0 and 1, as ending on a repeat line adds no cell. When
    // every u is 1.0 the formula alone gives 0, and the maximum lifts it back to cell 1.
    const int cu1 = std::max(cu0, static_cast<int>(std::ceil(umax)) - 1);
    const int cv1 = std::max(cv0, static_cast<int>(std::ceil(vmax)) - 1);
    if (cu0 == cu1 && cv0 == cv1) {
      for (TV v : tri) {
        // A triangle within one cell only needs shifting: u from 3.2 to 3.9 becomes 0.2 to 0.9.
        v.uv -= Vec2{static_cast<float>(cu0), static_cast<float>(cv0)};
        tiled_.push_back(v);
      }
      continue;
    }
    if ((cu1 - cu0 + 1) * (cv1 - cv0 + 1) > kMaxCellsPerTriangle) {
      tiled_.insert(tiled_.end(), tri, tri + 3);
      continue;
    }
    for (int cu = cu0; cu <= cu1; ++cu)
      for (int cv = cv0; cv <= cv1; ++cv) {
        scratchA_.assign(tri, tri + 3);
        // Four clips cut the triangle to the cell's left, right, lower and upper sides. The two
        // buffers swap roles each time, so the result ends in scratchA_.
        ClipPolygon(scratchA_, scratchB_, 0, static_cast<float>(cu), 1);
        ClipPolygon(scratchB_, scratchA_, 0, static_cast<float>(cu + 1), -1);
        ClipPolygon(scratchA_, scratchB_, 1, static_cast<float>(cv), 1);
        ClipPolygon(scratchB_, scratchA_, 1, static_cast<float>(cv + 1), -1);
        // The cell lies within the triangle's bounding box but misses the triangle or touches it
        // only at an edge or corner.
        if (scratchA_.size() < 3) continue;
        const Vec2 shift{static_cast<float>(cu), static_cast<float>(cv)};
        for (auto& v : scratchA_) {
          v.uv -= shift;
          // Interpolation can round a cut point slightly past the cell's edge, where SDL would not
          // wrap it.
          v.uv.x = std::clamp(v.uv.x, 0.f, 1.f);
          v.uv.y = std::clamp(v.uv.y, 0.f, 1.f);
        }
        // The clipped piece is convex, so a fan from its first corner covers it: five corners give
        // triangles 0-1-2, 0-2-3 and 0-3-4.
        for (size_t k = 1; k + 1 < scratchA_.size(); ++k) {
          tiled_.push_back(scratchA_[0]);
          tiled_.push_back(scratchA_[k]);
          tiled_.push_back(scratchA_[k + 1]);
        }
      }
  }
}

void MeshRenderer::Draw(RenderContext& ctx) {
  const bool textured = texture && uvs_.size() == vertices_.size();
  if (dirty_ || textured != builtTextured_ || !(textureScale == builtScale_)) Rebuild();
  if (tiled_.empty() || color.a <= 0) return;
  const Node* node = GetNode();
  const Vec3 origin = node->Position();
  const Mat3& L = node->WorldLinear();
  // The images of the x and y axes are enough to place the vertices, because the cut triangles
  // keep no z.
  const Vec3 ex3 = L * Vec3{1, 0, 0}, ey3 = L * Vec3{0, 1, 0};
  const Vec2 ex{ex3.x, ex3.y}, ey{ey3.x, ey3.y};
  SDL_Texture* tex = nullptr;
  if (texture && !uvs_.empty()) {
    const float ppu = ctx.PixelsPerUnit();
    // One repeat's size on screen picks the raster size.
    const float pw = worldPerUv_.x * ex.Magnitude() * ppu;
    const float ph = worldPerUv_.y * ey.Magnitude() * ppu;
    // One repeat of 2 units at scale 1 and 72 pixels per unit asks for 144 pixels. The minimum of
    // 4 keeps a tiny or flattened mesh from asking for a size near zero.
    tex = ctx.SpriteTexture(texture, std::max(pw, 4.f), std::max(ph, 4.f));
  }
  auto& g = GeometryScratch::Shared();
  g.Clear();
  for (const TV& v : tiled_) {
    const Vec2 w{origin.x + ex.x * v.position.x + ey.x * v.position.y, origin.y + ex.y * v.position.x + ey.y * v.position.y};
    const Color c{v.color.r * color.r, v.color.g * color.g, v.color.b * color.b, v.color.a * color.a};
    // Texture rows run top-down while v runs up.
    g.Add(ctx.WorldToPixel(w), {v.uv.x, 1.f - v.uv.y}, c);
  }
  // No indices are passed because the cut triangles are stored as consecutive groups of three
  // vertices.
  ctx.DrawGeometryRaw(tex, g.xy.data(), 8, g.rgba.data(), 4, tex ? g.uv.data() : nullptr, 8, g.VertexCount(),
                      nullptr, 0);
}

}  // namespace vt
