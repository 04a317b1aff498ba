/*
 * Plays the reveal of an unlocked card. Init fills in the picture and texts, shrinks them to
 * nothing and starts a routine that pops in card, header and footer in turn; FinishAnimation sets
 * their final state, whether the routine ran out or was cut short. The first tap ends the
 * animation and the next one closes the popup, which then informs the chest popup. Bind must come
 * first, as it records where header and footer come to rest.
 */
#include "game/ui/new_card_popup.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/math/ease.h"
#include "engine/math/mathf.h"
#include "engine/platform/localisation.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/audio/audio_map.h"
#include "game/ui/chest_popup.h"
#include "game/ui/tap.h"

namespace vt {

namespace {
constexpr float kPopSeconds = 0.33f;
constexpr float kFadeSeconds = 0.1f;
// Turns of the shine behind the card, degrees per second.
constexpr float kShineSpin = 12;

Vec2 PositionOf(Node* n) { return n->GetComponent<RectTransform>()->AnchoredPosition(); }
void SetPosition(Node* n, Vec2 p) { n->GetComponent<RectTransform>()->SetAnchoredPosition(p); }
// Writes the whole colour, so a tint set on the graphic turns white.
void SetAlpha(Graphic* g, float a) { g->color = {1, 1, 1, a}; }
}  // namespace

void NewCardPopup::Bind(const Layout& layout) {
  cardImage = layout.Get<Image>("New Card Image");
  headerText = layout.Get<Text>("Header");
  footerText = layout.Get<Text>("Footer");
  shine = layout.Find("Shine");
  backgrounds[0] = layout.Find("Backgrounds/Common");
  backgrounds[1] = layout.Find("Backgrounds/Rare");
  backgrounds[2] = layout.Find("Backgrounds/Epic");
  // Read before Init moves both texts to the origin, or the resting places would be lost.
  headerOriginalPos = PositionOf(headerText->GetNode());
  footerOriginalPos = PositionOf(footerText->GetNode());
}

// Update ignores taps in this frame, so the tap that opened the popup does not also skip the
// animation.
void NewCardPopup::OnEnable() { shownFrame_ = Time::frameCount; }

void NewCardPopup::Init(const Collectible& c) {
  // Routines of an earlier card would go on moving the same nodes.
  StopAllRoutines();
  // Only the address is kept, so the collectible must outlive its use here.
  card = &c;
  if (c.cardType == CardType::TankCard) cardImage->sprite = Sprite::Load(c.fullSprite);
  animationDone = false;
  cardImage->GetNode()->SetLocalScale({0, 0, 1});
  headerText->GetNode()->SetLocalScale({0, 0, 1});
  SetPosition(headerText->GetNode(), {0, 0});
  headerText->text = Localisation::Get(c.name);
  footerText->GetNode()->SetLocalScale({0, 0, 1});
  SetPosition(footerText->GetNode(), {0, 0});
  footerText->text = Localisation::Get("UnlockedNewTank");
  // The rarity's value is the index, so at most one background is active.
  for (int r = 0; r < 3; ++r) backgrounds[r]->SetActive(r == static_cast<int>(c.rarity));
  shine->SetActive(true);
  StartRoutine(AnimationRoutine());
}

// Scale and position follow the easing curve over the full time, while the fade is linear and done
// after kFadeSeconds: at 0.05 s the alpha is 0.5. Equal from and to, as for the card, make the
// node grow in place.
Routine NewCardPopup::PopIn(Node* node, Graphic* graphic, Vec2 from, Vec2 to, float seconds) {
  for (float t = 0; t < seconds; t += Time::deltaTime) {
    const float k = Ease::Evaluate(EaseType::InExpo, t / seconds);
    SetAlpha(graphic, Mathf::Clamp01(t / kFadeSeconds));
    node->SetLocalScale({k, k, 1});
    SetPosition(node, from + (to - from) * k);
    co_await Wait::NextFrame();
  }
  // The loop ends without drawing the curve's last point, so the exact end state is set here.
  Rest(node, graphic, to);
}

void NewCardPopup::Rest(Node* node, Graphic* graphic, Vec2 position) {
  node->SetLocalScale({1, 1, 1});
  SetAlpha(graphic, 1);
  SetPosition(node, position);
}

// Card, header and footer start at about 0, 0.1 and 0.2 s and overlap; the last wait lets the
// footer finish at about 0.53 s.
Routine NewCardPopup::AnimationRoutine() {
  AudioMap::PlayClipAt("newTankReveal", {}, AudioMap::UI());
  const Vec2 cardPos = PositionOf(cardImage->GetNode());
  StartRoutine(PopIn(cardImage->GetNode(), cardImage, cardPos, cardPos, kPopSeconds));
  co_await Wait::Seconds(kFadeSeconds);
  StartRoutine(PopIn(headerText->GetNode(), headerText, {0, 0}, headerOriginalPos, kPopSeconds));
  co_await Wait::Seconds(kFadeSeconds);
  StartRoutine(PopIn(footerText->GetNode(), footerText, {0, 0}, footerOriginalPos, kPopSeconds));
  co_await Wait::Seconds(kPopSeconds);
  FinishAnimation();
}

void NewCardPopup::FinishAnimation() {
  // Stopped first, since a PopIn still running would overwrite the final state on its next frame.
  StopAllRoutines();
  Rest(cardImage->GetNode(), cardImage, PositionOf(cardImage->GetNode()));
  Rest(headerText->GetNode(), headerText, headerOriginalPos);
  Rest(footerText->GetNode(), footerText, footerOriginalPos);
  animationDone = true;
}

void NewCardPopup::Update() {
  // Unscaled time keeps the shine turning when game time is slowed or stopped; at 12 degrees per
  // second a full turn takes 30 s.
  shine->SetLocalEulerAngles({0, 0, shine->LocalEulerAngles().z + kShineSpin * Time::unscaledDeltaTime});
  if (!Tap::ReleasedThisFrame() || Time::frameCount == shownFrame_) return;
  if (animationDone) MenuController::HideMenu<NewCardPopup>();
  else FinishAnimation();
}

void NewCardPopup::OnDisable() {
  // Covers a popup hidden in mid-animation, for example by the back key, so the nodes are not left
  // half grown.
  if (!animationDone) FinishAnimation();
  lastClosedFrame = Time::frameCount;
  shine->SetActive(false);
  if (ChestPopup* chest = MenuController::GetMenu<ChestPopup>()) chest->OnNewCardRewarded();
}

}  // namespace vt
