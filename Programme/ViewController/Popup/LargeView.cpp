/*
 * Controls full-size art built from several images and, for characters, plays voice lines with
 * matching dialogue. PlayVoice is the centre: it stops the previous line, picks the next, starts
 * its sound and, on the home screen, shows the text. Update polls the sound and passes its stop to
 * VoiceCallback, which reaches the view through the static instance and fades the box out. It also
 * counts idle time and starts an idle line when it runs out. Either Setup_Gacha or Setup_Home
 * prepares the character's name, from which the dialogue keys are built.
 */
#include "Programme/ViewController/Popup/LargeView.h"

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Random.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ShadowEffects.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

using VoiceType = LargeView_Character::CharacterVoiceType;

// One slot for all views: the stop callback is static and has no other way to find the view whose
// box is showing.
Engine::Ref<LargeView_Character> LargeView_Character::instance;

// ---------------------------------------------------------------- LargeView

LargeView* LargeView::CreateDummy(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<LargeView>(RavikCommon::ResourceIdentifier(10009), parent, true);
}

float LargeView::Alpha() const {
  // The first image that exists speaks for all, which holds as long as alpha is changed through
  // SetAlpha.
  for (const auto& image : imageList)
    if (image) return image->alpha();
  return 1.0f;
}

void LargeView::SetAlpha(float alpha) {
  for (const auto& image : imageList)
    if (image) image->SetAlpha(alpha);
}

Engine::Color LargeView::Color() const {
  for (const auto& image : imageList)
    if (image) return image->color();
  return Engine::Color(0, 0, 0, 1);
}

void LargeView::SetColor(Engine::Color color) {
  for (const auto& image : imageList)
    if (image) image->SetColor(color);
}

void LargeView::AddShadowToImages() {
  for (const auto& image : imageList) {
    if (!image) continue;
    Engine::Shadow* shadow = image->gameObject()->GetComponent<Engine::Shadow>();
    // An existing shadow is reused, so calling this again does not stack a second one.
    if (!shadow) shadow = image->gameObject()->AddComponent<Engine::Shadow>();
    shadow->effectColor = Engine::Color(0, 0, 0, 0.3f);
    shadow->effectDistance = Engine::Vector2(3, -12);
    shadow->Refresh();
  }
}

// ---------------------------------------------------------------- LargeView_Character

namespace {

std::shared_ptr<Data::CharacterSettingData> SettingOf(int characterID) {
  // Checked before asking for the instance, so art shown without runtime data simply has no
  // setting.
  if (!RuntimeData::InstanceExist()) return nullptr;
  const auto* found = RuntimeData::GetInstance().characterSetting.Find(characterID);
  return found ? *found : nullptr;
}

std::string ResourceKey(const Data::CharacterSettingData& setting) {
  auto resource = setting.ResourceData();
  return resource ? resource->key : std::string();
}

void ShowBox(Engine::CanvasGroup* box, bool on) {
  if (!box) return;
  box->gameObject()->SetActive(on);
  // An activated box starts transparent, so it takes up its place without being seen until
  // something raises its alpha.
  if (on) box->alpha = 0;
}

// A press or release of the primary pointer (mouse or first touch) in this frame.
bool PointerPressedOrReleased() {
  Engine::InputSystem* input = Engine::InputSystem::Current(false);
  if (!input) return false;
  if (input->GetMouseButtonDown(Engine::MouseButton::Left) || input->GetMouseButtonUp(Engine::MouseButton::Left)) return true;
  const auto touches = input->touches();
  // Only the first touch counts; further fingers do not register as a press or release.
  return !touches.empty() && (touches.front().phase == Engine::TouchPhase::Began || touches.front().isOver());
}

}  // namespace

