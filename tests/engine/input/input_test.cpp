/*
 * Drives keyboard, gamepad and pointer input through injected events and checks what the game
 * would read. An injected event takes effect only when Frame ticks the application, so the tests
 * inject, tick and then read. Input is static state shared by all the tests, which is why the
 * fixture resets both events and bindings before and after each one.
 */
#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

namespace vt {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Input::ResetBindings();
    app_.AddSystem(&system_);
  }
  void TearDown() override {
    Input::Reset();
    Input::ResetBindings();
  }
  void Frame() { app_.Tick(1.f / 60); }
  Application app_;
  InputSystem system_{false};
};

TEST_F(InputTest, KeysAreHeldAndChangeOncePerFrame) {
  Input::InjectKey(Key::Space, true);
  EXPECT_FALSE(Input::GetKey(Key::Space));  // applied with the next frame's input
  Frame();
  EXPECT_TRUE(Input::GetKey(Key::Space));
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  // Space is one of the default keys for Fire, so the action goes down in the same frame as the
  // key.
  EXPECT_TRUE(Input::GetActionDown("Fire"));
  Frame();
  EXPECT_TRUE(Input::GetKey(Key::Space));
  EXPECT_FALSE(Input::GetKeyDown(Key::Space));
  Input::InjectKey(Key::Space, true);  // a repeat of a held key is no new press
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::Space));
  Input::InjectKey(Key::Space, false);
  Frame();
  EXPECT_FALSE(Input::GetKey(Key::Space));
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(Key::Space));
}

TEST_F(InputTest, BackKeyIsEscapeOrTheAndroidBackKey) {
  for (Key k : {Key::Escape, Key::AndroidBack}) {
    Input::InjectKey(k, true);
    Frame();
    EXPECT_TRUE(Input::BackKeyDown());
    // The release gets its own frame so that the next key in the loop starts with nothing held.
    Input::InjectKey(k, false);
    Frame();
    EXPECT_FALSE(Input::BackKeyDown());
  }
  Input::InjectKey(Key::P, true);
  Frame();
  EXPECT_FALSE(Input::BackKeyDown());
}

TEST_F(InputTest, BindingsCanBeOverriddenFromSettings) {
  EXPECT_EQ(Input::Binding("Left"), (std::vector<Key>{Key::A, Key::Left}));
  LogCapture log;
  // A listed action has its keys replaced, not extended, so Fire loses Space. The unknown name is
  // logged and skipped while Return beside it still counts.
  EXPECT_TRUE(Input::LoadBindings(R"({"Fire": ["Return", "Nope"], "Booster": ["F"]})"));
  EXPECT_EQ(Input::Binding("Fire"), (std::vector<Key>{Key::Return}));
  EXPECT_TRUE(log.Contains("Nope"));
  Input::InjectKey(Key::F, true);
  Frame();
  EXPECT_TRUE(Input::GetAction("Booster"));
  // The controller keeps its buttons whatever the keyboard is bound to.
  Input::InjectKey(Key::GamepadA, true);
  Frame();
  EXPECT_TRUE(Input::GetAction("Fire"));
  Input::InjectKey(Key::GamepadA, false);
  // Text that does not parse returns false and leaves the bindings from the earlier load in place.
  EXPECT_FALSE(Input::LoadBindings("{not json"));
  EXPECT_EQ(Input::Binding("Fire"), (std::vector<Key>{Key::Return}));
  EXPECT_TRUE(Input::Binding("NoSuchAction").empty());
  EXPECT_EQ(KeyFromName(KeyName(Key::F11)), Key::F11);
  EXPECT_EQ(KeyFromName(KeyName(Key::GamepadRightTrigger)), Key::GamepadRightTrigger);
}

TEST_F(InputTest, PointersReportPressMoveAndReleaseInOrder) {
  // A tap inside one frame is both down and up.
  Input::InjectTap({100, 200});
  Frame();
  const Pointer* mouse = Input::FindPointer(Input::kMouseId);
  ASSERT_NE(mouse, nullptr);
  EXPECT_TRUE(mouse->down);
  EXPECT_TRUE(mouse->up);
  // down and up tell what happened during the frame, pressed tells the state at its end, so a full
  // tap leaves it false.
  EXPECT_FALSE(mouse->pressed);
  ASSERT_EQ(Input::PointerEvents().size(), 2u);
  EXPECT_EQ(Input::PointerEvents()[0].type, PointerEvent::Type::Down);
  EXPECT_EQ(Input::PointerEvents()[1].type, PointerEvent::Type::Up);
  // Two fingers at once; one drags.
  Input::InjectPointer(0, {10, 10}, true);
  Input::InjectPointer(1, {500, 300}, true);
  Frame();
  // The mouse entry from the tap plus fingers 0 and 1.
  EXPECT_EQ(Input::PointerCount(), 3);
  // Pressed again while already down counts as a move: delta is (540-500, 330-300) = (40, 30), and
  // the press position stays at the start.
  Input::InjectPointer(1, {540, 330}, true);
  Frame();
  const Pointer* f1 = Input::FindPointer(1);
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(f1->delta, (Vec2{40, 30}));
  EXPECT_EQ(f1->pressPosition, (Vec2{500, 300}));
  EXPECT_TRUE(f1->pressed);
  EXPECT_FALSE(f1->down);
  Input::InjectPointer(1, {540, 330}, false);
  Input::InjectPointer(0, {10, 10}, false);
  Frame();
  // A lifted finger is kept for one frame so its up flag can be read, then the next frame drops
  // it.
  EXPECT_TRUE(Input::FindPointer(1)->up);
  Frame();
  // Lifted fingers are forgotten; the mouse stays.
  EXPECT_EQ(Input::FindPointer(1), nullptr);
  EXPECT_EQ(Input::PointerCount(), 1);
}

}  // namespace
}  // namespace vt
