/*
 * Shows a character's name, description and looping preview video in a pop-up that scales in and
 * out. Setup fills the labels and loads the clip, AfterShow starts playback, and AfterDismiss
 * gives the loaded asset back. The clip is loaded under ResourceProfile and released by that same
 * profile, so both places must use the same name.
 */
#include "Programme/ViewController/Tutorial/TutorialVideo_View.h"

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"

namespace Game {

void TutorialVideo_View::Setup(const std::any& param) {
  // The argument must hold exactly a shared_ptr to CharacterData; another type or a null pointer
  // closes the view.
  const auto* given = std::any_cast<std::shared_ptr<Data::CharacterData>>(&param);
  if (!given || !*given) {
    Engine::Log::Error("TutorialVideo_View: Setup needs the character's data; the view closes");
    RavikCommon::ViewController::ClosePopupView(this);
    return;
  }
  characterData = *given;
  const int id = characterData->id;
  // The text keys are built from the id: character 12 uses Character/Name_12 and
  // Character/TutorDesc_12.
  if (nameLabel) nameLabel->SetText(Translate::T(Engine::Format("Character/Name_{0}", id)));
  if (descLabel) descLabel->SetText(Translate::T(Engine::Format("Character/TutorDesc_{0}", id)));

  if (videoPlayer) {
    // Playback is left to AfterShow, once the pop-up has opened.
    videoPlayer->playOnAwake = false;
    videoPlayer->isLooping = true;
    videoPlayer->timeUpdateMode = Engine::VideoTimeUpdateMode::UnscaledGameTime;
  }
  auto resource = characterData->ResourceData();
  if (resource && !resource->preview3dPath.empty()) {
    auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::BinaryAsset>(resource->preview3dPath,
                                                                                              ResourceProfile);
    if (asset) {
      videoClip = Engine::VideoClip::FromAsset(asset);
      if (videoPlayer) videoPlayer->SetClip(videoClip);
    } else {
      // A missing video is only logged; the name and description still show.
      Engine::Log::Warning("TutorialVideo_View: no video at \"" + resource->preview3dPath + "\" for character " +
                           std::to_string(id));
    }
  }

  Engine::Ref<TutorialVideo_View> self(this);
  auto kill = [self] {
    if (self) self->Kill();
  };
  if (okButton) okButton->Setup(kill);
  if (closeButton) closeButton->Setup(kill);
}

void TutorialVideo_View::Show(std::function<void()> onComplete) {
  Engine::Transform* t = transform();
  // Stops a scale tween still running on this transform, so opening and closing do not pull
  // against each other.
  Engine::Tween::Kill(t);
  t->SetLocalScale(Engine::Vector3::zero());
  Engine::Tween::Scale(t, 1.0f, 0.1f).SetEase(Engine::Ease::EaseInSine).SetUpdate(true).SetTarget(t).OnComplete(
      [onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      });
}

void TutorialVideo_View::AfterShow() {
  View::AfterShow();
  if (videoPlayer) videoPlayer->Play();
}

// The callback runs when the shrink ends, not at the call. The next view's id is not used.
void TutorialVideo_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  Engine::Transform* t = transform();
  Engine::Tween::Kill(t);
  Engine::Tween::Scale(t, 0.0f, 0.1f).SetUpdate(true).SetTarget(t).OnComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void TutorialVideo_View::AfterDismiss() {
  // Without a clip nothing was loaded, and after a first call the pointer is empty, so a repeat
  // does nothing.
  if (!videoClip) return;
  // Detached before the release, so the player does not keep a clip whose asset has been given
  // back.
  if (videoPlayer) videoPlayer->SetClip(nullptr);
  RavikCommon::ResourcesController::AddressableManager::ReleaseProfile(ResourceProfile);
  videoClip.reset();
}

void TutorialVideo_View::Kill() { RavikCommon::ViewController::ClosePopupView(RavikCommon::ViewIdentifier(kViewId)); }

}  // namespace Game
