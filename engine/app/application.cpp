/*
 * Runs each frame as a loop of fixed steps followed by one pass at the frame's own rate, calling
 * the world and the added systems in turn. Both parts share the static Time fields, which hold
 * step values inside the loop and frame values after it, so the order of these writes matters to
 * whatever reads the clock. Pausing cuts a frame down to input alone.
 */
#include "engine/app/application.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace vt {
namespace {
std::atomic<bool> gTerminationAsked = false;
// Only sets an atomic flag, because a signal can interrupt any code; Tick does the real work of
// quitting later.
void AskToQuit(int) { gTerminationAsked = true; }
}  // namespace

void Application::QuitOnTerminationSignals() {
  gTerminationAsked = false;
  std::signal(SIGINT, AskToQuit);
  std::signal(SIGTERM, AskToQuit);
}

Application::Application() {
  Time::Reset();
  world_ = std::make_unique<World>();
  current_ = this;
}

Application::~Application() {
  // The world is destroyed while Current() still returns this application, for teardown code that
  // asks for it.
  world_.reset();
  if (current_ == this) current_ = nullptr;
}

void Application::AddSystem(EngineSystem* system) { systems_.push_back(system); }

void Application::RemoveSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Application::Tick(float unscaledDelta) {
  // The exchange clears the flag, so one signal is handled once. It comes before the pause check,
  // so a paused application can still be stopped.
  if (gTerminationAsked.exchange(false)) {
    Log::Info("asked to stop; quitting");
    Quit();
  }
  if (paused_) {
    for (auto* s : systems_) s->ProcessInput();
    return;
  }
  World& w = *world_;
  ++Time::frameCount;
  Time::unscaledDeltaTime = unscaledDelta;
  Time::unscaledTime += unscaledDelta;
  float scaled = unscaledDelta * Time::timeScale;
  w.RunPendingStarts();

  accumulator_ += scaled;
  int steps = 0;
  // The steps overwrite Time::time with the fixed clock, so the frame's start is saved here.
  const double frameTime = Time::time;
  // With a fixed step of 0.02, a scaled frame of 0.05 takes two steps and leaves about 0.01 for
  // the next frame.
  while (accumulator_ >= Time::fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
    accumulator_ -= Time::fixedDeltaTime;
    ++steps;
    Time::deltaTime = Time::fixedDeltaTime;
    Time::fixedTime += Time::fixedDeltaTime;
    Time::time = Time::fixedTime;
    w.RunFixedUpdate();
    for (auto* s : systems_) s->StepPhysics(Time::fixedDeltaTime);
    ++Time::fixedStepCount;
    for (auto* s : systems_) s->DispatchContacts();
    w.Routines().ResumeAfterFixedStep();
    w.RunPendingStarts();
  }
  // Catch-up is capped; what could not be stepped is dropped rather than carried forward.
  if (steps == kMaxFixedStepsPerFrame && accumulator_ >= Time::fixedDeltaTime)
    accumulator_ = std::fmod(accumulator_, static_cast<double>(Time::fixedDeltaTime));
  fixedStepsLastFrame_ = steps;

  Time::deltaTime = scaled;
  Time::time = frameTime + scaled;
  for (auto* s : systems_) s->ProcessInput();
  w.RunPendingStarts();
  w.RunUpdate();
  w.Routines().ResumeFramePass();
  w.RunLateUpdate();
  for (auto* s : systems_) s->Render();
  w.Routines().ResumeEndOfFrame();
  w.EndFrame();
  for (auto* s : systems_) s->AfterFrame();
}

void Application::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  for (auto* s : systems_) s->OnApplicationPause(paused);
  world_->RunApplicationPause(paused);
}

void Application::Quit() {
  // Repeated requests return here, so components hear of the quit once.
  if (quitRequested_) return;
  quitRequested_ = true;
  world_->RunApplicationQuit();
}

}  // namespace vt
