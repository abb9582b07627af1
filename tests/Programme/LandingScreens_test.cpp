/*
 * Opens the landing screen, the e-mail pop-ups and the download screen, presses their buttons in
 * code and checks labels, toasts, saved settings and the clipboard. Most screens go through Open,
 * which shows them as pop-ups; the scene test uses Show, because there the landing has to be the
 * current view. Preferences, user data, language and the platform layer are global, so they are
 * set before a screen opens and reads them. Animations and scene loading need frames to pass
 * before a result can be checked.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GamePref.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/BackgroundController.h"
#include "Programme/UI/QuickMessage_View.h"
#include "Programme/ViewController/Landing/AccountPopups.h"
#include "Programme/ViewController/Landing/DLC_View.h"
#include "Programme/ViewController/Landing/Landing_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Platform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/services/Analytics.h"
#include "tests/Programme/ScreenFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

namespace {

// Resets the platform layer on both sides of a test, inside the base fixture's own set-up and
// tear-down, so that clipboard contents and similar state do not carry over.
class LandingScreensTest : public Korvane::Testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Engine::Platform::Reset();
  }
  void TearDown() override {
    Engine::Platform::Reset();
    ScreenTest::TearDown();
  }
  // The text of the toast on screen, empty when none.
  std::string Toast() {
    auto* v = dynamic_cast<QuickMessage_View*>(ViewController::GetPopupView(ViewIdentifier::QuickMessage_View));
    // A toast that is already fading out can still be found by id, so a closing one counts as
    // none.
    return v && !v->isClosing() ? v->label->text() : std::string();
  }
  template <class V>
  V* Open(int id, std::any param = {}) {
    auto* v = dynamic_cast<V*>(ViewController::ShowPopupView(id, std::move(param), false));
    EXPECT_TRUE(v) << id;
    Frames(1);
    return v;
  }
};

// Needs no screen, as both functions work on plain strings. The address is checked before the
// password: with both empty, the refusal is about the address.
TEST(AccountInput, SpacesAreDroppedAndTheAddressNeedsAnAtAndADot) {
  struct Case {
    const char* email;
    const char* password;
    const char* refusal;
  } cases[] = {
      {"a b@c.d", "pw", ""},  // sent as "ab@c.d"
      {".@", "pw", ""},       // order and position are not looked at
      {"ab@cd", "pw", "UI/EmailFormatError"},
      {"ab.cd", "pw", "UI/EmailFormatError"},
      {"", "", "UI/EmailFormatError"},
      {"a@b.c", "   ", "UI/PasswordMissing"},
      {"a@b.c", "", "UI/PasswordMissing"},
  };
  for (const Case& c : cases) {
    // Spaces are removed before the check, as the check itself expects. That is how a password of
    // three spaces becomes empty and is refused as missing.
    const std::string email = AccountInput::WithoutSpaces(c.email);
    EXPECT_EQ(AccountInput::CheckEmailAndPassword(email, AccountInput::WithoutSpaces(c.password)), c.refusal)
        << c.email << " / '" << c.password << "'";
  }
  EXPECT_EQ(AccountInput::WithoutSpaces(" a b@c.d "), "ab@c.d");
}

TEST_F(LandingScreensTest, AFreshInstallShowsTheEmailButtonSetsGraphicsByMemoryAndWaitsForItsScene) {
  auto* view = Open<Landing_View>(ViewIdentifier::Landing_View);
  ASSERT_TRUE(view);
  // No background controller in this fixture: the screen leaves its loading state at once.
  EXPECT_TRUE(view->screenButton->interactable);
  EXPECT_EQ(view->startLabel->text(), Translate::T("UI/LandingStart"));
  EXPECT_TRUE(view->addOnRoot->activeSelf());
  EXPECT_FALSE(view->userIDRoot->activeSelf());
  EXPECT_TRUE(view->emailLoginButton->gameObject()->activeSelf());
  // The expected defaults are worked out from the machine running the test, so the test holds on
  // weak and strong devices alike.
  const bool lowEnd = Common::IsLowEndDevice();
  EXPECT_EQ(GamePref::GetBool(GamePref::SettingType::HighGraphicQuality), !lowEnd);
  EXPECT_EQ(GamePref::GetBool(GamePref::SettingType::VisualEffectOn), !lowEnd);
  EXPECT_EQ(view->versionLabel->text(), Translate::T("UI/Version") + ": 1.0.0P");
  // The cover fades over a second.
  EXPECT_NEAR(view->loadingCover->alpha(), 1, 0.05f);
  Wait(0.5f);
  // A straight fade would be at 0.5 halfway through; 0.25 is (1 - 0.5) squared, the value of a
  // quadratic ease-out.
  EXPECT_NEAR(view->loadingCover->alpha(), 0.25f, 0.05f);  // eased: most of the fade is early
  Wait(0.6f);
  EXPECT_NEAR(view->loadingCover->alpha(), 0, 1e-4);

  view->emailLoginButton->InvokeClick();
  Frames(2);
  EXPECT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::LoginEmail_View));
}

TEST_F(LandingScreensTest, AnInstalledAccountShowsItsIdAndCopiesItAndKeepsItsGraphicsSettings) {
  RuntimeData::UserData()->id = "u-12345";
  // The saved id marks the install as an existing one. It has to be written before the screen
  // opens, since that is when the screen chooses between the id row and the e-mail button.
  Engine::PlayerPrefs::SetString("id", "u-12345");
  // Both settings are stored as off. On a device that is not low-end a fresh install would turn
  // them on, so finding them off afterwards shows the saved choice was respected.
  GamePref::SetBool(GamePref::SettingType::HighGraphicQuality, false);
  GamePref::SetBool(GamePref::SettingType::VisualEffectOn, false);
  auto* view = Open<Landing_View>(ViewIdentifier::Landing_View);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->userIDRoot->activeSelf());
  EXPECT_EQ(view->userIDLabel->text(), "ID: u-12345");
  EXPECT_FALSE(view->emailLoginButton->gameObject()->activeSelf());
  EXPECT_FALSE(GamePref::GetBool(GamePref::SettingType::HighGraphicQuality));
  EXPECT_FALSE(GamePref::GetBool(GamePref::SettingType::VisualEffectOn));
  view->copyIDButton->InvokeClick();
  Frames(2);
  // The clipboard gets the bare id, without the "ID: " that the label puts in front.
  EXPECT_EQ(Engine::Platform::GetClipboard(), "u-12345");
  EXPECT_EQ(Toast(), Translate::T("UI/CopiedToClipboard"));
}

TEST_F(LandingScreensTest, TheLogoFollowsTheLanguageAndALanguageWithoutOneKeepsTheAuthoredLogo) {
  // An empty sprite name stands for a language without a logo of its own, where the picture from
  // the prefab must remain.
  struct Case {
    const char* code;
    const char* sprite;
  } cases[] = {{"en", "UI/Atlas/Common:Panel9"}, {"ja", "UI/Atlas/Common:Star"}, {"ko", ""}};
  for (const Case& c : cases) {
    // An empty term table is enough here, because the logo depends on the language code and not on
    // translated text.
    Engine::Localization::LoadLanguageJson(c.code, std::string("{\"terms\":{}}"));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode(c.code));
    auto* go = RavikCommon::ResourcesController::Create("Landing_View");
    ASSERT_TRUE(go);
    auto* view = go->GetComponent<Landing_View>();
    // Each language gets a new instance, and its picture is noted before SetupLogo can replace it.
    // Reusing one view would leave the Japanese logo in place when Korean is tried.
    const std::string authored = view->logo->sprite();
    view->SetupLogo();
    EXPECT_EQ(view->logo->sprite(), *c.sprite ? std::string(c.sprite) : authored) << c.code;
    Engine::Destroy(go);
    Frames(1);
  }
}

TEST_F(LandingScreensTest, TheLandingWaitsForItsSceneBeforeATapCounts) {
  auto* ui = world().CreateGameObject("UICamera");
  auto camera = ui->AddComponent<Engine::Camera>();
  // The source is set before the background root is created, so the controller can find a camera
  // from the start.
  BackgroundController::UICameraSource = [camera]() -> Engine::Camera* { return camera; };
  ASSERT_TRUE(RavikCommon::ResourcesController::Create("UI/BackgroundRoot"));
  ViewController::Show(ViewIdentifier::Landing_View, {}, true, false);
  auto* view = ViewController::GetCurrentView<Landing_View>();
  ASSERT_TRUE(view);
  // With a background controller present the landing begins in its loading state: no tap is taken,
  // the label says so and the add-on area is hidden.
  EXPECT_FALSE(view->screenButton->interactable);
  EXPECT_EQ(view->startLabel->text(), Translate::T("UI/Loading"));
  EXPECT_FALSE(view->addOnRoot->activeSelf());
  // Loading takes an unknown number of frames. The limit of 240 turns a scene that does not arrive
  // into a failed check instead of an endless loop.
  for (int i = 0; i < 240 && !view->screenButton->interactable; ++i) Frames(1);
  EXPECT_TRUE(view->screenButton->interactable);
  EXPECT_TRUE(BackgroundController::instance->loadedSceneAdapter.count(Landing_View::kSceneName));
  // Leaving the landing unloads its scene.
  ViewController::Show(ViewIdentifier::Home_View, {}, false, false);
  for (int i = 0; i < 120 && BackgroundController::instance->loadedSceneAdapter.count(Landing_View::kSceneName); ++i)
    Frames(1);
  EXPECT_FALSE(BackgroundController::instance->loadedSceneAdapter.count(Landing_View::kSceneName));
  // The function holds a camera belonging to this test's world, so it must not stay behind for a
  // later test to call.
  BackgroundController::UICameraSource = nullptr;
}

TEST_F(LandingScreensTest, EmailPopupsRefuseBadInputWithAToastAndStayOpen) {
  auto* login = Open<LoginEmail_View>(ViewIdentifier::LoginEmail_View);
  ASSERT_TRUE(login);
  // The forget flag picks the button to press. That button looks at the address alone and has its
  // own message for an empty one, where the OK button would report a format error.
  struct Case {
    const char* email;
    const char* password;
    bool forget;
    const char* toast;
  } cases[] = {
      {"nobody", "pw", false, "UI/EmailFormatError"},
      {"a@b.c", "  ", false, "UI/PasswordMissing"},
      {"", "", true, "UI/MissingEmail"},
      {"a@bc", "", true, "UI/EmailFormatError"},
  };
  for (const Case& c : cases) {
    login->emailField->SetText(c.email);
    login->emailPwdField->SetText(c.password);
    (c.forget ? login->forgetPwdButton : login->okButton)->InvokeClick();
    Frames(1);
    EXPECT_EQ(Toast(), Translate::T(c.toast)) << c.email;
    EXPECT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::LoginEmail_View));
    // A refusal must leave the typed address in the field, so the player can correct it.
    EXPECT_EQ(login->emailField->text(), c.email);
    Wait(2);  // the toast leaves
  }
  login->blockButton->InvokeClick();
  // Closing takes some frames, and the pop-up still counts as existing until it is done.
  Frames(30);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::LoginEmail_View));

  auto* bind = Open<BindEmail_View>(ViewIdentifier::BindEmail_View);
  ASSERT_TRUE(bind);
  // This address has a dot but no at sign, the opposite gap to the "a@bc" tried above.
  bind->emailField->SetText("x.y");
  bind->emailPwdField->SetText("secret");
  bind->okButton->InvokeClick();
  Frames(1);
  EXPECT_EQ(Toast(), Translate::T("UI/EmailFormatError"));
  EXPECT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::BindEmail_View));
}

// In Japanese the e-mail pop-ups and the landing's own buttons read Japanese, the forgotten-password
// button says what it does, and an open pop-up follows a switch back to English.
TEST_F(LandingScreensTest, EmailPopupsAndLandingButtonsFollowTheLanguage) {
  std::ifstream in(Engine::Assets::ContentRoot() / "i2" / "ja.json");
  std::stringstream ja;
  ja << in.rdbuf();
  ASSERT_TRUE(Engine::Localization::LoadLanguageJson("ja", ja.str()));
  ASSERT_TRUE(Engine::Localization::SetLanguageCode("ja"));
  // One label with its text in both languages. The OK row reads the same in each, so it checks
  // that the label exists and is filled but cannot show a switch.
  struct Row {
    int view;
    const char* path;
    const char* japanese;
    const char* english;
  } rows[] = {
      {ViewIdentifier::LoginEmail_View, "Panel/Title", "メール", "E-mail"},
      {ViewIdentifier::LoginEmail_View, "Panel/Email/Placeholder", "メールアドレス", "e-mail"},
      {ViewIdentifier::LoginEmail_View, "Panel/Password/Placeholder", "パスワード", "password"},
      {ViewIdentifier::LoginEmail_View, "Panel/ForgetButton/Label", "パスワードをお忘れの方", "Forgot your password?"},
      {ViewIdentifier::LoginEmail_View, "Panel/OkButton/Label", "OK", "OK"},
      {ViewIdentifier::LoginEmail_View, "Panel/CancelButton/Label", "キャンセル", "Cancel"},
      {ViewIdentifier::BindEmail_View, "Panel/Title", "メール連携", "Bind E-mail"},
      {ViewIdentifier::BindEmail_View, "Panel/Email/Placeholder", "メールアドレス", "e-mail"},
      {ViewIdentifier::BindEmail_View, "Panel/Password/Placeholder", "パスワード", "password"},
      {ViewIdentifier::BindEmail_View, "Panel/CancelButton/Label", "キャンセル", "Cancel"},
  };
  // Both pop-ups are open together, so a single language change has to reach the two of them.
  std::map<int, RavikCommon::View*> open;
  open[ViewIdentifier::LoginEmail_View] = Open<LoginEmail_View>(ViewIdentifier::LoginEmail_View);
  open[ViewIdentifier::BindEmail_View] = Open<BindEmail_View>(ViewIdentifier::BindEmail_View);
  // A missing object or label gives a text naming the path, so the comparison fails with a
  // readable message instead of crashing on null.
  auto text = [&](const Row& r) -> std::string {
    Engine::Transform* t = open[r.view] ? open[r.view]->transform()->Find(r.path) : nullptr;
    auto* label = t ? t->gameObject()->GetComponent<Engine::Text>() : nullptr;
    return label ? label->text() : "(no text at " + std::string(r.path) + ")";
  };
  for (const Row& r : rows) EXPECT_EQ(text(r), r.japanese) << r.view << " " << r.path;
  // The pop-ups are not opened again, so the English texts can come only from labels that react to
  // the change.
  ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  for (const Row& r : rows) EXPECT_EQ(text(r), r.english) << r.view << " " << r.path;
  ViewController::CloseAllPopUpView();
  Frames(30);

  ASSERT_TRUE(Engine::Localization::SetLanguageCode("ja"));
  auto* landing = Open<Landing_View>(ViewIdentifier::Landing_View);
  ASSERT_TRUE(landing);
  // These two labels belong to the landing itself, which is opened with Japanese already active.
  for (auto [path, japanese] : {std::pair{"EmailLoginButton/Label", "メール"}, std::pair{"UserID/CopyButton/Label", "コピー"}}) {
    Engine::Transform* t = landing->transform()->Find(path);
    ASSERT_TRUE(t) << path;
    EXPECT_EQ(t->gameObject()->GetComponent<Engine::Text>()->text(), japanese) << path;
  }
  // The language is global, so English is put back before the test ends.
  ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
}

TEST_F(LandingScreensTest, DownloadScreenShowsBytesPagesTipsAndPicksTheFirstTipOnce) {
  // Without the key no tip counts as read, so the screen must begin with the first one and then
  // store 1.
  Engine::PlayerPrefs::DeleteKey(DLC_View::kReadMessageBoxKey);
  auto* dlc = Open<DLC_View>(ViewIdentifier::DLC_View, DLC_View::Param{true, 1048576});
  ASSERT_TRUE(dlc);
  ASSERT_GE(dlc->messageBoxContents.size(), 3u);
  EXPECT_EQ(dlc->currMessageIndex, 0);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt(DLC_View::kReadMessageBoxKey), 1);
  EXPECT_TRUE(dlc->coverRoot->activeSelf());
  dlc->UpdateProgress(0, 1048576, 1048576);
  // The bar animates to its value, and its label is final once that is over.
  Wait(1);
  // Exactly 1048576 bytes is still written in kilobytes; the megabyte form needs more than that.
  // The extra 1024 bytes below cross the limit and round to 1.00MB.
  EXPECT_EQ(dlc->progressBar->label->text(), "1024.00KB/1024.00KB");
  dlc->progressBar->Setup(0, 1048576 + 1024, [](float b) { return Common::ByteToKB_or_MB(static_cast<std::int64_t>(b)); });
  dlc->progressBar->Refresh(1048576 + 1024);
  Wait(1);
  EXPECT_EQ(dlc->progressBar->label->text(), "1.00MB/1.00MB");

  const int count = static_cast<int>(dlc->messageBoxContents.size());
  // Going left from the first tip wraps to the last, and going right from there returns to 0.
  dlc->leftButton->InvokeClick();
  EXPECT_EQ(dlc->currMessageIndex, count - 1);
  Wait(0.5f);
  dlc->rightButton->InvokeClick();
  EXPECT_EQ(dlc->currMessageIndex, 0);
  // Titles with an index 0..9 take the Roman numeral of index + 1; others stand alone.
  for (int i = 0; i < count; ++i) {
    dlc->DisplayMessageContent(i);
    const auto& tip = dlc->messageBoxContents[static_cast<size_t>(i)];
    std::string title = Translate::T(tip.title);
    // The stored index starts at 0, so index 0 is shown as I. Numerals beyond II are tried below
    // by changing the first tip.
    if (tip.titleIndex == 0) title += " I";
    if (tip.titleIndex == 1) title += " II";
    EXPECT_EQ(dlc->titleLabel->text(), title) << i;
    EXPECT_EQ(dlc->messageLabel->text(), Translate::T(tip.message));
  }
  // Changes the view's own list, so the upper numerals can be tried without such tips in the
  // content. Index 2 gives III, and 10 is past the range and adds nothing.
  dlc->messageBoxContents[0].titleIndex = 2;
  dlc->DisplayMessageContent(0);
  EXPECT_EQ(dlc->titleLabel->text(), Translate::T(dlc->messageBoxContents[0].title) + " III");
  dlc->messageBoxContents[0].titleIndex = 10;
  dlc->DisplayMessageContent(0);
  EXPECT_EQ(dlc->titleLabel->text(), Translate::T(dlc->messageBoxContents[0].title));

  // The first screen is closed completely before the same id is opened again with other
  // parameters.
  ViewController::ClosePopupView(dlc);
  Frames(30);

  // Without the cover the slideshow still runs on the hidden image: in over 2 s, held to 8 s,
  // out over 2 s, then the next picture.
  auto* again = Open<DLC_View>(ViewIdentifier::DLC_View, DLC_View::Param{false, 10});
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->coverRoot->activeSelf());
  auto* image = again->upperCoverImage.get();
  // The starting picture is read, not assumed to be the first; the check at the end counts on from
  // it and wraps with the modulo.
  const int start = again->coverImageIndex();
  EXPECT_NEAR(image->alpha(), 0, 0.05f);
  // Times are counted from opening. The checks sit 0.05 s past each change: at 2.05 s the picture
  // is fully in, at 8.05 s it has begun to leave.
  Wait(2.05f);
  EXPECT_NEAR(image->alpha(), 1, 1e-3);
  Wait(6);  // 8.05
  EXPECT_LT(image->alpha(), 1);
  Wait(4);  // 12.05: the next picture fading in
  EXPECT_EQ(again->coverImageIndex(), (start + 1) % static_cast<int>(again->upperCoverSprites.size()));
  EXPECT_EQ(image->sprite(), again->upperCoverSprites[static_cast<size_t>(again->coverImageIndex())]);
}

}  // namespace
