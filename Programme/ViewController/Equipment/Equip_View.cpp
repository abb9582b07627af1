/*
 * Runs the equipment screen: it shows the worn set and the unworn pieces, applies changes and
 * sends the set to the server. cachedCurrEquippings, one id per slot with an empty string for a
 * free one, is the state that the list, slot buttons, stats and saves are worked out from;
 * equipmentDict is a copy of the inventory's records. Detail and awakening screens report back
 * through static events, whose handlers change the slots first and redraw afterwards. A plain swap
 * stays local until the screen is dismissed, while a removal or an awakening saves at once.
 */
#include "Programme/ViewController/Equipment/Equip_View.h"

#include <algorithm>
#include <cmath>

#include "Programme/Core/Controller/TutorialManager.h"
#include "engine/templates/EventList.h"
#include <limits>

#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Character/GrowthRequests.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TeamSkillTreeUtil.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/ProgressBars.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using EquipPtr = Data::EquipmentServerDataPtr;

// A function-local static gives the whole program one event, built on first use, so subscribers do
// not depend on the order in which globals are initialised. The other three events work the same
// way.
Engine::Event<std::string>& EquipmentDetailEvents::OnEquipmentChangeOwn() {
  static Engine::Event<std::string> e;
  return e;
}
Engine::Event<EquipPtr>& EquipmentDetailEvents::OnEquipmentUpgrade() {
  static Engine::Event<EquipPtr> e;
  return e;
}
Engine::Event<std::string>& EquipmentDetailEvents::OnEquipmentRemove() {
  static Engine::Event<std::string> e;
  return e;
}
Engine::Event<EquipPtr, std::vector<std::string>>& EquipmentAwakeEvents::OnEquipmentAwake() {
  static Engine::Event<EquipPtr, std::vector<std::string>> e;
  return e;
}

// `term` is a translation key, not the text itself. A null button or one without a text child is
// passed over.
void SetButtonLabel(RavikCommon::ButtonEx* button, const char* term) {
  if (!button) return;
  if (auto* label = button->gameObject()->GetComponentInChildren<Engine::Text>()) label->SetText(Translate::T(term));
}

namespace {

// The two slots that share the type Ring. The type alone cannot tell them apart, so code that
// needs the exact slot asks SlotOf.
constexpr int kRingFirst = 4, kRingSecond = 5;

// The equipped-set save: a refusal asks to retry; the set stays unsaved until a save succeeds.
class EquipSave : public API::API_EquipEquipment_Project {
 public:
  EquipSave(std::vector<std::string> list, std::function<void()> cb)
      : API_EquipEquipment_Project(list, [cb](std::vector<EquipPtr>) {
          // Cleared before the callback runs, so the callback already sees the set as saved.
          Equip_View::UnsavedEquippings().reset();
          if (cb) cb();
        }) {}

 protected:
  void DefaultErrorCodeHandle(int code, const Engine::JSONNode& json) override {
    const Engine::JSONNode data = json["data"];
    // A plain value is used as it stands, while an object or array becomes its JSON text. The
    // result is the last part of the translation key for the message.
    const std::string key = data.IsString() || data.IsNumber() || data.IsBool() ? data.Value() : data.ToString();
    Engine::Log::Warning("Equipped set not saved (" + std::to_string(code) + " " + key + "); kept for a retry");
    // The retry button holds the request itself, so it stays alive while the dialog is open and
    // can be sent again with the same list.
    auto self = std::static_pointer_cast<EquipSave>(shared_from_this());
    DialogSystem::DialogSetting setting;
    setting.content = Translate::T("ServerErrorMessage/" + key);
    // Cancelling sends nothing and leaves UnsavedEquippings filled, so the next GetCurrEquipping
    // still starts from the player's set.
    setting.AddButton(Translate::T("UI/Cancel"), {}, true, -1);
    setting.AddButton(Translate::T("Dialog/Retry"), [self] { self->Resend(); }, true, 2);
    DialogSystem::DialogController::Show(setting);
  }
};

}  // namespace

// ---- slots

GameEnum::EquipmentType Equip_View::IndexToEquipmentType(int index) {
  // Slots 0 to 4 give types 7 to 11, and from slot 5 on the offset drops by one: slot 5 gives 11
  // again, slot 6 gives 12. That is how both ring slots get one type.
  return static_cast<EquipmentType>(index <= 4 ? 7 + index : 6 + index);
}

// Undoes IndexToEquipmentType, except that a ring depends on what is worn: the first free ring
// slot, or slot 4 when both are taken, so a third ring replaces the first. The result is not
// checked: type 1 gives -6, and a caller has to test the range before indexing.
int Equip_View::EquipmentTypeToIndex(EquipmentType type) const {
  const int t = static_cast<int>(type);
  if (t <= 10) return t - 7;
  if (type != EquipmentType::Ring) return t - 6;
  if (cachedCurrEquippings[kRingFirst].empty()) return kRingFirst;
  if (cachedCurrEquippings[kRingSecond].empty()) return kRingSecond;
  return kRingFirst;
}

