/*
 * Runs the screen where the player pages through the open gachas and draws from one. Setup filters
 * and sorts the list, and OpenScreen builds promotions, banners and buttons under the loading
 * cover. The arrows and the banner strip both end in SetGachaData, which makes one gacha current
 * and brings the buttons, the promotion and the strip in line with it. A button tap goes through
 * the purchase, then the draw, then the reveal pop-up. Indices refer to param.gachaDataList, while
 * strip positions refer to panelGachaIds_, and the two can differ.
 */
#include "Programme/ViewController/Gacha/Gacha_View.h"

#include <algorithm>

#include "GeneralModule/Scripts/Core/AudioService.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Gacha/GachaRequests.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/CommonWidgets.h"
#include "Programme/UI/Items/ItemSources.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "engine/core/World.h"
#include "engine/templates/Templates.h"

namespace Game {

namespace {

using IT = GameEnum::ItemType;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// One sender for the whole program, created empty on first use. While it is empty,
// OnGachaButtonTap sends the API request instead.
Gacha_View::DrawSender& Sender() {
  static Gacha_View::DrawSender sender;
  return sender;
}

void CoverInOut(float wait, std::function<void()> onFadedIn) {
  if (auto* base = GameBase_Project::Instance()) {
    base->FadeInOutLoadingCover(wait, std::move(onFadedIn));
    return;
  }
  // Without a base object there is no cover, but the callback still has to run or the screen would
  // not open or close.
  if (onFadedIn) onFadedIn();
}

// Swings back and forth without end, so whoever keeps the tween has to kill it. A missing arrow,
// or one without a RectTransform, gives an empty tween.
Engine::Tweener Swing(RavikCommon::ButtonEx* arrow, float to) {
  auto* rect = arrow ? dynamic_cast<Engine::RectTransform*>(arrow->transform()) : nullptr;
  if (!rect) return {};
  Engine::Tweener t = Engine::Tween::AnchorPosX(rect, to, Gacha_View::kArrowTime);
  t.SetLoops(-1, Engine::LoopType::Yoyo).SetTarget(static_cast<const Engine::Object*>(arrow));
  return t;
}

}  // namespace

// An empty function brings back the API request.
void Gacha_View::SetDrawSender(DrawSender sender) { Sender() = std::move(sender); }

// The screen opens from the success callback, so it starts with its list in hand; on failure just
// a warning is logged.
void Gacha_View::GoGacha() {
  std::make_shared<API::API_GetGachaList>(
      [](std::vector<Data::GachaDataPtr> list) {
        Param p;
        p.gachaDataList = std::move(list);
        ViewController::Show(ViewIdentifier::Gacha_View, p);
      },
      [] { RavikCommon::EditorDebug::LogWarning("Gacha_View: the gacha list did not come; the screen stays closed"); })
      ->Request(true);
}

// Replaces the goGacha destination set before, so item sources can open this screen through a
// plain callback.
void Gacha_View::InstallItemSourceEntry() { ItemSourceUnit::destinations().goGacha = [] { GoGacha(); }; }

// The first picked-up entry decides the kind and the number of pick-ups the wording: one or two
// characters give the pick-up key, three or more the normal one. No pick-up, a first one without
// an item, or another item type gives an empty key, and the banner then carries no name.
std::string Gacha_View::BannerNameKey(const Data::GachaData& gacha) {
  std::vector<Data::GachaPoolEntryDataPtr> pickUps;
  for (const auto& e : gacha.pool)
    if (e && e->isPickUp) pickUps.push_back(e);
  if (pickUps.empty() || !pickUps.front()->item) return {};
  const bool few = pickUps.size() < 3;
  switch (pickUps.front()->item->ItemType()) {
    case IT::Character: return few ? "Gacha/Short_PickUpCharacterGacha" : "Gacha/Short_NormalCharacterGacha";
    case IT::Equipment: return few ? "Gacha/Short_PickUpEquipmentGacha" : "Gacha/Short_NormalEquipmentGacha";
    default: return {};
  }
}

void Gacha_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  if (!param.gachaDataList.empty()) {
    std::vector<Data::GachaDataPtr> open;
    // Also drops null entries, which the methods below rely on when they use an entry without a
    // check.
    for (const auto& g : param.gachaDataList)
      if (g && !g->GachaCountLimitReached()) open.push_back(g);
    // Higher weight comes first, and equal weights keep the order they arrived in.
    std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a->weight > b->weight; });
    param.gachaDataList = std::move(open);
  }
  // Invisible until OpenScreen has built everything under the cover.
  if (canvasGroup) canvasGroup->alpha = 0;
  if (gachaButtonTemplate) gachaButtonTemplate->gameObject()->SetActive(false);
  if (gachaPromoDefault) gachaPromoDefault->gameObject()->SetActive(false);
}

