/*
 * Shows the player's characters as icon cells next to the details and 3D preview of the selected
 * one, and lets the player make it team lead, level it up or go to the shop. Setup selects the
 * lead, fills the details and then builds the cells; later taps pass a download check before the
 * selection changes. The selected id, its setting and the dictionary of owned characters are
 * shared state, so a method that changes the selection must set the first two before refreshing
 * the details. The level-up popup reports back through callbacks that refresh one cell or the
 * whole view.
 */
#include "Programme/ViewController/Character/Character_View.h"

#include <algorithm>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Controller/DLCManager.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/UserData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/ViewController/Character/CharacterLevelUp_View.h"
#include "Programme/ViewController/Character/CharacterSkillViews.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

namespace {
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// This helper and SetShown accept null, so callers can pass optional labels and buttons without
// testing each one.
void SetText(Engine::Text* label, const std::string& text) {
  if (label) label->SetText(text);
}
void SetShown(Engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
// The loop ends because immediate destruction lowers childCount at once; a deferred destroy would
// keep it spinning on the same child. Children created right afterwards also do not mix with the
// old ones.
void DestroyChildren(Engine::Transform* root) {
  Engine::World* world = Engine::World::Current();
  while (root && world && root->childCount() > 0) world->DestroyImmediate(root->GetChild(root->childCount() - 1)->gameObject());
}
// Null when there is no database; callers then fall back to zero stats or skip the work.
std::shared_ptr<Data::CharacterData> Design(int id) {
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  return db ? db->GetCharacterData(id) : nullptr;
}
std::shared_ptr<Data::RuntimeAbilityData> Ability(int id) {
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  std::shared_ptr<Data::RuntimeAbilityData> row;
  if (db) db->RuntimeAbilityDataDict().TryGetValue(id, row);
  return row;
}
}  // namespace

// The lead is the member in slot "0" of the team set kLeadSlot. A missing user, set or slot gives
// an empty string. It is looked up on each call, so a change in the user data is seen at once.
std::string Character_View::LeadID() {
  auto user = RuntimeData::UserData();
  if (!user) return {};
  auto set = user->teamSetDict.find(kLeadSlot);
  if (set == user->teamSetDict.end() || !set->second) return {};
  auto lead = set->second->memberDict.find("0");
  return lead != set->second->memberDict.end() ? lead->second : std::string();
}

// Null means the character is not owned, and callers use the result as the ownership test as well
// as the lookup.
Data::CharacterServerDataPtr Character_View::Owned(const std::string& id) const {
  auto it = characterDict.find(id);
  return it != characterDict.end() ? it->second : nullptr;
}

void Character_View::PreSetup(std::function<void()> onComplete) {
  // The view starts invisible so that Show can fade it in.
  if (selfCanvasGroup) selfCanvasGroup->alpha = 0;
  View::PreSetup(std::move(onComplete));
}

void Character_View::Setup(const std::any& obj) {
  // An argument of another type leaves param as it was, so the view can also be opened without
  // one.
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  Engine::Ref<Character_View> self(this);
  // This replaces any handler that came with the Param. ShowLevelUpView passes it on to the popup,
  // so that an upgrade there redraws the matching cell here.
  param.OnCharacterDataUpdate = [self](Data::CharacterServerDataPtr r) {
    if (self) self->RefreshCharacter(r);
  };
  auto inventory = RuntimeData::Inventory();
  characterDict = inventory ? inventory->CharacterDict() : std::map<std::string, Data::CharacterServerDataPtr>{};
  characterSettings.clear();
  // Settings that are not exposed are left out, so they get no locked cell and cannot be selected
  // as unowned characters.
  for (const auto& [id, s] : RuntimeData::GetInstance().characterSetting)
    if (s && s->expose) characterSettings.push_back(s);
  std::stable_sort(characterSettings.begin(), characterSettings.end(), [](const auto& a, const auto& b) { return a->id > b->id; });

  // This has to come before CharacterDetailUpdate, which builds the model under view3dRoot.
  if (preview) {
    preview->Prepare();
    view3dRoot = Engine::Ref<Engine::Transform>(preview->modelRoot());
  }
  // The view opens on the current lead, whatever id the Param carried.
  param.selectedCharacterID = LeadID();
  setting.reset();
  if (auto lead = Owned(param.selectedCharacterID)) {
    setting = lead->GetSettingData();
  } else if (!characterDict.empty()) {
    // No owned lead in slot "0": the first owned character stands in.
    Engine::Log::Warning("Character_View: team set \"0\" has no owned lead; showing the first owned character");
    // First means lowest key in string order, so "11_10" comes before "11_9".
    param.selectedCharacterID = characterDict.begin()->first;
    setting = characterDict.begin()->second->GetSettingData();
  }
  CharacterDetailUpdate();
  // The cells must exist before the next two calls, which look them up in characterIconDict.
  SetupCharacterIcons();
  UpdateCharacterIconsSelection();
  MoveSelectedIconToFront();
  SetupRedDot(Owned(param.selectedCharacterID));

  if (closeButton)
    closeButton->Setup([self] {
      if (self) self->CloseButtonOnClick();
    });
  if (upgradeButton)
    upgradeButton->Setup([self] {
      if (self) self->UpgradeButtonOnClick();
    });
  if (BuyButton)
    BuyButton->Setup([self] {
      if (self) self->BuyButtonOnClick();
    });
  if (equipCharacterButton)
    equipCharacterButton->Setup([self] {
      if (self) self->equipCharacterButtonOnClick();
    });
  if (equipmentButton)
    equipmentButton->Setup([self] {
      if (self) self->BackToEquipmentView();
    });
  SwitchFunctionButton();
}

void Character_View::Show(std::function<void()> onComplete) {
  // Fades up from the zero alpha set in PreSetup, alongside the base view's own Show.
  if (selfCanvasGroup) Engine::UITween::Fade(selfCanvasGroup.get(), 1.0f, 0.25f);
  View::Show(std::move(onComplete));
}

void Character_View::CloseButtonOnClick() {
  // The caller's close action runs before any navigation, while this view is still open. A popup
  // then closes just itself, while a full view switches to view 0.
  if (param.onCloseAction) param.onCloseAction();
  if (param.isPopupView)
    ViewController::CloseSubview();
  else
    ViewController::Show(ViewIdentifier(0), {}, true, true, false);
}

void Character_View::CharacterDetailUpdate() {
  // The dictionary is fetched again so that the labels show a level or stat gained since the last
  // call.
  if (auto inventory = RuntimeData::Inventory()) characterDict = inventory->CharacterDict();
  if (!setting) return;
  SetText(characterNameLabel.get(), Translate::T("Character/Name_" + std::to_string(setting->id)));
  auto design = Design(setting->id);
  if (auto record = Owned(param.selectedCharacterID)) {
    // Owned characters show the stats of their current level and break level. Others show the
    // design's base values, so a baseAttack of 50 reads "ATK +50", or +0 without a design row.
    const auto status = record->GetLevelStatus(record->Level(), record->breakLevel);
    SetText(characterLevelLabel.get(), "Lv. " + std::to_string(record->Level()) + "/" + std::to_string(record->MaxLevelClamped()));
    SetText(characterAttackLabel.get(), "ATK +" + std::to_string(status.ATK));
    SetText(characterHpLabel.get(), "HP +" + std::to_string(status.HP));
  } else {
    SetText(characterLevelLabel.get(), Translate::T("UI/NotOwned"));
    SetText(characterAttackLabel.get(), "ATK +" + std::to_string(design ? design->baseAttack : 0));
    SetText(characterHpLabel.get(), "HP +" + std::to_string(design ? design->baseHP : 0));
  }
  GenerateView3dModel();
  // The model is generated before this test, so a layout without an ability root still gets its
  // preview.
  if (!abilityIconRoot) return;
  DestroyChildren(abilityIconRoot.get());
  if (!design) return;
  for (const std::string& entry : design->baseAbilityList) {
    int id = 0;
    try {
      // stoi throws on text such as "" or "abc"; that entry is skipped and the rest of the list is
      // still shown.
      id = std::stoi(entry);
    } catch (...) {
      continue;
    }
    auto* cell = CharacterAbilityPanelUnit::CreateInstance(abilityIconRoot.get());
    if (cell)
      if (auto row = Ability(id)) cell->Setup(*row);
  }
}

void Character_View::GenerateView3dModel() {
  if (!view3dRoot || !setting) {
    Engine::Log::Error("Character_View: no preview root or no character to preview");
    return;
  }
  // The old model goes first, so if the new one has no path or template the preview is left empty
  // and does not show the wrong character.
  DestroyChildren(view3dRoot.get());
  auto resource = setting->ResourceData();
  if (!resource || resource->preview3dPath.empty()) {
    Engine::Log::Error("Character_View: character " + std::to_string(setting->id) + " has no preview");
    return;
  }
  auto tpl = CharacterPreview::LoadTemplate(resource->preview3dPath);
  if (!tpl) {
    Engine::Log::Error("Character_View: no preview template at \"" + resource->preview3dPath + "\"");
    return;
  }
  // When the root belongs to the preview component, that component places the template itself.
  // With any other root, the model is created directly below it and its local position, rotation
  // and scale are reset, so that it sits at the root's origin.
  if (preview && preview->modelRoot() == view3dRoot.get()) {
    preview->Show(tpl);
    return;
  }
  Engine::GameObject* model = RavikCommon::ResourcesController::Create(tpl, view3dRoot.get());
  if (!model) return;
  model->transform()->SetLocalPosition({0, 0, 0});
  model->transform()->SetLocalRotation(Engine::Quaternion::identity());
  model->transform()->SetLocalScale({1, 1, 1});
}

void Character_View::OnDestroy() {
  // view3dRoot may point into the preview, so it is cleared as soon as the preview is released and
  // before the base class is torn down.
  if (preview) preview->Release();
  view3dRoot = {};
  View::OnDestroy();
}

// True just for the owned lead. A member in another slot of the team set gives false and can
// therefore still be made lead.
bool Character_View::isInTeam(const std::string& characterID) const {
  return !characterID.empty() && characterDict.count(characterID) && characterID == LeadID();
}

// There are three outcomes: the owned lead shows the equipped marker and upgrade, another owned
// character shows equip and upgrade, and an unowned one shows buy. The selected id must be set
// before this is called.
void Character_View::SwitchFunctionButton() {
  const bool owned = characterDict.count(param.selectedCharacterID) > 0;
  const bool inTeam = isInTeam(param.selectedCharacterID);
  SetShown(equipCharacterButton.get(), owned && !inTeam);
  if (equippedCharacterObj) equippedCharacterObj->SetActive(owned && inTeam);
  SetShown(upgradeButton.get(), owned);
  SetShown(BuyButton.get(), !owned);
}

void Character_View::UpgradeButtonOnClick() { ShowLevelUpView(Owned(param.selectedCharacterID)); }

void Character_View::BuyButtonOnClick() { GameFlow::GoShop(1); }

void Character_View::BackToEquipmentView() { ViewController::Show(ViewIdentifier(4), {}, true, true, false); }

void Character_View::equipCharacterButtonOnClick() {
  Engine::Ref<Character_View> self(this);
  // The selection is refreshed in the reply to the request, so the equip button and the lead
  // marker change after the server has answered.
  UpdateTeamSetAPI([self] {
    if (self) self->SelectOwnCharacter(self->Owned(self->param.selectedCharacterID));
  });
}

void Character_View::UpdateTeamSetAPI(std::function<void()> callback) {
  auto user = RuntimeData::UserData();
  std::map<std::string, std::string> members;
  if (user)
    if (auto set = user->teamSetDict.find(kLeadSlot); set != user->teamSetDict.end() && set->second) members = set->second->memberDict;
  // The device keeps its lead until the server has taken the new one. A new lead already in
  // the set swaps places with the old one.
  const std::string oldLead = members.count("0") ? members["0"] : std::string();
  // With 0=A, 1=B, 2=C, choosing B gives 0=B, 1=A, 2=C, so nobody is listed twice. Choosing D, who
  // is not in the set, changes slot 0 alone and A leaves the set. The map is a copy, so the user
  // data is not touched here.
  for (auto& [slot, member] : members)
    if (slot != "0" && member == param.selectedCharacterID) member = oldLead;
  members["0"] = param.selectedCharacterID;
  std::make_shared<API::API_SetTeam>(kLeadSlot, members, [callback](::TeamSetDataPtr) {
    if (callback) callback();
  })->Request(true);
}

void Character_View::SelectOwnCharacter(const Data::CharacterServerDataPtr& record) {
  if (!record) return;
  // The id comes first because the buttons are chosen from it, and the setting is replaced before
  // CharacterDetailUpdate reads it.
  param.selectedCharacterID = record->id;
  SwitchFunctionButton();
  setting = record->GetSettingData();
  RefreshCharacter(record);
  CharacterDetailUpdate();
  UpdateCharacterIconsSelection();
}

void Character_View::SelectedUnownCharacter(const Data::CharacterSettingDataPtr& s) {
  if (!s) return;
  // An unowned character has no record id, so one is built from its setting: 205 becomes "11_205".
  // MoveSelectedIconToFront takes the same prefix off again.
  param.selectedCharacterID = "11_" + std::to_string(s->id);
  SwitchFunctionButton();
  auto it = std::find_if(characterSettings.begin(), characterSettings.end(), [&](const auto& c) { return c && c->id == s->id; });
  if (it == characterSettings.end()) return;
  setting = *it;
  CharacterDetailUpdate();
  UpdateCharacterIconsSelection();
}

// With no design, an empty key or an excluded key there is nothing to download, and the callback
// runs before this method returns. Otherwise it is handed to the download manager, so callers must
// work with both an immediate and a later call.
void Character_View::CheckDownload(int characterID, std::function<void()> then) {
  auto design = Design(characterID);
  std::vector<std::string> labels;
  if (design && !design->key.empty() &&
      std::find(excludeDlcLabel.begin(), excludeDlcLabel.end(), design->key) == excludeDlcLabel.end())
    labels.push_back(design->key);
  if (labels.empty()) {
    then();
    return;
  }
  DLCManager::GetInstance()->CheckLabelDownload(labels, then, {}, {});
}

void Character_View::OwnedTap(const Data::CharacterServerDataPtr& record, CharacterViewUnit* cell) {
  if (!record) return;
  Engine::Ref<Character_View> self(this);
  // The cell is held by a Ref and tested in the callback, since it may be gone once a download has
  // finished.
  Engine::Ref<CharacterViewUnit> ref(cell);
  CheckDownload(record->subID, [self, ref, record] {
    if (!self) return;
    if (ref) {
      ref->MarkAsOpened();
      ref->SetupRedDot(record.get());
    }
    self->SelectOwnCharacter(record);
    // With iconOnClickAction set the view serves as a picker: the tap reports the chosen id and
    // closes the view.
    if (self->param.iconOnClickAction) {
      self->param.iconOnClickAction(record->id);
      self->CloseButtonOnClick();
    }
    // Tested a second time because the close just above may have destroyed this view.
    if (!self) return;
    self->SetupRedDot(record);
    self->RefreshAllCharacterIconOpenedDots();
  });
}

void Character_View::LockedTap(const Data::CharacterSettingDataPtr& s, CharacterViewUnit* cell) {
  if (!s) return;
  Engine::Ref<Character_View> self(this);
  CheckDownload(s->id, [self, s] {
    if (self) self->SelectedUnownCharacter(s);
  });
  // A locked cell is marked on the tap itself, while an owned cell is marked inside the download
  // callback.
  if (cell) {
    cell->MarkAsOpened();
    cell->SetupRedDot(Owned(param.selectedCharacterID).get());
  }
  SetupRedDot(Owned(param.selectedCharacterID));
}

void Character_View::SetupCharacterIcons() {
  characterIconDict.clear();
  if (!characterRoot) return;
  std::vector<Data::CharacterServerDataPtr> owned;
  // Null records are dropped here because the sort and the loop below read them without a test.
  for (const auto& [id, r] : characterDict)
    if (r) owned.push_back(r);
  // More experience first; equal experience puts the higher character id first.
  std::stable_sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) {
    // The id is added as a fraction: 100 experience with subID 205 gives 100.0205, ahead of
    // 100.0110 for subID 110 but behind anyone with 101. The fraction stays below one point of
    // experience as long as subID is under 10000.
    return static_cast<float>(a->exp) + static_cast<float>(a->subID) / 10000.0f >
           static_cast<float>(b->exp) + static_cast<float>(b->subID) / 10000.0f;
  });
  Engine::Ref<Character_View> self(this);
  Engine::Ref<CharacterViewUnit> remembered;
  auto contains = [](const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  for (const auto& record : owned) {
    CharacterViewUnit* cell = CharacterViewUnit::CreateInstance(characterRoot.get());
    if (!cell) continue;
    if (auto s = record->GetSettingData()) cell->Setup(*s, {});
    cell->Setup(*record);
    Engine::Ref<CharacterViewUnit> ref(cell);
    // The handler is attached last because it needs a Ref to the finished cell. The character's
    // name is passed along just in picker mode; otherwise the text is empty.
    cell->Setup([self, record, ref] {
      if (self) self->OwnedTap(record, ref.get());
    }, param.iconOnClickAction ? Translate::T("Character/Name_" + std::to_string(record->subID)) : std::string());
    if (contains(param.highlightedCharacterIDs, record->id)) {
      const bool fixed = std::any_of(param.fixedDeployCharacters.begin(), param.fixedDeployCharacters.end(),
                                     [&](const auto& f) { return f && f->id == record->id; });
      // A fixed character cannot be picked: its cell is covered, the click attached above is
      // removed and the hold action is replaced by an empty one.
      if (fixed) {
        if (cell->cannotDeployCover) cell->cannotDeployCover->SetActive(true);
        if (cell->button) {
          cell->button->ResetAllClickEvent();
          cell->button->SetupOnHoldEvent([] {}, 0.5f);
        }
      } else if (param.selectedCharacterID.empty()) {
        cell->transform()->SetAsFirstSibling();
      } else if (param.selectedCharacterID == record->id) {
        if (cell->cancelUIObject) cell->cancelUIObject->SetActive(true);
        // The selected cell is remembered and moved after the loop, since later highlighted cells
        // would otherwise be placed in front of it.
        remembered = ref;
      } else {
        // Each move goes ahead of the earlier ones, so highlighted cells A and then B end up as B,
        // A.
        cell->transform()->SetAsFirstSibling();
      }
    }
    characterIconDict[record->id] = ref;
    cell->SetupRedDot(record.get());
  }
  if (param.showLockedCharacter) {
    for (const auto& s : characterSettings) {
      // Ownership is matched by subID, the number that corresponds to a setting's id; a record's
      // own id is a string in another form.
      const bool isOwned = std::any_of(owned.begin(), owned.end(), [&](const auto& r) { return r->subID == s->id; });
      if (isOwned) continue;
      CharacterViewUnit* cell = CharacterViewUnit::CreateInstance(characterRoot.get());
      if (!cell) continue;
      Engine::Ref<CharacterViewUnit> ref(cell);
      cell->Setup(*s, [self, s, ref] {
        if (self) self->LockedTap(s, ref.get());
      });
      // Locked cells are keyed by the bare setting id, such as "205", and owned cells by their
      // record id.
      characterIconDict[std::to_string(s->id)] = ref;
      cell->SetupRedDot(nullptr);
    }
  }
  if (remembered) remembered->transform()->SetAsFirstSibling();
}