int Equip_View::SlotOf(const std::string& id) const {
  // Free slots hold empty strings, so without this test an empty id would match the first free
  // slot.
  if (id.empty()) return -1;
  for (int i = 0; i < kSlotCount; ++i)
    if (cachedCurrEquippings[static_cast<size_t>(i)] == id) return i;
  return -1;
}

// ---- status

GameCommon::Status Equip_View::GetCharacterBaseStatus(const Data::CharacterServerData& character, int lv) {
  // A level of -1 stands for the character's present level.
  return character.GetLevelStatus(lv == -1 ? character.Level() : lv, -1);
}

GameCommon::Status Equip_View::GetCurrTotalBaseStatus(const Data::CharacterServerData& character, int lv,
                                                     const std::vector<std::string>* currEquippings) {
  Status status = GetCharacterBaseStatus(character, lv);
  auto inventory = RuntimeData::Inventory();
  // Without a list or an inventory the result is the character's own status alone.
  if (!currEquippings || !inventory) return status;
  const auto owned = inventory->EquipmentDict();
  for (const std::string& id : *currEquippings) {
    if (id.empty()) continue;
    auto it = owned.find(id);
    // An id that is no longer owned adds nothing and does not stop the sum.
    if (it == owned.end() || !it->second) continue;
    // Pieces count at their own level. `lv` moves only the character, so a preview of another
    // character level keeps the equipment part unchanged.
    status.AddStatus(it->second->GetLevelStatus(it->second->Level, -1));
  }
  return status;
}

GameCommon::Status Equip_View::GetCurrTotalBaseStatus(const Data::CharacterServerData& character, int lv) const {
  // The set needs a name here because the call takes its address.
  const std::vector<std::string> set = CurrEquippingList();
  return GetCurrTotalBaseStatus(character, lv, &set);
}