void LargeView_Character::Setup_Gacha() {
  for (const auto& image : imageList)
    if (image) image->transform()->SetLocalScale({1.3f, 1.3f, 1.0f});
  Engine::Ref<LargeView_Character> self(this);
  // The line waits for the pop event instead of playing during setup. Each call adds another
  // listener.
  OnGachaPop.AddListener(std::function<void()>([self] {
    if (self) self->PlayVoice(VoiceType::Gacha);
  }));
  if (auto setting = SettingOf(characterID)) {
    characterName = ResourceKey(*setting);
    ShowBox(gachaDialogueBoxCanvasGroup.get(), true);
    // With the resource key "abc" the text is looked up under "CharacterDialogue/abc_Draw".
    if (gachaDialogueLabel) gachaDialogueLabel->SetText(Translate::T("CharacterDialogue/" + characterName + "_Draw"));
  } else {
    ShowBox(gachaDialogueBoxCanvasGroup.get(), false);
  }
}

void LargeView_Character::Setup_Home() {
  Engine::Ref<LargeView_Character> self(this);
  if (characterButton) {
    characterButton->SetEnabled(true);
    characterButton->Setup([self] {
      if (self) self->PlayVoice(VoiceType::Touch);
    });
  }
  if (auto setting = SettingOf(characterID)) {
    characterName = ResourceKey(*setting);
    // PlayVoice takes an active home box as the sign that it should show text, so without a
    // setting the lines have sound only.
    ShowBox(homeDialogueBoxCanvasGroup.get(), true);
  } else {
    ShowBox(homeDialogueBoxCanvasGroup.get(), false);
  }
  waitForIdleTimer = Engine::Time::time() + kIdleSeconds;
  waitForIdle = true;
}

void LargeView_Character::Update() {
  if (watchStop_ && cachedSound.getPlaybackState() == Engine::Audio::PlaybackState::Stopped) {
    // Cleared before the callback, so one line reports its stop once.
    watchStop_ = false;
    VoiceCallback(kStopped, &cachedSound, nullptr);
  }
  if (!waitForIdle) return;
  const float now = Engine::Time::time();
  if (PointerPressedOrReleased()) {
    // Any press or release restarts the wait: a tap at second 200 puts the idle line off until
    // after second 290.
    waitForIdleTimer = now + kIdleSeconds;
  } else if (now > waitForIdleTimer) {
    // Set again before the line plays, so an untouched screen gets another idle line every 90
    // seconds or so.
    waitForIdleTimer = now + kIdleSeconds;
    PlayVoice(VoiceType::Idle);
  }
}

// Returns the event path to play and, for the three list types, records its index in voiceIndexes,
// which PlayVoice then reads to find the text. Gacha and Victory have a single line and leave the
// indexes alone.
std::string LargeView_Character::GetRandomVoice(CharacterVoiceType voiceType) {
  const std::vector<std::string>* list = nullptr;
  switch (voiceType) {
    case VoiceType::Gacha: return gachaVoice;
    case VoiceType::Victory: return victoryVoice;
    case VoiceType::Greetings: list = &greetingVoices; break;
    case VoiceType::Idle: list = &idleVoices; break;
    case VoiceType::Touch: list = &touchVoices; break;
    default: return {};
  }
  const int count = static_cast<int>(list->size());
  auto stored = voiceIndexes.find(voiceType);
  int index = 0;
  // With three lines, the first call draws a random place; after a stored 2 the next is (2 + 1) %
  // 3 = 0.
  if (count > 1) index = stored == voiceIndexes.end() ? Engine::Random::Range(0, count) : (stored->second + 1) % count;
  // Lines start at a random place and then cycle in list order.
  if (count > 1 || stored == voiceIndexes.end()) voiceIndexes[voiceType] = index;
  if (count <= 1) index = 0;
  // An empty list gives an empty path, which PlayVoice treats as no sound.
  return count == 0 ? std::string() : (*list)[static_cast<size_t>(index)];
}

