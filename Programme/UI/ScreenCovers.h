/*
 * Declares four ways to cover the screen and uncover it again, plus the tile and the slat that two
 * of them are built from. Callers hand in callbacks for the covered and uncovered moments; the
 * grid and the blind also return the Sequence of a single fade, while the loading cover returns
 * nothing. Tiles and slats are driven through one progress number, with 0 as their reset state.
 * VisitFields passes the configurable references and numbers on by name, and run-time state such
 * as unit lists and tween handles is left out of it.
 */
#pragma once
#include <functional>
#include <vector>

#include "GeneralModule/View/ViewCore/View.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"

namespace Game {

// The loading cover of every passage: a panel sweeps in from the upper right and out to the
// lower left (landmark variants fade it), with a touch blocker while it covers.
class KorvaneLoadingCover : public Engine::Component {
 public:
  using Extends = Engine::Extends<KorvaneLoadingCover, Engine::Component>;
  // Its enabled flag is the only record of blocking that this class declares, so code that
  // switches the image directly also changes what blocking() reports.
  Engine::Ref<Engine::Image> RayCastBlockerImage;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Ref<Engine::Image> LandmarkCoverImage;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("RayCastBlockerImage", RayCastBlockerImage);
    v("canvasGroup", canvasGroup);
    v("LandmarkCoverImage", LandmarkCoverImage);
  }
  // Closes the narrative overlays first (empty until the narrative sets it).
  static std::function<void()> DismissNarrativesHook;

  void FadeIn(std::function<void()> onFadedIn, float waitTime);
  void FadeOut(std::function<void()> onFadedOut, float waitTime);
  void FadeInOut(float waitTime, std::function<void()> onFadedIn, std::function<void()> onFadedOut);
  void LandmarkFadeIn(std::function<void()> onFadedIn, float waitTime);
  void LandmarkFadeOut(std::function<void()> onFadedOut, float waitTime);
  // Gives false both when the blocker is disabled and when no image is assigned, so a cover
  // without a blocker never reports that it blocks.
  bool blocking() const { return RayCastBlockerImage && RayCastBlockerImage->enabled(); }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void SetBlocker(bool on);
  Engine::RectTransform* Panel() const;
};

// One tile of the grid cover.
class GridCoverUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<GridCoverUnit, Engine::Component>;
  Engine::Ref<Engine::RectTransform> root;
  Engine::Ref<Engine::Image> image;
  // Both start white, so odd and even tiles cannot be told apart by these colours until the fields
  // are given different values.
  Engine::Color oddColor = Engine::Color::white(), evenColor = Engine::Color::white();
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("root", root);
    v("image", image);
    v("oddColor", oddColor);
    v("evenColor", evenColor);
  }
  void Setup(bool isOdd);
  void SetProgress(float t);
  // Goes through SetProgress so that the look of an uncovered tile is defined in one place.
  void Reset() { SetProgress(0); }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Square tiles that appear in shuffled groups over two offset grids, with a turning gear.
class GridCover : public Engine::Component {
 public:
  using Extends = Engine::Extends<GridCover, Engine::Component>;
  static constexpr float IconFadeTime = 0.25f;
  // Seconds between groups: ten groups started one delay apart put the last start 9 * 0.04 = 0.36
  // s after the first.
  static constexpr float GroupDelayTime = 0.04f;
  static constexpr int GridInRow = 4;
  static constexpr int TotalFadeGroup = 10;
  Engine::Ref<Engine::CanvasGroup> iconCanvasGroup;
  Engine::Ref<Engine::RectTransform> iconGearRectTrans;
  Engine::Ref<Engine::CanvasGroup> canvasGroup;
  Engine::Ref<GridCoverUnit> unitTemplate;
  Engine::Ref<Engine::GridLayoutGroup> gridLayout1, gridLayout2;
  Engine::Ref<Engine::RectTransform> gridRoot1, gridRoot2;
  // Visited like the references, so 0.1 is only the default and a template can replace it.
  float iconFinalAlpha = 0.1f;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("iconCanvasGroup", iconCanvasGroup);
    v("iconGearRectTrans", iconGearRectTrans);
    v("canvasGroup", canvasGroup);
    v("unitTemplate", unitTemplate);
    v("gridLayout1", gridLayout1);
    v("gridRoot1", gridRoot1);
    v("gridLayout2", gridLayout2);
    v("gridRoot2", gridRoot2);
    v("iconFinalAlpha", iconFinalAlpha);
  }
  // Not visited, so the units have to be made at run time from the template. Each grid has its own
  // list, while groupList holds references to the same type of unit across groups.
  std::vector<Engine::Ref<GridCoverUnit>> unitList1, unitList2;
  std::vector<std::vector<Engine::Ref<GridCoverUnit>>> groupList;
  // Kept as members so that a running animation can still be reached after the call that started
  // it has returned.
  Engine::Sequence seq, inOutSeq;
  Engine::Tweener gearRotateTweener;

  void Setup();
  Engine::Sequence FadeIn(std::function<void()> onComplete, float waitTime);
  Engine::Sequence FadeOut(std::function<void()> onComplete, float waitTime);
  void FadeInOut(float waitTime, std::function<void()> onFadedIn, std::function<void()> onFadedOut);
  // Among these covers only this one keeps tween handles as members, and only this one overrides
  // OnDestroy.
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void Deal(int groups);
};

