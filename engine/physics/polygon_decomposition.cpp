// Convex pieces for PolygonCollider2D: Box2D only takes convex polygons of up to 8 points,
// and ground outlines are long and concave. Ear clipping gives triangles; neighbouring
// triangles are then merged while the result stays convex and small enough. Outlines that
// run along x (a ground surface closed below) can instead be cut into vertical strips.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_internal.h"

namespace vt {
namespace {

float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Counter-clockwise triangle; points on the edges count as inside (they block the ear).
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool IsConvex(const ShapeList::Polygon& p) {
  for (int i = 0; i < p.count; ++i) {
    Vec2 a = p.points[i], b = p.points[(i + 1) % p.count], c = p.points[(i + 2) % p.count];
    if (Cross(a, b, c) < -1e-7f) return false;
  }
  return true;
}

// Merges b into a across their shared edge when the result is convex and small enough.
bool TryMerge(ShapeList::Polygon& a, const ShapeList::Polygon& b) {
  if (a.count + b.count - 2 > b2_maxPolygonVertices) return false;
  for (int i = 0; i < a.count; ++i) {
    Vec2 a0 = a.points[i], a1 = a.points[(i + 1) % a.count];
    for (int j = 0; j < b.count; ++j) {
      Vec2 b0 = b.points[j], b1 = b.points[(j + 1) % b.count];
      if (!(a0 == b1 && a1 == b0)) continue;
      ShapeList::Polygon m{};
      // a up to a0, then b from b1's successor around to b0's predecessor... i.e. b's
      // points after b1 until b0, then the rest of a after a1.
      for (int k = 0; k <= i; ++k) m.points[m.count++] = a.points[k];
      for (int k = 2; k < b.count; ++k) m.points[m.count++] = b.points[(j + k) % b.count];
      for (int k = i + 1; k < a.count; ++k) m.points[m.count++] = a.points[k];
      if (!IsConvex(m)) return false;
      a = m;
      return true;
    }
  }
  return false;
}

}  // namespace

void DecomposePolygon(const Vec2* points, int count, std::vector<ShapeList::Polygon>& out) {
  // Clean the outline: drop repeated and collinear points.
  static thread_local std::vector<Vec2> pts;
  pts.assign(points, points + count);
  if (pts.size() > 1 && (pts.front() - pts.back()).SqrMagnitude() < 1e-10f) pts.pop_back();
  for (bool changed = true; changed && pts.size() >= 3;) {
    changed = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      Vec2 a = pts[(i + pts.size() - 1) % pts.size()], b = pts[i], c = pts[(i + 1) % pts.size()];
      float scale = std::max((c - a).SqrMagnitude(), 1e-12f);
      if ((b - a).SqrMagnitude() < 1e-10f || std::fabs(Cross(a, b, c)) < 1e-7f * scale) {
        pts.erase(pts.begin() + static_cast<long>(i));
        changed = true;
        --i;
      }
    }
  }
  int n = static_cast<int>(pts.size());
  if (n < 3) return;
  float area = 0;
  for (int i = 0; i < n; ++i) area += pts[i].x * pts[(i + 1) % n].y - pts[(i + 1) % n].x * pts[i].y;
  if (area < 0) std::reverse(pts.begin(), pts.end());

  size_t first = out.size();
  if (n <= b2_maxPolygonVertices) {
    ShapeList::Polygon p{};
    for (int i = 0; i < n; ++i) p.points[p.count++] = pts[i];
    if (IsConvex(p)) {
      out.push_back(p);
      return;
    }
  }

  // Ear clipping over a circular list of indices.
  static thread_local std::vector<int> next, prev;
  next.resize(n);
  prev.resize(n);
  for (int i = 0; i < n; ++i) {
    next[i] = (i + 1) % n;
    prev[i] = (i + n - 1) % n;
  }
  int remaining = n, cur = 0, misses = 0;
  while (remaining > 3) {
    int a = prev[cur], c = next[cur];
    bool ear = Cross(pts[a], pts[cur], pts[c]) > 0;
    if (ear) {
      for (int k = next[c]; k != a; k = next[k]) {
        if (Cross(pts[prev[k]], pts[k], pts[next[k]]) > 0) continue;  // only reflex points can block
        if (InTriangle(pts[k], pts[a], pts[cur], pts[c]) && pts[k] != pts[a] && pts[k] != pts[c]) {
          ear = false;
          break;
        }
      }
    }
    if (!ear && misses < remaining) {
      cur = c;
      ++misses;
      continue;
    }
    // An ear, or (for a self-touching outline) the best we can do: clip anyway.
    ShapeList::Polygon t{};
    t.points[0] = pts[a];
    t.points[1] = pts[cur];
    t.points[2] = pts[c];
    t.count = 3;
    if (Cross(pts[a], pts[cur], pts[c]) > 0) {
      // Merge with one of the last few pieces when it shares an edge (ears come out in runs).
      bool merged = false;
      for (size_t k = out.size(); k > first && k + 4 > out.size() && !merged; --k) merged = TryMerge(out[k - 1], t);
      if (!merged) out.push_back(t);
    }
    next[a] = c;
    prev[c] = a;
    --remaining;
    misses = 0;
    cur = a;
  }
  ShapeList::Polygon t{};
  t.points[0] = pts[prev[cur]];
  t.points[1] = pts[cur];
  t.points[2] = pts[next[cur]];
  t.count = 3;
  if (Cross(t.points[0], t.points[1], t.points[2]) > 0) {
    bool merged = false;
    for (size_t k = out.size(); k > first && k + 4 > out.size() && !merged; --k) merged = TryMerge(out[k - 1], t);
    if (!merged) out.push_back(t);
  }
}

