#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/GachaData.h"
#include "Programme/Data/GachaPoolEntryData.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"
#include "engine/templates/EventList.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

namespace Game {

class LargeView;
class CharacterIcon;

// Opens the detail of a pool item: a known character's pop-up (18); equipment with known
// settings the read-only card (221) or, with `settingCard`, the equipment detail (30). False
// for anything else.
bool OpenGachaItemDetail(const Data::ItemDataPtr& item, bool settingCard);
// A template at an address, downloadable under `profile` or else built in; null when neither.
Engine::GameObject* CreateGachaTemplate(const std::string& address, Engine::Transform* parent, const char* profile);

// One row of the probability pop-up: type icon, name and chance.
class GachaPoolUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaPoolUnit, Engine::Component>;
  GAME_RESOURCE_INFO(GachaPoolUnit)
  Engine::Ref<Engine::Image> typeIcon;
  Engine::Ref<Engine::Text> nameLabel, numberLabel;
  Engine::Ref<RavikCommon::ButtonEx> selfButton;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("typeIcon", typeIcon);
    v("nameLabel", nameLabel);
    v("numberLabel", numberLabel);
    v("selfButton", selfButton);
  }
  Data::GachaPoolEntryDataPtr data;
  static GachaPoolUnit* CreateInstace(Engine::Transform* parent);
  void Setup(Data::GachaPoolEntryDataPtr entryData);
  void ButtonOnClick();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A large row for a featured item (no screen makes one at present).
class GachaPoolHighlightUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaPoolHighlightUnit, Engine::Component>;
  GAME_RESOURCE_INFO(GachaPoolHighlightUnit)
  Engine::Ref<Engine::GameObject> characterPart, equipmentPart;
  Engine::Ref<Engine::Image> characterIcon, equipmentIcon;
  std::vector<Engine::Ref<Engine::Image>> equipmentRareImageList;
  Engine::Ref<Engine::Text> probLabel;
  Engine::Ref<RavikCommon::ButtonEx> selfButton;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("characterPart", characterPart);
    v("characterIcon", characterIcon);
    v("equipmentPart", equipmentPart);
    v("equipmentIcon", equipmentIcon);
    v("equipmentRareImageList", equipmentRareImageList);
    v("probLabel", probLabel);
    v("selfButton", selfButton);
  }
  Data::GachaPoolEntryDataPtr data;
  static GachaPoolHighlightUnit* CreateInstace(Engine::Transform* parent);
  void Setup(Data::GachaPoolEntryDataPtr entryData);
  void ButtonOnClick();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The promotion panel of one gacha: name, promotion text and an optional looping video.
class GachaPromotion : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaPromotion, Engine::Component>;
  Engine::Ref<Engine::VideoPlayer> videoPlayer;
  Engine::Ref<Engine::Text> promoNameLabel, promoLabel_1;
  std::string videoPath;  // the promotion clip's address, loaded under the gacha profile
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("videoPlayer", videoPlayer);
    v("videoPath", videoPath);
    v("promoNameLabel", promoNameLabel);
    v("promoLabel_1", promoLabel_1);
  }
  Data::GachaDataPtr gachaData;
  void Setup(Data::GachaDataPtr gacha);
  void Activate();
  void Deactivate();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Authoring aid on promotion art: its image, shared atlas "GachaPR_Atlas". Nothing at run time.
class GachaPromotionUILoader : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaPromotionUILoader, Engine::Component>;
  static constexpr const char* ShareAtlasPath = "GachaPR_Atlas";
  Engine::Ref<Engine::Image> image;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("image", image);
  }
  void Reset();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A detail link on promotion art: a character's pop-up or an equipment's detail.
class GachaItemDetailButton : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaItemDetailButton, Engine::Component>;
  GameEnum::ItemType itemType = GameEnum::ItemType::NONE;
  int id = 0;
  Engine::Ref<RavikCommon::ButtonEx> button;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("itemType", itemType);
    v("id", id);
    v("button", button);
  }
  void Start() override;

 protected:
  bool ReceivesUpdates() const override { return true; }
};

// One reveal card of the result flow: the item's art lit from black, its name and rarity frame.
class GachaResultUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<GachaResultUnit, Engine::Component>;
  static constexpr float ScaleFrom = 2, ScaleInAnimationTime = 0.15f, BlackOutWaitTime = 0.3f;
  static constexpr float BlackOutAnimationTime = 0.15f, AutoFinishWaitTime = 5, PanelInnerSizeXAnimTime = 0.1f;
  static constexpr float PanelInnerSizeYAnimTime = 0.15f, PanelFadeTime = 0.15f;
  static constexpr const char* ProfileName = "Gacha";
  Engine::Ref<Engine::RectTransform> root, largeViewRoot, panelInnerRoot;
  Engine::Ref<Engine::CanvasGroup> wholePanelCanvasGroup, panelInnerCanvasGroup;
  Engine::Ref<Engine::Text> nameLabel;
  std::vector<Engine::Ref<Engine::Image>> rarityImageList;
  Engine::Ref<Engine::ParticleSystem> ps, impactLight;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("root", root);
    v("largeViewRoot", largeViewRoot);
    v("panelInnerRoot", panelInnerRoot);
    v("wholePanelCanvasGroup", wholePanelCanvasGroup);
    v("panelInnerCanvasGroup", panelInnerCanvasGroup);
    v("nameLabel", nameLabel);
    v("rarityImageList", rarityImageList);
    v("ps", ps);
    v("impactLight", impactLight);
  }
  Data::ItemDataPtr item;
  std::function<void()> OnComplete;
  int rarity = 0;
  Engine::Ref<LargeView> largeView;

  Engine::Vector2 PanelInnerSize() const { return panelInnerSize_; }
  // The time from the reveal's start at which a card of low rarity ends by itself.
  static float AutoEndTime() { return ScaleInAnimationTime + BlackOutWaitTime + BlackOutAnimationTime + AutoFinishWaitTime; }
  bool EndsByItself() const { return rarity <= 3; }

  void Setup(Data::ItemDataPtr itemData, std::function<void()> onComplete);
  void Prepare(const Data::ItemDataPtr& itemData);
  void Show();
  void ForceEnd(bool skipCallback);
  void End(bool skipCallback);
  bool revealed() const { return revealed_; }
  bool ended() const { return ended_; }

  void OnDestroy() override { seq_.Kill(); }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void SetLit(float t);
  Engine::Sequence seq_;
  Engine::Vector2 panelInnerSize_{};
  bool revealed_ = false, ended_ = false;
};

// A chest of the lucky draw: every opening plays "Open" from the start and its reactions.
class LuckyChest : public Engine::Component {
 public:
  using Extends = Engine::Extends<LuckyChest, Engine::Component>;
  Engine::Ref<Engine::Animator> animator;
  Engine::EventList OnPlayEvents;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("animator", animator);
    v("OnPlayEvents", OnPlayEvents);
  }
  int opens = 0, kicks = 0;
  void PlayOpen();
  void PlayKick();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game
