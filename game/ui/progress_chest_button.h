#pragma once
#include <string>

#include "engine/math/vec2.h"
#include "engine/core/component.h"
#include "game/core/enums.h"

namespace vt {

class Button;
class CountText;
class Image;
class Layout;
class Node;
class RectTransform;
class Text;

/// A progress chest of the main menu: a bar filling towards the next progression chest that,
/// once full, turns into an openable chest that shakes and glints; pressing it then opens the
/// chest in the chest popup.
class ProgressChestButton : public Component {
 public:
  float sheenAnimationInterval = 5;
  float shakeAnimationTime = 1;
  float shakeAnimationInterval = 5;
  bool openable = false;
  ChestProgressionType type = ChestProgressionType::Pvp;
  Button* button = nullptr;
  Image* chestImage = nullptr;
  Image* progressImage = nullptr;
  Node* progressFull = nullptr;
  CountText* progressText = nullptr;
  RectTransform* starAnimationTarget = nullptr;
  Node* openableSheen = nullptr;
  Node* openableIcon = nullptr;
  Text* openableText = nullptr;
  Vec2 sheenOriginalPosition{-200, 25};
  /// Stars flying towards this chest that have not landed yet.
  int starsInFlight = 0;

  /// Binds the chest named `path` in `layout` ("Arena Chest", its face "Arena Chest Button").
  void Bind(const Layout& layout, const std::string& path, ChestProgressionType kind);
  /// The bar's fill (0…1 and beyond); at 1 the chest becomes openable.
  void SetProgress(float fill);
  void SetOpenable(bool value);
  /// Shows the next chest and its stored progress.
  void Refresh();
  /// Shows `progress` points of those needed (stars landing count it on).
  void ShowProgress(int progress);
  /// Opens the chest when it is full (its button).
  void TryOpen();

  void OnEnable() override;

 private:
  void StartRoutines();
  Routine ShakeRoutine();
  Routine SheenRoutine();
  bool routinesRunning_ = false;
};

}  // namespace vt