void Gacha_View::Show(std::function<void()> onComplete) {
  Engine::Ref<Gacha_View> self(this);
  CoverInOut(kCoverWait, [self, onComplete = std::move(onComplete)]() mutable {
    if (self) self->OpenScreen(std::move(onComplete));
  });
}

// The order matters: the banner strip takes in just those gachas that have a promotion, and
// SetGachaData needs the promotions and the strip to be ready.
void Gacha_View::OpenScreen(std::function<void()> onComplete) {
  LoadGachaPromo();
  SetupTopBannerView();
  if (!param.gachaDataList.empty()) SetGachaData(0);
  if (canvasGroup) canvasGroup->alpha = 1;
  View::Show(std::move(onComplete));
  ViewController::ForceDisplayNavigationBarSubPanel(true);
}

void Gacha_View::AfterShow() {
  View::AfterShow();
  SetupTutorial();
}

void Gacha_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  Engine::Ref<Gacha_View> self(this);
  CoverInOut(kCoverWait, [self, onComplete = std::move(onComplete), nextViewID]() mutable {
    // Stands outside the check on self, so the profile's resources are released even if the view
    // is gone by then.
    RavikCommon::ResourcesController::AddressableManager::ReleaseProfile(ResourceProfileName);
    if (self) self->View::Dismiss(std::move(onComplete), nextViewID);
  });
}

void Gacha_View::AfterDismiss() {
  View::AfterDismiss();
  // Takes back the sub-panel that OpenScreen forced on.
  ViewController::ForceDisplayNavigationBarSubPanel(false);
}

void Gacha_View::GoNextGacha() {
  const int n = static_cast<int>(param.gachaDataList.size());
  if (n == 0) return;
  // Wraps at the end: with three gachas, index 2 leads to 0.
  SetGachaData((currentIndex + 1) % n);
}

void Gacha_View::GoPreviousGacha() {
  const int n = static_cast<int>(param.gachaDataList.size());
  if (n == 0) return;
  // Adding n first keeps the value from going negative: index 0 of three gives 2, where -1 % 3
  // would be -1 and SetGachaData would ignore it.
  SetGachaData((currentIndex - 1 + n) % n);
}

// Goes from panel to id to list index, since a gacha without a banner has no panel and positions
// can shift. The gacha already shown is left alone, which also keeps this method and SetGachaData
// from calling for each other.
void Gacha_View::BannerScrollSetGachaData() {
  if (!poolBannerScrollSnap) return;
  const int panel = poolBannerScrollSnap->currentPage();
  if (panel < 0 || panel >= static_cast<int>(panelGachaIds_.size())) return;
  for (size_t i = 0; i < param.gachaDataList.size(); ++i)
    if (param.gachaDataList[i]->id == panelGachaIds_[static_cast<size_t>(panel)]) {
      if (static_cast<int>(i) != currentIndex) SetGachaData(static_cast<int>(i));
      return;
    }
}

void Gacha_View::Update() {
  if (!poolBannerScrollSnap || panelGachaIds_.empty()) return;
  const int panel = poolBannerScrollSnap->currentPage();
  // Polls the strip and acts once per page change, not once per frame.
  if (panel == lastPanel_) return;
  lastPanel_ = panel;
  BannerScrollSetGachaData();
}

void Gacha_View::SetupTopBannerView() {
  Engine::Ref<Gacha_View> self(this);
  if (LeftArrow) {
    LeftArrow->Setup([self] {
      if (self) self->GoPreviousGacha();
    });
    // The old swing is endless, so without this a second setup would leave two tweens pulling at
    // the same arrow.
    leftSwing_.Kill();
    leftSwing_ = Swing(LeftArrow.get(), -kArrowSwing);
  }
  if (RightArrow) {
    RightArrow->Setup([self] {
      if (self) self->GoNextGacha();
    });
    rightSwing_.Kill();
    rightSwing_ = Swing(RightArrow.get(), kArrowSwing);
  }
  // With fewer than two gachas there is nothing to switch to, and in the tutorial the player stays
  // on the first one.
  const bool hidden = param.gachaDataList.size() < 2 || TutorialManager::IsInTutorial();
  if (LeftArrow) LeftArrow->gameObject()->SetActive(!hidden);
  if (RightArrow) RightArrow->gameObject()->SetActive(!hidden);
  if (poolBannerScrollSnap) poolBannerScrollSnap->gameObject()->SetActive(!hidden);
  if (hidden) return;
  SetupScrollRectBanner();
  // At least one page, even when no banner could be made.
  if (poolBannerScrollSnap) poolBannerScrollSnap->pageCount = std::max(1, static_cast<int>(panelGachaIds_.size()));
}

