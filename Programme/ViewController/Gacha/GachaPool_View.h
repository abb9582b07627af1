#pragma once
#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/GachaData.h"
#include "Programme/UI/GachaMachine/GachaWidgets.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The probability pop-up of one gacha (view 98): every entry with a chance, characters first
// and, within each kind, the lower chances first.
class GachaPool_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GachaPool_View, RavikCommon::View>;
  Engine::Ref<Engine::Text> titleLabel;
  Engine::Ref<Engine::RectTransform> panelRoot, highlightPanel, contentRoot;
  Engine::Ref<Engine::ScrollRect> highlightPanelScrollRect, contentScrollRect;
  Engine::Ref<RavikCommon::ButtonEx> blockButton, closeButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("titleLabel", titleLabel);
    v("panelRoot", panelRoot);
    v("highlightPanelScrollRect", highlightPanelScrollRect);
    v("highlightPanel", highlightPanel);
    v("contentScrollRect", contentScrollRect);
    v("contentRoot", contentRoot);
    v("blockButton", blockButton);
    v("closeButton", closeButton);
  }
  Data::GachaDataPtr gachaData;
  std::vector<Engine::Ref<GachaPoolUnit>> poolUnitList;

  // The listed entries in order: chance above 0, by 1000 for a character plus 100 - chance,
  // highest first, ties in pool order.
  static std::vector<Data::GachaPoolEntryDataPtr> SortedRows(const std::vector<Data::GachaPoolEntryDataPtr>& pool);

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void Kill();
  const std::vector<Engine::Ref<GachaPoolUnit>>& rows() const { return rows_; }

 private:
  std::vector<Engine::Ref<GachaPoolUnit>> rows_;
  Engine::Tweener scale_;
  bool killed_ = false;
};

// A record of one draw.
struct GachaRecord {
  std::int64_t gachaTime = 0;
  bool isTenGacha = false;
};

// The draw record pop-up (id 97; nothing opens it and it has no registration).
class GachaRecord_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GachaRecord_View, RavikCommon::View>;
  struct Param {
    std::vector<GachaRecord> records;
    std::string poolName;
  };
  Engine::Ref<Engine::Text> titleLabel;
  Engine::Ref<Engine::RectTransform> cellRoot;
  Engine::Ref<Engine::GameObject> emptyRecordObject;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("titleLabel", titleLabel);
    v("cellRoot", cellRoot);
    v("emptyRecordObject", emptyRecordObject);
  }
  std::vector<GachaRecord> records;
  void Setup(const std::any& obj) override;
};

}  // namespace Game
