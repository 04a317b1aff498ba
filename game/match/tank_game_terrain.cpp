// TankGame: the ground height function and its cache, the ground meshes and collider, and the
// parallax background.
#include <chrono>
#include <cmath>

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/perlin.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/data/variables.h"
#include "game/match/tank_game.h"
#include "game/match/theme.h"
#include "game/vehicles/tank_container.h"

namespace vt {

namespace {
using Clock = std::chrono::steady_clock;

// Times terrain work once even when one timed step calls another (a rebuild inside the
// environment update).
struct TerrainTimer {
  // Only the timer that finds the depth at zero measures. UpdateEnvironment raises it to 1; a
  // rebuild inside it raises it to 2 and adds nothing, as its time already lies within the outer
  // span.
  explicit TerrainTimer(double& total) : total_(total), outer_(depth_++ == 0) {
    if (outer_) start_ = Clock::now();
  }
  ~TerrainTimer() {
    --depth_;
    // Adds to the total, so several separate steps sum up. Being in the destructor, this also
    // covers early returns.
    if (outer_) total_ += std::chrono::duration<double>(Clock::now() - start_).count();
  }
  double& total_;
  bool outer_;
  Clock::time_point start_;
  // Shared by every TerrainTimer whatever total it was given, and a plain int, so terrain work has
  // to stay on one thread.
  static inline int depth_ = 0;
};
}  // namespace

float TankGame::SampleHills(float x) const {
  if (!variables) return 0;
  // Half the mesh width shifts the sampling point, so changing groundWidth also changes the hills.
  // With width 100 and frequency 0.1, the max() below holds 5.5 until x passes 5.
  const float h = groundGenerationSettings.groundWidth * 0.5f;
  float sum = 0;
  for (const Hill& hill : variables->hills()) {
    if (hill.disabled) continue;
    // The max() keeps every layer constant left of 0.5 / frequency: flat ground before the start.
    float s = themeOffset + std::max(hill.frequency * h + 0.5f, hill.frequency * (h + x)) + hill.offset;
    float r = 0;
    switch (hill.mode) {
      case Hill::Mode::PerlinNoise: r = PerlinNoise(s, 0); break;
      // One full wave spans 2 in s, so a frequency of 0.1 gives a wave 20 units long.
      case Hill::Mode::Sin: r = std::sin(Mathf::PI * s); break;
      default: r = 0; break;
    }
    // The power shapes the layer before the amplitude scales it: 0.5 with power 2 and amplitude 4
    // gives 1, while a peak of 1 still gives 4.
    float c = std::pow(r, hill.pow) * hill.amplitude;
    sum += hill.subtractive ? -c : c;
  }
  return sum;
}

float TankGame::GetGroundHeight(float x, bool approximate) {
  if (IsArenaMode() && frontBlockerContainer) {
    // Level ground from 20 units before the front wall to 50 beyond it.
    float front = frontBlockerContainer->Position().x;
    // With the wall at 100, every x between 80 and 150 is sampled at 80, which makes the stretch
    // level. This comes before the cache index is worked out, so these points share one cell.
    if (x - front > -20 && x - front < 50) x = front - 20;
  }
  const float scaled = 10.f * x;
  const float cell = std::floor(scaled);
  // A cell is a tenth of a unit wide. At x = 12.34 the cell is 123, which is index 123 with offset
  // 0 and falls outside the cache with offset 200.
  const int i = static_cast<int>(cell) - groundHeightCacheOffset;
  const bool inCache = i >= 1 && i < kGroundHeightCacheSize;
  if (approximate && playerTankContainer && inCache && groundHeightCache[i]) {
    // Blends by the position within the cell, 0.4 for the x above. If the right neighbour is empty
    // or past the end, the cell's own height is returned unblended.
    if (i + 1 < kGroundHeightCacheSize && groundHeightCache[i + 1])
      return Mathf::LerpUnclamped(*groundHeightCache[i], *groundHeightCache[i + 1], scaled - cell);
    return *groundHeightCache[i];
  }
  float sum = SampleHills(x);
  // Exact calls skip the lookup but still refresh the cell. It keeps the height of the x last
  // computed in it, not of its left edge, so approximate reads are close rather than equal.
  if (inCache) groundHeightCache[i] = sum;
  return sum;
}

void TankGame::UpdateGroundHeightCache() {
  if (!playerTankContainer) return;
  // One shift at most per call; a tank that has jumped far ahead is caught up with over several
  // calls.
  if (playerTankContainer->GetNode()->Position().x < static_cast<float>(nextGroundHeightCacheShiftX)) return;
  nextGroundHeightCacheShiftX += 20;
  // 200 cells are the 20 units added above. Offset, threshold and copied cells must move together,
  // or heights would be read for the wrong x.
  groundHeightCacheOffset += 200;
  constexpr int kShift = 200;
  // Copying upwards from the front is safe in place, since each cell is read before it is
  // overwritten.
  for (int k = 0; k + kShift < kGroundHeightCacheSize; ++k) groundHeightCache[k] = groundHeightCache[k + kShift];
  // The freed tail still holds heights from 20 units back, so it is emptied and filled again on
  // demand.
  for (int k = kGroundHeightCacheSize - kShift; k < kGroundHeightCacheSize; ++k) groundHeightCache[k].reset();
}

// GetGroundHeight is relative to the ground mesh's node; add this to get a world height, as
// SetupRoutine does when it places the tank.
float TankGame::GroundNodeY() const {
  if (!theme || !theme->groundMesh) return 0;
  return theme->groundMesh->GetNode()->Position().y;
}

void TankGame::AllocateGroundBuffers() {
  // At least two columns, the fewest that form a quad. Four columns need 8 vertices, 18 indices
  // and 6 outline points.
  const int p = std::max(2, groundGenerationSettings.groundPrecision);
  groundIndices.assign(static_cast<size_t>(6 * p - 6), 0);
  groundColliderVertices.assign(static_cast<size_t>(p + 2), Vec2{});
  groundVertices.assign(static_cast<size_t>(2 * p), Vec3{});
  middleGroundMaskVertices.assign(static_cast<size_t>(2 * p), Vec3{});
  groundUvs.assign(static_cast<size_t>(2 * p), Vec2{});
  middleGroundUvs.assign(static_cast<size_t>(2 * p), Vec2{});
}

void TankGame::UpdateGroundMesh(float center) {
  if (!theme) return;
  TerrainTimer timer(terrainSecondsThisFrame_);
  const int p = std::max(2, groundGenerationSettings.groundPrecision);
  if (static_cast<int>(groundVertices.size()) != 2 * p) AllocateGroundBuffers();
  const float w = groundGenerationSettings.groundWidth;
  const float depth = groundGenerationSettings.groundHeight;
  const float band = depth > 0 ? 0.4f / depth : 0.f;
  for (int j = 0; j < p; ++j) {
    // The step is width / p, so the last column ends one step short of the right edge: width 100
    // and 50 columns run from center - 50 to center + 48.
    const float x = center - w * 0.5f + static_cast<float>(j) * w / static_cast<float>(p);
    const float y = GetGroundHeight(x, false);
    groundVertices[2 * j] = {x, y, 0};
    groundVertices[2 * j + 1] = {x, y - depth, 0};
    groundColliderVertices[j + 1] = {x, y};
    // The horizontal texture coordinate is x itself, so the texture stays put on the ground when
    // the mesh is rebuilt around another center.
    groundUvs[2 * j] = {x, 1};
    groundUvs[2 * j + 1] = {x, 0};
    // The darker band starts 0.4 below the surface, sampling the texture just as far down.
    middleGroundMaskVertices[2 * j] = {x, y - 0.4f, 0};
    middleGroundMaskVertices[2 * j + 1] = groundVertices[2 * j + 1];
    middleGroundUvs[2 * j] = {x, 1 - band};
    middleGroundUvs[2 * j + 1] = {x, 0};
  }
  // Two triangles per quad, tops on even and bottoms on odd indices. The first quad gives 0, 2, 1
  // and 2, 3, 1; both keep the same winding.
  for (int j = 1; j < p; ++j) {
    const int k = 6 * (j - 1);
    groundIndices[k + 0] = 2 * j - 2;
    groundIndices[k + 1] = 2 * j;
    groundIndices[k + 2] = 2 * j - 1;
    groundIndices[k + 3] = 2 * j;
    groundIndices[k + 4] = 2 * j + 1;
    groundIndices[k + 5] = 2 * j - 1;
  }
  // Outline: bottom-left, along the surface, bottom-right.
  groundColliderVertices[0] = groundVertices[1];
  groundColliderVertices[p + 1] = groundVertices[2 * p - 1];
  UploadGroundMesh();
  previousGroundMeshBuiltAtOffset = center;
}

void TankGame::UploadGroundMesh() {
  if (theme->groundMesh) theme->groundMesh->SetMesh(groundVertices, groundUvs, groundIndices);
  // The band has the same column layout as the surface, so one index list serves both.
  if (theme->middleGroundMesh) theme->middleGroundMesh->SetMesh(middleGroundMaskVertices, middleGroundUvs, groundIndices);
  if (theme->groundCollider) theme->groundCollider->SetPath(0, groundColliderVertices);
}

void TankGame::UpdateEnvironment() {
  if (!theme) return;
  TerrainTimer timer(terrainSecondsThisFrame_);
  float referenceX = cameraContainer ? cameraContainer->Position().x : 0.f;
  if (PlayerAlive()) referenceX = playerTankContainer->GetNode()->Position().x;
  // Outside the arena the mesh is centered 30 units ahead, giving more ground in the direction of
  // travel.
  const float rebuildCenter = IsArenaMode() ? referenceX : referenceX + 30;

  if (!backgrounds.empty() && !ingameCameras.empty() && backgroundCamera) {
    const Vec3 cam = ingameCameras.front()->GetNode()->Position();
    const Vec3 d = cam - lastCameraPos;
    lastCameraPos = cam;
    const float bgX = backgroundCamera->GetNode()->Position().x;
    for (size_t i = 0; i < backgrounds.size() && i < theme->layers.size(); ++i) {
      const ParallaxLayer* layer = theme->layers[i];
      // Subtracted from each copy below: a camera step of 2 with a factor of 0.25 shifts the layer
      // 0.5 to the left.
      const Vec3 move = Vec3::Scale(d, layer->moveSpeedRelativeToCamera) + layer->movePerFrame * Time::deltaTime;
      for (auto& copy : backgrounds[i])
        if (copy) copy->SetLocalPosition(copy->LocalPosition() - move);
      constexpr int n = 3;
      int& c = currentBackgroundIndex[i];
      const int next = (c + 1) % n, previous = (c + n - 1) % n;
      const float width = layer->Width() * n;
      Node* nextCopy = backgrounds[i][next].Get();
      Node* previousCopy = backgrounds[i][previous].Get();
      if (!nextCopy || !previousCopy) continue;
      // Once the next copy is left of the camera, the previous one jumps three widths ahead. With
      // width 10 and copies at -20.1, -10.1 and -0.1, the first lands at 9.9 and the last becomes
      // the current one. The other branch mirrors this.
      if (nextCopy->Position().x < bgX) {
        previousCopy->SetLocalPosition(previousCopy->LocalPosition() + Vec3{width, 0, 0});
        c = next;
      } else if (previousCopy->Position().x > bgX) {
        nextCopy->SetLocalPosition(nextCopy->LocalPosition() - Vec3{width, 0, 0});
        c = previous;
      }
    }
  }

  const int p = std::max(2, groundGenerationSettings.groundPrecision);
  // Column spacing times the interval: width 100, 50 columns and interval 5 rebuild after more
  // than 10 units in either direction.
  const float threshold = groundGenerationSettings.groundWidth / static_cast<float>(p) *
                          static_cast<float>(groundGenerationSettings.groundRefreshInterval);
  if (std::fabs(rebuildCenter - previousGroundMeshBuiltAtOffset) > threshold) UpdateGroundMesh(rebuildCenter);
}

}  // namespace vt