void Gacha_View::SetupScrollRectBanner() {
  panelGachaIds_.clear();
  if (!poolBannerRoot) return;
  for (const auto& gacha : param.gachaDataList) {
    if (!gachaPromotionDict.count(gacha->id)) continue;
    const std::string sprite = gacha->bannerPath.empty() ? std::string() : ItemWidgetParts::SingleSprite(gacha->bannerPath);
    if (sprite.empty()) {
      RavikCommon::EditorDebug::LogWarning("Gacha_View: no banner at \"" + gacha->bannerPath + "\" for " + gacha->id);
      continue;
    }
    ScrollRectBannerUnit* unit = ScrollRectBannerUnit::CreateInstance(poolBannerRoot.get());
    if (!unit) continue;
    const std::string key = BannerNameKey(*gacha);
    unit->Setup(sprite, key.empty() ? std::string() : Translate::T(key));
    // Added after the unit exists, so the position in this list equals the panel's position in the
    // strip; the skipped gachas above leave no gap.
    panelGachaIds_.push_back(gacha->id);
  }
}

// Removes the promotions of an earlier load and makes new ones. A gacha's own promotion comes
// first, then a copy of the default; if neither can be made the gacha gets no entry, and so no
// banner either.
void Gacha_View::LoadGachaPromo() {
  for (auto& [id, promo] : gachaPromotionDict)
    if (promo) Engine::Destroy(promo->gameObject());
  gachaPromotionDict.clear();
  Engine::Transform* parent = gachaPromoRoot ? static_cast<Engine::Transform*>(gachaPromoRoot.get()) : transform();
  for (const auto& gacha : param.gachaDataList) {
    GachaPromotion* promo = nullptr;
    if (!gacha->promoPath.empty()) {
      Engine::GameObject* made = CreateGachaTemplate(gacha->promoPath, parent, ResourceProfileName);
      promo = made ? made->GetComponent<GachaPromotion>() : nullptr;
      // An object without the promotion component is of no use here and would otherwise stay in
      // the scene.
      if (made && !promo) Engine::Destroy(made);
      if (!promo) RavikCommon::EditorDebug::LogWarning("Gacha_View: no promotion at \"" + gacha->promoPath + "\"");
    }
    if (!promo && gachaPromoDefault)
      promo = RavikCommon::ResourcesController::Create<GachaPromotion>(gachaPromoDefault->gameObject(), parent);
    if (!promo) continue;
    promo->Setup(gacha);
    // Starts inactive; SetGachaData activates the one that belongs to the current gacha.
    promo->Deactivate();
    gachaPromotionDict[gacha->id] = Engine::Ref<GachaPromotion>(promo);
  }
}

void Gacha_View::SetGachaData(int index, bool) {
  if (index < 0 || index >= static_cast<int>(param.gachaDataList.size())) return;
  currentIndex = index;
  const Data::GachaDataPtr& gacha = param.gachaDataList[static_cast<size_t>(index)];
  // Buttons are reused and the list just grows. Going from a gacha with two bundles to one with a
  // single bundle keeps both buttons and leaves the second hidden.
  while (gachaButtonTemplate && buttonRoot && gachaButtonList.size() < gacha->gachaBundle.size()) {
    auto* button = RavikCommon::ResourcesController::Create<GachaButton>(gachaButtonTemplate->gameObject(), buttonRoot.get());
    if (!button) break;
    // Added to the shared list, so a later gacha finds it again.
    gachaButtonList.emplace_back(button);
  }
  for (const auto& b : gachaButtonList)
    if (b) b->gameObject()->SetActive(false);
  Engine::Ref<Gacha_View> self(this);
  for (size_t i = 0; i < gacha->gachaBundle.size() && i < gachaButtonList.size(); ++i) {
    if (!gachaButtonList[i]) continue;
    gachaButtonList[i]->gameObject()->SetActive(true);
    gachaButtonList[i]->Setup(static_cast<int>(i), gacha, [self](GachaButton* b) {
      if (self) self->OnGachaButtonTap(b);
    });
  }
  // All are switched off before one is switched on, so two promotions do not show together.
  for (auto& [id, promo] : gachaPromotionDict)
    if (promo) promo->Deactivate();
  if (auto found = gachaPromotionDict.find(gacha->id); found != gachaPromotionDict.end() && found->second)
    found->second->Activate();
  if (detailButton) {
    // Passed on as a GachaDataPtr, the exact type that GachaPool_View::Setup looks for in its
    // std::any.
    Data::GachaDataPtr shown = gacha;
    detailButton->Setup(Translate::T("Gacha/SummonProbability"), [shown] {
      ViewController::ShowPopupView(ViewIdentifier::GachaPool_View, shown);
    });
  }
  if (poolBannerScrollSnap && poolBannerScrollSnap->gameObject()->activeSelf()) {
    const auto panel = std::find(panelGachaIds_.begin(), panelGachaIds_.end(), gacha->id);
    if (panel != panelGachaIds_.end()) {
      const int p = static_cast<int>(panel - panelGachaIds_.begin());
      if (poolBannerScrollSnap->currentPage() != p) poolBannerScrollSnap->GoTo(p);
      // Records this move as seen, so Update does not take it for a swipe by the player.
      lastPanel_ = p;
    }
  }
}

