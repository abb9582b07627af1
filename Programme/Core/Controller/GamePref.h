#pragma once
#include <string>
#include <string_view>

namespace Game {

// The player's device settings in the key-value store ("Setting_" + the setting's name), applied
// to the audio buses, the haptics switch, the frame rate and the language. Holds no state.
class GamePref {
 public:
  enum class SettingType {
    BGMOn = 1,
    BGMVol = 2,
    SFXOn = 11,
    SFXVol = 12,
    HapticOn = 21,
    FPS = 31,
    VFXOn = 41,
    VFXVol = 42,
    Language = 50,
    HighGraphicQuality = 60,
    VisualEffectOn = 70,
  };
  static constexpr const char* DELETE_ACCOUNT_COUNT_KEY = "DeleteAccountCount";

  // Applies every stored setting, in the enumeration's order.
  static void SetUp();
  static std::string GetSettingKey(SettingType settingType);
  static bool GetBool(SettingType settingType);          // absent: on
  static float GetFloat(SettingType settingType);        // absent: 1
  static std::string GetString(SettingType settingType); // absent: ""
  static void SetBool(SettingType settingType, bool saveValue);
  // Stores the value clamped to 0..1 and applies it as given.
  static void SetFloat(SettingType settingType, float saveValue);
  static void SetString(SettingType settingType, std::string_view saveValue);
  static void ImplementBoolValue(SettingType settingType, bool saveValue);
  static void ImplementFloatValue(SettingType settingType, float saveValue);
  static void ImplementStringValue(SettingType settingType, std::string_view saveValue);
  // Empties the store but for the settings (not the two graphics ones) and a few flags.
  static void ClearPlayerPrefs();
};

const char* SettingTypeName(GamePref::SettingType settingType);

}  // namespace Game
