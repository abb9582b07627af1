#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JSONNode.h"

class TeamSetData;
using TeamSetDataPtr = std::shared_ptr<TeamSetData>;

// One team of the player: up to three members by position and the learned team skill-tree
// nodes (a node id once per learned level). Slot "0" is the team taken into battle.
class TeamSetData {
 public:
  enum class MemberPosition { Main = 0, Sub1 = 1, Sub2 = 2, MaxMember = 3 };

  // Position ("0", "1", "2") to the inventory id of the character there.
  std::map<std::string, std::string> memberDict;
  std::vector<int> skillTreeIDList;

  template <class V>
  void VisitFields(V& v) {
    v("member", memberDict);
    v("skillTree", skillTreeIDList);
  }

  // The slot id, equal to the key in the user's team sets; not part of the JSON.
  const std::string& SlotID() const { return slotID_; }
  void SetSlotID(std::string slotID) { slotID_ = std::move(slotID); }

  // The slot id is left unset: the reader of the enclosing object sets it.
  static TeamSetDataPtr DecodeFromJson(const Engine::JSONNode& json);
  // Null (with a warning) for malformed text.
  static TeamSetDataPtr DecodeFromJson(std::string_view jsonStr);
  static TeamSetDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static TeamSetDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  // {"member": {position: id, ...}, "skillTree": [ids]}.
  static Engine::JSONNode EncodeToJson(const TeamSetData* targetData);
  static Engine::JSONNode EncodeToJson(const TeamSetDataPtr& targetData) { return EncodeToJson(targetData.get()); }

 private:
  std::string slotID_;
};