void Gacha_View::OnGachaButtonTap(GachaButton* gachaButton) {
  if (!gachaButton || !gachaButton->CostItemData()) return;
  Engine::Ref<Gacha_View> self(this);
  // The index is read now and captured as a number, so the purchase callback does not depend on
  // the button.
  const int bundleIndex = gachaButton->GachaBundleIndex();
  GameController::PurchaseItem(*gachaButton->CostItemData(), [self, bundleIndex] {
    if (!self || self->currentIndex >= static_cast<int>(self->param.gachaDataList.size())) return;
    const Data::GachaDataPtr gacha = self->param.gachaDataList[static_cast<size_t>(self->currentIndex)];
    if (gacha->gachaBundle.empty()) return;
    // The clamp needs a bundle list that is not empty, hence the check above. With two bundles an
    // index of 5 becomes 1.
    const int count = gacha->gachaBundle[static_cast<size_t>(std::clamp(bundleIndex, 0, static_cast<int>(gacha->gachaBundle.size()) - 1))];
    // Shared by both ways of drawing. It stores the result, opens the reveal, sets the current
    // gacha again so its buttons are set up anew after the draw, and then moves the tutorial on.
    auto onComplete = [self](std::vector<Data::GachaPoolEntryDataPtr> entries, std::vector<Data::ItemDataPtr> items) {
      if (!self) return;
      self->gachaEntryList = entries;
      self->gachaItemList = items;
      self->ShowGachaControl(entries, items);
      self->SetGachaData(self->currentIndex);
      self->SetupTutorial();
    };
    if (Sender()) {
      Sender()(*gacha, count, onComplete);
      return;
    }
    std::make_shared<API::API_Gacha>(gacha->id, count, gacha->typeStr, onComplete)->Request(true);
  });
}

void Gacha_View::ShowGachaControl(const std::vector<Data::GachaPoolEntryDataPtr>& entries,
                                  const std::vector<Data::ItemDataPtr>& items) {
  // An empty name leaves the running music as it is; OnGachaControlEnd starts the menu music in
  // either case.
  if (!gachaBGM.empty())
    if (auto* audio = RavikCommon::AudioService::GetInstance<RavikCommon::IAudioController>()) audio->PlayBGM(0, gachaBGM);
  GachaControlPopUpParam control;
  control.gachaEntryList = entries;
  control.itemList = items;
  control.skipMachineView = false;
  Engine::Ref<Gacha_View> self(this);
  control.OnGachaEnd = [self] {
    if (self) self->OnGachaControlEnd();
  };
  ViewController::ShowPopupView(ViewIdentifier::GachaControl_View, control);
}

void Gacha_View::OnGachaControlEnd() { GameController::PlayMenuBGM(); }

// Called after the screen has shown and again after a draw. It acts on two steps and moves each
// one forward, so a repeated call in the same state does not show the narrative twice; other steps
// pass untouched.
void Gacha_View::SetupTutorial() {
  using Sub = TutorialManager::LeaveStageAndStartGachaSubStep;
  if (!TutorialManager::IsInTutorial()) return;
  const Sub step = TutorialManager::CurrentLeaveStageAndStartGachaSubStep();
  if (step == Sub::EnterSummonView) {
    TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(Sub::ConfirmSummon);
    NarrativePopUpParam narrative;
    Data::NarrativeLine line;
    line.content = Translate::T("Tutorial/Gacha_EnterGacha");
    line.speakerID = 2001;
    narrative.lines.push_back(line);
    ViewController::ShowPopupView(ViewIdentifier::Narrative_View, narrative);
    // Points the player at the first bundle's button, provided SetGachaData has made one.
    if (!gachaButtonList.empty() && gachaButtonList.front() && gachaButtonList.front()->button)
      TutorialManager::FocusButton(gachaButtonList.front()->button.get());
  } else if (step == Sub::StartSummon) {
    TutorialManager::LostFocus();
    TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(Sub::GotoEquipment);
  }
}

void Gacha_View::OnDestroy() {
  // Both swings loop forever and would otherwise go on after the view is destroyed.
  leftSwing_.Kill();
  rightSwing_.Kill();
  View::OnDestroy();
}

}  // namespace Game
