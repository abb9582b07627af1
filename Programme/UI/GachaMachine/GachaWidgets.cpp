/*
 * Fills the small views around a draw: pool entries, promotions, detail buttons, the reveal of one
 * result, and a chest. An item's type and subID are looked up in the runtime tables, and a failed
 * lookup gives null, which the views answer by hiding a part, using a dummy or doing nothing.
 * Clicks on pool entries go through OpenGachaItemDetail, which picks the popup. A result unit runs
 * in order: Setup builds it dark and hidden, Show plays the reveal, and End, reached from the
 * sequence or through ForceEnd, hides it and reports to its owner.
 */
#include "Programme/UI/GachaMachine/GachaWidgets.h"

#include <algorithm>
#include <cstdio>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/UI/GameConfigAssets.h"
#include "Programme/ViewController/Popup/LargeView.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/World.h"
#include "engine/templates/Templates.h"

namespace Game {

namespace {

using IT = GameEnum::ItemType;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

template <class T>
T* CreateWidget(Engine::Transform* parent) {
  // The first resource attribute names the template, so T must declare at least one.
  return RavikCommon::ResourcesController::Create<T>(T::ResourceInfoAttributes()[0].ResourceID(), parent, true);
}

std::shared_ptr<Data::CharacterData> FindCharacter(int id) {
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  std::shared_ptr<Data::CharacterData> row;
  // Null stands for a missing database as well as an unknown id; callers treat the two alike.
  if (!db || !db->TryGetCharacterData(id, row)) return nullptr;
  return row;
}

std::shared_ptr<Data::EquipmentSettingData> FindEquipment(int id) {
  // GetInstance is reached only when an instance exists, so a lookup made before the runtime data
  // is up gives null.
  if (!RuntimeData::InstanceExist()) return nullptr;
  const auto* found = RuntimeData::GetInstance().equipmentSetting.Find(id);
  return found ? *found : nullptr;
}

std::shared_ptr<Data::CharacterSettingData> FindCharacterSetting(int id) {
  if (!RuntimeData::InstanceExist()) return nullptr;
  const auto* found = RuntimeData::GetInstance().characterSetting.Find(id);
  return found ? *found : nullptr;
}

// The value is printed as it comes, without a factor of 100: 1.5 with two decimals gives "1.50%".
std::string Percent(float ratio, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f%%", decimals, static_cast<double>(ratio));
  return text;
}

// A rarity outside the table takes the nearest end: with 4 colours, a display rarity of 6 takes
// index 3. The empty table is handled first because the clamp would otherwise get an upper bound
// of -1.
Engine::Color RarityColor(const std::vector<Engine::Color>& table, int rarity) {
  if (table.empty()) return Engine::Color::white();
  const int d = std::clamp(GameCommon::CalculateEquipmentDisplayRarity(rarity), 0, static_cast<int>(table.size()) - 1);
  return table[static_cast<size_t>(d)];
}

bool OpenCharacter(int id) {
  auto character = FindCharacter(id);
  if (!character) return false;
  CharacterLevelUpPopUpParam param;
  param.characterData = character;
  ViewController::ShowPopupView(ViewIdentifier::CharacterLevelUp_View, param);
  return true;
}

}  // namespace

// A template of an address loaded under the gacha profile (else the built-in one), created
// under `parent`.
Engine::GameObject* CreateGachaTemplate(const std::string& address, Engine::Transform* parent, const char* profile) {
  // An empty address gives null before any load is tried; GachaResultUnit::Prepare then falls back
  // to a dummy view.
  if (address.empty()) return nullptr;
  auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(address, profile);
  // An asset that loads but carries no template also falls through to the built-in art.
  if (asset && asset->objectTemplate) return RavikCommon::ResourcesController::Create(asset->objectTemplate, parent);
  // Not downloadable: the built-in art of the same address.
  return RavikCommon::ResourcesController::Create(address, parent);
}

// Returns whether a popup was opened, so a null item, another item type or an unknown id gives
// false. settingCard matters for equipment alone: true shows the setting by itself, false also
// passes server data made from this very item. Highlights pass true and pool rows false.
bool OpenGachaItemDetail(const Data::ItemDataPtr& item, bool settingCard) {
  if (!item) return false;
  if (item->ItemType() == IT::Character) return OpenCharacter(item->subID);
  if (item->ItemType() != IT::Equipment) return false;
  auto setting = FindEquipment(item->subID);
  if (!setting) return false;
  if (settingCard) {
    EquipmentDetailPopUpParam param;
    param.equipmentSettingData = setting;
    ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, param);
  } else {
    EquipmentDetailInfoOnlyPopUpParam param;
    param.equipmentSettingData = setting;
    param.equipmentServerData = Data::EquipmentServerData::CastFromItemData(item);
    ViewController::ShowPopupView(ViewIdentifier::EquipmentDetailInfoOnly_View_Korvane, param);
  }
  return true;
}