// One slat of the venetian blind: a filled image from `imageFillRange.x` to `.y`, coloured from
// `offColor` to `onColor`.
class VenetianBlindUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<VenetianBlindUnit, Engine::Component>;
  Engine::Ref<Engine::RectTransform> root;
  Engine::Ref<Engine::Image> image;
  // Fill amounts at progress 0 and 1. A slat at rest still shows a tenth of its image; with a
  // linear mapping, progress 0.5 gives 0.1 + 0.5 * 0.9 = 0.55.
  Engine::Vector2 imageFillRange{0.1f, 1};
  // Both defaults have alpha 1, so a slat goes from white to black without changing its opacity.
  Engine::Color onColor{0, 0, 0, 1}, offColor{1, 1, 1, 1};
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("root", root);
    v("image", image);
    v("imageFillRange", imageFillRange);
    v("onColor", onColor);
    v("offColor", offColor);
  }
  // Run-time state that is not visited; it starts at 0, the same value Reset passes.
  float progress = 0;
  void SetProgress(float t);
  void Reset() { SetProgress(0); }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// Horizontal slats that drop in, close up and fill.
class VenetianBlind : public Engine::Component {
 public:
  using Extends = Engine::Extends<VenetianBlind, Engine::Component>;
  // Seconds. Pull, pause and one unit fade played end to end take 0.12 + 0.05 + 0.12 = 0.29 s.
  static constexpr float PullTime = 0.12f;
  static constexpr float PullEndWaitTime = 0.05f;
  static constexpr float UnitFadeTime = 0.12f;
  Engine::Ref<VenetianBlindUnit> unitTemplate;
  Engine::Ref<Engine::RectTransform> verticalRoot;
  // The same spelling is the key in VisitFields, so changing that string would cut the link to
  // data stored under it.
  Engine::Ref<Engine::VerticalLayoutGroup> verticaLayout;
  // A negative spacing makes neighbouring slats overlap, by 70 units at this default.
  float closeSpace = -70;
  float startY = 300;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("unitTemplate", unitTemplate);
    v("verticalRoot", verticalRoot);
    v("verticaLayout", verticaLayout);
    v("closeSpace", closeSpace);
    v("startY", startY);
  }
  std::vector<Engine::Ref<VenetianBlindUnit>> unitList;

  void Setup();
  Engine::Sequence FadeIn(std::function<void()> onComplete, float waitTime);
  Engine::Sequence FadeOut(std::function<void()> onComplete, float waitTime);
  void FadeInOut(float waitTime, std::function<void()> onFadedIn, std::function<void()> onFadedOut);

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // Both helpers return their tween, which lets a caller place it in a Sequence. Progress is told
  // both ends, Spacing only its target.
  Engine::Tweener Progress(float from, float to);
  Engine::Tweener Spacing(float to);
};

// View 10001: two halves slide in from the sides and meet, and slide back out.
class ScreenCover_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<ScreenCover_View, RavikCommon::View>;
  // Setup receives a std::any, and an any_cast succeeds only for the exact type held, so an opener
  // has to wrap this struct itself and not a lone callback.
  struct Param {
    std::function<void()> OnClosed, OnOpen, OnOpened;
  };
  Engine::Ref<Engine::Image> coverL, coverR;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("coverL", coverL);
    v("coverR", coverR);
  }
  // These are not visited, so they stay null and zero until code fills them from the two images.
  Engine::Ref<Engine::RectTransform> coverL_T, coverR_T;
  float coverL_DeltaX = 0, coverR_DeltaX = 0;
  Param param;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
};

// The size of the root canvas above `c` (the screen when there is none).
Engine::Vector2 UIRootSize(const Engine::Component* c);

}  // namespace Game
