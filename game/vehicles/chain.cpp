/*
 * Turns way points into a textured strip mesh. Enabling collects the points and sizes the buffers;
 * each update then moves the texture offset and rewrites vertices, texture coordinates and
 * indices. The first half of the vertices is the inner edge and the second half the matching outer
 * edge, so point k pairs with n + k.
 */
#include "game/vehicles/chain.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh_renderer.h"

namespace vt {

void Chain::CollectWayPoints() {
  chainWayPoints.clear();
  if (Node* parent = GetNode()->Parent()) parent->GetComponentsInChildren(chainWayPoints, true);
  // Repeating the first way point closes the loop. With 3 and 2 angles, n is 3 + 2 + 3 = 8, giving
  // 16 vertices and 48 indices.
  if (!chainWayPoints.empty()) chainWayPoints.push_back(chainWayPoints.front());
  size_t n = 0;
  for (auto* w : chainWayPoints) n += w->pointAngles.size();
  if (vertices.size() != 2 * n) vertices.assign(2 * n, Vec3{});
  if (uvs.size() != 2 * n) uvs.assign(2 * n, Vec2{});
  if (indices.size() != 6 * n) indices.assign(6 * n, 0);
}

void Chain::OnEnable() {
  mesh_ = GetComponent<MeshRenderer>();
  CollectWayPoints();
}

void Chain::Update() { Rebuild(Time::deltaTime); }

void Chain::Flip() {
  // Stops before the closing repeat: it is the same object as the first, and mirroring it twice
  // would undo the flip.
  for (size_t i = 0; i + 1 < chainWayPoints.size(); ++i) {
    ChainWayPoint* w = chainWayPoints[i];
    Node* n = w->GetNode();
    Vec3 p = n->LocalPosition();
    n->SetLocalPosition({-p.x, p.y, p.z});
    for (float& a : w->pointAngles) a = -a;
  }
}

void Chain::Rebuild(float dt) {
  Node* node = GetNode();
  Vec3 p = node->LocalPosition();
  if (p.z != -0.5f) node->SetLocalPosition({p.x, p.y, -0.5f});
  offset -= size * wheelSpeed * dt;
  if (chainWayPoints.empty()) CollectWayPoints();
  size_t n = vertices.size() / 2;
  if (n == 0) return;
  size_t k = 0;
  for (ChainWayPoint* w : chainWayPoints) {
    Vec3 c = w->GetNode()->LocalPosition();
    for (float a : w->pointAngles) {
      // Guards the buffers if angles were added after they were sized.
      if (k >= n) break;
      float r = a * Mathf::Deg2Rad;
      Vec3 d{std::sin(r), std::cos(r), 0};
      vertices[k] = Vec3{c.x, c.y, 0} + d * w->offset;
      vertices[n + k] = Vec3{c.x, c.y, 0} + d * (w->offset + size);
      ++k;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    // The first u carries the scroll; later ones add the outer edge's length times `tiling`, so a
    // 0.5 step adds 3.
    float u = i == 0 ? -offset * size
                     : uvs[i - 1].x + (Vec2(vertices[n + i]) - Vec2(vertices[n + i - 1])).Magnitude() * tiling;
    uvs[i] = {u, 0};
    uvs[n + i] = {u, 1};
  }
  size_t t = 0;
  for (size_t j = 0; j + 1 < n; ++j) {
    int jj = static_cast<int>(j), nn = static_cast<int>(n);
    indices[t++] = jj;
    indices[t++] = nn + jj;
    indices[t++] = jj + 1;
    indices[t++] = nn + jj;
    indices[t++] = nn + jj + 1;
    indices[t++] = jj + 1;
  }
  // n points make n - 1 quads, so the last six indices become zero-area triangles.
  for (; t < indices.size(); ++t) indices[t] = 0;
  if (!mesh_) mesh_ = GetComponent<MeshRenderer>();
  if (mesh_) mesh_->SetMesh(vertices, uvs, indices);
}

}  // namespace vt