// ---------------------------------------------------------------- GachaPoolUnit

GachaPoolUnit* GachaPoolUnit::CreateInstace(Engine::Transform* parent) { return CreateWidget<GachaPoolUnit>(parent); }

void GachaPoolUnit::Setup(Data::GachaPoolEntryDataPtr entryData) {
  // The entry is stored before it is checked, so after a null entry a click finds no data and does
  // nothing, while the labels keep their former text.
  data = std::move(entryData);
  if (!data || !data->item) return;
  const Data::ItemData& item = *data->item;
  auto setting = FindEquipment(item.subID);
  std::string name = setting ? GameCommon::GetEquipmentTypeIconText(setting->equipmentType) + Translate::T(setting->nameKey)
                             : GameCommon::GetItemText(item.ItemType(), item.subID);
  if (nameLabel) nameLabel->SetText(name);
  if (numberLabel) numberLabel->SetText(Percent(data->ratio, 2));
  if (typeIcon) {
    const bool shown = item.ItemType() == IT::Equipment && setting;
    typeIcon->gameObject()->SetActive(shown);
    if (shown) {
      const auto& sprites = GameConfig::SpriteConfig().EquipTypeIconSprite;
      // The type value minus 7 is the slot in the sprite list: 7 takes slot 0 and 9 takes slot 2.
      // A type outside the list leaves the present sprite in place, though the tint below is still
      // applied.
      const int index = static_cast<int>(setting->equipmentType) - 7;
      if (index >= 0 && index < static_cast<int>(sprites.size())) typeIcon->SetSprite(sprites[static_cast<size_t>(index)]);
      typeIcon->SetColor(RarityColor(GameConfig::ColorConfig().attributeRarityColor, item.rarity));
    }
  }
  Engine::Ref<GachaPoolUnit> self(this);
  if (selfButton)
    selfButton->Setup([self] {
      if (self) self->ButtonOnClick();
    });
}

void GachaPoolUnit::ButtonOnClick() {
  // The item is read at click time, so a row that was filled again opens its present entry.
  if (data) OpenGachaItemDetail(data->item, false);
}

// ---------------------------------------------------------------- GachaPoolHighlightUnit

GachaPoolHighlightUnit* GachaPoolHighlightUnit::CreateInstace(Engine::Transform* parent) {
  return CreateWidget<GachaPoolHighlightUnit>(parent);
}