void LargeView_Character::PlayVoice(CharacterVoiceType voiceType) {
  // Must come first, while cachedSound and cachedVoiceType still describe the line being replaced.
  ForceStopSound();
  const std::string voice = GetRandomVoice(voiceType);
  // This test and the one in ForceStopSound rely on Gacha being the lowest and Victory the highest
  // voice in the enum; a new voice type has to fall between them.
  if (voiceType < VoiceType::Gacha || voiceType > VoiceType::Victory) return;
  std::string text;
  const char* kind = voiceType == VoiceType::Greetings ? "Greeting" : voiceType == VoiceType::Idle ? "Idle"
                     : voiceType == VoiceType::Touch   ? "Touch"
                                                       : nullptr;
  // The index was stored by GetRandomVoice just above, so sound and text stay in step: "abc" with
  // a touch line at index 2 reads "CharacterDialogue/abc_Touch_2". Gacha and Victory get no text
  // here.
  if (kind) text = Translate::T("CharacterDialogue/" + characterName + "_" + kind + "_" + std::to_string(voiceIndexes[voiceType]));
  if (AudioController_FMod* audio = AudioController_FMod::Instance(); audio && !voice.empty())
    cachedSound = audio->PlaySFX(AudioController_FMod::ToGuid(std::any(voice)));
  else
    cachedSound = {};
  cachedVoiceType = voiceType;
  if (homeDialogueBoxCanvasGroup && homeDialogueBoxCanvasGroup->gameObject()->activeSelf()) {
    watchStop_ = true;
    if (!text.empty()) ShowHomeDialogueBox(text);
  }
}

void LargeView_Character::ShowHomeDialogueBox(const std::string& dialogueMessage) {
  // From now on a stop notification hides this view's box.
  instance = this;
  if (homeDialogueLabel) homeDialogueLabel->SetText(dialogueMessage);
  // Ends a fade-out in progress, which would otherwise pull the new text's box back to
  // transparent.
  dialogueSequence.Kill();
  if (homeDialogueBoxCanvasGroup) {
    dialogueSequence = Engine::UITween::Fade(homeDialogueBoxCanvasGroup.get(), 1.0f, 0.5f);
    // The box fits the new text once it is laid out.
    Engine::Ref<Engine::CanvasGroup> box = homeDialogueBoxCanvasGroup;
    // The box is held by its own checked reference, as it may be destroyed during the short delay.
    Engine::Tween::DelayedCall(0.05f, [box] {
      if (box)
        if (auto* rt = dynamic_cast<Engine::RectTransform*>(box->transform()))
          Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    }, false).SetTarget(static_cast<const Engine::Object*>(this));
  }
  // For one second after showing, HideHomeDialogueBox returns at once, so a stop arriving just
  // after a new line begins does not take its text away. Shown at 10.0, the box can be hidden only
  // after 11.0.
  blockFadeOutTweenTimer = Engine::Time::realtimeSinceStartup() + 1.0f;
}

void LargeView_Character::HideHomeDialogueBox() {
  if (Engine::Time::realtimeSinceStartup() <= blockFadeOutTweenTimer) return;
  dialogueSequence.Kill();
  if (homeDialogueBoxCanvasGroup) {
    Engine::Sequence fade = Engine::Sequence::Create();
    // The text stays readable for a second after the sound ends and is gone half a second later,
    // 1.5 s in all.
    fade.AppendInterval(1.0f);
    fade.Append(Engine::UITween::Fade(homeDialogueBoxCanvasGroup.get(), 0.0f, 0.5f));
    fade.SetTarget(static_cast<const Engine::Object*>(this));
    dialogueSequence = fade;
  }
  // The line has finished, so the next ForceStopSound has nothing to stop.
  cachedVoiceType = VoiceType::NONE;
}

void LargeView_Character::ForceStopSound() {
  // NONE lies outside the range, so without a current line no stop is sent.
  if (cachedVoiceType >= VoiceType::Gacha && cachedVoiceType <= VoiceType::Victory && AudioController_FMod::Instance())
    AudioController_FMod::StopSound(cachedSound, Engine::Audio::StopMode::Immediate);
  cachedVoiceType = VoiceType::NONE;
}

bool LargeView_Character::VoiceCallback(int type, const void*, const void*) {
  // Other notification types are ignored, and the result is true in every case.
  if (type == kStopped && instance) instance->HideHomeDialogueBox();
  return true;
}

void LargeView_Character::OnDestroy() {
  // A stop reported after the view has gone reaches nothing.
  if (instance.get() == this) instance = nullptr;
  watchStop_ = false;
  // Ends the fade before the box it drives goes away with the view.
  dialogueSequence.Kill();
}

}  // namespace Game
