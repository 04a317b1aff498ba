/*
 * Holds the one shared MatchShell, a silent default until Set installs another; null brings back a
 * fresh default.
 */
#include "game/match/match_shell.h"

namespace vt {

namespace {
std::shared_ptr<MatchShell>& Current() {
  static std::shared_ptr<MatchShell> shell = std::make_shared<MatchShell>();
  return shell;
}
}  // namespace

MatchShell& MatchShell::Get() { return *Current(); }
void MatchShell::Set(std::shared_ptr<MatchShell> shell) { Current() = shell ? std::move(shell) : std::make_shared<MatchShell>(); }

}  // namespace vt
