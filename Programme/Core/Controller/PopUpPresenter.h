#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/CharacterTheaterDialogueData.h"

namespace Data {
class CharacterData;
class EquipmentServerData;
class EquipmentSettingData;
class GachaPoolEntryData;
}  // namespace Data

namespace Game {

// View ids the game controller queues itself.
inline constexpr int kGetItemResultViewId = 40;
inline constexpr int kPassRewardDailyPopUpViewId = 227;
inline constexpr int kNarrativeViewId = 205;

// Parameter of the obtained-items pop-up (view 40).
struct GetItemResultPopUpParam {
  std::vector<Data::ItemDataPtr> items;
  std::function<void()> OnComplete;  // run by the view when it closes
  bool showItemSeperate = false;     // every entry on its own instead of merged by kind
};

// Parameter of the narrative pop-up (view 205): the lines in order, whether the game pauses
// while it is up, and what runs when the player has gone through them.
struct NarrativePopUpParam {
  std::vector<Data::NarrativeLine> lines;
  bool pauseGame = false;
  std::function<void()> OnComplete;  // run by the view when it closes
};

// Parameter of the daily pass reward pop-up (view 227).
struct PassRewardDailyPopUpParam {
  std::string productKey;  // the pass id
  std::vector<Data::ItemDataPtr> itemDataList;
  bool isLast = false;
  int remainDays = -1;  // month passes only
};

// Parameter of the equipment detail pop-up (view 30).
struct EquipmentDetailPopUpParam {
  std::shared_ptr<Data::EquipmentSettingData> equipmentSettingData;
};

// Parameter of the equipment info pop-up (view 221).
struct EquipmentDetailInfoOnlyPopUpParam {
  std::shared_ptr<Data::EquipmentSettingData> equipmentSettingData;
  std::shared_ptr<Data::EquipmentServerData> equipmentServerData;
};

// Parameter of the character info pop-up (view 32).
struct CharacterDetailInfoOnlyPopUpParam {
  std::shared_ptr<Data::CharacterData> characterData;
};

// Parameter of the draw presentation (view 203).
struct GachaControlPopUpParam {
  bool skipMachineView = false;
  std::vector<Data::ItemDataPtr> itemList;
  std::vector<std::shared_ptr<Data::GachaPoolEntryData>> gachaEntryList;  // the drawn entries: the machine's grade
  std::function<void()> OnGachaEnd;                                       // when the whole flow is over
};

// Parameter of the character pop-up (view 18).
struct CharacterLevelUpPopUpParam {
  std::shared_ptr<Data::CharacterData> characterData;
};

// Opens a pop-up view in the pop-up layer for the controller's pop-up queue. The screen
// framework installs its own; the default one has no screens.
class IPopUpPresenter {
 public:
  virtual ~IPopUpPresenter() = default;

  // Shows the view with its parameter record. `onClosed` must run exactly once, when the view
  // closes or is destroyed, or the queue stays blocked; it may run before Show returns.
  virtual void Show(int viewId, std::any param, std::function<void()> onClosed, bool waitAFrame) = 0;

  // Null goes back to the default. Reset with the process-wide singletons.
  static void Set(std::shared_ptr<IPopUpPresenter> presenter);
  static IPopUpPresenter& Get();
};

// Without screens: logs the view, and closes it at once (running the parameter's own
// completion where the record has one).
class LoggingPopUpPresenter : public IPopUpPresenter {
 public:
  void Show(int viewId, std::any param, std::function<void()> onClosed, bool waitAFrame) override;
};

}  // namespace Game
