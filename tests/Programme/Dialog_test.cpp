/*
 * Drives the dialog system through a real screen root with scripted touches and a stopped game
 * clock. Each test opens dialogs through DialogController, lets them settle, taps a button or the
 * backdrop, and then reads the controller's dialogList and the children of DialogRoot. Dialogs
 * animate in and out and input is blocked for a moment after a tap, so tests settle before the
 * next tap. Static settings are shared between tests, so the fixture puts them back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <string>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Dialog/Dialog_Project.h"
#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "tests/support/TestWorld.h"

using namespace DialogSystem;
using RavikCommon::ButtonEx;
using RavikCommon::ViewController;

namespace {

class DialogTest : public Korvane::Testing::WorldTest {
 protected:
  // The order matters: classes are registered and the screen is sized before the root is created
  // from its prefab, and DialogController's instance is expected only once that root exists. The
  // English texts are loaded last, before any dialog is shown, because tests compare labels such
  // as "OK" and "Cancel".
  void SetUp() override {
    WorldTest::SetUp();
    Game::RegisterAllClasses();
    Engine::Screen::SetSize(1080, 1920);
    auto& input = Engine::InputSystem::Install(world());
    // The source is handed over as a unique_ptr, so script_ only borrows it and must not delete
    // it.
    script_ = &input.SetSource(std::make_unique<Engine::ScriptedInputSource>());
    input.SetEnhancedTouchEnabled(true);
    root_ = RavikCommon::ResourcesController::Create("UI/ScreenRoot");
    ASSERT_TRUE(root_);
    ASSERT_TRUE(DialogController::GetInstance());
    DialogSetting::DefaultButtonThemeIndex = 2;  // as start-up sets it
    Engine::Time::SetTimeScale(0);               // dialogs run on unscaled time
    std::ifstream in(Engine::Assets::ContentRoot() / "i2" / "en.json");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("en", text.str()));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  }
  // These values are static or global and outlive the test world. RestrictTarget in particular
  // would go on pointing at a button of a destroyed dialog and would affect taps in the next test.
  void TearDown() override {
    Engine::Time::SetTimeScale(1);
    DialogSetting::DefaultButtonThemeIndex = -1;
    RavikCommon::ButtonExBase::RestrictTarget = nullptr;
    Engine::Screen::SetSize(1920, 1080);
    WorldTest::TearDown();
  }
  Engine::Transform* DialogRoot() { return root_->transform()->Find("DialogRoot"); }
  Engine::GameObject* Block() { return root_->transform()->Find("DialogRoot/Block")->gameObject(); }
  // Taps the centre of an object, then lets the 0.3 s input block pass.
  void Tap(Engine::Transform* t) {
    // A failed ASSERT here leaves only Tap, not the test that called it.
    ASSERT_TRUE(t);
    auto c = Engine::WorldBounds(*static_cast<Engine::RectTransform*>(t)).center();
    // The touch is scheduled at the current poll count, so the single frame that follows picks it
    // up. Only that frame runs here; callers use Settle before they tap again.
    script_->At(script_->polls()).Tap(1, c);
    Frames(1);
  }
  void Settle() { Frames(30); }  // entrance and exit (0.25 s) and the input block (0.3 s)
  ButtonExBase* DialogButton(Dialog* d, int i) { return d->buttonList.at(i).get(); }
  std::vector<std::string> Children() {
    std::vector<std::string> out;
    for (int i = 0; i < DialogRoot()->childCount(); ++i) {
      auto* go = DialogRoot()->GetChild(i)->gameObject();
      // A destroyed object can stay in the hierarchy until its destruction is carried out; it is
      // listed as "gone" so that it can't pass for a live dialog.
      out.push_back(go->IsDestroyPending() ? "gone" : go->name());
    }
    return out;
  }

  Engine::ScriptedInputSource* script_ = nullptr;
  Engine::GameObject* root_ = nullptr;
};

TEST_F(DialogTest, ShortFormsTitleBodyAndExitButton) {
  // With only a body given, the dialog still gets one button, labelled "OK" and coloured by theme
  // 2, the default index set in SetUp.
  Dialog* ok = DialogController::Show("Body");
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->buttonList.size(), 1u);
  EXPECT_EQ(DialogButton(ok, 0)->Label()->text(), "OK");
  auto* project = dynamic_cast<Dialog_Project*>(ok);
  ASSERT_TRUE(project);
  auto brown = project->buttonThemeSettings.at(2);
  EXPECT_EQ(DialogButton(ok, 0)->GetComponent<Engine::Image>()->color(), brown.buttonColor);
  EXPECT_EQ(DialogButton(ok, 0)->Label()->color(), brown.labelColor);
  EXPECT_TRUE(ok->exitButton->gameObject()->activeSelf());
  EXPECT_FALSE(ok->titleText->gameObject()->activeSelf());
  EXPECT_TRUE(ok->contentText->gameObject()->activeSelf());

  // A button given by its text does not take the default theme, so its colour serves below as the
  // template's look.
  Dialog* plain = DialogController::Show("Body", "Go", {});
  EXPECT_NE(DialogButton(plain, 0)->GetComponent<Engine::Image>()->color(), brown.buttonColor);
  EXPECT_EQ(DialogButton(plain, 0)->Label()->text(), "Go");

  // A setting built without arguments has no button, and with the exit button off nothing is left
  // to show.
  DialogSetting bare;
  bare.haveExitButton = false;
  Dialog* empty = DialogController::Show(bare);
  EXPECT_FALSE(empty->titleText->gameObject()->activeSelf());
  EXPECT_FALSE(empty->contentText->gameObject()->activeSelf());
  EXPECT_FALSE(empty->exitButton->gameObject()->activeSelf());
  EXPECT_TRUE(empty->buttonList.empty());
  // An index outside the themes keeps the template's look.
  DialogSetting odd("x");
  odd.buttonList[0].themeIndex = 9;
  Dialog* outside = DialogController::Show(odd);
  EXPECT_EQ(DialogButton(outside, 0)->GetComponent<Engine::Image>()->color(),
            DialogButton(plain, 0)->GetComponent<Engine::Image>()->color());
}

TEST_F(DialogTest, ButtonsRunTheirActionThenCloseOrStay) {
  std::vector<std::string> log;
  DialogSetting setting("Title", "Body", {});
  // Starts from an empty list so that the indexes 0 and 1 used below are the two buttons added
  // here.
  setting.buttonList.clear();
  // The last argument, false, keeps the dialog open after the action; the "Close" button leaves it
  // out and closes.
  setting.AddButton("Stay", [&] { log.push_back("stay"); }, false);
  setting.AddButton("Close", [&] {
    log.push_back("close");
    EXPECT_EQ(DialogController::GetInstance()->dialogList.size(), 1u);  // still open while the action runs
  });
  Dialog* d = DialogController::Show(setting);
  // Read before any frame has run: the entrance starts from scale 0.
  EXPECT_EQ(d->transform()->localScale().x, 0.0f);
  Settle();
  EXPECT_NEAR(d->transform()->localScale().x, 1.0f, 1e-4);  // scaled in on unscaled time
  Tap(DialogButton(d, 0)->transform());
  Settle();
  EXPECT_EQ(log, (std::vector<std::string>{"stay"}));
  EXPECT_EQ(DialogController::GetInstance()->dialogList.size(), 1u);
  Tap(DialogButton(d, 1)->transform());
  // Tap ran just one frame, so the exit has begun but not ended. Even the button that was not
  // tapped must already be off, or a second tap could run its action during the exit.
  EXPECT_FALSE(DialogButton(d, 0)->interactable);  // input stops as the exit starts
  Settle();
  EXPECT_EQ(log, (std::vector<std::string>{"stay", "close"}));
  EXPECT_TRUE(DialogController::GetInstance()->dialogList.empty());
  EXPECT_FALSE(Block()->activeSelf());
}

TEST_F(DialogTest, BlockLiesBelowTheTopmostDialog) {
  Dialog* a = DialogController::Show("a");
  a->gameObject()->SetName("A");
  EXPECT_TRUE(Block()->activeSelf());
  EXPECT_EQ(Children(), (std::vector<std::string>{"Block", "A"}));
  Dialog* b = DialogController::Show("b");
  b->gameObject()->SetName("B");
  // The block moves up as dialogs open: it sits directly under B and so covers A, and it drops
  // back under A once B is gone.
  EXPECT_EQ(Children(), (std::vector<std::string>{"A", "Block", "B"}));
  DialogController::DismissLastOne();
  Settle();
  EXPECT_EQ(Children(), (std::vector<std::string>{"Block", "A"}));
  EXPECT_TRUE(Block()->activeSelf());
  // Dismissing one that is not listed does nothing; the last one hides the block.
  DialogController::Dismiss(b);
  DialogController::Dismiss(a);
  Settle();
  EXPECT_FALSE(Block()->activeSelf());
  DialogController::DismissLastOne();  // none open
}

// The dialog that asked for it is the one that closes, though another lies above it and the block
// has moved. The second tap must do nothing, because the request was used up by the first and
// `second` never made one.
TEST_F(DialogTest, BackdropTapClosesTheDialogThatEnabledItOnce) {
  DialogSetting tapToClose("first");
  tapToClose.canTapSpaceToClose = true;
  Dialog* first = DialogController::Show(tapToClose);
  Dialog* second = DialogController::Show("second");
  Settle();
  // The block lies below `second`; tap a corner of the screen, outside both dialogs.
  script_->At(script_->polls()).Tap(1, {20, 20});
  Frames(1);
  Settle();
  ASSERT_EQ(DialogController::GetInstance()->dialogList.size(), 1u);
  EXPECT_EQ(DialogController::GetInstance()->dialogList[0].get(), second);
  script_->At(script_->polls()).Tap(1, {20, 20});
  Frames(1);
  Settle();
  EXPECT_EQ(DialogController::GetInstance()->dialogList.size(), 1u);
  (void)first;
}

TEST_F(DialogTest, DismissAllWhileAnimatingOut) {
  DialogController::Show("a");
  DialogController::Show("b");
  Frames(2);
  // One dialog is now on its way out while the other is still listed. DismissAll has to cope with
  // both, and its second call with dialogs that are all leaving already.
  DialogController::DismissLastOne();
  Frames(1);
  DialogController::DismissAll();
  DialogController::DismissAll();
  Settle();
  EXPECT_TRUE(DialogController::GetInstance()->dialogList.empty());
  EXPECT_FALSE(Block()->activeSelf());
  // The one child left is the block, which is hidden but stays for the next dialog.
  EXPECT_EQ(DialogRoot()->childCount(), 1);
}

TEST_F(DialogTest, TutorialHookFocusesTheSecondButton) {
  // The hook needs a dialog with at least two buttons, since at(1) throws otherwise.
  Dialog_Project::TutorialSetupHook = [](Dialog_Project& d) {
    RavikCommon::ButtonExBase::RestrictTarget = d.buttonList.at(1).get();
  };
  int clicks[2] = {0, 0};
  DialogSetting setting;
  setting.AddButton("a", [&] { ++clicks[0]; });
  setting.AddButton("b", [&] { ++clicks[1]; });
  Dialog* d = DialogController::Show(setting);
  // Cleared straight after Show, yet the restriction holds below, so the hook must have run inside
  // Show. Left set, it would run for dialogs of later tests.
  Dialog_Project::TutorialSetupHook = nullptr;
  Settle();
  // This tap must be ignored. Had it counted, the dialog would have closed and the next tap would
  // find no button.
  Tap(DialogButton(d, 0)->transform());
  Settle();
  Tap(DialogButton(d, 1)->transform());
  Settle();
  EXPECT_EQ(clicks[0], 0);
  EXPECT_EQ(clicks[1], 1);
}

TEST_F(DialogTest, RedirectWarningWritesItsKeyAndOneSkipsIt) {
  // A stored skip flag from an earlier run would suppress the pop-up this test needs.
  Engine::PlayerPrefs::DeleteAll();
  int left = 0;
  ViewController::ShowRedirectPopUp([&] { ++left; });
  // A reference, not a copy, so the later checks see the list as it is then.
  auto& list = DialogController::GetInstance()->dialogList;
  ASSERT_EQ(list.size(), 1u);
  Dialog* d = list[0].get();
  EXPECT_EQ(d->titleText->text(), "Leave this page?");
  ASSERT_EQ(d->addOnContentRoot->childCount(), 2);
  auto* box = d->addOnContentRoot->GetChild(1)->gameObject()->GetComponent<DialogCheckBox>();
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isChecked());
  ASSERT_EQ(d->buttonList.size(), 2u);
  EXPECT_EQ(d->buttonList[0]->Label()->text(), "Cancel");
  EXPECT_EQ(d->buttonList[1]->Label()->text(), "Confirm");
  Settle();
  Tap(box->button->transform());
  // The fallback of -1 tells a key that was never written from one written as 0.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("SkipRedirectWarningPopUp", -1), 1);
  Settle();
  Tap(box->button->transform());
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("SkipRedirectWarningPopUp", -1), 0);
  Settle();
  // The third tap ticks the box again, so the flag is 1 when Confirm is pressed.
  Tap(box->button->transform());
  Settle();
  Tap(DialogButton(d, 1)->transform());
  Settle();
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(list.empty());
  // Opted out: the action runs at once and nothing is shown.
  ViewController::ShowRedirectPopUp([&] { ++left; });
  // No frame runs between the call and this check, so the action must have run inside the call.
  EXPECT_EQ(left, 2);
  EXPECT_TRUE(list.empty());
  // With the warning skipped, an empty action must be accepted too.
  ViewController::ShowRedirectPopUp({});
}

}  // namespace