namespace {

// A chain of the outline that runs one way along x, as its segments left to right.
struct MonotoneChain {
  std::vector<Vec2> points;  // ascending x
  size_t at = 0;
  // Height at x in the interval that starts at `a` (intervals are asked for left to right).
  float At(float x, float a) {
    while (at + 2 < points.size() && points[at + 1].x <= a) ++at;
    Vec2 p = points[at], q = points[at + 1];
    if (q.x - p.x <= 0) return std::max(p.y, q.y);
    return p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
  }
};

// Collects the points from `from` walking forward to `to` (inclusive) if x never falls.
bool WalkChain(const std::vector<Vec2>& pts, int from, int to, bool reversed, MonotoneChain& chain) {
  chain.points.clear();
  chain.at = 0;
  const int n = static_cast<int>(pts.size());
  for (int i = from;; i = (i + 1) % n) {
    chain.points.push_back(pts[i]);
    if (i == to) break;
  }
  if (reversed) std::reverse(chain.points.begin(), chain.points.end());
  for (size_t i = 1; i < chain.points.size(); ++i)
    if (chain.points[i].x < chain.points[i - 1].x) return false;
  // Vertical runs at the ends carry no width: the interval walk skips them.
  while (chain.points.size() > 2 && chain.points[1].x <= chain.points[0].x) chain.points.erase(chain.points.begin());
  while (chain.points.size() > 2 && chain.points[chain.points.size() - 2].x >= chain.points.back().x) chain.points.pop_back();
  return chain.points.size() >= 2 && chain.points.back().x > chain.points.front().x;
}

}  // namespace

bool DecomposeStrips(const Vec2* points, int count, std::vector<ShapeList::Polygon>& out) {
  static thread_local std::vector<Vec2> pts;
  pts.clear();
  for (int i = 0; i < count; ++i)
    if (pts.empty() || (points[i] - pts.back()).SqrMagnitude() >= 1e-10f) pts.push_back(points[i]);
  if (pts.size() > 1 && (pts.front() - pts.back()).SqrMagnitude() < 1e-10f) pts.pop_back();
  const int n = static_cast<int>(pts.size());
  if (n < 3) return false;
  float area = 0;
  for (int i = 0; i < n; ++i) area += pts[i].x * pts[(i + 1) % n].y - pts[(i + 1) % n].x * pts[i].y;
  if (area < 0) std::reverse(pts.begin(), pts.end());
  // Counter-clockwise: the lower chain runs from the lowest leftmost point to the lowest
  // rightmost one, the upper chain from the highest rightmost back to the highest leftmost.
  auto less = [](bool highest, bool right) {
    return [=](Vec2 a, Vec2 b) {
      if (a.x != b.x) return right ? a.x < b.x : a.x > b.x;
      return highest ? a.y < b.y : a.y > b.y;
    };
  };
  const auto index = [&](bool highest, bool right) {
    return static_cast<int>(std::max_element(pts.begin(), pts.end(), less(highest, right)) - pts.begin());
  };
  static thread_local MonotoneChain lower, upper;
  if (!WalkChain(pts, index(false, false), index(false, true), false, lower)) return false;
  if (!WalkChain(pts, index(true, true), index(true, false), true, upper)) return false;
  if (lower.points.front().x != upper.points.front().x || lower.points.back().x != upper.points.back().x) return false;

  // Every vertex's x cuts the outline; each cut interval becomes one trapezoid.
  static thread_local std::vector<float> cuts;
  cuts.clear();
  for (Vec2 p : lower.points) cuts.push_back(p.x);
  for (Vec2 p : upper.points) cuts.push_back(p.x);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  const size_t first = out.size();
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    const float a = cuts[k], b = cuts[k + 1];
    const float la = lower.At(a, a), lb = lower.At(b, a);
    const float ua = upper.At(a, a), ub = upper.At(b, a);
    if (ua < la || ub < lb) {
      out.resize(first);
      return false;  // the chains cross: not a simple outline along x
    }
    ShapeList::Polygon piece{};
    auto add = [&](Vec2 p) {
      if (piece.count == 0 || (piece.points[piece.count - 1] - p).SqrMagnitude() >= 1e-10f) piece.points[piece.count++] = p;
    };
    add({a, la});
    add({b, lb});
    add({b, ub});
    add({a, ua});
    if (piece.count > 1 && (piece.points[0] - piece.points[piece.count - 1]).SqrMagnitude() < 1e-10f) --piece.count;
    if (piece.count >= 3) out.push_back(piece);
  }
  return out.size() > first;
}

}  // namespace vt