void GachaPoolHighlightUnit::Setup(Data::GachaPoolEntryDataPtr entryData) {
  data = std::move(entryData);
  if (!data || !data->item) return;
  if (probLabel) probLabel->SetText(Percent(data->ratio, 3));
  Engine::Ref<GachaPoolHighlightUnit> self(this);
  // The click is wired before the art is chosen, so an entry without a sprite can still open its
  // detail.
  if (selfButton)
    selfButton->Setup([self] {
      if (self) self->ButtonOnClick();
    });
  const Data::ItemData& item = *data->item;
  auto sprite = GameCommon::GetItemSprite(item.ItemType(), item.subID);
  auto show = [](const Engine::Ref<Engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
  };
  // One part at most is shown. A missing sprite or any other item type ends in the last branch,
  // which hides both, so a reused unit does not keep the art of its former entry.
  if (sprite && item.ItemType() == IT::Equipment) {
    show(characterPart, false);
    show(equipmentPart, true);
    if (equipmentIcon) equipmentIcon->SetSprite(sprite->name);
    if (FindEquipment(item.subID))
      for (const auto& image : equipmentRareImageList)
        if (image) image->SetColor(RarityColor(GameConfig::ColorConfig().itemRarityColor, 1));
  } else if (sprite && item.ItemType() == IT::Character) {
    show(characterPart, true);
    show(equipmentPart, false);
    if (characterIcon) characterIcon->SetSprite(sprite->name);
  } else {
    show(characterPart, false);
    show(equipmentPart, false);
  }
}

void GachaPoolHighlightUnit::ButtonOnClick() {
  if (data) OpenGachaItemDetail(data->item, true);
}

// ---------------------------------------------------------------- GachaPromotion

void GachaPromotion::Setup(Data::GachaDataPtr gacha) {
  gachaData = std::move(gacha);
  if (videoPlayer) {
    videoPlayer->playOnAwake = false;
    videoPlayer->isLooping = true;
    // Unscaled time keeps the video at normal speed when the game's time scale changes.
    videoPlayer->timeUpdateMode = Engine::VideoTimeUpdateMode::UnscaledGameTime;
    // The video is loaded only while the player has no clip, so a repeated Setup does not load it
    // again. A failed load is logged and the texts below are still filled in.
    if (!videoPath.empty() && !videoPlayer->clip()) {
      auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::BinaryAsset>(videoPath, "Gacha");
      if (asset)
        videoPlayer->SetClip(Engine::VideoClip::FromAsset(asset));
      else
        RavikCommon::EditorDebug::LogWarning("GachaPromotion: no video at \"" + videoPath + "\"");
    }
  }
  if (gachaData && !gachaData->nameKey.empty() && promoNameLabel) promoNameLabel->SetText(Translate::T(gachaData->nameKey));
  if (gachaData && !gachaData->promoTextKey_1.empty() && promoLabel_1)
    promoLabel_1->SetText(Translate::T(gachaData->promoTextKey_1));
  // Setup leaves the promotion hidden and stopped; its owner must call Activate to show it.
  Deactivate();
}

void GachaPromotion::Activate() {
  gameObject()->SetActive(true);
  if (videoPlayer) videoPlayer->Play();
}

void GachaPromotion::Deactivate() {
  gameObject()->SetActive(false);
  if (videoPlayer) videoPlayer->Stop();
}

void GachaPromotionUILoader::Reset() {
  if (!image) image = Engine::Ref<Engine::Image>(gameObject()->GetComponent<Engine::Image>());
}

// ---------------------------------------------------------------- GachaItemDetailButton

void GachaItemDetailButton::Start() {
  // The choice is made once, at Start: an id that resolves gets a click handler, and anything else
  // falls through to the last line, which hides the button. The handlers capture the bare id, so
  // they do not depend on this component.
  if (itemType == IT::Character && FindCharacter(id)) {
    const int character = id;
    if (button) button->Setup([character] { OpenCharacter(character); });
    return;
  }
  if (itemType == IT::Equipment && FindEquipment(id)) {
    const int equipment = id;
    if (button)
      button->Setup([equipment] {
        EquipmentDetailPopUpParam param;
        // The row is looked up again at click time instead of being kept from Start.
        param.equipmentSettingData = FindEquipment(equipment);
        ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, param);
      });
    return;
  }
  if (button) button->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- GachaResultUnit

void GachaResultUnit::Setup(Data::ItemDataPtr itemData, std::function<void()> onComplete) {
  item = std::move(itemData);
  OnComplete = std::move(onComplete);
  // Prepare does the loading and posing now, so that Show has only to animate. The unit then stays
  // inactive until Show.
  Prepare(item);
  gameObject()->SetActive(false);
}

