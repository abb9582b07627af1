/*
 * Operates the settings pop-up (view 80), the account deletion pop-up (view 81) and the first-run
 * language choice, then checks both the stored preference and the system it drives. SetUp adds an
 * audio controller, loads Japanese and selects English, so the tests start from English texts.
 * Open shows the view and Control finds a widget by its path under the settings panel. Settings
 * are read back by closing the view and opening it again, so what is checked has passed through
 * the stored preferences.
 */
#include <gtest/gtest.h>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Controller/GamePref.h"
#include "Programme/UI/SettingUI/SettingControls.h"
#include "Programme/ViewController/Mission/HomeSetting_View.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Platform.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/services/Haptics.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using Type = GamePref::SettingType;
using Engine::Audio::AudioSystem;

namespace {

class SettingsTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    Engine::GameObject::Create("Audio")->AddComponent<AudioController_FMod>();
    // Japanese has to be loaded before a test can switch to it; English is then selected
    // explicitly so the expected texts don't depend on the machine's language.
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson("ja", Korvane::Testing::ReadContentText("i2/ja.json")));
    ASSERT_TRUE(Engine::Localization::SetLanguageCode("en"));
  }
  // Lets two frames run before returning, so callers see the view after its first updates. A
  // missing view or one of another type gives null, which callers assert on.
  HomeSetting_View* Open() {
    auto* v = dynamic_cast<HomeSetting_View*>(ViewController::ShowPopupView(80, {}, false));
    EXPECT_TRUE(v);
    Frames(2);
    return v;
  }
  // Finds the component of type T on the object at a path such as "Row1/Slider". A missing row
  // records a failure with its path; a row without a T simply returns null.
  template <class T>
  T* Control(HomeSetting_View* v, const std::string& row) {
    Engine::Transform* t = v->settingPanelRoot->Find(row);
    EXPECT_TRUE(t) << row;
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
  }
  // Reads the volume from the audio system itself, which shows that the setting was applied and
  // not just stored.
  static float Bus(const char* path) { return AudioSystem::Get().GetBus(path).getVolume(); }
};

// Every control writes its setting at once, the setting is applied, and the next opening reads
// it back.
TEST_F(SettingsTest, EveryControlWritesItsSettingAndApplies) {
  HomeSetting_View* v = Open();
  ASSERT_TRUE(v);
  auto* bgm = Control<SettingToggleButton>(v, "Row0/Toggle");
  auto* sfx = Control<SettingSlider>(v, "Row1/Slider");
  auto* haptic = Control<SettingSelector>(v, "Row2/Selector");
  auto* fps = Control<SettingSelector>(v, "Row3/Selector");
  ASSERT_TRUE(bgm && sfx && haptic && fps);
  // The defaults on a fresh account: music on and effects at full volume.
  EXPECT_TRUE(bgm->toggleIsOn);
  EXPECT_FLOAT_EQ(sfx->value(), 1.0f);

  bgm->InvokeClick();
  EXPECT_FALSE(GamePref::GetBool(Type::BGMOn));
  EXPECT_FALSE(bgm->onObject->activeSelf());
  EXPECT_TRUE(bgm->offObject->activeSelf());
  sfx->SetValue(0.25f);
  EXPECT_FLOAT_EQ(GamePref::GetFloat(Type::SFXVol), 0.25f);
  EXPECT_FLOAT_EQ(Bus("bus:/SFX"), 0.25f);
  haptic->OffButton->InvokeClick();
  EXPECT_FALSE(GamePref::GetBool(Type::HapticOn));
  EXPECT_FALSE(Engine::Haptics::IsEnabled());
  int actions = 0;
  // Assigning this replaces whatever action the selector had, yet the frame rate below still drops
  // to 30, so the setting must not depend on ToggleAction.
  fps->ToggleAction = [&](bool) { ++actions; };
  fps->OffButton->InvokeClick();
  // The second click must not raise the action again, or the count would be 2.
  fps->OffButton->InvokeClick();  // already off: nothing
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(Engine::Application::targetFrameRate(), 30);
  ViewController::ClosePopupView(v);
  // Gives the closing view time to go away before the same view id is shown again.
  Frames(30);

  v = Open();
  ASSERT_TRUE(v);
  EXPECT_FALSE(Control<SettingToggleButton>(v, "Row0/Toggle")->toggleIsOn);
  EXPECT_FLOAT_EQ(Control<SettingSlider>(v, "Row1/Slider")->value(), 0.25f);
  EXPECT_FALSE(Control<SettingSelector>(v, "Row3/Selector")->toggleIsOn);
  // Switches the settings back on, covering the other direction: Off means 30 frames per second
  // and On means 60.
  Control<SettingToggleButton>(v, "Row0/Toggle")->InvokeClick();
  Control<SettingSelector>(v, "Row3/Selector")->OnButton->InvokeClick();
  EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
  EXPECT_TRUE(GamePref::GetBool(Type::BGMOn));
}

