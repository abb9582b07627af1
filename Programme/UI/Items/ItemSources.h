#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace Game {

// Where an item can be obtained.
class ItemSource {
 public:
  enum class Type { NONE = 0, Shop = 1, Mission = 2, ClearMaterialStage = 3, Ads = 4, Event = 5, Gacha = 6, SellEquipment = 7 };

  ItemSource() = default;
  explicit ItemSource(Type type) : sourceType(type) {}
  // A material stage: the catalog path of its stages.
  explicit ItemSource(std::string stageKey) : sourceType(Type::ClearMaterialStage), additionalKey(std::move(stageKey)) {}

  Type sourceType = Type::NONE;
  std::string additionalKey;

  std::string GetTranslatedString() const;
  bool operator==(const ItemSource&) const = default;
};

// The sources of an item by type and sub id, in the order they are listed.
std::vector<ItemSource> GetItemSourceList(GameEnum::ItemType itemType, int subID);

// A row naming a source; a tap warns that the page is left and then leads to it
// (template 10014).
class ItemSourceUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<ItemSourceUnit, Engine::Component>;
  GAME_RESOURCE_INFO(ItemSourceUnit)

  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::Text> label;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("label", label);
  }

  // What the screens the sources lead to do for them once those screens are up; each is set
  // by its screen, and a link to one that is not set is logged and goes no further.
  struct Destinations {
    std::function<void()> showGeneralMissionPanel;             // the home screen, when current
    std::function<void(const std::string&)> openStageFolder;   // the stage catalog as a pop-up
    std::function<void(const std::string&)> showStageCatalog;  // as a sub-view, at a folder
    std::function<void()> goStageCatalog;                      // from the home screen
    std::function<void()> goGacha;                             // the navigation bar's gacha page
    std::function<void()> openInventorySellMode;               // the inventory, when current
    std::function<void(std::function<void()>)> goInventory;    // the navigation bar's inventory page
  };
  static Destinations& destinations();

  static ItemSourceUnit* CreateInstance(Engine::Transform* parent);
  void Setup(const ItemSource& data, std::function<void()> onClick);
  static void OnClickHandle(const ItemSource& data, const std::function<void()>& onClick);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game
