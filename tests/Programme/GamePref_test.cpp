/*
 * Checks that settings written through GamePref reach two places: the PlayerPrefs store, and the
 * live engine state they control, which is bus volumes, frame rate, haptics and language. The
 * fixture adds the audio controller so that the buses exist before a test reads them.
 * GamePref::SetUp plays the part of a game start and pushes stored values into the engine, while
 * the setters store and apply in one call. Tests of SetUp therefore move the engine away from the
 * expected state first, so that a value which matches afterwards must have been applied by that
 * call.
 */
#include <gtest/gtest.h>

#include <string>

#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/GamePref.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/services/Haptics.h"
#include "tests/support/TestWorld.h"

namespace {

using Engine::PlayerPrefs;
using Engine::Audio::AudioSystem;
using Game::GamePref;
using Type = GamePref::SettingType;

// The settings over the shipped audio bank, read back from the buses and the store.
class GamePrefTest : public Korvane::Testing::WorldTest {
 protected:
  // The component is added after the classes are registered, and no frame is stepped before the
  // bank check, so the bank has to load as the component is added. A failed assertion here makes
  // gtest skip the test body, which would otherwise read buses that do not exist.
  void SetUp() override {
    WorldTest::SetUp();
    Game::RegisterAllClasses();
    Engine::Assets::SetContentRoot({});
    Engine::GameObject::Create("Audio")->AddComponent<Game::AudioController_FMod>();
    ASSERT_TRUE(AudioSystem::Get().IsBankLoaded("Audio/Banks/Master"));
  }
  // Reads the volume held by the bus, not the stored setting; the two can differ, as with 1.4 on
  // the bus and 1.0 in the store.
  static float Bus(const char* path) { return AudioSystem::Get().GetBus(path).getVolume(); }
};

TEST_F(GamePrefTest, AFreshInstallReadsEverythingOnAndFullAndRunsAtSixty) {
  // The rate of 30 and the volumes of 0.5 differ from what a fresh install should end with, so
  // SetUp has to change them for the later checks to pass.
  Engine::Application::SetTargetFrameRate(30);
  for (const char* bus : {"bus:/BGM", "bus:/SFX", "bus:/UI", "bus:/VO"}) AudioSystem::Get().GetBus(bus).setVolume(0.5f);
  // The getters run before SetUp, so these defaults cannot come from something SetUp wrote.
  for (Type t : {Type::BGMOn, Type::SFXOn, Type::HapticOn, Type::FPS, Type::VFXOn, Type::HighGraphicQuality,
                 Type::VisualEffectOn})
    EXPECT_TRUE(GamePref::GetBool(t)) << Game::SettingTypeName(t);
  for (Type t : {Type::BGMVol, Type::SFXVol, Type::VFXVol}) EXPECT_EQ(GamePref::GetFloat(t), 1.0f);
  EXPECT_EQ(GamePref::GetString(Type::Language), "");
  // The key is "Setting_" plus the setting's name; later tests use such keys directly to get past
  // the getters and setters.
  EXPECT_EQ(GamePref::GetSettingKey(Type::BGMVol), "Setting_BGMVol");

  GamePref::SetUp();
  EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
  for (const char* bus : {"bus:/BGM", "bus:/SFX", "bus:/UI", "bus:/VO"}) EXPECT_EQ(Bus(bus), 1.0f) << bus;
  EXPECT_TRUE(Engine::Haptics::IsEnabled());
}

// The first run stores a language from the one the package chose, and changes nothing now.
TEST_F(GamePrefTest, TheFirstRunStoresTheLanguageForTheNextStart) {
  struct Row {
    const char* code;
    const char* name;     // the package's choice from the device language
    // Differs from the name in two rows: French is stored as English, and Chinese (Traditional) as
    // Chinese (Hong Kong).
    const char* stored;
  };
  const Row rows[] = {
      {"en", "English", "English"},
      {"fr", "French", "English"},
      {"ja", "Japanese", "Japanese"},
      {"ko", "Korean", "Korean"},
      {"zh-CN", "Chinese (Simplified)", "Chinese (Simplified)"},
      {"zh-TW", "Chinese (Traditional)", "Chinese (Hong Kong)"},
      {"zh-HK", "Chinese (Hong Kong)", "Chinese (Hong Kong)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Emptying the store makes every row a first run; without it the language stored by the row
    // before would still be there.
    PlayerPrefs::DeleteAll();
    ASSERT_TRUE(Engine::Localization::LoadLanguageJson(
        r.code, std::string(R"({"name": ")") + r.name + R"(", "terms": {"UI/OK": "OK"}})"));
    ASSERT_TRUE(Engine::Localization::SetLanguage(r.name));
    GamePref::SetUp();
    EXPECT_EQ(GamePref::GetString(Type::Language), r.stored);
    EXPECT_EQ(Engine::Localization::CurrentLanguage(), r.name) << "the package's choice stays until the next start";
  }
  // A stored language the package has becomes current; one it lacks is kept and ignored.
  GamePref::SetString(Type::Language, "Japanese");
  // Japanese was loaded by the third row, and the last row left Chinese (Hong Kong) current, so
  // this shows a real switch.
  EXPECT_EQ(Engine::Localization::CurrentLanguage(), "Japanese");
  GamePref::SetString(Type::Language, "Klingon");
  EXPECT_EQ(Engine::Localization::CurrentLanguage(), "Japanese");
  EXPECT_EQ(GamePref::GetString(Type::Language), "Klingon");
}

TEST_F(GamePrefTest, WritesStoreClampedAndApplyAsGiven) {
  // The store keeps volumes within 0 to 1 while the bus gets the raw number: 1.4 is stored as 1.0
  // but heard as 1.4. One setting also drives two buses, SFX and UI.
  GamePref::SetFloat(Type::SFXVol, 1.4f);
  EXPECT_EQ(GamePref::GetFloat(Type::SFXVol), 1.0f);
  EXPECT_FLOAT_EQ(Bus("bus:/SFX"), 1.4f);
  EXPECT_FLOAT_EQ(Bus("bus:/UI"), 1.4f);
  GamePref::SetFloat(Type::BGMVol, -0.2f);
  EXPECT_EQ(GamePref::GetFloat(Type::BGMVol), 0.0f);
  GamePref::SetFloat(Type::VFXVol, 0.25f);
  EXPECT_FLOAT_EQ(Bus("bus:/VO"), 0.25f);
  EXPECT_FLOAT_EQ(Bus("bus:/BGM"), 0.0f) << "a negative volume is silence on the bus";

  // The setting is a switch between two rates, 60 when on and 30 when off.
  GamePref::SetBool(Type::FPS, false);
  EXPECT_EQ(Engine::Application::targetFrameRate(), 30);
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(PlayerPrefs::GetInt("Setting_FPS", -1), 0);
  GamePref::SetBool(Type::HapticOn, false);
  EXPECT_FALSE(Engine::Haptics::IsEnabled());
  PlayerPrefs::SetInt("Setting_SFXOn", 7);
  EXPECT_FALSE(GamePref::GetBool(Type::SFXOn)) << "any value but 1 is off";
}

// Settings survive a new process and apply at its start: the bus volume reaches the backend.
TEST_F(GamePrefTest, SettingsPersistAcrossARestartAndApplyAtStartUp) {
  GamePref::SetFloat(Type::BGMVol, 0.4f);
  GamePref::SetBool(Type::FPS, false);
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::ResetForTests();
  // Frame rate and volume are moved off the stored 30 and 0.4, so those values can return only
  // through SetUp.
  Engine::Application::SetTargetFrameRate(60);
  AudioSystem::Get().GetBus("bus:/BGM").setVolume(1);
  // Forgets the calls recorded so far, or the one made by SetFloat above could satisfy the search
  // below.
  AudioSystem::Get().headless()->Clear();

  GamePref::SetUp();
  EXPECT_EQ(Engine::Application::targetFrameRate(), 30);
  EXPECT_FLOAT_EQ(Bus("bus:/BGM"), 0.4f);
  bool reached = false;
  for (const auto& call : AudioSystem::Get().headless()->calls())
    reached |= call.kind == Engine::Audio::AudioCall::Kind::SetBusVolume && call.value == 0.4f;
  EXPECT_TRUE(reached) << "the backend heard the BGM volume";
}

TEST_F(GamePrefTest, ClearingTheStoreKeepsExactlyItsKeepList) {
  GamePref::SetFloat(Type::BGMVol, 0.3f);
  GamePref::SetString(Type::Language, "English");
  GamePref::SetBool(Type::HighGraphicQuality, false);
  PlayerPrefs::SetInt("Setting_SFXOn", 7);  // neither 0 nor 1: off, written back as 0
  const char* kept[] = {"AskForRatingLevel", "SkipRedirectWarningPopUp", "ThankYouMessageShown", "DeleteAccountCount",
                        "tutorial_ChangeCharacter", "tutorial_Daily", "tutorial_SkillReady", "tutorial_TeamSkillTree"};
  int value = 2;
  // The eight keys get the different values 2 to 9, so a key that was reset or given another's
  // value would be noticed.
  for (const char* key : kept) PlayerPrefs::SetInt(key, value++);
  // Some of these names resemble kept ones, which shows that sharing the "tutorial_" prefix is not
  // enough to survive.
  for (const char* key : {"tutorial_Deflect", "tutorial_PurpleDeflect", "LoginType", "FirstTimeBattle_Sample_1"})
    PlayerPrefs::SetInt(key, 1);
  PlayerPrefs::SetString("tutorial", "{}");

  GamePref::ClearPlayerPrefs();
  EXPECT_EQ(PlayerPrefs::GetFloat("Setting_BGMVol", -1), 0.3f);
  EXPECT_EQ(PlayerPrefs::GetString("Setting_Language"), "English");
  EXPECT_EQ(PlayerPrefs::GetInt("Setting_SFXOn", -1), 0);
  // It was stored as false above and is still dropped, so the "Setting_" prefix does not protect a
  // key either.
  EXPECT_FALSE(PlayerPrefs::HasKey("Setting_HighGraphicQuality"));
  EXPECT_FALSE(PlayerPrefs::HasKey("Setting_FPS")) << "a setting never written stays absent";
  value = 2;
  for (const char* key : kept) EXPECT_EQ(PlayerPrefs::GetInt(key, -1), value++) << key;
  for (const char* key : {"tutorial_Deflect", "tutorial_PurpleDeflect", "LoginType", "FirstTimeBattle_Sample_1", "tutorial"})
    EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
}

}  // namespace
