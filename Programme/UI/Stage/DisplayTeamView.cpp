/*
 * Shows one team slot as a row of member cards and lets the player change it. The slot number
 * comes from PlayerPrefs and the members from the user's stored sets; a tap opens the character
 * picker, whose choice lands in ChangeTeamMember and marks the team dirty. Changing the slot goes
 * through SwitchTeam, which saves a dirty team before it loads the next one. A second Setup shows
 * a preset team instead, with the slot controls hidden. Members are keyed by place index as text,
 * so "0" is the first card, and currTeamSet is the set that drawing, editing and saving share.
 */
#include "Programme/UI/Stage/DisplayTeamView.h"

#include <algorithm>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "GeneralModule/View/ViewCore/ViewIdentifier.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Character/CharacterLevelUp_View.h"
#include "Programme/ViewController/Character/Character_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/ClassRegistry.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"

namespace Game {

namespace {

// Gives null both when there is no inventory and when the id is not in it. Callers treat the two
// alike: RefreshTeamCharacter hides the card and IconOnHoldHandle does nothing.
Data::CharacterServerDataPtr OwnedCharacter(const std::string& itemID) {
  auto inventory = RuntimeData::Inventory();
  if (!inventory) return nullptr;
  const auto characters = inventory->CharacterDict();
  auto it = characters.find(itemID);
  return it == characters.end() ? nullptr : it->second;
}

}  // namespace

int DisplayTeamView::TeamSlotCount() const {
  // Authored toggles win over teamSlotCount, so the arrows and the range check agree with what is
  // on screen. The result is at least 1, which keeps the arrows' modulo and the clamp in Setup
  // valid.
  if (switchTeamToggleGroup && !switchTeamToggleGroup->toggleList.empty())
    return static_cast<int>(switchTeamToggleGroup->toggleList.size());
  return std::max(teamSlotCount, 1);
}

int DisplayTeamView::MemberPlaceCount() const {
  return bottomCharacterIconBases.empty() ? kMemberPlaces : static_cast<int>(bottomCharacterIconBases.size());
}

void DisplayTeamView::Setup() {
  LoadTeamData();
  SetupBottomIconButtons();
  const int slots = TeamSlotCount();
  // The stored number may come from a time with more slots: a saved 4 with 3 slots becomes 2. This
  // has to happen before the toggles and the team data use it.
  currTeamNumber = std::clamp(currTeamNumber, 0, slots - 1);
  if (switchTeamToggleGroup) {
    switchTeamToggleGroup->Setup(currTeamNumber, [this](int index, bool on) {
      // Only a toggle going on switches the team; reacting to one going off would load the slot
      // being left.
      if (on) SwitchTeam(index);
    });
  }
  // The first slot is shown without a save: nothing is dirty yet.
  RefreshTeamSetData();
  // Needs the set chosen by RefreshTeamSetData, so the two calls keep this order here and in
  // SwitchTeam.
  RefreshTeamCharacter();
  isCurrTeamDirty = false;
  // The arrows switch on the neighbouring slot's toggle, wrapping at both ends.
  if (leftArrowButton) leftArrowButton->Setup([this] { ToggleTeam((currTeamNumber - 1 + TeamSlotCount()) % TeamSlotCount()); });
  // With 3 slots, right from 2 gives (2 + 1) % 3 = 0. The left arrow adds the count before the
  // modulo, because -1 % 3 would stay negative in C++: from 0 it gives (0 - 1 + 3) % 3 = 2.
  if (rightArrowButton) rightArrowButton->Setup([this] { ToggleTeam((currTeamNumber + 1) % TeamSlotCount()); });
  auto setting = RuntimeData::Setting();
  if (setting && setting->enableTeamSkillTree) {
    RefreshSkillTreeButton();
  } else {
    // A missing setting counts as the feature being off, so the button is hidden and the toggle
    // group moves to a fixed position.
    if (skillTreeButton) skillTreeButton->gameObject()->SetActive(false);
    if (switchTeamToggleGroup)
      if (auto* rect = dynamic_cast<Engine::RectTransform*>(switchTeamToggleGroup->transform()))
        rect->SetAnchoredPosition({75, 0});
  }
}

void DisplayTeamView::Setup(std::vector<Data::CharacterServerDataPtr> fixedTeam,
                            std::map<std::string, Data::EquipmentServerDataPtr> equipments) {
  // The parameters are moved from here, so the rest of the method reads the fields instead.
  fixedTeamMembers = std::move(fixedTeam);
  fixedEquipments = std::move(equipments);
  SetupFixTeamBottomIcons(fixedTeamMembers);
  if (switchTeamToggleGroup) switchTeamToggleGroup->gameObject()->SetActive(false);
  if (skillTreeButton) skillTreeButton->gameObject()->SetActive(false);
  if (leftArrowButton) leftArrowButton->gameObject()->SetActive(false);
  if (rightArrowButton) rightArrowButton->gameObject()->SetActive(false);
  // The preset team gets a set of its own rather than one from the user's slots. Null entries are
  // open places and get no key: a team of A, null, B yields the keys "0" and "2".
  currTeamSet = std::make_shared<TeamSetData>();
  for (size_t i = 0; i < fixedTeamMembers.size(); ++i)
    if (fixedTeamMembers[i]) currTeamSet->memberDict[std::to_string(i)] = fixedTeamMembers[i]->id;
}

void DisplayTeamView::LoadTeamData() { currTeamNumber = Engine::PlayerPrefs::GetInt(kTeamSlotKey, 0); }

// Runs inside SwitchTeam, which a toggle itself may have started, so it must not lead back into
// SwitchTeam. The extra argument is what sets this call apart from the one in ToggleTeam.
void DisplayTeamView::ShowToggle(int index) {
  if (switchTeamToggleGroup && index < static_cast<int>(switchTeamToggleGroup->toggleList.size()))
    switchTeamToggleGroup->OnToggle(index, true, true);
}

void DisplayTeamView::ToggleTeam(int index) {
  // An index without a toggle falls through to SwitchTeam, which does its own range check and
  // ignores a bad one.
  if (switchTeamToggleGroup && index >= 0 && index < static_cast<int>(switchTeamToggleGroup->toggleList.size()))
    switchTeamToggleGroup->OnToggle(index, true);
  else
    SwitchTeam(index);
}

void DisplayTeamView::SwitchTeam(int index) {
  if (index < 0 || index >= TeamSlotCount()) return;
  // The old slot's toggle stays on until the save that comes first has succeeded.
  const int shown = currTeamNumber;
  // The tapped toggle may already be on at this point, so the old one is put back before the save
  // begins.
  ShowToggle(shown);
  // Runs at once if there is nothing to save, otherwise after the server has answered. The slot
  // number must change inside it: UpdateTeamSetAPI takes its slot from currTeamNumber, and an
  // earlier change would save the old team under the new slot.
  UpdateTeamSetAPI([this, index] {
    currTeamNumber = index;
    Engine::PlayerPrefs::SetInt(kTeamSlotKey, index);
    ShowToggle(index);
    RefreshTeamSetData();
    RefreshTeamCharacter();
    isCurrTeamDirty = false;
  });
}

void DisplayTeamView::RefreshTeamSetData() {
  const std::string slot = std::to_string(currTeamNumber);
  auto user = RuntimeData::UserData();
  // The decltype merely gives the iterator a type when there is no user; the condition below tests
  // user first, so that empty iterator is not compared.
  auto it = user ? user->teamSetDict.find(slot) : decltype(user->teamSetDict.end()){};
  if (user && it != user->teamSetDict.end() && it->second) {
    // This is the user's own set, not a copy, so edits show in the user data before they are
    // saved.
    currTeamSet = it->second;
  } else {
    // An empty set for a slot without one stays local to the view until ChangeTeamMember puts a
    // first member into it.
    currTeamSet = std::make_shared<TeamSetData>();
    currTeamSet->SetSlotID(slot);
  }
}

void DisplayTeamView::RefreshTeamCharacter() {
  for (size_t i = 0; i < bottomCharacterIcons.size(); ++i) {
    CharacterViewUnit* card = bottomCharacterIcons[i].get();
    if (!card) continue;
    // An active marker means a preset member, set by SetupFixTeamBottomIcons. Such a card is left
    // alone, as its character need not be in the player's inventory.
    if (card->fixedDeploymentObject && card->fixedDeploymentObject->activeSelf()) continue;
    auto member = currTeamSet ? currTeamSet->memberDict.find(std::to_string(i)) : std::map<std::string, std::string>::iterator{};
    Data::CharacterServerDataPtr owned =
        currTeamSet && member != currTeamSet->memberDict.end() ? OwnedCharacter(member->second) : nullptr;
    // An empty place and a member the player no longer owns look the same: the card is hidden,
    // while the id stays in the set.
    card->gameObject()->SetActive(owned != nullptr);
    if (!owned) continue;
    card->Setup(*owned);
    if (card->fixedDeploymentObject) card->fixedDeploymentObject->SetActive(false);
  }
}

// A member card sits inside its place: its own button is switched off so that taps and holds
// reach the place's button.
void DisplayTeamView::PassCardTapsToPlaces() {
  for (auto& card : bottomCharacterIcons)
    if (card && card->button) card->button->SetEnabled(false);
}

void DisplayTeamView::SetupBottomIconButtons() {
  PassCardTapsToPlaces();
  for (size_t i = 0; i < bottomCharacterIconBases.size(); ++i) {
    const int index = static_cast<int>(i);
    if (auto* button = bottomCharacterIconBases[i].get()) {
      button->Setup([this, index] { IconOnClickHandle(index); });
      button->SetupOnHoldEvent([this, index] { IconOnHoldHandle(index); }, 0.5f);
    }
    // A normal team has no locked places, so locks that are showing are cleared.
    if (i < lockCharacterIconObjects.size() && lockCharacterIconObjects[i]) lockCharacterIconObjects[i]->SetActive(false);
  }
}

// Sorts the places into three kinds. With a team of A, null and three cards, place 0 shows A,
// place 1 is open to the player's pick and place 2 is locked. Locked places skip the button setup
// altogether.
void DisplayTeamView::SetupFixTeamBottomIcons(const std::vector<Data::CharacterServerDataPtr>& fixedTeam) {
  PassCardTapsToPlaces();
  for (size_t i = 0; i < bottomCharacterIcons.size(); ++i) {
    CharacterViewUnit* card = bottomCharacterIcons[i].get();
    Engine::GameObject* lock = i < lockCharacterIconObjects.size() ? lockCharacterIconObjects[i].get() : nullptr;
    RavikCommon::ButtonEx* button = i < bottomCharacterIconBases.size() ? bottomCharacterIconBases[i].get() : nullptr;
    const int index = static_cast<int>(i);
    if (i >= fixedTeam.size()) {
      if (card) card->gameObject()->SetActive(false);
      if (lock) lock->SetActive(true);
      continue;
    }
    if (lock) lock->SetActive(false);
    if (fixedTeam[i]) {
      if (card) {
        card->gameObject()->SetActive(true);
        card->Setup(*fixedTeam[i]);
        // Switched on after the card is filled; this marker is what makes RefreshTeamCharacter
        // pass over the card later.
        if (card->fixedDeploymentObject) card->fixedDeploymentObject->SetActive(true);
      }
      // A preset member cannot be swapped, so a tap opens its details just as a hold does.
      if (button) button->Setup([this, index] { IconOnHoldHandle(index); });
    } else {
      if (card) card->gameObject()->SetActive(false);
      if (button) button->Setup([this, index] { IconOnClickHandle(index); });
    }
    if (button) button->SetupOnHoldEvent([this, index] { IconOnHoldHandle(index); }, 0.5f);
  }
}

std::map<std::string, std::string> DisplayTeamView::GetCurrMembers() const {
  return currTeamSet ? currTeamSet->memberDict : std::map<std::string, std::string>{};
}

void DisplayTeamView::IconOnClickHandle(int index) {
  // Must be set before the picker opens, since ChangeTeamMember gets just the chosen id and reads
  // the place from here.
  currSelectingCharacterIndex = std::to_string(index);
  Character_View::Param param;
  if (currTeamSet) {
    auto it = currTeamSet->memberDict.find(currSelectingCharacterIndex);
    if (it != currTeamSet->memberDict.end()) param.selectedCharacterID = it->second;
    for (const auto& [place, id] : currTeamSet->memberDict) param.highlightedCharacterIDs.push_back(id);
  }
  param.iconOnClickAction = [this](const std::string& id) { ChangeTeamMember(id); };
  param.showLockedCharacter = false;
  // ChangeTeamMember alters the data without redrawing, so the cards catch up when the picker
  // closes.
  param.onCloseAction = [this] { RefreshTeamCharacter(); };
  param.fixedDeployCharacters = fixedTeamMembers;
  param.providedEquipments = fixedEquipments;
  RavikCommon::ViewController::ShowSubview(RavikCommon::ViewIdentifier::Character_PopupView, param);
}

// Puts newID into the selected place while keeping a character from standing in two places. With A
// in "0" and B in "2", choosing B for "0" swaps them; if "0" was empty, B moves there and "2"
// loses its entry. Choosing A for "0" again empties it.
void DisplayTeamView::ChangeTeamMember(const std::string& newID) {
  if (!currTeamSet) RefreshTeamSetData();
  const std::string place = currSelectingCharacterIndex;
  auto& members = currTeamSet->memberDict;
  isCurrTeamDirty = true;
  auto held = members.find(place);
  const bool occupied = held != members.end() && !held->second.empty();
  if (occupied && held->second == newID) {
    members.erase(held);  // the place's own member again empties the place
    SetupTutorial();
    return;
  }
  if (!occupied) {
    // A slot the player has no set for yet gets the set being edited.
    auto user = RuntimeData::UserData();
    const std::string slot = std::to_string(currTeamNumber);
    if (user && !user->teamSetDict.count(slot)) {
      currTeamSet->SetSlotID(slot);
      user->teamSetDict[slot] = currTeamSet;
    }
  }
  // Copied before the loop, because the place's entry is overwritten further down.
  const std::string previous = occupied ? held->second : std::string();
  for (auto& [other, id] : members) {
    if (other == place || id != newID) continue;
    if (occupied)
      id = previous;  // the two swap
    else
      members.erase(other);
    // The break is required, not just quicker: after the erase the loop's iterator is no longer
    // valid.
    break;
  }
  members[place] = newID;
  SetupTutorial();
}

void DisplayTeamView::IconOnHoldHandle(int index) {
  if (TutorialManager::IsInTutorial() || !currTeamSet) return;
  auto it = currTeamSet->memberDict.find(std::to_string(index));
  if (it == currTeamSet->memberDict.end() || it->second.empty()) return;
  // True for a preset member only; an open place in a preset team holds one of the player's own
  // characters, which is looked up in the inventory and stays upgradable.
  const bool fixed = index < static_cast<int>(fixedTeamMembers.size()) && fixedTeamMembers[static_cast<size_t>(index)];
  Data::CharacterServerDataPtr record = fixed ? fixedTeamMembers[static_cast<size_t>(index)] : OwnedCharacter(it->second);
  if (!record) return;
  CharacterLevelUp_View::Param param;
  param.characterServerData = record;
  param.lockUpgrade = fixed;
  if (fixed) param.providedEquipments = fixedEquipments;
  RavikCommon::ViewController::ShowSubview(RavikCommon::ViewIdentifier::CharacterLevelUp_View, param);
}

void DisplayTeamView::UpdateTeamSetAPI(std::function<void()> callback) {
  // With nothing to save the callback still runs, immediately, so callers can put their next step
  // in it either way. The dirty flag is not cleared here; SwitchTeam does that in its callback.
  if (!isCurrTeamDirty || !fixedTeamMembers.empty() || !currTeamSet) {
    if (callback) callback();
    return;
  }
  const std::string slot = std::to_string(currTeamNumber);
  std::make_shared<API::API_SetTeam>(slot, currTeamSet->memberDict, [callback](TeamSetDataPtr) {
    if (callback) callback();
  })->Request(true);
}

void DisplayTeamView::RefreshSkillTreeButton() {
  auto user = RuntimeData::UserData();
  // Without user data the rank counts as 0, which keeps the feature blocked.
  const int rank = user ? user->rank : 0;
  if (rank < SKILL_TREE_UNLOCK_RANK) {
    if (skillTreeRankBlockButton) {
      skillTreeRankBlockButton->gameObject()->SetActive(true);
      skillTreeRankBlockButton->Setup([] {
        GameController::ShowQuickMessage(Translate::T("UI/RankRequirement", SKILL_TREE_UNLOCK_RANK));
      });
    }
    if (skillTreeButton) skillTreeButton->Setup(std::function<void()>{});
    return;
  }
  if (skillTreeRankBlockButton) {
    skillTreeRankBlockButton->gameObject()->SetActive(false);
    // Clears the handler that a call made below the required rank may have left behind.
    skillTreeRankBlockButton->Setup(std::function<void()>{});
  }
  if (skillTreeButton) skillTreeButton->Setup([this] { TeamSkillTreeButtonOnClick(); });
  SetupTutorial();
}

void DisplayTeamView::SetupTutorial() {
  using Sub = TutorialManager::AddTeamSubStep;
  if (TutorialManager::IsInTutorial()) {
    // Reached after each member change, so the tutorial moves on just once the last sub-step has
    // been reached.
    if (TutorialManager::CurrentAddTeamSubStep() != Sub::End) return;
    TutorialManager::SetCurrentStep(TutorialManager::TutorialStep::FinishAddTeam);
    NarrativePopUpParam param;
    param.lines = {{"Tutorial/AddTeam_Finish", 0, 2001}, {"Tutorial/Gacha_GachaFinish_2", 0, 2001}};
    RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier::Narrative_View, param);
    TutorialManager::BlockWithBlackScreen();
    return;
  }
  auto user = RuntimeData::UserData();
  auto setting = RuntimeData::Setting();
  // rank <= 4 matches SKILL_TREE_UNLOCK_RANK being 5; change the two together, or the prompt would
  // point at a button that is still blocked. The key is only read here, not written.
  if (Engine::PlayerPrefs::HasKey(TutorialManager::PP_TeamSkillTreeTutorial_Key) || !user || user->rank <= 4 ||
      !setting || !setting->enableTeamSkillTree)
    return;
  if (skillTreeButton) TutorialManager::FocusButton(skillTreeButton.get());
  NarrativePopUpParam param;
  param.lines = {{"Tutorial/TeamSkillTree_Start", 0, 2001}};
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier::Narrative_View, param);
}

// The string is the registered name and does not follow a rename of the C++ class.
void RegisterDisplayTeamViewClasses() { Engine::ClassRegistry::Register<DisplayTeamView>("Game.DisplayTeamView"); }

}  // namespace Game
