/*
 * Drives a chest's progress bar and, once it is full, its shake and sheen loops. Progress flows
 * from Refresh through ShowProgress and SetProgress to SetOpenable, which starts the loops when
 * the chest becomes openable. Both loops run while openable holds, and routinesRunning_ keeps a
 * second pair from starting. Bind must come before the other calls, since they use the nodes it
 * looks up.
 */
#include "game/ui/progress_chest_button.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/save/player_data_manager.h"
#include "game/ui/chest_popup.h"
#include "game/ui/count_text.h"

namespace vt {

namespace {
constexpr float kSheenSeconds = 0.6f;
constexpr float kSheenTravel = 400;
void SetShown(Node* n, bool on) {
  if (n) n->SetActive(on);
}
}  // namespace

void ProgressChestButton::Bind(const Layout& layout, const std::string& path, ChestProgressionType kind) {
  type = kind;
  // "Arena Chest" gives "Arena Chest/Arena Chest Button"; the button and the chest picture sit on
  // the same node.
  const std::string face = path + "/" + path + " Button";
  button = layout.Get<Button>(face);
  chestImage = layout.Get<Image>(face);
  openableSheen = layout.Find(face + "/Sheen");
  openableIcon = layout.Find(path + "/Openable");
  openableText = layout.Get<Text>(path + "/Openable/Text");
  progressImage = layout.Get<Image>(path + "/Progress/Fill");
  progressFull = layout.Find(path + "/Progress/Full");
  progressText = layout.Get<Text>(path + "/Progress/Text")->GetNode()->AddComponent<CountText>();
  starAnimationTarget = layout.Get<RectTransform>(face + "/Star Target");
  sheenOriginalPosition = openableSheen->GetComponent<RectTransform>()->AnchoredPosition();
  button->onClick.Subscribe([this] { TryOpen(); });
}

void ProgressChestButton::OnEnable() {
  // Clearing the flag lets an openable chest start its loops afresh, and the sheen returns to its
  // rest position in case a sweep was cut short.
  routinesRunning_ = false;
  if (openableSheen) openableSheen->GetComponent<RectTransform>()->SetAnchoredPosition(sheenOriginalPosition);
  StartRoutines();
}

void ProgressChestButton::Refresh() {
  if (!PlayerDataManager::IsInitialized()) return;
  // The bar jumps to the stored total here, so stars still in flight no longer count.
  starsInFlight = 0;
  chestImage->sprite = Sprite::Load(PlayerDataManager::GetNextChest(type).sprite);
  ShowProgress(PlayerDataManager::GetChestProgress(type));
}

void ProgressChestButton::ShowProgress(int progress) {
  const int needed = PlayerDataManager::variables().GetChestPointsNeeded(type);
  progressText->Init(progress, needed);
  // 3 points of 10 give 0.3; a need of zero counts as full and avoids the division.
  SetProgress(needed > 0 ? static_cast<float>(progress) / static_cast<float>(needed) : 1.f);
}

void ProgressChestButton::SetProgress(float fill) {
  // Only the drawn bar is clamped: a fill of 1.2 draws as 1, and the raw value still makes the
  // chest openable.
  progressImage->fillAmount = Mathf::Clamp01(fill);
  progressImage->GetNode()->SetActive(fill < 1);
  SetOpenable(fill >= 1);
}

void ProgressChestButton::SetOpenable(bool value) {
  SetShown(progressFull, value);
  SetShown(openableIcon, value);
  // Rounding down keeps 99.6 % at "99%". The text is written before the early return, so it
  // follows the progress even when openable stays the same.
  if (PlayerDataManager::IsInitialized())
    openableText->text = std::to_string(static_cast<int>(std::floor(PlayerDataManager::GetChestProgressPercentage(type) * 100))) + "%";
  if (value == openable) return;
  openable = value;
  if (value && GetNode()->ActiveInHierarchy()) StartRoutines();
}

void ProgressChestButton::TryOpen() {
  if (!PlayerDataManager::IsReadyToOpenChest(type)) return;
  // Read before ChestOpened books the opening, so the popup gets the rarity of the chest that was
  // full.
  const Rarity rarity = PlayerDataManager::GetNextChestRarity(type);
  PlayerDataManager::ChestOpened(type);
  ChestPopup::Open(rarity, nullptr);
  Refresh();
}

void ProgressChestButton::StartRoutines() {
  if (!openable || routinesRunning_ || !GetNode()->ActiveInHierarchy()) return;
  routinesRunning_ = true;
  StartRoutine(ShakeRoutine());
  StartRoutine(SheenRoutine());
}

Routine ProgressChestButton::ShakeRoutine() {
  Node* chest = button->GetNode();
  // openable is tested only between rounds: a chest that stops being openable finishes its shake
  // and the pause after it.
  while (openable) {
    // One swing there and back takes 0.12 s (0.6 of PingPong's input times 0.2), so the default
    // one second holds about eight.
    for (float t = 0; t < shakeAnimationTime; t += Time::deltaTime) {
      // A triangle wave between −7° and +3.5°.
      chest->SetLocalEulerAngles({0, 0, (Mathf::PingPong(t / 0.2f, 0.3f) - 0.2f) * 35.f});
      co_await Wait::NextFrame();
    }
    chest->SetLocalEulerAngles({0, 0, 0});
    co_await Wait::Seconds(shakeAnimationInterval);
  }
  routinesRunning_ = false;
}

Routine ProgressChestButton::SheenRoutine() {
  auto* sheen = openableSheen->GetComponent<RectTransform>();
  while (openable) {
    for (float t = 0; t < kSheenSeconds; t += Time::deltaTime) {
      // Halfway, at 0.3 s, the sheen is 200 units right of its rest position.
      sheen->SetAnchoredPosition(sheenOriginalPosition + Vec2{kSheenTravel * t / kSheenSeconds, 0});
      co_await Wait::NextFrame();
    }
    sheen->SetAnchoredPosition(sheenOriginalPosition);
    co_await Wait::Seconds(sheenAnimationInterval);
  }
}

}  // namespace vt
