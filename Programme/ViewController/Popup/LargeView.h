#pragma once
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"
#include "engine/templates/EventList.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

// The full-size art of a character or a piece of equipment, made of one or more images; the
// placeholder template is 10009.
class LargeView : public Engine::Component {
 public:
  using Extends = Engine::Extends<LargeView, Engine::Component>;
  GAME_RESOURCE_INFO(LargeView)

  std::vector<Engine::Ref<Engine::Image>> imageList;
  Engine::EventList OnStart;
  Engine::EventList OnGachaPop;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("imageList", imageList);
    v("OnStart", OnStart);
    v("OnGachaPop", OnGachaPop);
  }

  static LargeView* CreateDummy(Engine::Transform* parent);

  // The first image's alpha (1 without images); setting writes every image.
  float Alpha() const;
  void SetAlpha(float alpha);
  // The first image's colour (opaque black without images); setting writes every image.
  Engine::Color Color() const;
  void SetColor(Engine::Color color);
  // A drop shadow under every image: black at alpha 0.3, offset (3, -12).
  void AddShadowToImages();

  void Start() override { OnStart.Invoke(); }

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// A character's art with its voice lines and two dialogue boxes: the draw line, and the home
// presentation's touch and idle lines.
class LargeView_Character : public LargeView {
 public:
  using Extends = Engine::Extends<LargeView_Character, LargeView>;
  enum class CharacterVoiceType { NONE = 0, Gacha = 1, Greetings = 2, Idle = 3, Touch = 4, Victory = 5 };
  // The audio layer's notification a stopped line sends.
  enum CallbackType : int { kStopped = 1 };
  static constexpr float kIdleSeconds = 90.0f;

  int characterID = 0;
  std::string gachaVoice;  // event paths
  std::vector<std::string> greetingVoices, idleVoices, touchVoices;
  std::string victoryVoice;
  Engine::Ref<Engine::CanvasGroup> gachaDialogueBoxCanvasGroup;
  Engine::Ref<Engine::Text> gachaDialogueLabel;
  Engine::Ref<Engine::CanvasGroup> homeDialogueBoxCanvasGroup;
  Engine::Ref<Engine::Text> homeDialogueLabel;
  Engine::Ref<RavikCommon::ButtonEx> characterButton;
  template <class V>
  void VisitFields(V& v) {
    LargeView::VisitFields(v);
    v("characterID", characterID);
    v("gachaVoice", gachaVoice);
    v("greetingVoices", greetingVoices);
    v("idleVoices", idleVoices);
    v("touchVoices", touchVoices);
    v("victoryVoice", victoryVoice);
    v("gachaDialogueBoxCanvasGroup", gachaDialogueBoxCanvasGroup);
    v("gachaDialogueLabel", gachaDialogueLabel);
    v("homeDialogueBoxCanvasGroup", homeDialogueBoxCanvasGroup);
    v("homeDialogueLabel", homeDialogueLabel);
    v("characterButton", characterButton);
  }

  Engine::Audio::EventInstance cachedSound;
  CharacterVoiceType cachedVoiceType = CharacterVoiceType::NONE;
  bool waitForIdle = false;
  float waitForIdleTimer = 0;
  std::string characterName;
  Engine::Tween dialogueSequence;
  float blockFadeOutTweenTimer = 0;  // wall clock (seconds since start)
  std::map<CharacterVoiceType, int> voiceIndexes;
  // The view that last showed its home box; cleared when that view goes.
  static Engine::Ref<LargeView_Character> instance;

  void Setup_Gacha();
  void Setup_Home();
  void PlayVoice(CharacterVoiceType voiceType);
  std::string GetRandomVoice(CharacterVoiceType voiceType);
  void ShowHomeDialogueBox(const std::string& dialogueMessage);
  void HideHomeDialogueBox();
  void ForceStopSound();
  // The stop notification of a line; a notification after the view has gone does nothing.
  static bool VoiceCallback(int type, const void* instancePtr, const void* parameterPtr);

  void Update() override;
  void OnDestroy() override;

 private:
  bool watchStop_ = false;  // the line playing reports its stop
};

// An equipment's art.
class LargeView_Equipment : public LargeView {
 public:
  using Extends = Engine::Extends<LargeView_Equipment, LargeView>;
};

}  // namespace Game
