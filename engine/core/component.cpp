/*
 * Passes a component's enabled state and routines on to the current World. Handles of routines
 * still running after their first stretch stay in routines_ so StopAllRoutines can reach them;
 * without a world the flag still changes, but no routine starts.
 */
#include "engine/core/component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/world.h"

namespace vt {

Component::~Component() = default;

bool Component::IsActiveAndEnabled() const {
  return enabled_ && node_ && node_->ActiveInHierarchy() && !destroyRequested_;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World* w = World::Current();
  // On an inactive node only the flag changes; Node::UpdateActiveInHierarchy reads it once the
  // node becomes active.
  if (!w || !node_ || !node_->ActiveInHierarchy()) return;
  if (enabled)
    w->ComponentActivated(this);
  else
    w->ComponentDeactivated(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  World* w = World::Current();
  if (!w || !IsActiveAndEnabled()) {
    Log::Warn("routine not started: '{}' is inactive", node_ ? node_->Name() : std::string("?"));
    return {};
  }
  // Forget finished routines now and then, so long-lived components don't grow the list.
  if (routines_.size() >= 16) {
    auto& s = w->Routines();
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [&](auto h) { return !s.IsRunning(h); }),
                    routines_.end());
  }
  RoutineHandle h = w->Routines().Start(std::move(routine), this);
  // A routine that ended before its first wait needs no tracking.
  if (w->Routines().IsRunning(h)) routines_.push_back(h);
  return h;
}

void Component::StopRoutine(RoutineHandle handle) {
  if (World* w = World::Current()) w->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
  World* w = World::Current();
  // Taken out first, so a routine started while these are being stopped lands in a separate list
  // and cannot disturb the loop.
  auto handles = std::move(routines_);
  routines_.clear();
  if (!w) return;
  for (auto h : handles) w->Routines().Stop(h);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
  World* w = World::Current();
  return w && w->Routines().IsRunning(handle);
}

}  // namespace vt