void Character_View::UpdateCharacterIconsSelection() {
  // The cover follows the team lead, not the character being looked at, so browsing other cells
  // does not move it.
  for (auto& [key, cell] : characterIconDict)
    if (cell) cell->UpdateSelectedCover(isInTeam(key));
}

void Character_View::MoveSelectedIconToFront() {
  const std::string& id = param.selectedCharacterID;
  if (id.empty() || characterIconDict.empty()) return;
  auto it = characterIconDict.find(id);
  // rfind with position 0 is a starts-with test. A selected "11_205" that has no cell of its own
  // is looked up again as "205", the key of a locked cell.
  if (it == characterIconDict.end() && id.rfind("11_", 0) == 0) it = characterIconDict.find(id.substr(3));
  if (it == characterIconDict.end())
    it = std::find_if(characterIconDict.begin(), characterIconDict.end(), [&](const auto& kv) {
      const std::string& k = kv.first;
      return (k.size() >= id.size() && k.compare(k.size() - id.size(), id.size(), id) == 0) ||
             (id.size() >= k.size() && id.compare(id.size() - k.size(), k.size(), k) == 0);
    });
  if (it != characterIconDict.end() && it->second) it->second->transform()->SetAsFirstSibling();
}

void Character_View::ShowLevelUpView(const Data::CharacterServerDataPtr& record) {
  // An unowned character has no record, so no popup opens for it.
  if (!record) return;
  Engine::Ref<Character_View> self(this);
  CharacterLevelUp_View::Param p;
  p.characterServerData = record;
  p.OnCharacterDataUpdate = param.OnCharacterDataUpdate;
  p.providedEquipments = param.providedEquipments;
  p.selectedCharacterID = param.selectedCharacterID;
  // The update handler passed above redraws one cell while the popup is in use; this one refreshes
  // the whole view when it closes.
  p.onCloseAction = [self](Data::CharacterServerDataPtr r) {
    if (self) self->RefreshView(r);
  };
  ViewController::ShowPopupView(ViewIdentifier::CharacterLevelUp_View, p, true);
}

