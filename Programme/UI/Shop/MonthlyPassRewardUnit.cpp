/*
 * Fills one reward panel for a pass, monthly or forever. Both Setup overloads reduce their record
 * to an id and a claimed day; SetupPass then finds that pass's items in the settings, sets the
 * labels and has SetupItems add one icon per item.
 */
#include "Programme/UI/Shop/MonthlyPassRewardUnit.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/UI/Items/ItemIcons.h"

namespace Game {

MonthlyPassRewardUnit* MonthlyPassRewardUnit::CreateInstance(Engine::Transform* parent) {
  auto* unit = RavikCommon::ResourcesController::Create<MonthlyPassRewardUnit>(
      ResourceInfoAttributes()[0].ResourceID(), parent, true);
  if (unit) unit->transform()->SetLocalScale({1, 1, 1});
  return unit;
}

// The flag only chooses which item dictionary is searched; labels and icons follow the same path
// for both kinds.
void MonthlyPassRewardUnit::Setup(const Data::MonthPassRecordData& record) { SetupPass(record.ID(), record.claimedDay, true); }
void MonthlyPassRewardUnit::Setup(const Data::ForeverPassRecordData& record) { SetupPass(record.ID(), record.claimedDay, false); }

void MonthlyPassRewardUnit::SetupPass(const std::string& id, int claimedDay, bool monthly) {
  auto setting = Data::AccountSource::Get().Setting();
  const std::vector<Data::ItemDataPtr>* items = nullptr;
  if (setting) {
    auto& dict = monthly ? setting->monthPassItemDict : setting->foreverPassItemDict;
    // Points at the list inside the settings without copying it, so it must not be kept beyond
    // this call.
    if (auto it = dict.find(id); it != dict.end()) items = &it->second;
  }
  if (!items) {
    RavikCommon::EditorDebug::Log("MonthlyPassRewardUnit: no daily items for the pass " + id);
    // Without settings or an entry for the id, the whole panel is hidden before any label is
    // touched.
    gameObject()->SetActive(false);
    return;
  }
  if (nameLabel) nameLabel->SetText(Translate::T("MonthlyPass/" + id));
  // A claimedDay of 12 passes 18 to the text.
  if (remainLabel) remainLabel->SetText(Translate::T("UI/RemainDay", 30 - claimedDay));
  SetupItems(*items);
}

void MonthlyPassRewardUnit::SetupItems(const std::vector<Data::ItemDataPtr>& items) {
  if (!rewardRoot) return;
  // Square icons, 20 units shorter than the row: a height of 180 gives 160.
  const float side = rewardRoot->rect().height - 20;
  for (const auto& item : items) {
    if (!item) continue;
    auto* icon = ItemIcon_Korvane::CreateInstance(rewardRoot.get());
    if (!icon) continue;
    icon->Setup(item);
    if (icon->button) icon->button->ManualSetupScrollRect(rewardScroll.get());
    icon->SetSize({side, side});
  }
}

}  // namespace Game
