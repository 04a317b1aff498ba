#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Layout;
class Node;

/// "May the game remind you of ready chests?": the answer goes to the notifications.
class NotificationPopup : public Menu<NotificationPopup> {
 public:
  Button* registerForNotificationsButton = nullptr;
  Button* dontRegisterForNotificationsButton = nullptr;
  /// Raised with the player's answer (the notifications register on it). The answer is kept
  /// in the device settings ("notificationsAllowed") either way.
  static inline Event<bool> answered;

  static bool HasAnswered();
  void Bind(const Layout& layout);

 private:
  static void Answer(bool allow);
};

/// What changed in this version (shown by the version check); OK closes it.
class WhatsNewPopup : public Menu<WhatsNewPopup> {
 public:
  Button* okButton = nullptr;
  void Bind(const Layout& layout);
};

/// About the game: how to play on the desktop and where the data lives.
class InfoPopup : public Menu<InfoPopup> {
 public:
  void Bind(const Layout& layout);
};

/// A plain message that the entry needs the network; closes like any menu.
class NeedToBeOnlineNotice : public Menu<NeedToBeOnlineNotice> {
 public:
  void Bind(const Layout& layout);
};

/// A button that opens the information popup; the main menu steps aside while it shows.
class InfoButton : public Component {
 public:
  Button* button = nullptr;
  Node* speechBubble = nullptr;
  bool open = false;
  bool buttonClicked = false;
  void Start() override;
  void OnEnable() override;
};

}  // namespace vt
