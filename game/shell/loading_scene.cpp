// The "Loading" scene: the full-screen overlay with the game's logo, the progress bar and the
// captions of the loading pass.
#include "engine/core/node.h"
#include "engine/core/world.h"
#include "engine/platform/localisation.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/shell/loading_screen.h"
#include "engine/ui/ui_build.h"

namespace vt {

namespace {
const Color kNight = Color::Bytes(24, 28, 44);
const Color kOutline = Color::Bytes(12, 12, 20);
const Color kGold = Color::Bytes(255, 196, 61);
const Color kOlive = Color::Bytes(94, 122, 62);

void BuildLoading(Scene& scene) {
  Node* root = Node::Create("Loading", scene);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = 1000;  // over every menu
  root->AddComponent<RectTransform>()->Stretch();
  auto* screen = root->AddComponent<LoadingScreen>();

  RectTransform* overlay = UiBuild::Stretch(root, "Overlay");
  screen->canvasGroup = overlay->GetNode()->AddComponent<CanvasGroup>();
  auto* bg = overlay->GetNode()->AddComponent<Image>();
  bg->color = kNight;
  // Ground stripe and horizon, so the overlay reads as the game and not a blank screen.
  UiBuild::Panel(overlay->GetNode(), "Horizon", {0.5f, 0}, {0, 150}, {1280, 300}, Color::Bytes(36, 44, 66));
  UiBuild::Panel(overlay->GetNode(), "Ground", {0.5f, 0}, {0, 40}, {1280, 80}, kOlive);
  UiBuild::Panel(overlay->GetNode(), "Ground Edge", {0.5f, 0}, {0, 82}, {1280, 6}, kOutline);

  // The logo: a badge with the name in it; its parts are reset to native size on every pass.
  Node* logo = UiBuild::Panel(overlay->GetNode(), "Logo", {0.5f, 0.5f}, {0, 120}, {640, 170}, kOutline, 40)->GetNode();
  screen->logos.push_back(logo->GetComponent<Image>());
  Image* inner = UiBuild::Panel(logo, "Logo Face", {0.5f, 0.5f}, {0, 0}, {620, 150}, kGold, 34);
  UiBuild::Label(inner->GetNode(), "Title", "VANTORRA", 96, kOutline);

  // Progress bar: a dark base and the fill over it.
  Image* barBase = UiBuild::Panel(overlay->GetNode(), "Progress Base", {0.5f, 0.5f}, {0, -90}, {560, 36}, kOutline, 18);
  Image* fill = UiBuild::Panel(barBase->GetNode(), "Progress Fill", {0.5f, 0.5f}, {0, 0}, {548, 24}, kGold, 0);
  fill->fillAmount = 0;
  screen->loadingProgressImage = fill;

  auto caption = [&](const char* name, const std::string& text) {
    RectTransform* rt = UiBuild::Rect(overlay->GetNode(), name, {0.5f, 0.5f}, {0, -150}, {900, 60});
    UiBuild::Label(rt->GetNode(), "Text", text, 40, Color::White());
    return rt->GetNode();
  };
  screen->loadingText = caption("Loading Text", Localisation::Get("Loading"));
  screen->waitingForOpponentText = caption("Waiting For Opponent Text", Localisation::Get("WaitingForOpponent"));
  screen->waitingForPlayersText = caption("Waiting For Players Text", Localisation::Get("WaitingForPlayers"));
  screen->cancelWaitingForOpponentButton = UiBuild::TextButton(
      overlay->GetNode(), "Cancel Button", Localisation::Get("Cancel"), {0.5f, 0.5f}, {0, -240}, {260, 72},
      Color::Bytes(196, 64, 52));
  screen->cancelWaitingForOpponentButton->GetNode()->SetActive(false);
  screen->waitingForOpponentText->SetActive(false);
  screen->waitingForPlayersText->SetActive(false);
}
}  // namespace

void LoadingScreen::RegisterScene(World& world) { world.RegisterScene("Loading", BuildLoading); }

}  // namespace vt