// The language dropdown stores its entry's name, switches the package's language and every open
// text bound to a term follows.
TEST_F(SettingsTest, TheLanguageDropdownSwitchesEveryOpenText) {
  HomeSetting_View* v = Open();
  ASSERT_TRUE(v);
  auto* control = Control<SettingDropdownControl>(v, "Row4/Language");
  ASSERT_TRUE(control && control->dropdown);
  Engine::Dropdown* dropdown = control->dropdown.get();
  EXPECT_EQ(dropdown->captionText->text(), "English");
  // Fetched once and kept: the same Text object has to change its words in place when the language
  // switches.
  Engine::Text* title = v->panelRoot->Find("Title")->gameObject()->GetComponent<Engine::Text>();
  EXPECT_EQ(title->text(), "Settings");
  dropdown->Show();
  ASSERT_TRUE(dropdown->IsExpanded());
  ASSERT_EQ(dropdown->listRoot->childCount(), 3) << "the row template and a row per option";
  // Child 0 is the row template, so option n sits at child n + 1; child 2 is option 1, Japanese.
  dropdown->listRoot->GetChild(2)->gameObject()->GetComponent<Engine::Button>()->onClick.Invoke();
  EXPECT_FALSE(dropdown->IsExpanded());
  // The stored value is the language's English name, although the caption shows the name in its
  // own script.
  EXPECT_EQ(GamePref::GetString(Type::Language), "Japanese");
  EXPECT_EQ(Engine::Localization::CurrentLanguage(), "Japanese");
  EXPECT_EQ(dropdown->captionText->text(), "日本語");
  EXPECT_EQ(title->text(), "設定");
  EXPECT_EQ(v->panelRoot->Find("BackToTitle/Label")->gameObject()->GetComponent<Engine::Text>()->text(), "タイトルへ");
  ASSERT_TRUE(v->versionLabel);
  EXPECT_EQ(v->versionLabel->text(), "バージョン: 1.0.0P") << "the version line is composed in code and follows too";
  // A stored name the list lacks leaves the dropdown as it was.
  control->SetupDisplay("Klingon");
  // Still option 1, Japanese: an unknown name must not reset the choice to the first entry.
  EXPECT_EQ(dropdown->value(), 1);
  // Setting the value from code has to switch the language just as a click on a row does.
  dropdown->SetValue(0);
  EXPECT_EQ(title->text(), "Settings");
  EXPECT_EQ(v->versionLabel->text(), "Version: 1.0.0P");
}

