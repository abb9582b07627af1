/*
 * Works out where an item can be obtained and takes the player there. GetItemSourceList turns an
 * item type and sub id into an ordered list of sources, and a row set up with one of them shows
 * its translated name. A tap first raises the redirect pop-up, whose callback enters
 * OnClickHandle. That closes views as needed and moves on through ViewController, GameFlow, the
 * navigation bar or the shared Destinations table, which the screens must have filled beforehand.
 */
#include "Programme/UI/Items/ItemSources.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using IT = GameEnum::ItemType;
using Type = ItemSource::Type;

namespace {

// The mission pass and stage catalog ids are looked up among open pop-ups; the other four are
// compared with the current view.
constexpr int kBattleViewId = 1001;
constexpr int kMissionPassViewId = 16;
constexpr int kStageCatalogViewId = 21;
constexpr int kHomeViewId = 2;
constexpr int kGachaViewId = 99;
constexpr int kInventoryViewId = 3;

// Null when static view 102 is absent or is not a navigation bar, so callers test the result
// before using it.
RavikCommon::INavigationBar* NavigationBar() {
  return dynamic_cast<RavikCommon::INavigationBar*>(ViewController::GetStaticView(102));
}

// Runs a destination a screen has set; one that is not set is logged.
template <class F, class... A>
void Reach(const F& destination, const char* name, A&&... args) {
  // Calling an empty std::function throws, hence the test; an unset destination costs only a
  // warning.
  if (destination)
    destination(std::forward<A>(args)...);
  else
    RavikCommon::EditorDebug::LogWarning(std::string("ItemSourceUnit: nothing leads to ") + name + " yet");
}

}  // namespace

std::string ItemSource::GetTranslatedString() const {
  switch (sourceType) {
    case Type::Shop: return Translate::T("Item/ItemSource_Shop");
    case Type::Mission: return Translate::T("Item/ItemSource_Mission");
    case Type::ClearMaterialStage:
      // Two look-ups: the key "Event/Materials/Money" is translated as
      // "Stage/Event/Materials/Money", and that text fills the stage sentence.
      return Translate::T("Item/ItemSource_ClearMaterialStage", Translate::T("Stage/" + additionalKey));
    case Type::Ads: return Translate::T("Item/ItemSource_Ads");
    case Type::Event: return Translate::T("Item/ItemSource_Event");
    case Type::Gacha: return Translate::T("Item/ItemSource_Gacha");
    case Type::SellEquipment: return Translate::T("Item/ItemSource_SellEquipment");
    default: return Translate::T("Item/ItemSource_None");
  }
}

std::vector<ItemSource> GetItemSourceList(IT itemType, int subID) {
  switch (itemType) {
    case IT::Gem:
      if (subID == 0 || subID == 2) return {ItemSource(Type::Shop), ItemSource(Type::Mission)};
      return {ItemSource(Type::Shop)};
    // The string constructor makes a ClearMaterialStage source, with the path kept as
    // additionalKey.
    case IT::Gold: return {ItemSource(Type::Shop), ItemSource(std::string("Event/Materials/Money"))};
    case IT::Stone: return {ItemSource(Type::Shop), ItemSource(Type::Ads)};
    case IT::CharacterExp: return {ItemSource(Type::Shop), ItemSource(std::string("Event/Materials/Chara_Exp"))};
    case IT::CharacterGrade: {
      static const char* const folders[] = {"FireMaterials", "WaterMaterials", "WindMaterials",
                                            "EarthMaterials", "LightMaterials", "ChaosMaterials"};
      // The sub id packs two numbers: 203 gives element 2 and size 3, hence folders[1],
      // "WaterMaterials". The size is checked but does not alter the path, so 201 and 203 lead to
      // the same folder.
      const int element = subID / 100, size = subID % 100;
      // Keeps the array index within 0 to 5; 104, with size 4, yields an empty list.
      if (element < 1 || element > 6 || size < 1 || size > 3) return {};
      return {ItemSource(std::string("Event/Materials/") + folders[element - 1])};
    }
    case IT::ReinforceStone: return {ItemSource(Type::Shop), ItemSource(std::string("Event/Materials/ForgeMaterials"))};
    case IT::ForgeMaterial: return {ItemSource(std::string("Event/Materials/ForgeMaterials"))};
    case IT::CharacterLimitBreak: return {ItemSource(Type::Gacha)};
    case IT::StaminaRecover: return {ItemSource(Type::Shop)};
    case IT::EventItem:
    case IT::Trophy: return {ItemSource(Type::Event)};
    case IT::EquipmentAsh: return {ItemSource(Type::SellEquipment)};
    default: return {};
  }
}

