#pragma once
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/GachaData.h"
#include "Programme/UI/GachaMachine/GachaButtons.h"
#include "Programme/UI/GachaMachine/GachaWidgets.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The summon screen (view 99): the open gachas one at a time with their promotion, one draw
// button per draw count, the probability list and a carousel of banners.
class Gacha_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<Gacha_View, RavikCommon::View>;
  static constexpr const char* ResourceProfileName = "Gacha";
  static constexpr float kCoverWait = 1.0f, kArrowSwing = 20.0f, kArrowTime = 1.0f;
  struct Param {
    std::vector<Data::GachaDataPtr> gachaDataList;
  };
  Engine::Ref<GachaButton> gachaButtonTemplate;
  Engine::Ref<Engine::RectTransform> buttonRoot, poolBannerRoot, gachaPromoRoot;
  Engine::Ref<Engine::Carousel> poolBannerScrollSnap;
  Engine::Ref<RavikCommon::ButtonEx> LeftArrow, RightArrow, detailButton;
  Engine::Ref<GachaPromotion> gachaPromoDefault;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  std::string gachaBGM;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("gachaButtonTemplate", gachaButtonTemplate);
    v("buttonRoot", buttonRoot);
    v("poolBannerScrollSnap", poolBannerScrollSnap);
    v("poolBannerRoot", poolBannerRoot);
    v("LeftArrow", LeftArrow);
    v("RightArrow", RightArrow);
    v("detailButton", detailButton);
    v("gachaPromoDefault", gachaPromoDefault);
    v("gachaPromoRoot", gachaPromoRoot);
    v("canvasGroup", canvasGroup);
    v("gachaBGM", gachaBGM);
  }
  Param param;
  int currentIndex = 0;
  std::vector<Engine::Ref<GachaButton>> gachaButtonList;
  std::map<std::string, Engine::Ref<GachaPromotion>> gachaPromotionDict;
  std::vector<Data::ItemDataPtr> gachaItemList;
  std::vector<Data::GachaPoolEntryDataPtr> gachaEntryList;

  // The banner's name term of a pool: by its first pick-up entry and their number.
  static std::string BannerNameKey(const Data::GachaData& gacha);
  // The gacha id of each carousel panel, in panel order.
  const std::vector<std::string>& PanelGachaIds() const { return panelGachaIds_; }

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void AfterShow() override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void AfterDismiss() override;
  void GoNextGacha();
  void GoPreviousGacha();
  void BannerScrollSetGachaData();
  void SetGachaData(int index, bool skipAnimation = false);
  void OnGachaButtonTap(GachaButton* gachaButton);
  void ShowGachaControl(const std::vector<Data::GachaPoolEntryDataPtr>& entries, const std::vector<Data::ItemDataPtr>& items);
  void OnGachaControlEnd();
  void LoadGachaPromo();
  void SetupTopBannerView();
  void SetupScrollRectBanner();
  void SetupTutorial();
  // The draw the screen sends, for a caller that answers it itself (tests, a stand-in server).
  using DrawSender = std::function<void(const Data::GachaData&, int count,
                                        std::function<void(std::vector<Data::GachaPoolEntryDataPtr>, std::vector<Data::ItemDataPtr>)>)>;
  static void SetDrawSender(DrawSender sender);
  // The entry home's navigation uses: the open gachas from the server, then this screen with them.
  static void GoGacha();
  // The item sources' gacha link leads here.
  static void InstallItemSourceEntry();

  void Update() override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return true; }

 private:
  void OpenScreen(std::function<void()> onComplete);
  std::vector<std::string> panelGachaIds_;
  int lastPanel_ = -1;
  Engine::Tweener leftSwing_, rightSwing_;
};

}  // namespace Game
