// The settings' own controls: the three-state switch, the player's key bindings and the text
// field that takes typing.
#include <unistd.h>

#include <vector>

#include "engine/app/application.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/paths.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/tween/tween.h"
#include "game/ui/animated_ui_element.h"
#include "game/ui/key_binding_settings.h"
#include "game/ui/toggle_button.h"

namespace vt {
namespace {

// Gives each test an application with an empty scene and a settings directory of its own. The
// process id in the directory name keeps test processes that run side by side from sharing stored
// settings.
class SettingsControls : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("vt_settings_controls_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The persistent path is redirected before the stored settings are deleted, so the order of
    // these two calls matters.
    Paths::SetPersistent(dir);
    DeviceSettings::DeleteAll();
    Input::Reset();
    Input::ResetBindings();
    app.GetWorld().CreateScene("Test");
  }
  // Input state and key bindings are static and outlive the fixture, so they are put back here or
  // a rebinding would leak into the next test.
  void TearDown() override {
    Input::Reset();
    Input::ResetBindings();
    std::filesystem::remove_all(dir);
  }
  // Opens a new input frame before the tick, so injected keys and text are seen by the components
  // updated in that tick.
  void Frame() {
    Input::BeginFrame();
    app.Tick(1.f / 60.f);
  }
  std::filesystem::path dir;
  Application app;
};

// Walks the switch through default, toggled, waiting and back to default. The test never hands the
// image or the button to the toggle, so the checks on them also show that it finds those on its
// own node.
TEST_F(SettingsControls, AToggleRunsTheCallbackOfItsStateAndNothingWhileWaiting) {
  Node* n = Node::Create("Switch");
  n->AddComponent<RectTransform>();
  auto* image = n->AddComponent<Image>();
  auto* button = n->AddComponent<Button>();
  Node* on = Node::Create("On", n);
  Node* off = Node::Create("Off", n);
  Node* wait = Node::Create("Wait", n);
  auto* group = n->AddComponent<CanvasGroup>();
  auto* t = n->AddComponent<ToggleButton>();
  t->rounded = true;
  t->setActiveWhenToggled = {on};
  t->setActiveWhenDefault = {off};
  t->setActiveWhenDisabled = {wait};
  t->lowerOpacityWhenDisabled = group;
  t->alphaWhenDisabled = 0.4f;
  std::vector<const char*> ran;
  t->SetOnClick(ButtonState::Default, [&] { ran.push_back("default"); });
  t->SetOnClick(ButtonState::Toggled, [&] { ran.push_back("toggled"); });

  t->SetToggled(false);
  // The state at the moment of the press picks the callback: this click runs the default one, and
  // the click after SetToggled(true) runs the toggled one.
  button->Click();
  t->SetToggled(true);
  EXPECT_TRUE(on->ActiveSelf());
  EXPECT_FALSE(off->ActiveSelf());
  EXPECT_NE(image->sprite, nullptr);
  button->Click();
  t->SetDisabled();
  EXPECT_FALSE(button->Click()) << "a waiting switch takes no press";
  // Calling the handler directly goes around the button's own refusal. The waiting state must
  // still run nothing, which the final list of two entries confirms.
  t->OnClick();
  EXPECT_TRUE(wait->ActiveSelf());
  EXPECT_FALSE(on->ActiveSelf());
  EXPECT_FALSE(off->ActiveSelf());
  EXPECT_FLOAT_EQ(group->alpha, 0.4f);
  // Leaving the waiting state has to undo all of it: the button takes presses again, the waiting
  // node is hidden and the opacity returns from 0.4 to 1.
  t->SetToggled(false);
  EXPECT_TRUE(button->interactable);
  EXPECT_FALSE(wait->ActiveSelf());
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  EXPECT_EQ(ran, (std::vector<const char*>{"default", "toggled"}));
}

// A new key takes the place of an action's first key and is removed from wherever else it was
// bound. Giving D to Fire therefore leaves Right with its arrow alone, and giving Right its own
// second key leaves that key once, not twice. Escape and F11 are refused and change nothing.
TEST_F(SettingsControls, ANewKeyReplacesTheFirstAndLeavesEveryOtherAction) {
  struct Case {
    const char* action;
    Key key;
    bool taken;
    std::vector<Key> left, right, fire;
  };
  // From the defaults: Left A/←, Right D/→, Fire Space.
  const Case cases[] = {
      {"Left", Key::J, true, {Key::J, Key::Left}, {Key::D, Key::Right}, {Key::Space}},
      {"Fire", Key::D, true, {Key::A, Key::Left}, {Key::Right}, {Key::D}},
      {"Right", Key::Right, true, {Key::A, Key::Left}, {Key::Right}, {Key::Space}},
      {"Fire", Key::Escape, false, {Key::A, Key::Left}, {Key::D, Key::Right}, {Key::Space}},
      {"Fire", Key::F11, false, {Key::A, Key::Left}, {Key::D, Key::Right}, {Key::Space}},
  };
  for (const Case& c : cases) {
    // Each case starts from the defaults, so its expected bindings do not depend on the cases
    // before it.
    KeyBindingSettings::ResetToDefaults();
    EXPECT_EQ(KeyBindingSettings::Rebind(c.action, c.key), c.taken) << c.action;
    EXPECT_EQ(Input::Binding("Left"), c.left) << c.action << " " << KeyName(c.key);
    EXPECT_EQ(Input::Binding("Right"), c.right) << c.action << " " << KeyName(c.key);
    EXPECT_EQ(Input::Binding("Fire"), c.fire) << c.action << " " << KeyName(c.key);
  }
  // What was stored comes back over the defaults, as at the next start.
  KeyBindingSettings::ResetToDefaults();
  KeyBindingSettings::Rebind("Booster", Key::N);
  // The three steps imitate a restart: drop the bindings in memory, read the settings again, then
  // lay the stored keys over the defaults. Without the reset, the check would pass on the binding
  // still in memory.
  Input::ResetBindings();
  DeviceSettings::Reload();
  KeyBindingSettings::ApplyStored();
  EXPECT_EQ(Input::Binding("Booster"), std::vector<Key>{Key::N});
  EXPECT_EQ(KeyBindingSettings::KeyNames("Left"), "A / Left");
}

// Follows text from injection through the focused field to the change event and the displayed
// text. The caret is part of what is displayed and not of the value reported to subscribers.
TEST_F(SettingsControls, AFocusedFieldTakesTypedTextAndBackspaceRemovesWholeCharacters) {
  Node* n = Node::Create("Field");
  n->AddComponent<RectTransform>();
  Node* textNode = Node::Create("Text", n);
  textNode->AddComponent<RectTransform>();
  auto* text = textNode->AddComponent<Text>();
  auto* field = n->AddComponent<InputField>();
  field->textComponent = text;
  std::vector<std::string> edits;
  field->onValueChanged.Subscribe([&](const std::string& s) { edits.push_back(s); });

  Input::InjectText("ignored");
  Frame();
  EXPECT_EQ(field->GetText(), "") << "an unfocused field takes nothing";
  field->Focus();
  EXPECT_TRUE(Input::TextInputActive());
  // The second character takes two bytes in UTF-8, so a backspace that removed a single byte would
  // leave a broken character behind instead of "J".
  Input::InjectText("Jü");
  Frame();
  Input::InjectKey(Key::Backspace, true);
  Frame();
  // The key is released and one more frame is run; the list of edits then proves that one press
  // removed one character.
  Input::InjectKey(Key::Backspace, false);
  Frame();
  EXPECT_EQ(edits, (std::vector<std::string>{"Jü", "J"}));
  // The bar is the caret, shown while the field has focus and gone again after Unfocus.
  EXPECT_EQ(text->text, "J|");
  field->Unfocus();
  EXPECT_FALSE(Input::TextInputActive());
  EXPECT_EQ(text->text, "J");
}

TEST_F(SettingsControls, AnAnimatedElementStopsWhereItIsOrFinishesAtRest) {
  Node* n = Node::Create("Popup");
  n->AddComponent<RectTransform>();
  auto* group = n->AddComponent<CanvasGroup>();
  auto* element = n->AddComponent<AnimatedUIElement>();
  // Scales the node to twice its size over one second, starting from whatever scale it has when
  // called.
  auto grow = [&] { return Tween::Scale(n, Vec3{2, 2, 1}, 1.f); };

  element->tweens.push_back(grow());
  Tween::Update(0.5f, 0.5f);
  // The value is recorded, not computed, so the test holds for any easing curve; the last check of
  // this part only asks that some growth took place.
  const float halfway = n->LocalScale().x;
  element->CancelAllTweens();
  // This second half would have brought a living tween to scale 2, so an unchanged scale proves
  // the cancel.
  Tween::Update(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(n->LocalScale().x, halfway) << "stopped where it stood";
  EXPECT_GT(halfway, 1.f);

  n->SetLocalScale({1, 1, 1});
  // No tween here touches the opacity, so its return to 1 must come from the finishing call
  // itself.
  group->alpha = 0.2f;
  element->tweens.push_back(grow());
  // Only a tenth of the second passes, so the end scale of 2 cannot have been reached by time
  // alone.
  Tween::Update(0.1f, 0.1f);
  element->CancellAllAndFinish();
  EXPECT_FLOAT_EQ(n->LocalScale().x, 2.f) << "at its end";
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  EXPECT_TRUE(element->tweens.empty());
}

}  // namespace
}  // namespace vt