int Equip_View::BattlePowerOf(const Status& s) {
  // HP 105, ATK 20 and DEF 10 give 10.5 + 40 + 12 = 62.5, which is rounded up to 63.
  const float x = static_cast<float>(s.HP) * 0.1f + (static_cast<float>(s.ATK) * 2.0f + static_cast<float>(s.DEF) * 1.2f);
  const float up = std::ceil(x);
  // Not-a-number, infinity and results of zero or less all become 0.
  if (!std::isfinite(up) || up <= 0.0f) return 0;
  // Has to come before the cast, since converting a float beyond the int range is undefined. The
  // limit itself rounds up to 2147483648 as a float, hence the test with >=.
  if (up >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(up);
}

int Equip_View::GetCurrTotalBaseStatusBattlePower(const Data::CharacterServerData& character,
                                                  const std::vector<std::string>* currEquippings) {
  Status s = GetCurrTotalBaseStatus(character, character.Level(), currEquippings);
  // The learned team skills are added only for the battle power. The ATK and HP labels use
  // GetCurrTotalBaseStatus directly and do not contain them.
  s.AddStatus(Data::TeamSkillTreeUtil::GetLearnedAbilities("0").status);
  return BattlePowerOf(s);
}

std::vector<std::string> Equip_View::GetCurrTotalBaseAttributes() const {
  std::vector<std::string> out;
  for (const std::string& id : cachedCurrEquippings) {
    auto it = equipmentDict.find(id);
    if (id.empty() || it == equipmentDict.end() || !it->second) continue;
    const int tier = GameCommon::CalculateEquipmentDisplayRarity(it->second->Rarity);
    auto setting = it->second->GetSettingData();
    if (!setting) continue;
    const auto& keys = setting->baseAttributeKeys;
    // The display tier decides how many base attributes count: tier 2 none, tier 3 the first, tier
    // 5 the first two. The size tests cover a setting that lists fewer keys.
    if (tier > 2 && !keys.empty()) out.push_back(keys[0]);
    if (tier > 4 && keys.size() > 1) out.push_back(keys[1]);
  }
  return out;
}

std::vector<Data::SubAttributeInfoData> Equip_View::GetCurrTotalSubAttributes() const {
  std::vector<Data::SubAttributeInfoData> out;
  for (const std::string& id : cachedCurrEquippings) {
    auto it = equipmentDict.find(id);
    if (id.empty() || it == equipmentDict.end() || !it->second) continue;
    // Entries are appended, not merged: an attribute found on two pieces appears twice, in slot
    // order.
    for (const auto& sub : it->second->SubAttributes) out.push_back(sub);
  }
  return out;
}

// ---- saving

std::optional<std::vector<std::string>>& Equip_View::UnsavedEquippings() {
  // Static, so a set whose save failed outlives the screen and is found when it opens again. No
  // value means nothing is waiting; a list of empty ids is a real set with nothing worn.
  static std::optional<std::vector<std::string>> unsaved;
  return unsaved;
}

void Equip_View::SaveEquippingUpdate(std::vector<std::string> equipmentIDList, std::function<void()> cb) {
  // The list gets exactly one entry per slot: a short one is filled with empty ids, a longer one
  // is cut.
  equipmentIDList.resize(kSlotCount);
  // Noted before the request goes out, so a refusal or a lost answer leaves the set on record. It
  // also has to precede the next line, which moves the list away.
  UnsavedEquippings() = equipmentIDList;
  std::make_shared<EquipSave>(std::move(equipmentIDList), std::move(cb))->Request(true);
}

// ---- view

void Equip_View::PreSetup(std::function<void()> onComplete) {
  // Invisible until Show fades it in, so the player does not see the page being filled.
  if (selfCanvasGroup) selfCanvasGroup->alpha = 0;
  View::PreSetup(std::move(onComplete));
}

void Equip_View::Setup(const std::any& obj) {
  // This form of any_cast gives null for an empty or different value instead of throwing; the
  // earlier param then stays in force.
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  auto user = RuntimeData::UserData();
  // With no character asked for, the choice falls on member "0" of team "0". If that is missing
  // too, the id stays empty and no character is selected.
  if (param.selectedCharacterID.empty() && user) {
    auto team = user->teamSetDict.find("0");
    if (team != user->teamSetDict.end() && team->second) {
      auto member = team->second->memberDict.find("0");
      if (member != team->second->memberDict.end()) param.selectedCharacterID = member->second;
    }
  }
  // Cleared first so that an id missing from the inventory does not leave the previous character
  // selected.
  selectedCharacter = nullptr;
  if (auto inventory = RuntimeData::Inventory()) {
    const auto characters = inventory->CharacterDict();
    auto it = characters.find(param.selectedCharacterID);
    if (it != characters.end()) selectedCharacter = it->second;
  }
  SetupRedDot(selectedCharacter.get());

  if (titleLabel) titleLabel->SetText(Translate::T("UI/Equip"));
  if (buffDetailLabel) buffDetailLabel->SetText(Translate::T("UI/EquipBuffDetail"));
  if (awakeLabel) awakeLabel->SetText(Translate::T("UI/EquipAwake"));
  if (characterDetailLabel) characterDetailLabel->SetText(Translate::T("UI/Character"));
  Engine::Ref<Equip_View> self(this);
  if (closeButton) closeButton->Setup([self] {
      // As a pop-up the button closes it; as a page it goes back as the page's back does.
      if (ViewController::IsPopupViewExist(ViewIdentifier::Equip_View))
        ViewController::ClosePopupView(ViewIdentifier::Equip_View);
      else if (self)
        self->Back();
    });
  if (BuffDetailButton) BuffDetailButton->Setup([self] {
      if (self) self->ShowBuffDetailView();
    });
  // Looks for the current screen when tapped instead of keeping this one, and does nothing when
  // the lookup finds none. The character button does the same.
  if (awakeButton) awakeButton->Setup([] {
      if (auto* v = ViewController::GetCurrentView<Equip_View>()) v->ShowAwakeView();
    });
  if (characterDetailButton) characterDetailButton->Setup([] {
      if (auto* v = ViewController::GetCurrentView<Equip_View>()) v->ShowCharacterDetailView();
    });

  // Bound before the source is filled, because the source's change events set the row count.
  if (equipScrollView) equipScrollView->Initialize();

  // The order matters: GetCurrEquipping looks ids up in the owned pieces, and the list and the
  // slot buttons then need the worn ids. Listing first would show worn pieces as unworn.
  RefreshOwnedEquips();
  GetCurrEquipping();
  RefreshInventoryIcons();
  SetupWeaponPanelButtons();
  SetupEquipmentViewListener();
  RefreshTotalBaseStat(false);
  SetupEquipmentTutorial();
  if (preview) {
    preview->Prepare();
    view3dRoot = Engine::Ref<Engine::Transform>(preview->modelRoot());
  }
  GenerateView3dModel();
  // Setup can run again on the same screen. A second listener would overwrite the token and leave
  // the first one impossible to remove.
  if (inventoryScrollRect && !squishListening_) {
    squishToken_ = inventoryScrollRect->onValueChanged.AddListener([self] {
      if (self) self->SetViewDeltaSize();
    });
    squishListening_ = true;
  }
}

void Equip_View::GenerateView3dModel() {
  auto setting = selectedCharacter ? selectedCharacter->GetSettingData() : nullptr;
  if (!selectedCharacter || !setting || !view3dRoot) {
    Engine::Log::Error("Equip_View: no character, setting or preview root for the 3D preview");
    return;
  }
  // The old model goes before the new template is looked for, so a failed load leaves an empty
  // preview and not another character.
  if (preview) preview->Clear();
  auto resource = setting->ResourceData();
  auto tpl = resource ? CharacterPreview::LoadTemplate(resource->preview3dPath) : nullptr;
  if (!tpl) {
    Engine::Log::Error("Equip_View: no preview template for character " + std::to_string(setting->id) + " at \"" +
                       (resource ? resource->preview3dPath : std::string()) + "\"");
    return;
  }
  // Shown only if view3dRoot is the preview's own root; with another root the method ends without
  // a model.
  if (preview && preview->modelRoot() == view3dRoot.get()) preview->Show(tpl);
}

void Equip_View::SetupEquipmentTutorial() {
  if (!TutorialManager::IsInTutorial() || TutorialManager::CurrentStep() != TutorialRecord::TutorialStep::GotoEquipment) return;
  // The focus goes to the first button in child 1, so two children must exist. During Setup the
  // list may still lack them; the call then does nothing and Show tries again later.
  if (!inventoryRect || inventoryRect->childCount() < 2) return;
  auto buttons = inventoryRect->GetChild(1)->gameObject()->GetComponentsInChildren<RavikCommon::ButtonExBase>();
  if (!buttons.empty()) TutorialManager::FocusButton(buttons.front(), nullptr);
}

float Equip_View::SetViewDeltaSize() {
  if (!inventoryRect || !inventoryMask) return squish;
  const float span = scrollSquishCompleteYThreshold - scrollUpDeltaYThreshold;
  // Measures how far the list has moved past the lower threshold. With thresholds 100 and 300 and
  // positions adding up to 150, y is 50 and the span 200, so t becomes 0.25.
  const float y = inventoryRect->anchoredPosition().y + inventoryMask->anchoredPosition().y - scrollUpDeltaYThreshold;
  // Equal thresholds would divide by zero; the result then jumps from 0 to 1 as soon as y is
  // positive.
  const float t = span != 0 && std::isfinite(y / span) ? std::clamp(y / span, 0.0f, 1.0f) : (y > 0 ? 1.0f : 0.0f);
  squish = t;
  if (auto* anim = inventoryViewAnimController.get(); anim && anim->Length("Default") > 0) {
    if (anim->current() != "Default") anim->Play("Default", 0.0f);
    // The clip serves as a table of poses: it stands still at speed 0 and is moved by hand, so t =
    // 0.25 in a clip of 2 seconds shows the pose at 0.5. Sample applies it right away.
    anim->SetSpeed(0.0f);
    anim->SetTime(t * anim->Length("Default"));
    anim->Sample();
  }
  return t;
}

void Equip_View::Show(std::function<void()> onComplete) {
  // The list has its cells once the page is in: the tutorial looks again then.
  Engine::Ref<Equip_View> self(this);
  // The caller's callback runs even when the screen has gone by then; only the tutorial step needs
  // it alive.
  WalkInFromBottomLocal(this, 0.1f, [self, done = std::move(onComplete)] {
    if (self) self->SetupEquipmentTutorial();
    if (done) done();
  });
  if (selfCanvasGroup) Engine::UITween::Fade(selfCanvasGroup.get(), 1.0f, 0.25f).SetUpdate(true);
}

void Equip_View::PreDismiss(std::function<void()> onComplete) {
  // The point where plain swaps reach the server. It runs on each dismissal, changed or not, and
  // passes no callback because the screen is leaving.
  SaveEquippingUpdate(CurrEquippingList(), {});
  ClearEquipmentViewListener();
  View::PreDismiss(std::move(onComplete));
}

void Equip_View::Back() {
  int last = ViewController::GetLastViewId();
  // Without a usable earlier view, or when that view is this same screen, NONE is shown, so going
  // back does not reopen the page.
  if (last == ViewIdentifier::Equip_View || last < 0) last = ViewIdentifier::NONE;
  ViewController::Show(last, {}, false);
}

void Equip_View::OnDestroy() {
  // Repeats the call in PreDismiss for a screen destroyed without being dismissed; with the tokens
  // at zero it does nothing.
  ClearEquipmentViewListener();
  if (squishListening_ && inventoryScrollRect) inventoryScrollRect->onValueChanged.RemoveListener(squishToken_);
  squishListening_ = false;
  View::OnDestroy();
}

void Equip_View::SetupEquipmentViewListener() {
  // Drops earlier subscriptions first, so a repeated Setup does not make one event run its handler
  // twice.
  ClearEquipmentViewListener();
  Engine::Ref<Equip_View> self(this);
  changeToken_ = EquipmentDetailEvents::OnEquipmentChangeOwn().Subscribe([self](std::string id) {
    if (self) self->OnEquipChanged(id);
  });
  upgradeToken_ = EquipmentDetailEvents::OnEquipmentUpgrade().Subscribe([self](EquipPtr r) {
    if (self) self->OnEquipmentUpgradeHandle(r);
  });
  removeToken_ = EquipmentDetailEvents::OnEquipmentRemove().Subscribe([self](std::string id) {
    if (self) self->OnEquipRemoved(id);
  });
  awakeToken_ = EquipmentAwakeEvents::OnEquipmentAwake().Subscribe([self](EquipPtr r, std::vector<std::string> used) {
    if (self) self->OnAwakeEquip(r, used);
  });
}

void Equip_View::ClearEquipmentViewListener() {
  if (changeToken_) EquipmentDetailEvents::OnEquipmentChangeOwn().Unsubscribe(changeToken_);
  if (upgradeToken_) EquipmentDetailEvents::OnEquipmentUpgrade().Unsubscribe(upgradeToken_);
  if (removeToken_) EquipmentDetailEvents::OnEquipmentRemove().Unsubscribe(removeToken_);
  if (awakeToken_) EquipmentAwakeEvents::OnEquipmentAwake().Unsubscribe(awakeToken_);
  // Zero marks a token as unused, which is what lets this method be called again without harm.
  changeToken_ = removeToken_ = upgradeToken_ = awakeToken_ = 0;
}

void Equip_View::RefreshOwnedEquips() {
  // Without an inventory the previous copy stays, and only the grouping by type is rebuilt.
  if (auto inventory = RuntimeData::Inventory()) equipmentDict = inventory->EquipmentDict();
  SetupEquipmentDictOnTypes();
}

void Equip_View::SetupEquipmentDictOnTypes() {
  equipmentDictOnTypes.clear();
  // Makes a group for each slot button up front, so a type without pieces has an empty group and
  // not a missing one. Both ring indices lead to the same key.
  for (size_t i = 0; i < WeaponPanelButtons.size(); ++i) equipmentDictOnTypes[IndexToEquipmentType(static_cast<int>(i))];
  for (const auto& [id, record] : equipmentDict) {
    if (!record) continue;
    auto it = equipmentDictOnTypes.find(record->EquipmentType());
    // A type with no slot here, such as the older types 1 to 6, is logged and left out of the
    // groups but stays in equipmentDict.
    if (it == equipmentDictOnTypes.end()) {
      Engine::Log::Error("Equipment with unexpected type found: " + std::to_string(static_cast<int>(record->EquipmentType())) +
                         " from " + id);
      continue;
    }
    it->second[id] = record;
  }
}

void Equip_View::GetCurrEquipping() {
  auto user = RuntimeData::UserData();
  // A set still waiting to be saved wins over the one in the user data, which would otherwise
  // bring back the state before the player's changes.
  const std::vector<std::string> stored =
      UnsavedEquippings() ? *UnsavedEquippings() : (user ? user->currEquippings : std::vector<std::string>{});
  std::vector<EquipPtr> found;
  for (const std::string& id : stored) {
    if (id.empty()) continue;
    auto it = equipmentDict.find(id);
    if (it == equipmentDict.end() || !it->second) {
      Engine::Log::Error("CurrEquipping not found in dict: " + id);
      continue;
    }
    found.push_back(it->second);
  }
  for (int i = 0; i < kSlotCount; ++i) {
    // Slots follow from the types, not from the stored positions. EquipmentTypeToIndex reads the
    // slots being filled: starting from free slots with rings A and B, A matches at 4, and once it
    // is entered B matches at 5. A single ring therefore lands in slot 4 even if it was saved from
    // slot 5.
    auto it = std::find_if(found.begin(), found.end(),
                           [&](const EquipPtr& r) { return EquipmentTypeToIndex(r->EquipmentType()) == i; });
    if (it == found.end()) continue;
    cachedCurrEquippings[static_cast<size_t>(i)] = (*it)->id;
    // A placed piece leaves the candidates, so it cannot be matched again for a later slot.
    found.erase(it);
  }
}

void Equip_View::RefreshInventoryIcons() {
  std::vector<EquipPtr> listed;
  // Worn pieces are left out, so cachedCurrEquippings has to be up to date before this runs.
  for (const auto& [id, record] : equipmentDict)
    if (record && SlotOf(id) < 0) listed.push_back(record);
  // Highest score first; the stable sort keeps pieces with equal scores in the dictionary's order,
  // so they do not change places between refreshes.
  std::stable_sort(listed.begin(), listed.end(), [](const EquipPtr& a, const EquipPtr& b) {
    return GameCommon::GetEquipmentSortingScore(*a, false) > GameCommon::GetEquipmentSortingScore(*b, false);
  });
  if (!equipScrollView) return;
  auto& source = equipScrollView->source;
  source.BeginUpdate();
  source.Clear();
  for (const EquipPtr& r : listed) source.Add({r->id, r});
  source.EndUpdate();
}

void Equip_View::RefreshEquipedInventoryIcon(SelectableInventoryEquipIcon* newEquipped, int panelSlot) {
  if (!newEquipped) return;
  // Slots 4 and 5 give the markers 1 and 2, which tell the two rings apart; the other slots give
  // 0.
  newEquipped->SetEquipping(true, panelSlot == kRingFirst || panelSlot == kRingSecond ? panelSlot - 3 : 0);
}

void Equip_View::SetupWeaponPanelButtons() {
  for (size_t i = 0; i < WeaponPanelButtons.size(); ++i) RefreshWeaponPanelButton(static_cast<int>(i));
}

void Equip_View::RefreshWeaponPanelButton(int index) {
  // The index is used on the buttons and on the slots, whose counts come from different places, so
  // it is held against both.
  if (index < 0 || static_cast<size_t>(index) >= WeaponPanelButtons.size() || index >= kSlotCount) return;
  EquipSlotIcon* icon = WeaponPanelButtons[static_cast<size_t>(index)].get();
  if (!icon) return;
  const std::string& id = cachedCurrEquippings[static_cast<size_t>(index)];
  auto it = id.empty() ? equipmentDict.end() : equipmentDict.find(id);
  if (it != equipmentDict.end() && it->second) {
    icon->Setup(it->second);
    Engine::Ref<Equip_View> self(this);
    // The handlers keep the record as it is now. When an upgrade brings a new record object, the
    // button has to be set up again, or its tap would open the old one; OnEquipmentUpgradeHandle
    // does this.
    EquipPtr record = it->second;
    auto open = [self, record] {
      if (self) self->ShowLevelUpView(record, false);
    };
    icon->SetupOnTapEvent(open);
    icon->SetupOnHoldEvent(open);
  } else {
    icon->SetupEmpty();
    // SetupEmpty does not touch the handlers, so they are replaced here, or the slot would keep
    // those of the piece it showed before.
    icon->SetupOnTapEvent([] {});
    icon->SetupOnHoldEvent([] {});
  }
}

void Equip_View::ShowStat(Engine::Text* label, const char* format, int value) {
  if (!label) return;
  // `format` is only a prefix: "ATK +" and 120 give "ATK +120". The member string keeps its
  // storage from one call to the next.
  statText_.assign(format);
  statText_ += std::to_string(value);
  label->SetText(statText_);
}

void Equip_View::RefreshTotalBaseStat(bool playAnim) {
  if (!selectedCharacter) return;
  const Status status = GetCurrTotalBaseStatus(*selectedCharacter, -1);
  // Static, so the tweens outlive the call and the next change passes the same ones to
  // PlayIntTween again. Screens of this class share them.
  static Engine::Tweener atkTween, hpTween;
  if (playAnim) {
    if (AtkStat)
      StatNumberTweenUtil::PlayIntTween(AtkStat.get(), std::nullopt, status.ATK, "ATK +", atkTween, 0.45f, Engine::Ease::EaseOutQuad,
                                        true);
    if (HpStat)
      StatNumberTweenUtil::PlayIntTween(HpStat.get(), std::nullopt, status.HP, "HP +", hpTween, 0.45f, Engine::Ease::EaseOutQuad, true);
  } else {
    ShowStat(AtkStat.get(), "ATK +", status.ATK);
    ShowStat(HpStat.get(), "HP +", status.HP);
  }
}

// The id is not used: one changed piece can move in the sorted list or leave it, so the whole list
// is rebuilt.
void Equip_View::RefreshItem(const std::string&) {
  RefreshOwnedEquips();
  RefreshInventoryIcons();
}

void Equip_View::SetupRedDot(const Data::CharacterServerData* character) {
  if (!CharacterUpgradeRedDot) return;
  CharacterUpgradeRedDot->SetActive(character && character->CanUpgrade());
  auto inventory = RuntimeData::Inventory();
  if (AwakableRedDot) AwakableRedDot->SetActive(inventory && !inventory->AwakableEquipIDList.empty());
}

// ---- changes

void Equip_View::OnEquipChanged(const std::string& eqID) {
  auto it = equipmentDict.find(eqID);
  if (it == equipmentDict.end() || !it->second) {
    Engine::Log::Warning("Equip change for a piece not owned: " + eqID);
    return;
  }
  int slot = EquipmentTypeToIndex(it->second->EquipmentType());
  // A worn ring must be traced to its own slot. By type alone, tapping the ring in slot 5 while
  // both are taken would give slot 4 and replace the wrong ring instead of taking this one off.
  if (slot == kRingFirst || slot == kRingSecond) {
    const int at = SlotOf(eqID);
    if (at >= 0) slot = at;
  }
  // Catches types without a slot here, for which the conversion gives a negative index.
  if (slot < 0 || slot >= kSlotCount) {
    Engine::Log::Warning("No slot for equipment " + eqID);
    return;
  }
  // A copy, since the slot is overwritten below while the old id is still needed.
  const std::string old = cachedCurrEquippings[static_cast<size_t>(slot)];
  // Choosing the worn piece again takes it off; another piece takes its place. The slot changes
  // before RefreshItem because the list leaves out what SlotOf finds.
  if (old == eqID) {
    cachedCurrEquippings[static_cast<size_t>(slot)].clear();
  } else {
    cachedCurrEquippings[static_cast<size_t>(slot)] = eqID;
    if (!old.empty()) RefreshItem(old);
  }
  RefreshItem(eqID);
  if (equipScrollView) equipScrollView->source.NotifyContentsChanged();
  RefreshWeaponPanelButton(slot);
  RefreshTotalBaseStat(true);
}

void Equip_View::OnEquipmentUpgradeHandle(const EquipPtr& record) {
  // News about a piece that is not owned is dropped, so an upgrade event cannot add an entry.
  if (!record || !equipmentDict.count(record->id)) return;
  equipmentDict[record->id] = record;
  auto typed = equipmentDictOnTypes.find(record->EquipmentType());
  // The grouped copy gets the new record too, or the lists by type would go on showing the old
  // level.
  if (typed != equipmentDictOnTypes.end()) typed->second[record->id] = record;
  RefreshInventoryIcons();
  const int slot = SlotOf(record->id);
  if (slot >= 0) RefreshWeaponPanelButton(slot);
}

void Equip_View::OnEquipRemoved(const std::string& id) {
  // The copy is renewed first, so the id is looked up in what the inventory holds now; an id it
  // does not have ends the handler without touching slots or saves.
  RefreshOwnedEquips();
  auto it = equipmentDict.find(id);
  if (it == equipmentDict.end()) return;
  if (auto inventory = RuntimeData::Inventory()) inventory->ChangeEquipmentDict(it->second, 0);
  const int slot = SlotOf(id);
  if (slot >= 0) {
    cachedCurrEquippings[static_cast<size_t>(slot)].clear();
    // Saved at once, unlike a swap, so the stored set does not go on naming a piece that has been
    // removed.
    SaveEquippingUpdate(CurrEquippingList(), {});
    RefreshTotalBaseStat(true);
    SetupWeaponPanelButtons();
  }
  if (equipScrollView) equipScrollView->source.NotifyContentsChanged();
  RefreshInventoryIcons();
  SetupRedDot(selectedCharacter.get());
}

void Equip_View::OnAwakeEquip(const EquipPtr& eqData, const std::vector<std::string>& consumeEqID) {
  auto inventory = RuntimeData::Inventory();
  for (const std::string& id : consumeEqID) {
    // A consumed piece may have been worn, so its slot is freed before anything is redrawn or
    // saved.
    const int slot = SlotOf(id);
    if (slot >= 0) cachedCurrEquippings[static_cast<size_t>(slot)].clear();
    auto it = equipmentDict.find(id);
    if (it != equipmentDict.end() && inventory) inventory->ChangeEquipmentDict(it->second, 0);
  }
  // The awakened record enters the copy through the same path as an upgrade; a null one is ignored
  // there.
  OnEquipmentUpgradeHandle(eqData);
  RefreshOwnedEquips();
  if (inventory && eqData) inventory->ChangeEquipmentDict(eqData, 2);
  if (equipScrollView) equipScrollView->source.NotifyContentsChanged();
  // One save after the loop covers all the slots freed by consumed pieces.
  SaveEquippingUpdate(CurrEquippingList(), {});
  RefreshTotalBaseStat(true);
  RefreshInventoryIcons();
  SetupWeaponPanelButtons();
  SetupRedDot(selectedCharacter.get());
}

// ---- screens opened

void Equip_View::ShowLevelUpView(const EquipPtr& equipmentData, bool HideEquipButton) {
  if (!equipmentData) return;
  EquipmentDetail_View_Korvane::Param p;
  p.equipmentServerData = equipmentData;
  Engine::Ref<Equip_View> self(this);
  p.OnEquipmentDataUpdate = [self](EquipPtr r) {
    if (self && r) self->RefreshItem(r->id);
  };
  // Fixed when the pop-up opens; a later change on this screen does not alter the value already
  // passed.
  p.isEquipping = SlotOf(equipmentData->id) >= 0;
  p.hideBottomPanel = HideEquipButton;
  ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, p);
}

