#pragma once
#include <array>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/ui/menu_controller.h"

namespace vt {

class Button;
class Sprite;
class Image;
class Layout;
class Text;

/// One achievement as the list shows it: how far the player is towards it.
struct AchievementProgress {
  AchievementID id = AchievementID::None;
  bool unlocked = false;
  int have = 0, need = 1;
  std::string infoTerm;  ///< the description's term
  std::string infoParameter, infoValue;
};

/// Every achievement with its progress, a page of rows at a time; unlocked ones are marked.
class AchievementsMenu : public Menu<AchievementsMenu> {
 public:
  static constexpr int kRows = 6;
  struct Row {
    Node* node = nullptr;
    Image* icon = nullptr;
    Text* name = nullptr;
    Text* info = nullptr;
    Image* fill = nullptr;
    Text* progress = nullptr;
  };
  std::array<Row, kRows> rows;
  Text* summaryText = nullptr;
  Text* pageText = nullptr;
  Button* previousButton = nullptr;
  Button* nextButton = nullptr;
  int page = 0;

  /// The progress of every achievement of the configuration, in the order of the list.
  static std::vector<AchievementProgress> Progress();

  /// Shows the screen over the menus (the side menu's button).
  static void Open() { MenuController::ShowMenu<AchievementsMenu>(); }

  void Bind(const Layout& layout);
  void OnEnable() override;
  void Refresh();
  void Turn(int pages);

 private:
  std::vector<AchievementProgress> shown_;
  Sprite* unlockedSprite_ = nullptr;
  Sprite* lockedSprite_ = nullptr;
};

}  // namespace vt