// The account block, the id and its copy, the external links with their fall-back.
TEST_F(SettingsTest, AccountBlockIdAndLinks) {
  auto user = RuntimeData::UserData();
  // Emptied before the view opens, so that the account block is built for a user without a linked
  // account.
  user->email = "";
  HomeSetting_View* v = Open();
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->linkedAccountPanel->gameObject()->activeSelf());
  EXPECT_TRUE(v->notLinkedAccountPanel->gameObject()->activeSelf());
  EXPECT_EQ(v->userIDLabel->text(), "ID: " + user->id);
  EXPECT_EQ(v->versionLabel->text(), "Version: 1.0.0P");
  v->copyIdButton->InvokeClick();
  EXPECT_EQ(Engine::Platform::GetClipboard(), user->id);

  struct Case {
    const char* what;
    // Whether the game loses focus after the link is opened, which is how the view tells that the
    // other app came up.
    bool leaves;
    std::vector<std::string> opened;
  } cases[] = {
      {"the app opens", true, {HomeSetting_View::kFacebookApp}},
      {"no app: the web page a second later", false, {HomeSetting_View::kFacebookApp, HomeSetting_View::kFacebookWeb}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call log keeps growing over the cases, so just the entries added after this point are
    // compared.
    const size_t before = Engine::Platform::Calls().size();
    v->FacebookButtonLink();
    // Focus has to be lost before the one-second delay runs out, or the web page would open as
    // well.
    if (c.leaves) Engine::Platform::ReportFocus(false);
    // Longer than the one-second delay; with a shorter wait the fall-back case would see the app
    // link alone.
    Wait(1.2f);
    if (c.leaves) Engine::Platform::ReportFocus(true);
    std::vector<std::string> opened;
    for (size_t i = before; i < Engine::Platform::Calls().size(); ++i)
      if (Engine::Platform::Calls()[i].what == "OpenLink") opened.push_back(Engine::Platform::Calls()[i].argument);
    EXPECT_EQ(opened, c.opened);
    // The flag must be down again after both cases, or the next press would wrongly count as
    // having left the app.
    EXPECT_FALSE(v->leftApp);
  }
}

// Deletion needs every agreement; ticking and unticking returns the count.
TEST_F(SettingsTest, DeletionNeedsEveryAgreement) {
  auto* v = dynamic_cast<DeleteAccountConfirm_View*>(ViewController::ShowPopupView(81, {}, false));
  ASSERT_TRUE(v);
  Frames(2);
  ASSERT_EQ(v->agreeButtons.size(), 3u);
  v->agreeButtons[0]->InvokeClick();
  v->agreeButtons[1]->InvokeClick();
  EXPECT_EQ(v->agreeCount, 2);
  EXPECT_TRUE(v->agreedObjs[1]->activeSelf());
  // Two clicks on the same box cancel out: the count goes from 2 to 3 and back to 2, leaving one
  // agreement missing for the confirm step.
  v->agreeButtons[2]->InvokeClick();
  v->agreeButtons[2]->InvokeClick();
  EXPECT_EQ(v->agreeCount, 2);
  EXPECT_FALSE(v->agreedObjs[2]->activeSelf());
  // Compared by size before and after, because requests kept from earlier steps may already be in
  // the list.
  const size_t sent = RavikCommon::API::ApiRequest::Kept().size();
  v->confirmButton->InvokeClick();
  Frames(2);
  EXPECT_EQ(RavikCommon::API::ApiRequest::Kept().size(), sent) << "nothing sent";
  EXPECT_TRUE(ViewController::IsPopupViewExist(201)) << "the quick message";
}

// The first run takes the device's language once.
TEST_F(SettingsTest, TheDevicesLanguageIsTakenOnceOnTheFirstRun) {
  // The codes differ in shape: an encoding suffix, a script tag, a region, and an unknown language
  // that falls back to English.
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {{"ja_JP.UTF-8", "Japanese"}, {"zh-Hant", "Chinese (Hong Kong)"}, {"zh_CN", "Chinese (Hong Kong)"}, {"xx", "English"}};
  for (const Case& c : cases) EXPECT_EQ(SystemLanguageDetect::LanguageNameOfDevice(c.code), c.name) << c.code;
  // The stored key marks that the choice was already made, so deleting it recreates a first run.
  Engine::PlayerPrefs::DeleteKey(SystemLanguageDetect::kKey);
  Engine::Localization::SetDeviceLanguageCode("ja_JP");
  auto* detect = Engine::GameObject::Create("Detect")->AddComponent<SystemLanguageDetect>();
  detect->SetLanguageBySystemLanguage();
  EXPECT_EQ(Engine::Localization::CurrentLanguage(), "Japanese");
  EXPECT_EQ(Engine::PlayerPrefs::GetString(SystemLanguageDetect::kKey), "Japanese");
  // The device still reports Japanese here, so the second call would switch back if the stored key
  // did not stop it.
  Engine::Localization::SetLanguageCode("en");
  detect->SetLanguageBySystemLanguage();
  EXPECT_EQ(Engine::Localization::CurrentLanguage(), "English") << "once per installation";
}

}  // namespace