void Equip_View::ShowBuffDetailView() {
  EquipViewBuffDetail_View::Param p;
  // Without a character the base status keeps its default, while the attributes still come from
  // the worn pieces.
  if (selectedCharacter) p.baseStatus = GetCurrTotalBaseStatus(*selectedCharacter, -1);
  p.baseAttributes = GetCurrTotalBaseAttributes();
  p.subAttributes = GetCurrTotalSubAttributes();
  ViewController::ShowPopupView(ViewIdentifier::EquipViewBuffDetail_View, p);
}

void Equip_View::ShowAwakeView() {
  EquipmentAwake_View_Korvane::Param p;
  p.currEquippings = CurrEquippingList();
  Engine::Ref<Equip_View> self(this);
  p.onDismiss = [self] {
    if (!self) return;
    // Awakening can use up or change pieces, so the copy is renewed before the visible rows are
    // told to redraw.
    self->RefreshOwnedEquips();
    if (self->equipScrollView) self->equipScrollView->source.NotifyContentsChanged();
    WalkInFromBottomLocal(self.get(), 0.1f, {});
    if (self->selfCanvasGroup) Engine::UITween::Fade(self->selfCanvasGroup.get(), 1.0f, 0.25f).SetUpdate(true);
  };
  ViewController::ShowPopupView(ViewIdentifier::EquipmentAwake_View_Korvane, p);
}

