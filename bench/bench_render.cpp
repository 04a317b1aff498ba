// One offscreen frame at 1280×720 as a match draws it: 1,500 sprites (tank parts), a
// 400-vertex textured terrain strip and 2,000 live particles. Reports how the frame splits
// between our side (simulation, sorting, transforms, mesh tiling) and SDL's (rasterising).
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace {

using namespace vt;

// The bits of what are tested one by one, so 5 would give sprites and particles without terrain.
// The camera, ground and smoke nodes are created for any mask; a cleared bit just leaves them with
// nothing to draw.
void BuildScene(int what = 7) {
  auto* cam = Node::Create("Camera")->AddComponent<Camera>();
  cam->orthographicSize = 8;
  const char* parts[] = {"vehicles/tank0/skin0/chassisTop", "vehicles/tank0/skin0/wheel",
                         "vehicles/tank4/skin2/chassisLower", "vehicles/tank4/skin2/cogwheel",
                         "vehicles/tank4/skin2/gunRecoil"};
  // A fixed seed repeats the same positions, angles and sizes from run to run, which keeps timings
  // comparable. The braced lists below evaluate left to right, so the order of the draws is fixed
  // too.
  Random::Seed(7);
  for (int i = 0; i < ((what & 1) ? 1500 : 0); ++i) {
    Node* n = Node::Create("Part");
    n->SetPosition({Random::Range(-14.f, 14.f), Random::Range(-7.f, 7.f), 0});
    n->SetLocalEulerAngles({0, 0, Random::Range(0.f, 360.f)});
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Load(parts[i % 5]);
    sr->size = {Random::Range(0.4f, 1.2f), Random::Range(0.4f, 1.2f)};
    // With 5 images and 7 orders the pairing repeats after 35 parts: parts 0 and 5 share an image
    // but get orders 0 and 5, so creation order is not drawing order.
    sr->sortingOrder = i % 7;
  }
  // Terrain: 200 columns, two vertices each, u running along world x.
  std::vector<Vec3> v;
  std::vector<Vec2> uv;
  std::vector<int> idx;
  for (int j = 0; j < 200; ++j) {
    // 200 columns have 199 gaps, hence the divisor: j = 0 gives x = -15 and j = 199 gives 15.
    const float x = -15.f + 30.f * static_cast<float>(j) / 199.f;
    const float y = -4.f + std::sin(x * 0.4f) * 1.5f;
    v.push_back({x, y, 0});
    v.push_back({x, y - 6, 0});
    uv.push_back({x, 1});
    uv.push_back({x, 0});
    // Two triangles join a column to the one on its left, so column 0 adds none. For j = 1 the
    // indices are 0, 2, 1 and 2, 3, 1; the whole strip has 398 triangles.
    if (j > 0) idx.insert(idx.end(), {2 * j - 2, 2 * j, 2 * j - 1, 2 * j, 2 * j + 1, 2 * j - 1});
  }
  if (!(what & 2)) idx.clear();
  auto* ground = Node::Create("Ground")->AddComponent<MeshRenderer>();
  ground->texture = Sprite::Load("levels/level1/ground");
  ground->SetMesh(v, uv, idx);
  auto* ps = Node::Create("Smoke")->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->maxParticles = 2000;
  // Particles are emitted once, below, so they need a lifetime long enough to outlast the measured
  // frames.
  ps->startLifetime = 1000;
  ps->startSpeed = {0.1f, 2};
  ps->startSize = {0.1f, 0.4f};
  ps->shape = ParticleSystem::Shape::Circle;
  ps->shapeRadius = 6;
  ps->Emit((what & 4) ? 2000 : 0);
}

void BM_OffscreenMatchFrame(benchmark::State& state) {
  Application app;
  RenderSystem render({RenderBackend::Offscreen, 1280, 720});
  app.AddSystem(&render);
  app.GetWorld().CreateScene("Bench");
  BuildScene(static_cast<int>(state.range(0)));
  app.Tick(1.f / 60);  // rasterises the sprites once
  double sdl = 0, renderTotal = 0, frame = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    app.Tick(1.f / 60);
    frame += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The statistics describe one frame, so they are added up after each Tick.
    sdl += render.LastFrameStats().sdlSeconds;
    renderTotal += render.LastFrameStats().totalSeconds;
  }
  const double n = static_cast<double>(state.iterations());
  const auto& st = render.LastFrameStats();
  state.counters["frame_ms"] = frame / n * 1e3;
  state.counters["sdl_ms"] = sdl / n * 1e3;
  // With a 5 ms frame, 4 ms in the renderer and 3 ms of that in SDL, this gives 2 ms and
  // draw_prep_ms gives 1 ms; the difference is work outside the renderer.
  state.counters["game_side_ms"] = (frame - sdl) / n * 1e3;
  state.counters["draw_prep_ms"] = (renderTotal - sdl) / n * 1e3;
  state.counters["sdl_share"] = sdl / frame;
  state.counters["sprites"] = st.sprites;
  state.counters["particles"] = st.particles;
  state.counters["triangles"] = st.triangles;
  state.counters["draw_calls"] = st.drawCalls;
}

void BM_NullBackendFrame(benchmark::State& state) {
  // The same scene headless: what a sim frame pays for having renderers at all.
  Application app;
  RenderSystem render({RenderBackend::Null, 1280, 720});
  app.AddSystem(&render);
  app.GetWorld().CreateScene("Bench");
  BuildScene();
  for (auto _ : state) app.Tick(1.f / 60);
}

}  // namespace

// 7: everything; 1, 2, 4: sprites, terrain or particles alone (0: just the clear).
BENCHMARK(BM_OffscreenMatchFrame)->Arg(7)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NullBackendFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
