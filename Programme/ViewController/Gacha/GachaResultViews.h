#pragma once
#include <any>
#include <functional>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Data/GachaPoolEntryData.h"
#include "Programme/UI/GachaMachine/GachaMachine.h"
#include "Programme/UI/GachaMachine/GachaWidgets.h"
#include "engine/tween/Tween.h"

namespace Game {

// The draw's presentation (view 203): the lever machine or a 1 s wait, the cards revealed one
// at a time (a tap ends one after 0.5 s; low rarities end by themselves), a skip to the
// remaining characters, then the summary (204).
class GachaControl_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GachaControl_View, RavikCommon::View>;
  using Param = GachaControlPopUpParam;
  static constexpr float kNoMachineWait = 1.0f, kTapDelay = 0.5f, kCoverWait = 1.0f;
  Engine::Ref<GachaMachine> gachaMachine;
  Engine::Ref<GachaResultUnit> gachaResultUnitTemplate;
  Engine::Ref<Engine::RectTransform> resultRoot;
  Engine::Ref<RavikCommon::ButtonEx> screenButton, skipButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("gachaMachine", gachaMachine);
    v("gachaResultUnitTemplate", gachaResultUnitTemplate);
    v("resultRoot", resultRoot);
    v("screenButton", screenButton);
    v("skipButton", skipButton);
  }
  Param param;
  std::vector<Engine::Ref<GachaResultUnit>> unitList;
  int currentIndex = 0;
  std::vector<int> nonSkipItemIndexList;

  const std::vector<Data::ItemDataPtr>& GachaItemList() const { return param.itemList; }
  const std::vector<Data::GachaPoolEntryDataPtr>& GachaEntryList() const { return param.gachaEntryList; }

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  static GachaMachine::Rarity GetGachaMachineRarityPresent(const std::vector<Data::GachaPoolEntryDataPtr>& entries);
  void ShowGachaMachine(const std::vector<Data::GachaPoolEntryDataPtr>& entries, const std::vector<Data::ItemDataPtr>& items);
  void OnGachaMachineClosed();
  void SetupAllGachaUnit(const std::vector<Data::ItemDataPtr>& items);
  void ShowNextResult();
  void GachaResultUnitOnComplete();
  void SkipAllResult();
  void ShowSummarySummary();
  void Kill();
  void SetupTutorial();
  // The card shown last (null before the first).
  GachaResultUnit* CurrentCard() const { return shownCard_.get(); }

  void OnDestroy() override;

 private:
  void Begin();
  Engine::Ref<GachaResultUnit> shownCard_;
  Engine::Tween tapDelay_, firstReveal_;
  bool killed_ = false;
};

// The closing list of a draw (view 204): one icon per obtained item, in reveal order.
class GachaSummary_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GachaSummary_View, RavikCommon::View>;
  struct Param {
    std::vector<Data::ItemDataPtr> items;
    std::function<void()> OnComplete;
  };
  Engine::Ref<Engine::RectTransform> itemRoot;
  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("itemRoot", itemRoot);
    v("closeButton", closeButton);
  }
  Param param;
  void Setup(const std::any& obj) override;
  void SetupItems();

 private:
  bool closed_ = false;
};

}  // namespace Game
