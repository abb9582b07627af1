#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/UI/Event/EventStageBackground.h"
#include "Programme/UI/Stage/StageCatalogUnits.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The stage catalog (view 21): the theaters as a folder tree by their paths; a stage card opens
// the start-battle panel.
class StageCatalog_View : public RavikCommon::View, public ListTreeNode {
 public:
  using Extends = Engine::Extends<StageCatalog_View, RavikCommon::View>;
  struct Param {
    std::vector<Data::TheaterDataPtr> dataList;
    std::string quickAccessPath;
  };
  static constexpr float Delay = 0.1f;
  static constexpr const char* NoPathGroupName = "_x_";
  static constexpr float NaviAnimationTime = 0.25f;
  // The scroll view's top offsets: the top level, a plain folder, a daily folder.
  static constexpr float TopLevelTop = -80.0f, FolderTop = -160.0f, DailyFolderTop = -200.0f;

  Engine::Ref<Engine::RectTransform> unitRoot, contentRootTemplate, scrollView_Root, naviRoot, panelRoot;
  Engine::Ref<RavikCommon::ButtonEx> backButton, backAllButton;
  Engine::Ref<Engine::Text> panelLabel, challengeCountLabel;
  Engine::Ref<Engine::GameObject> commonBgRoot, eventBgRoot, challengeCountPanel;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("unitRoot", unitRoot);
    v("contentRootTemplate", contentRootTemplate);
    v("scrollView_Root", scrollView_Root);
    v("naviRoot", naviRoot);
    v("panelRoot", panelRoot);
    v("backButton", backButton);
    v("backAllButton", backAllButton);
    v("panelLabel", panelLabel);
    v("challengeCountLabel", challengeCountLabel);
    v("commonBgRoot", commonBgRoot);
    v("eventBgRoot", eventBgRoot);
    v("challengeCountPanel", challengeCountPanel);
  }

  Param param;
  std::string currentSelectedFolder;
  std::vector<StageCatalogUnit*> unitList;
  std::vector<StageCatalogUnit_Root*> stageCatalogRootList;
  std::map<std::string, StageCatalogUnit_Folder*> folderNodeDict;
  std::map<std::string, Engine::RectTransform*> theaterGroupRootDict;
  std::map<std::string, std::string> eventPathToIDDict, eventPathDict;
  // Event backgrounds by address: made on the first entry of their folder, then kept hidden.
  std::map<std::string, Engine::Ref<EventStageBackground>> eventStageBgInstanceDict;
  std::vector<std::string> newMainStagePaths;

  const std::vector<Data::TheaterDataPtr>& DataList() const { return param.dataList; }

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void Show(float) override {}
  void Hide(float) override {}

  void OnFolderSelected(std::string path);
  void BackOneDirectory();
  void BackAllDirectory();
  void OnStageSelected(const Data::TheaterDataPtr& data, StageCatalogUnit* unit);
  void Refresh();
  void ShowChildNodeList(const std::vector<ListTreeNode*>& list);
  void HideNavi(bool skipAnimation);
  void ShowNavi(bool skipAnimation);
  static std::string GetPrimaryPath(const std::string& path);
  Engine::RectTransform* CreateTheaterRoot(const std::string& path);
  void BuildDataInstance(const Data::TheaterDataPtr& theater);
  void SetupTutorial();

  // The list as the catalog shows it: no event theaters at rank 1 or lower, none whose
  // prerequisite is not passed, highest sort key first.
  static std::vector<Data::TheaterDataPtr> PrepareList(const std::vector<Data::TheaterDataPtr>& dataList, int rank);
  // The single-precision sort key (higher first).
  static float SortKey(const Data::TheaterData& theater);
  // Every prefix of the path that ends at a "/", shortest first.
  static std::vector<std::string> PathPrefixes(std::string path);
  // The scroll view's current top offset.
  float ScrollTop() const;

 protected:
  void OnDestroy() override;

 private:
  void SetScrollTop(float top);
  // The event background of a folder path, made on first use; null without one or when its
  // template cannot be made (the folder then takes the plain background).
  EventStageBackground* EventBackground(const std::string& path);
  Engine::Tweener naviTween_;
};

void RegisterStageCatalogViewClasses();

}  // namespace Game
