// InventoryData: the index of owned equipment and the awakening candidates.
#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/InventoryData.h"

namespace Data {

using RavikCommon::EditorDebug;

// Counts the pieces of one exact kind. A missing rarity, type or kind counts as 0, and the lookup
// adds no empty levels to the index.
int InventoryData::CountCopies(int rarity, EquipmentType type, int subID) const {
  auto r = equipmentDictOnRarityTypesSubId.find(rarity);
  if (r == equipmentDictOnRarityTypesSubId.end()) return 0;
  auto t = r->second.find(type);
  if (t == r->second.end()) return 0;
  auto s = t->second.find(subID);
  return s == t->second.end() ? 0 : static_cast<int>(s->second.size());
}

// Adds up all kinds of one type: a kind with one piece and another with two give 3.
int InventoryData::CountGroup(int rarity, EquipmentType type) const {
  auto r = equipmentDictOnRarityTypesSubId.find(rarity);
  if (r == equipmentDictOnRarityTypesSubId.end()) return 0;
  auto t = r->second.find(type);
  if (t == r->second.end()) return 0;
  int count = 0;
  for (const auto& [subID, pieces] : t->second) count += static_cast<int>(pieces.size());
  return count;
}

// Awakening spends pieces: two of rarity 4 (any kind of the type) for rarities 4 and 5, two
// copies for 6, two of rarity 7 for 7, one of rarity 7 for 8 and 9, two rarity-7 copies of the
// same kind for 10, and three copies for every other rarity.
bool InventoryData::IsAwakable(int rarity, EquipmentType type, int subID) const {
  switch (rarity) {
    case 4:
    case 5: return CountGroup(4, type) >= 2;
    case 6: return CountCopies(6, type, subID) >= 2;
    case 7: return CountGroup(7, type) >= 2;
    case 8:
    case 9: return CountGroup(7, type) >= 1;
    case 10: return CountCopies(7, type, subID) >= 2;
    default: return CountCopies(rarity, type, subID) >= 3;
  }
}

// Brings one id's place in the list in line with the verdict. Repeating a verdict changes nothing,
// so an id is not listed twice and overlapping rejudgements do no harm. New ids go to the end, so
// after single updates the list need not follow index order.
void InventoryData::Judge(const std::string& id, bool awakable) {
  auto it = std::find(AwakableEquipIDList.begin(), AwakableEquipIDList.end(), id);
  if (awakable && it == AwakableEquipIDList.end()) {
    AwakableEquipIDList.push_back(id);
  } else if (!awakable && it != AwakableEquipIDList.end()) {
    AwakableEquipIDList.erase(it);
  }
}

void InventoryData::RejudgeGroup(int rarity, EquipmentType type) {
  auto r = equipmentDictOnRarityTypesSubId.find(rarity);
  if (r == equipmentDictOnRarityTypesSubId.end()) return;
  auto t = r->second.find(type);
  if (t == r->second.end()) return;
  for (const auto& [subID, pieces] : t->second) {
    // Judge changes only the id list, not the index, so the maps can be walked while it runs.
    for (const auto& [id, piece] : pieces) Judge(id, IsAwakable(rarity, type, subID));
  }
}

void InventoryData::RejudgeCopies(int rarity, EquipmentType type, int subID) {
  auto r = equipmentDictOnRarityTypesSubId.find(rarity);
  if (r == equipmentDictOnRarityTypesSubId.end()) return;
  auto t = r->second.find(type);
  if (t == r->second.end()) return;
  auto s = t->second.find(subID);
  if (s == t->second.end()) return;
  for (const auto& [id, piece] : s->second) Judge(id, IsAwakable(rarity, type, subID));
}

// The pieces whose rule counts the set a piece of (rarity, type, subID) belongs to.
void InventoryData::AffectedAt(int rarity, EquipmentType type, int subID) {
  switch (rarity) {
    case 4:
      RejudgeGroup(4, type);
      RejudgeGroup(5, type);
      break;
    case 7:
      // Rarity 7 pieces feed the rules of four rarities. When the last one of a type goes,
      // CountGroup(7, type) falls to 0 and the pieces of rarity 8 and 9 of that type leave the
      // list too. Any change to the counts in IsAwakable must be matched here.
      RejudgeGroup(7, type);
      RejudgeGroup(8, type);
      RejudgeGroup(9, type);
      RejudgeCopies(10, type, subID);
      break;
    case 5:
    case 8:
    case 9:
    case 10: break;  // nothing counts these
    default: RejudgeCopies(rarity, type, subID); break;
  }
}

// Takes the piece out of the index and the awakable list, but does not rejudge the pieces that
// counted it; the caller does that afterwards. Returns false and changes nothing if the id is not
// at this place.
bool InventoryData::RemoveFromIndex(const std::string& id, const IndexPlace& place) {
  auto r = equipmentDictOnRarityTypesSubId.find(place.rarity);
  if (r == equipmentDictOnRarityTypesSubId.end()) return false;
  auto t = r->second.find(place.type);
  if (t == r->second.end()) return false;
  auto s = t->second.find(place.subID);
  if (s == t->second.end() || s->second.erase(id) == 0) return false;
  auto at = indexedAt_.find(id);
  // The recorded place is erased only if it is the one just cleared, so a record of another place
  // survives.
  if (at != indexedAt_.end() && at->second.rarity == place.rarity && at->second.type == place.type &&
      at->second.subID == place.subID) {
    indexedAt_.erase(at);
  }
  Judge(id, false);
  return true;
}

bool InventoryData::CheckEquipmentAwakable(const EquipmentServerData& eqData) {
  // A piece without settings is judged not awakable, whatever the counts say.
  const bool awakable = eqData.GetSettingData() && IsAwakable(eqData.Rarity, eqData.EquipmentType(), eqData.subID);
  Judge(eqData.id, awakable);
  return awakable;
}

void InventoryData::CheckAffectedEquipmentAwakable(const EquipmentServerData& eqData) {
  AffectedAt(eqData.Rarity, eqData.EquipmentType(), eqData.subID);
}

// Expects a piece whose Rarity has already been raised. A clone set one lower names the set it
// left, so the real piece stays unchanged: for a piece now at 8, the rules fed by rarity 7 are
// judged again.
void InventoryData::CheckAffectedEquipmentAwakableAfterAwake(const EquipmentServerData& eqData) {
  EquipmentServerDataPtr before = eqData.Clone();
  if (!before) return;
  before->Rarity = eqData.Rarity - 1;
  CheckAffectedEquipmentAwakable(*before);
}

void InventoryData::AddEquipmentDict(const EquipmentServerDataPtr& eqData) {
  if (!eqData) return;
  if (!eqData->GetSettingData()) {
    EditorDebug::LogWarning("AddEquipmentDict: " + eqData->id + " has no equipment settings and is not indexed");
    AccountSource::Get().EquipInventoryChanged();
    return;
  }
  const IndexPlace place{eqData->Rarity, eqData->EquipmentType(), eqData->subID};
  // An id is indexed once: a piece indexed under another rarity, type or kind leaves it.
  if (auto at = indexedAt_.find(eqData->id); at != indexedAt_.end()) {
    // This must be a copy: RemoveFromIndex erases the record it comes from, and the old values are
    // still needed for AffectedAt.
    const IndexPlace old = at->second;
    if (old.rarity != place.rarity || old.type != place.type || old.subID != place.subID) {
      RemoveFromIndex(eqData->id, old);
      AffectedAt(old.rarity, old.type, old.subID);
    }
  }
  auto& pieces = equipmentDictOnRarityTypesSubId[place.rarity][place.type][place.subID];
  // An object already stored under this id is kept; replacing it is what mode 1 of
  // ChangeEquipmentDict does.
  if (pieces.emplace(eqData->id, eqData).second) indexedAt_[eqData->id] = place;
  AffectedAt(place.rarity, place.type, place.subID);
  // The piece must be in the index before any judging, so that the counts include it. It also
  // needs its own check, because AffectedAt rejudges nothing for rarities 5, 8, 9 and 10.
  CheckEquipmentAwakable(*eqData);
  AccountSource::Get().EquipInventoryChanged();
}

// Mode 0 removes the piece, 1 replaces the stored object and 2 moves a piece that has gained a
// rarity. If the id is not found at the expected place the index stays as it is, but the inventory
// change is still announced.
void InventoryData::ChangeEquipmentDict(const EquipmentServerDataPtr& eqData, int changeMode) {
  if (!eqData) return;
  // In mode 2 the piece already carries its new rarity while the index still has it one lower.
  const int rarity = changeMode == 2 ? eqData->Rarity - 1 : eqData->Rarity;
  const IndexPlace place{rarity, eqData->EquipmentType(), eqData->subID};
  auto r = equipmentDictOnRarityTypesSubId.find(place.rarity);
  bool held = false;
  if (r != equipmentDictOnRarityTypesSubId.end()) {
    if (auto t = r->second.find(place.type); t != r->second.end()) {
      if (auto s = t->second.find(place.subID); s != t->second.end()) {
        if (auto piece = s->second.find(eqData->id); piece != s->second.end()) {
          held = true;
          if (changeMode == 1) piece->second = eqData;
        }
      }
    }
  }
  if (held && changeMode == 2) {
    RemoveFromIndex(eqData->id, place);
    AddEquipmentDict(eqData);
    // Removal has cleared the recorded place, so AddEquipmentDict cannot tell which set was left,
    // and that set is rejudged here. With two copies of rarity 6, raising one leaves a single
    // copy, below the two needed, so the other leaves the awakable list.
    CheckAffectedEquipmentAwakableAfterAwake(*eqData);
  } else if (held && changeMode == 0) {
    RemoveFromIndex(eqData->id, place);
    // Runs after the removal so that the counts no longer include the piece.
    CheckAffectedEquipmentAwakable(*eqData);
  }
  AccountSource::Get().EquipInventoryChanged();
}

void InventoryData::RefreshEquipmentDict() {
  const std::map<std::string, EquipmentServerDataPtr> equipment = EquipmentDict();
  equipmentDictOnRarityTypesSubId.clear();
  // Both maps are cleared together; a leftover place would make AddEquipmentDict treat a piece as
  // moved.
  indexedAt_.clear();
  for (const auto& [id, piece] : equipment) AddEquipmentDict(piece);
  // The loop above judges against a half-filled index and leaves ids from before the rebuild in
  // the list. This final pass replaces the list using the complete counts.
  SetUpAwakableEquipmentList();
}

// Every indexed piece judged in index order; within a rarity and type the rule is the same
// for a whole group or a whole set of copies, so this lists them group by group.
void InventoryData::SetUpAwakableEquipmentList() {
  AwakableEquipIDList.clear();
  for (const auto& [rarity, types] : equipmentDictOnRarityTypesSubId) {
    for (const auto& [type, kinds] : types) {
      for (const auto& [subID, pieces] : kinds) {
        // The rule depends only on rarity, type and kind, so one check decides for all pieces of
        // the kind. Starting from an empty list, they can be appended without Judge's search.
        if (!IsAwakable(rarity, type, subID)) continue;
        for (const auto& [id, piece] : pieces) AwakableEquipIDList.push_back(id);
      }
    }
  }
}

}  // namespace Data
