#pragma once
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "GeneralModule/Scripts/CommonEnumExtension.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/MessageArg.h"
#include "engine/templates/EventList.h"

namespace Ravik::GamePlay {

// The ground of one battlefield scene: footstep sound and effect of a default zone and of extra
// zones by id, and the event raised when the scene has loaded as a battlefield scene. The
// scene's controller is `Instance` from its creation until it is destroyed.
class SceneEventController : public Engine::Component {
 public:
  using Extends = Engine::Extends<SceneEventController, Engine::Component>;
  enum class SceneEventCall { StepFX_L = 1, StepFX_R = 2, JumpFX = 11, LandingFX = 12, Custom = 99999 };

  struct ZoneInfo {
    int id = 1;
    std::string stepSFX;  // the audio event's id; empty: no sound
    VFXEntityInfo stepVFX;
    float stepOffsetY = 0;
    VFXEntityInfo jumpVFX;     // stored; nothing plays it
    VFXEntityInfo landingVFX;  // stored; nothing plays it

    template <class V>
    void VisitFields(V& v) {
      v("id", id);
      v("stepSFX", stepSFX);
      v("stepVFX", stepVFX);
      v("stepOffsetY", stepOffsetY);
      v("jumpVFX", jumpVFX);
      v("landingVFX", landingVFX);
    }
  };

  ZoneInfo defaultZone;
  int OverrideZoneID = 0;  // the current zone; 0 or below: the default zone
  std::vector<ZoneInfo> extraZoneList;
  std::map<int, ZoneInfo> extraZoneDict;  // built at start; the first zone of an id wins
  Engine::EventList OnSceneLoaded;

  static SceneEventController* Instance();

  void SetOverrideZoneID(int zoneID) { OverrideZoneID = zoneID; }
  // StepFX_L and StepFX_R play the step of that foot; the other calls do nothing. `obj[0]` is
  // the stepping character.
  void CallEvent(SceneEventCall ev, std::span<const Engine::MessageArg> obj);
  // The current zone's footstep: the effect at the character's foot bone (characters with a
  // general bone map only) and the sound once, through the audio locator. The sound goes out
  // as the event id's text (const char*), valid during the call.
  void PlayStepFX(RavikCommon::Direction dir, std::span<const Engine::MessageArg> obj);
  // Negative: the current zone; 0 or below: the default zone; else the extra zone of the id,
  // or the default zone when there is none.
  const ZoneInfo& GetZoneInfo(int zoneIDOverride) const;
  void RunOnSceneLoaded() { OnSceneLoaded.Invoke(); }
  void RebuildExtraZoneDict();

  void Awake() override;
  void Start() override { RebuildExtraZoneDict(); }
  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("defaultZone", defaultZone);
    v("OverrideZoneID", OverrideZoneID);
    v("extraZoneList", extraZoneList);
    v("OnSceneLoaded", OnSceneLoaded);
  }
};

}  // namespace Ravik::GamePlay

namespace Engine {
template <>
struct EnumNames<Ravik::GamePlay::SceneEventController::SceneEventCall> {
  using E = Ravik::GamePlay::SceneEventController::SceneEventCall;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::StepFX_L, "StepFX_L"}, {E::StepFX_R, "StepFX_R"}, {E::JumpFX, "JumpFX"},
      {E::LandingFX, "LandingFX"}, {E::Custom, "Custom"}};
};
}  // namespace Engine