void Equip_View::ShowCharacterDetailView() {
  // The roster reads its own parameter; it opens as a full page.
  ViewController::Show(17, {}, true, true, false);
}

// ---- awakening candidates

std::optional<std::map<std::string, EquipPtr>> Equip_View::EquipDictOnRaritySubId(const std::vector<std::string>& selectedEquipID) const {
  // No value means there is no usable base piece, whereas an empty map means the base is known but
  // nothing matches it. Only the first selected id counts; candidates share its exact rarity, type
  // and subID.
  if (selectedEquipID.empty()) return std::nullopt;
  auto base = equipmentDict.find(selectedEquipID[0]);
  if (base == equipmentDict.end() || !base->second) return std::nullopt;
  std::map<std::string, EquipPtr> out;
  auto inventory = RuntimeData::Inventory();
  if (!inventory) return out;
  const auto& index = inventory->equipmentDictOnRarityTypesSubId;
  auto r = index.find(base->second->Rarity);
  if (r == index.end()) return out;
  auto t = r->second.find(base->second->EquipmentType());
  if (t == r->second.end()) return out;
  auto s = t->second.find(base->second->subID);
  if (s == t->second.end()) return out;
  return s->second;
}

std::map<std::string, EquipPtr> Equip_View::EquipDictOnOnNoSubRarityTypes(const Data::EquipmentServerData& baseEquip) {
  std::map<std::string, EquipPtr> out;
  auto inventory = RuntimeData::Inventory();
  if (!inventory) return out;
  const auto& index = inventory->equipmentDictOnRarityTypesSubId;
  // The index is searched with the rarity reduced by CalculateEquipmentNoSubRarity, so a base with
  // a sub-rank finds pieces filed under the reduced value.
  auto r = index.find(GameCommon::CalculateEquipmentNoSubRarity(baseEquip.Rarity));
  if (r == index.end()) return out;
  auto t = r->second.find(baseEquip.EquipmentType());
  if (t == r->second.end()) return out;
  // Merges the pieces of all subIDs for this type. Nothing is filtered, so worn pieces, and the
  // base itself if it is filed there, can be in the result.
  for (const auto& [sub, pieces] : t->second) out.insert(pieces.begin(), pieces.end());
  return out;
}