void GachaResultUnit::Prepare(const Data::ItemDataPtr& itemData) {
  // Rarity and name start empty, so a null item or an unknown id ends with rarity 0, a blank label
  // and a dummy view.
  rarity = 0;
  std::string name;
  Engine::GameObject* art = nullptr;
  if (itemData && itemData->ItemType() == IT::Character) {
    if (auto setting = FindCharacterSetting(itemData->subID)) {
      auto resource = setting->ResourceData();
      if (resource) art = CreateGachaTemplate(resource->largeViewPath, largeViewRoot.get(), ProfileName);
      if (art)
        if (auto* character = art->GetComponent<LargeView_Character>()) character->Setup_Gacha();
      name = Translate::T(setting->nameKey);
      // Characters do not use the item's own rarity but the last index of the colour table: 5
      // colours give 4. An empty table gives -1, which does no harm because RarityColor then
      // returns white.
      rarity = static_cast<int>(GameConfig::ColorConfig().itemRarityColor.size()) - 1;
    }
  } else if (itemData) {
    if (auto setting = FindEquipment(itemData->subID)) {
      art = CreateGachaTemplate(setting->largeViewPath, largeViewRoot.get(), ProfileName);
      name = Translate::T(setting->nameKey);
      rarity = itemData->rarity;
    }
  }
  largeView = Engine::Ref<LargeView>(art ? art->GetComponent<LargeView>() : nullptr);
  // Art without a LargeView component cannot be tinted or lit, so it is destroyed and a dummy
  // takes its place. The dummy also covers art that could not be created at all.
  if (!largeView) {
    if (art) Engine::Destroy(art);
    largeView = Engine::Ref<LargeView>(LargeView::CreateDummy(largeViewRoot ? largeViewRoot.get() : transform()));
  }
  if (nameLabel) nameLabel->SetText(name);
  const Engine::Color colour = RarityColor(GameConfig::ColorConfig().itemRarityColor, rarity);
  for (const auto& image : rarityImageList)
    if (image) image->SetColor(colour);
  if (impactLight) impactLight->main.startColor = colour;
  if (largeView) {
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(largeView->transform()))
      rect->SetAnchoredPosition({rect->anchoredPosition().x, 0});
    // The art starts as a black silhouette; SetLit later raises it to full colour.
    largeView->SetColor(Engine::Color(0, 0, 0, 1));
  }
  if (wholePanelCanvasGroup) wholePanelCanvasGroup->alpha = 0;
  if (panelInnerCanvasGroup) panelInnerCanvasGroup->alpha = 0;
  if (panelInnerRoot) {
    // The size must be read before it is zeroed, because Show and SetLit grow the panel back to it
    // and ForceEnd restores it.
    panelInnerSize_ = panelInnerRoot->sizeDelta();
    panelInnerRoot->SetSizeDelta({0, 0});
  }
  if (root) root->SetLocalScale({ScaleFrom, ScaleFrom, ScaleFrom});
  if (ps) ps->Stop();
  if (impactLight) impactLight->Stop();
}

// Moves the light-up from 0 to 1 in one step: the art goes from black to its own colours while the
// panel gains height and opacity. With a stored size of 400 x 200, t = 0.5 gives height 100. The
// width is left alone because a separate tween in Show drives it. The dialogue box exists only on
// character views, hence the cast.
void GachaResultUnit::SetLit(float t) {
  if (largeView) largeView->SetColor(Engine::Color(t, t, t, 1));
  if (panelInnerRoot) panelInnerRoot->SetSizeDelta({panelInnerRoot->sizeDelta().x, t * panelInnerSize_.y});
  if (panelInnerCanvasGroup) panelInnerCanvasGroup->alpha = t;
  if (auto* character = dynamic_cast<LargeView_Character*>(largeView.get()))
    if (character->gachaDialogueBoxCanvasGroup) character->gachaDialogueBoxCanvasGroup->alpha = t;
}

