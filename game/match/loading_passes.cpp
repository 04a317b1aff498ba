/*
 * Holds the one shared LoadingPasses, whose default coroutines finish as soon as they run, so
 * awaiting them holds nothing up.
 */
#include "game/match/loading_passes.h"

namespace vt {

namespace {
std::shared_ptr<LoadingPasses>& Current() {
  static std::shared_ptr<LoadingPasses> passes = std::make_shared<LoadingPasses>();
  return passes;
}
}  // namespace

Routine LoadingPasses::FadeIn() { co_return; }
Routine LoadingPasses::FadeOut() { co_return; }
Routine LoadingPasses::LoadMenu() { co_return; }

LoadingPasses& LoadingPasses::Get() { return *Current(); }
void LoadingPasses::Set(std::shared_ptr<LoadingPasses> passes) {
  // Null puts back a fresh default, so Get has an object to return.
  Current() = passes ? std::move(passes) : std::make_shared<LoadingPasses>();
}

}  // namespace vt