std::map<std::string, EquipPtr> Equip_View::EquipDictOnNoSubRarityTypesSubId(const Data::EquipmentServerData& baseEquip) {
  auto inventory = RuntimeData::Inventory();
  if (!inventory) return {};
  const auto& index = inventory->equipmentDictOnRarityTypesSubId;
  auto r = index.find(GameCommon::CalculateEquipmentNoSubRarity(baseEquip.Rarity));
  if (r == index.end()) return {};
  auto t = r->second.find(baseEquip.EquipmentType());
  if (t == r->second.end()) return {};
  // Narrower than EquipDictOnOnNoSubRarityTypes: the same reduced rarity and type, but only the
  // base's own subID. The caller gets a copy of the map.
  auto s = t->second.find(baseEquip.subID);
  if (s == t->second.end()) return {};
  return s->second;
}

// ---- confirm pop-up

void EquippedConfirm_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  SetButtonLabel(confirmButton.get(), "UI/Confirm");
  SetButtonLabel(cancelButton.get(), "UI/Cancel");
  Engine::Ref<EquippedConfirm_View> self(this);
  auto close = [] { ViewController::ClosePopupView(ViewIdentifier::EquippedConfirm_View); };
  if (confirmButton) confirmButton->Setup([self, close] {
      // The choice is reported before the pop-up closes, while its param is still there to be
      // read. The cancel and block buttons close without calling it.
      if (self && self->param.OnConfirmSelect) self->param.OnConfirmSelect();
      close();
    });
  if (cancelButton) cancelButton->Setup(close);
  if (blockButton) blockButton->Setup(close);
}

}  // namespace Game
