/*
 * Small behaviours that each act on their own node, by frame, on enable or at start, and share no
 * state with one another. The two swinging ones, ConstantScale and PingPongRotation, run a timer
 * from 0 to 2 and fold it with PingPong, so the first half goes out and the second comes back.
 * Some follow game time and others unscaled time, which decides whether they go on during a pause.
 */
#include "game/match/scene_utilities.h"

#include <SDL2/SDL_platform.h>

#include <cmath>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/math/mat3.h"
#include "engine/math/mathf.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace vt {

void ConstantRotation::Update() {
  const float dt = useUnscaled ? Time::unscaledDeltaTime : Time::deltaTime;
  Node* node = GetNode();
  // The turn is composed as matrices instead of adding angles per axis. At 90 degrees per second,
  // speed 2 and a frame of 0.1 seconds it is 18 degrees.
  const Mat3 turned = Mat3::FromEuler(node->LocalEulerAngles()) * Mat3::FromEuler(rotation * (dt * speed));
  node->SetLocalEulerAngles(turned.ToEuler());
}

void ConstantScale::Update() {
  t += Time::unscaledDeltaTime * speed;
  // Subtracting 2 instead of resetting to 0 keeps the overshoot: 2.1 becomes 0.1, and the motion
  // does not jump.
  if (t > 2) t -= 2;
  const float e = Ease::InOutCirc.Evaluate(Mathf::PingPong(t, 1));
  GetNode()->SetLocalScale(Vec3::Lerp(min, max, e));
}

void PingPongRotation::Awake() { world = GetNode()->LocalEulerAngles(); }

void PingPongRotation::Update() {
  time += Time::deltaTime;
  if (time > 2) time -= 2;
  const float e = Ease::InOutSine.Evaluate(Mathf::PingPong(time, 1));
  Node* node = GetNode();
  // With lockWorld each frame starts from the rotation stored in Awake, so the turns do not add
  // up.
  const Vec3 base = lockWorld ? world : node->LocalEulerAngles();
  const Mat3 r = Mat3::FromEuler(base) * Mat3::FromEuler(Vec3::Lerp(from, to, e));
  node->SetLocalEulerAngles(r.ToEuler());
}

void ScaleOnEnable::OnEnable() {
  Node* node = GetNode();
  // A tween left from an earlier enable would go on writing the scale against the new one, so it
  // is ended before the start scale is set.
  Tween::Kill(node);
  node->SetLocalScale(from);
  Tween::Scale(node, to, time, type);
}

void SetSortingLayer::Update() {
  if (auto* r = GetNode()->GetComponent<Renderer>()) {
    if (r->SortingLayerName() != sortingLayerName) r->SetSortingLayerName(sortingLayerName);
    r->sortingOrder = sortingOrder;
  }
}

Rect UISafeAreaHandler::SafeArea() {
  return {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
}

void UISafeAreaHandler::Update() {
  auto* rt = GetNode()->GetComponent<RectTransform>();
  Canvas* canvas = rt ? rt->GetCanvas() : nullptr;
  if (!rt || !canvas) return;
  // Anchors are fractions of the screen: the safe area over the canvas's size in pixels.
  const Vec2 pixels = canvas->CanvasToScreen(canvas->Size());
  // Guards the divisions below; the anchors keep their old values until the canvas has a size.
  if (pixels.x <= 0 || pixels.y <= 0) return;
  const Rect safe = SafeArea();
  rt->anchorMin = {safe.x / pixels.x, safe.y / pixels.y};
  rt->anchorMax = {(safe.x + safe.width) / pixels.x, (safe.y + safe.height) / pixels.y};
}

std::string DisableOnPlatform::CurrentPlatform() { return SDL_GetPlatform(); }

void DisableOnPlatform::Start() {
  // The name must match exactly, including case. An empty one leaves the node on everywhere.
  if (!platform.empty() && platform == CurrentPlatform()) GetNode()->SetActive(false);
}

}  // namespace vt
