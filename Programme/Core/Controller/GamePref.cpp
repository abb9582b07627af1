/*
 * Keeps the player's settings in Engine::PlayerPrefs, one key per setting, and passes them on to
 * the audio buses, haptics, frame rate and language. A setter stores its value first and then
 * hands it to the matching Implement method; the getters only read, with a default when the key is
 * missing. SetUp sends the stored values through those same Implement methods, so a start and a
 * change made in play take one path. ClearPlayerPrefs wipes the storage but carries most settings
 * and a fixed list of integer flags across the wipe.
 */
#include "Programme/Core/Controller/GamePref.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "Programme/Core/Controller/AudioController_FMod.h"
#include "engine/core/Application.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/services/Haptics.h"

namespace Game {

namespace {

using Type = GamePref::SettingType;

// SetUp and ClearPlayerPrefs walk this list, so a setting left out of it would be neither applied
// at start nor kept through a clear.
constexpr Type kAll[] = {Type::BGMOn,  Type::BGMVol,   Type::SFXOn,    Type::SFXVol,
                         Type::HapticOn, Type::FPS,    Type::VFXOn,    Type::VFXVol,
                         Type::Language, Type::HighGraphicQuality, Type::VisualEffectOn};

// Tells the two loops which getter and storage type a setting uses: int, float or string.
enum class Kind { Switch, Volume, Text };

// A new setting counts as a switch unless it is given a case here.
Kind KindOf(Type t) {
  switch (t) {
    case Type::BGMVol:
    case Type::SFXVol:
    case Type::VFXVol: return Kind::Volume;
    case Type::Language: return Kind::Text;
    default: return Kind::Switch;
  }
}

// The flags a storage clear keeps besides the settings.
constexpr const char* kKeptIntegers[] = {"AskForRatingLevel",  "SkipRedirectWarningPopUp", "ThankYouMessageShown",
                                         GamePref::DELETE_ACCOUNT_COUNT_KEY, "tutorial_ChangeCharacter",
                                         "tutorial_Daily",     "tutorial_SkillReady",      "tutorial_TeamSkillTree"};

// NaN passes through std::clamp unchanged, hence the finite test first. Infinity therefore gives
// 0, not 1, while 1.7 gives 1.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

// These names form part of the storage keys, so changing one orphans the values players have
// already saved.
const char* SettingTypeName(Type t) {
  switch (t) {
    case Type::BGMOn: return "BGMOn";
    case Type::BGMVol: return "BGMVol";
    case Type::SFXOn: return "SFXOn";
    case Type::SFXVol: return "SFXVol";
    case Type::HapticOn: return "HapticOn";
    case Type::FPS: return "FPS";
    case Type::VFXOn: return "VFXOn";
    case Type::VFXVol: return "VFXVol";
    case Type::Language: return "Language";
    case Type::HighGraphicQuality: return "HighGraphicQuality";
    case Type::VisualEffectOn: return "VisualEffectOn";
  }
  return "";
}

// BGMVol, for example, is stored under "Setting_BGMVol".
std::string GamePref::GetSettingKey(Type t) { return std::string("Setting_") + SettingTypeName(t); }

// A switch never stored reads as on; a stored number other than 1 reads as off. The getters don't
// check the kind, so the caller must pick the one that fits the setting.
bool GamePref::GetBool(Type t) { return Engine::PlayerPrefs::GetInt(GetSettingKey(t), 1) == 1; }

float GamePref::GetFloat(Type t) { return Engine::PlayerPrefs::GetFloat(GetSettingKey(t), 1.0f); }

std::string GamePref::GetString(Type t) { return Engine::PlayerPrefs::GetString(GetSettingKey(t), ""); }

void GamePref::SetBool(Type t, bool v) {
  Engine::PlayerPrefs::SetInt(GetSettingKey(t), v ? 1 : 0);
  ImplementBoolValue(t, v);
}

void GamePref::SetFloat(Type t, float v) {
  Engine::PlayerPrefs::SetFloat(GetSettingKey(t), Clamp01(v));
  ImplementFloatValue(t, v);
}

void GamePref::SetString(Type t, std::string_view v) {
  Engine::PlayerPrefs::SetString(GetSettingKey(t), v);
  ImplementStringValue(t, v);
}

// Only these two switches act here; the others are merely stored for whoever reads them.
void GamePref::ImplementBoolValue(Type t, bool v) {
  if (t == Type::HapticOn) Engine::Haptics::SetEnabled(v);
  if (t == Type::FPS) Engine::Application::SetTargetFrameRate(v ? 60 : 30);
}

void GamePref::ImplementFloatValue(Type t, float v) {
  switch (t) {
    case Type::BGMVol: AudioController_FMod::SetVolume(AudioController_FMod::Bus_BGM, v); break;
    case Type::SFXVol:
      AudioController_FMod::SetVolume(AudioController_FMod::Bus_SFX, v);
      AudioController_FMod::SetVolume(AudioController_FMod::Bus_UI, v);
      break;
    case Type::VFXVol: AudioController_FMod::SetVolume(AudioController_FMod::Bus_VO, v); break;
    default: break;
  }
}

// Handles three cases: a known language is set at once, an unknown one changes nothing, and an
// empty one makes a choice from the current language and stores it without switching.
void GamePref::ImplementStringValue(Type t, std::string_view v) {
  if (t != Type::Language) return;
  if (!v.empty() && Engine::Localization::HasLanguage(v)) {
    Engine::Localization::SetLanguage(v);
    return;
  }
  if (!v.empty()) return;  // a language this build does not have: kept, ignored
  // First run: keep what the package chose from the device language for the next start.
  const std::string current = Engine::Localization::CurrentLanguage();
  // "Chinese (Simplified)" has to be matched before the prefix test, which would otherwise turn it
  // into "Chinese (Hong Kong)". "Chinese (Traditional)" does take that branch, and "French" stays
  // "English".
  std::string chosen = "English";
  if (current == "Japanese" || current == "Korean" || current == "Chinese (Simplified)")
    chosen = current;
  else if (current.rfind("Chinese", 0) == 0)
    chosen = "Chinese (Hong Kong)";
  Engine::PlayerPrefs::SetString(GetSettingKey(Type::Language), chosen);
}

void GamePref::SetUp() {
  for (Type t : kAll) {
    if (t == Type::HighGraphicQuality || t == Type::VisualEffectOn) continue;
    switch (KindOf(t)) {
      case Kind::Switch: ImplementBoolValue(t, GetBool(t)); break;
      case Kind::Volume: ImplementFloatValue(t, GetFloat(t)); break;
      case Kind::Text: ImplementStringValue(t, GetString(t)); break;
    }
  }
}

void GamePref::ClearPlayerPrefs() {
  std::vector<std::pair<Type, bool>> switches;
  std::vector<std::pair<Type, float>> volumes;
  std::optional<std::string> language;
  for (Type t : kAll) {
    if (t == Type::HighGraphicQuality || t == Type::VisualEffectOn) continue;
    // Settings never stored stay absent, so their defaults and the first-run language choice still
    // work after the clear.
    if (!Engine::PlayerPrefs::HasKey(GetSettingKey(t))) continue;
    switch (KindOf(t)) {
      case Kind::Switch: switches.emplace_back(t, GetBool(t)); break;
      case Kind::Volume: volumes.emplace_back(t, GetFloat(t)); break;
      case Kind::Text: language = GetString(t); break;
    }
  }
  std::vector<std::pair<const char*, int>> integers;
  for (const char* key : kKeptIntegers)
    if (Engine::PlayerPrefs::HasKey(key)) integers.emplace_back(key, Engine::PlayerPrefs::GetInt(key, 0));
  // Everything to be kept must have been read by now. The values are written back directly,
  // without the setters, since what is already in effect has not changed.
  Engine::PlayerPrefs::DeleteAll();
  for (const auto& [t, on] : switches) Engine::PlayerPrefs::SetInt(GetSettingKey(t), on ? 1 : 0);
  for (const auto& [t, v] : volumes) Engine::PlayerPrefs::SetFloat(GetSettingKey(t), v);
  if (language) Engine::PlayerPrefs::SetString(GetSettingKey(Type::Language), *language);
  for (const auto& [key, v] : integers) Engine::PlayerPrefs::SetInt(key, v);
}

}  // namespace Game