void GachaResultUnit::Show() {
  if (largeView) largeView->OnGachaPop.Invoke();
  gameObject()->SetActive(true);
  revealed_ = true;
  // A reveal still running is stopped so that two sequences do not drive the same scale and
  // alphas.
  seq_.Kill();
  Engine::Ref<GachaResultUnit> self(this);
  seq_ = Engine::Sequence::Create();
  seq_.InsertCallback(0, [self] {
    if (self && self->ps) self->ps->Play();
  });
  if (root) seq_.Insert(0, Engine::Tween::Value(ScaleFrom, 1, ScaleInAnimationTime, [self](float s) {
    if (self && self->root) self->root->SetLocalScale({s, s, s});
  }));
  if (wholePanelCanvasGroup)
    seq_.Insert(0, Engine::Tween::Value(0, 1, ScaleInAnimationTime, [self](float a) {
      if (self && self->wholePanelCanvasGroup) self->wholePanelCanvasGroup->alpha = a;
    }));
  // Only the width grows here and the present height is kept, so this tween and SetLit can overlap
  // without undoing each other.
  if (panelInnerRoot)
    seq_.Insert(ScaleInAnimationTime, Engine::Tween::Value(0, 1, PanelInnerSizeXAnimTime, [self](float t) {
      if (self && self->panelInnerRoot)
        self->panelInnerRoot->SetSizeDelta({t * self->panelInnerSize_.x, self->panelInnerRoot->sizeDelta().y});
    }));
  // The art stays black for BlackOutWaitTime after the scale-in; the impact light and the light-up
  // then start at the same moment.
  const float lightUp = ScaleInAnimationTime + BlackOutWaitTime;
  seq_.InsertCallback(lightUp, [self] {
    if (self && self->impactLight) self->impactLight->Play();
  });
  seq_.Insert(lightUp, Engine::Tween::Value(0, 1, BlackOutAnimationTime, [self](float t) {
    if (self) self->SetLit(t);
  }));
  // A unit that does not end by itself stays on screen after the light-up until its owner calls
  // ForceEnd or End.
  if (EndsByItself())
    seq_.InsertCallback(lightUp + BlackOutAnimationTime + AutoFinishWaitTime, [self] {
      if (self) self->End(false);
    });
  seq_.SetTarget(static_cast<const Engine::Object*>(this));
}

void GachaResultUnit::ForceEnd(bool skipCallback) {
  // The sequence is killed first, since a tween still running would overwrite the final pose set
  // below. End then hides the unit, and skipCallback decides whether the owner hears of it.
  seq_.Kill();
  if (largeView) largeView->SetColor(Engine::Color::white());
  if (wholePanelCanvasGroup) wholePanelCanvasGroup->alpha = 1;
  if (panelInnerCanvasGroup) panelInnerCanvasGroup->alpha = 1;
  if (panelInnerRoot) panelInnerRoot->SetSizeDelta(panelInnerSize_);
  if (root) root->SetLocalScale({1, 1, 1});
  End(skipCallback);
}

void GachaResultUnit::End(bool skipCallback) {
  if (ended_) return;
  // Set before OnComplete runs, so a callback that calls ForceEnd or End again gets no second
  // report.
  ended_ = true;
  seq_.Kill();
  gameObject()->SetActive(false);
  if (auto* character = dynamic_cast<LargeView_Character*>(largeView.get())) character->ForceStopSound();
  // The callback comes last, when the unit is already hidden and its sound stopped, so the owner
  // can start the next step from it.
  if (!skipCallback && OnComplete) OnComplete();
}

// ---------------------------------------------------------------- LuckyChest

void LuckyChest::PlayOpen() {
  // The count and the event do not depend on the animator, so listeners still hear of an opening
  // when none is assigned.
  ++opens;
  if (animator) animator->Play("Open", 0, 0.0f);
  OnPlayEvents.Invoke();
}

void LuckyChest::PlayKick() {
  // Kicks are counted apart from opens, but listeners get the same event for both.
  ++kicks;
  if (animator) animator->Play("Open", 0, 0.0f);
  OnPlayEvents.Invoke();
}

}  // namespace Game
