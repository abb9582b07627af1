/*
 * Declares the gift box pop-up, which keeps the opener's gift list beside a map of the rows built
 * from it. Claims shrink the map, not the list, so the map's size decides whether the empty label
 * shows and claim-all can be used. The private helpers keep the rows and those controls in step.
 */
#pragma once
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/GiftData.h"
#include "Programme/UI/Mission/GiftBoxUnit.h"

namespace Game {

// The gift box (view 14): a row per gift its opener passed, a receive button on each and a
// claim-all usable once per opening.
class GiftBox_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GiftBox_View, RavikCommon::View>;
  struct Param {
    std::vector<Data::GiftDataPtr> giftDataList;
  };

  Engine::Ref<Engine::RectTransform> panelRoot, contentRoot;
  Engine::Ref<RavikCommon::ButtonEx> claimAllButton, blockButton, closeButton;
  Engine::Ref<Engine::GameObject> emptyGiftBoxLabelObject;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("panelRoot", panelRoot);
    v("claimAllButton", claimAllButton);
    v("blockButton", blockButton);
    v("closeButton", closeButton);
    v("contentRoot", contentRoot);
    v("emptyGiftBoxLabelObject", emptyGiftBoxLabelObject);
  }
  std::vector<Data::GiftDataPtr> giftDataList;
  // Keyed by gift id, so there is at most one row per id. The map sorts by id, while rows are
  // created in giftDataList order.
  std::map<std::string, Engine::Ref<GiftBoxUnit>> giftUnitDict;

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;

  void OnClaimSuccess(const std::string& giftID, const std::vector<Data::ItemDataPtr>& items);
  void ClaimAllGifts();

 private:
  void RemoveRow(const std::string& giftID);
  void FollowRowCount(bool claimAllUsable);
  // Set by the claim-all reply and never reset in this class.
  bool claimAllUsed_ = false;
};

}  // namespace Game