ItemSourceUnit::Destinations& ItemSourceUnit::destinations() {
  // Built on the first call and shared by all rows; a function stored here stays until it is
  // replaced, so whatever it captures must remain valid that long.
  static Destinations d;
  return d;
}

ItemSourceUnit* ItemSourceUnit::CreateInstance(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<ItemSourceUnit>(RavikCommon::ResourceIdentifier(10014), parent, true);
}

void ItemSourceUnit::Setup(const ItemSource& data, std::function<void()> onClick) {
  if (label) label->SetText(data.GetTranslatedString());
  if (!button) return;
  // The source and callback are held by value, and copied again for the pop-up, because both run
  // after Setup has returned. The row itself is not captured.
  button->Setup([data, onClick = std::move(onClick)] {
    ViewController::ShowRedirectPopUp([data, onClick] { OnClickHandle(data, onClick); });
  });
}

void ItemSourceUnit::OnClickHandle(const ItemSource& data, const std::function<void()>& onClick) {
  auto run = [&] {
    if (onClick) onClick();
  };
  Destinations& to = destinations();
  switch (data.sourceType) {
    case Type::Shop:
      run();
      ViewController::CloseAllPopUpView();
      // In battle the pop-ups still close, but the shop is not opened.
      if (ViewController::CurrentViewId() != kBattleViewId) GameFlow::GoShop(1);
      return;
    case Type::Mission: {
      run();
      // With the mission pass already open as a pop-up, it is left as it is and only onClick has
      // run.
      if (ViewController::IsPopupViewExist(kMissionPassViewId)) return;
      ViewController::CloseAllPopUpView();
      if (auto* bar = NavigationBar())
        bar->ForceGoHome([] {
          // Checks the view again once the bar calls back, and reads the table at that moment, not
          // at the tap.
          if (ViewController::CurrentViewId() == kHomeViewId) Reach(destinations().showGeneralMissionPanel, "the mission panel");
        });
      return;
    }
    case Type::ClearMaterialStage: {
      run();
      // An open catalog pop-up is reused, so this test must come before the pop-ups are closed.
      if (ViewController::IsPopupViewExist(kStageCatalogViewId)) {
        Reach(to.openStageFolder, "the stage folder", data.additionalKey);
        return;
      }
      ViewController::CloseAllPopUpView();
      // InstanceExist is asked first so that the data is not requested without an instance.
      const bool theatersLoaded = RuntimeData::InstanceExist() && RuntimeData::GetInstance().theaterDict.Count() > 0;
      const auto user = RuntimeData::InstanceExist() ? RuntimeData::UserData() : nullptr;
      // Rank 1, or missing data, takes the other branch: from home the catalog opens without a
      // folder, and from elsewhere nothing more happens.
      if (theatersLoaded && user && user->rank > 1)
        Reach(to.showStageCatalog, "the stage catalog", data.additionalKey);
      else if (ViewController::CurrentViewId() == kHomeViewId)
        Reach(to.goStageCatalog, "the stage catalog");
      return;
    }
    case Type::Ads:
      run();
      ViewController::CloseAllPopUpView();
      ViewController::CloseAllSubview();
      if (auto* bar = NavigationBar()) bar->ForceGoHome({});
      return;
    case Type::Gacha:
      run();
      ViewController::CloseAllPopUpView();
      // Already on the gacha page: stop before its sub-views are closed.
      if (ViewController::CurrentViewId() == kGachaViewId) return;
      ViewController::CloseAllSubview();
      // The bar's own gacha page; without one, home.
      if (to.goGacha) {
        to.goGacha();
      } else if (auto* bar = NavigationBar()) {
        RavikCommon::EditorDebug::LogWarning("ItemSourceUnit: no gacha page to open; going home");
        bar->ForceGoHome({});
      }
      return;
    case Type::SellEquipment:
      run();
      ViewController::CloseAllPopUpView();
      // Already in the inventory, so sell mode can open without a page change.
      if (ViewController::CurrentViewId() == kInventoryViewId) {
        Reach(to.openInventorySellMode, "the inventory's sale");
        return;
      }
      // Open the inventory, then its multi-sell mode once it is the page.
      Reach(to.goInventory, "the inventory", std::function<void()>([] {
              if (ViewController::CurrentViewId() == kInventoryViewId)
                Reach(destinations().openInventorySellMode, "the inventory's sale");
            }));
      return;
    // NONE and Event have no case above, so they end here without running onClick or closing
    // anything.
    default:
      return;
  }
}

}  // namespace Game
