#pragma once
#include <array>

#include "game/core/enums.h"
#include "game/ui/menu_controller.h"
#include "game/wire/platform_records.h"

namespace vt {

class Button;
class Layout;
class Text;

/// The leaderboards of the levels, of boss rush and of the adventure: the best players of the
/// chosen board from the backend, the player's own row highlighted (and below the list when
/// they are not among the best).
class LeaderboardsMenu : public Menu<LeaderboardsMenu> {
 public:
  static constexpr int kBoards = 7;
  static constexpr int kRows = 8;
  struct Row {
    Node* node = nullptr;
    Node* highlight = nullptr;
    Text* rank = nullptr;
    Text* name = nullptr;
    Text* score = nullptr;
  };
  std::array<Button*, kBoards> tabs{};
  std::array<Node*, kBoards> tabMarks{};
  std::array<Row, kRows> rows;
  Row own;
  Text* boardText = nullptr;
  Text* statusText = nullptr;
  LeaderboardID board = LeaderboardID::Adventure;

  /// Shows the screen over the menus (the side menu's button).
  static void Open() { MenuController::ShowMenu<LeaderboardsMenu>(); }

  void Bind(const Layout& layout);
  void OnEnable() override;
  /// Shows that board and asks the backend for it.
  void Select(LeaderboardID id);
  void Show(bool ok, const std::vector<LeaderboardRow>& list, const std::optional<LeaderboardRow>& player);

 private:
  static void Fill(Row& row, const LeaderboardRow& line);
  int request_ = 0;  // answers to an earlier choice are dropped
};

}  // namespace vt
