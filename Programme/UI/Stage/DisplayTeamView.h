#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace Game {

// The team editor of the start-battle panel and the team-edit pop-up: one team slot as a row of
// member cards, slot toggles and arrows, members changed through the character picker, a changed
// team saved when the slot is switched or the host closes. A fixed team is never saved.
class DisplayTeamView : public Engine::Component {
 public:
  using Extends = Engine::Extends<DisplayTeamView, Engine::Component>;
  static constexpr int SKILL_TREE_UNLOCK_RANK = 5;
  static constexpr const char* kTeamSlotKey = "TeamSlotID";
  static constexpr int kMemberPlaces = 3;  // the places of a team without authored cards

  Engine::Ref<RavikCommon::ToggleGroupEx> switchTeamToggleGroup;
  Engine::Ref<RavikCommon::ButtonEx> skillTreeButton, skillTreeRankBlockButton;
  std::vector<Engine::Ref<RavikCommon::ButtonEx>> bottomCharacterIconBases;
  std::vector<Engine::Ref<CharacterViewUnit>> bottomCharacterIcons;
  std::vector<Engine::Ref<Engine::GameObject>> lockCharacterIconObjects;
  Engine::Ref<RavikCommon::ButtonEx> leftArrowButton, rightArrowButton;
  int teamSlotCount = 3;  // the slots when no toggle group is authored
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("switchTeamToggleGroup", switchTeamToggleGroup);
    v("skillTreeButton", skillTreeButton);
    v("skillTreeRankBlockButton", skillTreeRankBlockButton);
    v("bottomCharacterIconBases", bottomCharacterIconBases);
    v("bottomCharacterIcons", bottomCharacterIcons);
    v("lockCharacterIconObjects", lockCharacterIconObjects);
    v("leftArrowButton", leftArrowButton);
    v("rightArrowButton", rightArrowButton);
    v("teamSlotCount", teamSlotCount);
  }

  int currTeamNumber = 0;
  std::string currSelectingCharacterIndex;
  bool isCurrTeamDirty = false;
  TeamSetDataPtr currTeamSet;
  std::vector<Data::CharacterServerDataPtr> fixedTeamMembers;
  std::map<std::string, Data::EquipmentServerDataPtr> fixedEquipments;

  virtual void IconOnClickHandle(int index);
  virtual TeamSetDataPtr GetCurrTeamSet() { return currTeamSet; }

  void Setup();
  void Setup(std::vector<Data::CharacterServerDataPtr> fixedTeam,
             std::map<std::string, Data::EquipmentServerDataPtr> equipments);
  void RefreshSkillTreeButton();
  // Saves the shown team when it changed (not a fixed one), then runs callback; a failed save
  // never runs it.
  void UpdateTeamSetAPI(std::function<void()> callback);
  std::map<std::string, std::string> GetCurrMembers() const;
  void LoadTeamData();
  void RefreshTeamSetData();
  void RefreshTeamCharacter();
  void SetupBottomIconButtons();
  void PassCardTapsToPlaces();
  void SetupFixTeamBottomIcons(const std::vector<Data::CharacterServerDataPtr>& fixedTeam);
  void SetupTutorial();
  void ChangeTeamMember(const std::string& newID);
  void IconOnHoldHandle(int index);
  void TeamSkillTreeButtonOnClick() {}
  // Shows team slot `index` (what a toggle switched on does): the shown team is saved first, and
  // the slot changes only once that save succeeded; until then the old slot's toggle stays on.
  void SwitchTeam(int index);
  // Switches on the slot's toggle, which switches the team (without toggles, switches it directly).
  void ToggleTeam(int index);
  int TeamSlotCount() const;
  int MemberPlaceCount() const;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void ShowToggle(int index);
};

void RegisterDisplayTeamViewClasses();

}  // namespace Game