void Character_View::UpgradeFinishCallback(const Data::CharacterServerDataPtr& record) {
  if (!record) return;
  param.selectedCharacterID = record->id;
  // After Setup this is the view's own handler, so the call redraws the record's cell before the
  // details are read again.
  if (param.OnCharacterDataUpdate) param.OnCharacterDataUpdate(record);
  CharacterDetailUpdate();
}

void Character_View::RefreshView(const Data::CharacterServerDataPtr& record) {
  if (!record) return;
  // This runs first because it sets the selected id that SwitchFunctionButton reads below.
  UpgradeFinishCallback(record);
  SetupRedDot(record);
  SwitchFunctionButton();
  UpdateCharacterIconsSelection();
}

void Character_View::RefreshCharacter(const Data::CharacterServerDataPtr& record) {
  if (!record) return;
  auto it = characterIconDict.find(record->id);
  // A record without a living cell changes nothing, so updates for characters that are not listed
  // can be passed in.
  if (it == characterIconDict.end() || !it->second) return;
  if (auto s = record->GetSettingData()) it->second->Setup(*s, {});
  it->second->Setup(*record);
}

void Character_View::SetupRedDot(const Data::CharacterServerDataPtr& record) {
  // A null record hides the dot, so an unowned selection does not show one.
  const bool upgradable = record && record->CanUpgrade();
  if (upgradeRedDot) upgradeRedDot->SetActive(upgradable);
}

void Character_View::RefreshAllCharacterIconOpenedDots() {
  // A key with no owned record passes null to its cell, just as locked cells get when they are
  // created.
  for (auto& [key, cell] : characterIconDict)
    if (cell) cell->SetupRedDot(Owned(key).get());
}

std::vector<std::string> Character_View::CellOrder() const {
  std::vector<std::string> out;
  if (!characterRoot) return out;
  // The order is read from the scene's children because the dictionary does not record which cells
  // were moved to the front. Children that match no cell in the dictionary are left out.
  for (int i = 0; i < characterRoot->childCount(); ++i) {
    Engine::GameObject* go = characterRoot->GetChild(i)->gameObject();
    for (const auto& [key, cell] : characterIconDict)
      if (cell && cell->gameObject() == go) out.push_back(key);
  }
  return out;
}

}  // namespace Game
