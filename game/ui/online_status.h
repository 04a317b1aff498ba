#pragma once
#include <string>

#include "engine/core/component.h"

namespace vt {

class Text;

/// The line under the main menu that says whether the game is signed in to its backend (with
/// the player's country) or playing offline; it also puts up a connection error that was held
/// back during a match once the menus are free.
class OnlineStatus : public Component {
 public:
  enum class State { Offline, Unreachable, NotSignedIn, Online };

  Node* line = nullptr;
  Text* text = nullptr;

  static State Current();
  void Update() override;

 private:
  State shown_ = State::Offline;
  std::string shownCountry_;
  bool drawn_ = false;
};

}  // namespace vt
