/*
 * Builds and drives a folder browser for stages. Setup filters and sorts the theater list, then
 * turns each slash-separated path into a chain of folder nodes with a stage card at its end, all
 * created once and kept. Navigation never rebuilds the tree: OnFolderSelected hides everything,
 * then shows the children of the chosen folder, with the empty path standing for the top level.
 * The back buttons, folder taps and quick access all go through that one method, which also picks
 * the background, the header and the scroll area and lets the tutorial move on. Folder keys end in
 * a slash throughout, and lookups depend on it.
 */
#include "Programme/ViewController/Stage/StageCatalog_View.h"

#include <algorithm>
#include <cctype>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "GeneralModule/View/ViewCore/ViewIdentifier.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/Event/EventStageBackground.h"
#include "Programme/ViewController/Stage/StartGamePlay_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/Layout.h"

namespace Game {

namespace {

// A text shorter than the prefix is no problem, since substr clamps the length: "Ev" against
// "Event/" compares "Ev" with "Event/" and gives false.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// Higher keys come first. With pathWeight 3 and inGroupWeight 20 the key is 300020; a daily stage
// with the same weights gets -699980 and an event stage -9699980, so both sink below ordinary
// ones. One step of pathWeight outweighs inGroupWeight differences under 100000.
float StageCatalog_View::SortKey(const Data::TheaterData& t) {
  float key = 0.0f;
  if (t.isDaily) key += -1000000.0f;
  if (StartsWith(Lower(t.path), "event/")) key += -10000000.0f;
  key += static_cast<float>(t.pathWeight) * 100000.0f;
  key += static_cast<float>(t.inGroupWeight);
  return key;
}

// Drops null entries, event stages for players of rank 1 or lower, and stages whose prerequisite
// is not passed, then sorts what is left. The order matters beyond display, because nodes are
// created and attached in this sequence.
std::vector<Data::TheaterDataPtr> StageCatalog_View::PrepareList(const std::vector<Data::TheaterDataPtr>& dataList,
                                                                 int rank) {
  std::vector<Data::TheaterDataPtr> list;
  for (const auto& t : dataList) {
    if (!t) continue;
    if (rank <= 1 && StartsWith(t->path, "Event/")) continue;
    if (!t->IsPrerequisitePassed()) continue;
    list.push_back(t);
  }
  // A stable sort keeps stages with equal keys in the order they were supplied.
  std::stable_sort(list.begin(), list.end(),
                   [](const Data::TheaterDataPtr& a, const Data::TheaterDataPtr& b) { return SortKey(*a) > SortKey(*b); });
  return list;
}

// Lists every ancestor folder from the outermost in, the path itself last. "Normal/Sewerage"
// yields "Normal/" and "Normal/Sewerage/"; an empty path yields nothing, which BuildDataInstance
// reads as a card without a folder.
std::vector<std::string> StageCatalog_View::PathPrefixes(std::string path) {
  std::vector<std::string> prefixes;
  if (path.empty()) return prefixes;
  if (path.back() != '/') path += '/';
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/') prefixes.push_back(path.substr(0, i + 1));
  return prefixes;
}

// Gives the key of the group a path belongs to: "Normal/Sewerage/" becomes "Normal/". Text without
// a slash comes back unchanged, with none added, so callers pass a path that already ends in one.
std::string StageCatalog_View::GetPrimaryPath(const std::string& path) {
  if (path.empty()) return NoPathGroupName;
  const size_t slash = path.find('/');
  return slash == std::string::npos ? path : path.substr(0, slash + 1);
}

void StageCatalog_View::Setup(const std::any& obj) {
  // If obj holds another type, the cast gives null and param keeps its present value.
  if (const Param* p = std::any_cast<Param>(&obj)) param = *p;
  auto user = RuntimeData::UserData();
  // Without user data the rank counts as 0, so event stages are left out.
  const std::vector<Data::TheaterDataPtr> ordered = PrepareList(param.dataList, user ? user->rank : 0);
  // Must be filled before the build loop below, because each new folder node receives this list
  // for its new icon. Paths get their trailing slash here to match the folder keys.
  newMainStagePaths.clear();
  for (const auto& t : ordered)
    if (t->IsNewMainStage()) newMainStagePaths.push_back(t->path.empty() || t->path.back() != '/' ? t->path + "/" : t->path);
  for (const auto& t : ordered) BuildDataInstance(t);
  Refresh();
  if (backButton) backButton->Setup([this] { BackOneDirectory(); });
  if (backAllButton) backAllButton->Setup([this] { BackAllDirectory(); });
  // Placed off screen without animation, as the list opens at the top level, where the bar is not
  // shown.
  HideNavi(true);
  if (panelRoot) panelRoot->gameObject()->SetActive(false);
  // Runs only after the tree is built, since it looks the folder up among the nodes.
  if (!param.quickAccessPath.empty()) OnFolderSelected(param.quickAccessPath);
  SetupTutorial();
}

// Clones the template into a container for one primary path, so a whole branch can be switched on
// or off together. Returns null if the template, the parent or the copy is unavailable; the caller
// then puts its nodes directly under unitRoot.
Engine::RectTransform* StageCatalog_View::CreateTheaterRoot(const std::string& path) {
  if (!contentRootTemplate || !unitRoot) return nullptr;
  Engine::GameObject* copy = RavikCommon::ResourcesController::Create(contentRootTemplate->gameObject(), unitRoot.get());
  if (!copy) return nullptr;
  copy->SetActive(true);
  copy->SetName(path + "Root");
  auto* rect = dynamic_cast<Engine::RectTransform*>(copy->transform());
  if (!rect) return nullptr;
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
  rect->SetAnchoredPosition({0, 0});
  rect->SetLocalScale({1, 1, 1});
  // Set last because offsets and size describe the same rectangle; setting the offsets afterwards
  // would overwrite this size.
  rect->SetSizeDelta({900, 240});
  return rect;
}

// Adds one theater to the tree, creating just the folders that earlier theaters have not made yet.
// For "Normal/Sewerage" it finds or makes "Normal/", then "Normal/Sewerage/", and hangs the card
// on the latter.
void StageCatalog_View::BuildDataInstance(const Data::TheaterDataPtr& theater) {
  std::string p = theater->path;
  if (!p.empty() && p.back() != '/') p += '/';
  const std::vector<std::string> prefixes = PathPrefixes(p);
  // try_emplace keeps the first entry, so when several theaters share a path, the one sorted
  // highest supplies the event id, and likewise the background below.
  if (!theater->eventID.empty()) eventPathToIDDict.try_emplace(p, theater->eventID);
  if (!theater->backgroundPath.empty()) eventPathDict.try_emplace(p, theater->backgroundPath);
  const std::string primary = GetPrimaryPath(p);
  // A reference into the map, so assigning to it stores the group. If creation failed, the null
  // entry makes the next theater of that group try again.
  Engine::RectTransform*& group = theaterGroupRootDict[primary];
  if (!group) group = CreateTheaterRoot(primary);
  Engine::Transform* parent = group ? static_cast<Engine::Transform*>(group) : unitRoot.get();
  const Data::EventDataPtr* eventData = nullptr;
  if (!theater->eventID.empty()) eventData = RuntimeData::GetInstance().eventDataDict.Find(theater->eventID);

  // Tracks the deepest folder reached so far; it becomes the parent of the next folder and finally
  // of the card. A node that cannot be created leaves it unchanged.
  ListTreeNode* last = nullptr;
  for (size_t i = 0; i < prefixes.size(); ++i) {
    const std::string& prefix = prefixes[i];
    auto found = folderNodeDict.find(prefix);
    if (found != folderNodeDict.end()) {
      last = found->second;
      continue;
    }
    StageCatalogUnit_Folder* node = nullptr;
    if (i == 0) {
      // The flag alternates with the number of roots made so far: true for the first, false for
      // the second, true for the third. It has to be read before the push_back below.
      auto* root = StageCatalogUnit_Root::CreateInstance(stageCatalogRootList.size() % 2 == 0, parent);
      if (!root) continue;
      stageCatalogRootList.push_back(root);
      AddChild(root);
      node = root;
    } else {
      node = StageCatalogUnit_Folder::CreateInstance(parent);
      if (!node) continue;
      if (last) last->AddChild(node);
      // Nested folders start hidden and appear when their parent is opened.
      node->Hide(0);
    }
    // Capturing prefix by value copies the string, which the callback needs because the prefixes
    // vector is gone once this method returns.
    node->Setup(prefix, [this, prefix] { OnFolderSelected(prefix); });
    node->SetupNewIcon(newMainStagePaths);
    if (eventData && *eventData) node->SetupEvent(**eventData);
    node->depth = static_cast<int>(i);
    folderNodeDict[prefix] = node;
    last = node;
  }
  StageCatalogUnit* card = StageCatalogUnit::CreateInstance(parent);
  if (!card) return;
  card->Setup(theater, [this](const Data::TheaterDataPtr& data, StageCatalogUnit* unit) { OnStageSelected(data, unit); });
  unitList.push_back(card);
  // A card with no folder becomes a direct child of the view, so it is listed at the top level
  // beside the roots and is not hidden here.
  if (prefixes.empty() || !last) {
    AddChild(card);
  } else {
    card->Hide(0);
    last->AddChild(card);
  }
}

// Scrolls back to the top while keeping x, and rebuilds the layout at once so that rows just shown
// or hidden take their places without waiting for a later layout pass.
void StageCatalog_View::Refresh() {
  if (!unitRoot) return;
  unitRoot->SetAnchoredPosition({unitRoot->anchoredPosition().x, 0});
  Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(unitRoot.get());
}

float StageCatalog_View::ScrollTop() const { return scrollView_Root ? scrollView_Root->offsetMax().y : 0.0f; }

void StageCatalog_View::SetScrollTop(float top) {
  if (scrollView_Root) scrollView_Root->SetOffsetMax({scrollView_Root->offsetMax().x, top});
}

// Staggers the rows: the first appears at once, the third after 2 * Delay.
void StageCatalog_View::ShowChildNodeList(const std::vector<ListTreeNode*>& list) {
  for (size_t i = 0; i < list.size(); ++i) list[i]->Show(static_cast<float>(i) * Delay);
}

void StageCatalog_View::HideNavi(bool skipAnimation) {
  // A slide still running would go on moving the bar against the new target, so it is stopped
  // first, even when the new position is set directly.
  naviTween_.Kill();
  if (!naviRoot) return;
  Engine::RectTransform* root = GameBase::GetUIRoot_T();
  // Half the UI width to the left, for example -540 on a 1080 wide root, which is also the
  // fallback when there is no root.
  const float x = -0.5f * (root ? root->rect().width : 1080.0f);
  if (skipAnimation)
    naviRoot->SetAnchoredPosition({x, naviRoot->anchoredPosition().y});
  else
    naviTween_ = Engine::Tween::AnchorPosX(naviRoot.get(), x, NaviAnimationTime);
}

void StageCatalog_View::ShowNavi(bool skipAnimation) {
  naviTween_.Kill();
  if (!naviRoot) return;
  if (skipAnimation)
    naviRoot->SetAnchoredPosition({0, naviRoot->anchoredPosition().y});
  else
    naviTween_ = Engine::Tween::AnchorPosX(naviRoot.get(), 0.0f, NaviAnimationTime);
}

// Opens a folder, or the top level for an empty path. Everything is hidden first, since nodes from
// all depths of a branch share one group and switching groups alone would leave rows of the
// previous folder visible.
void StageCatalog_View::OnFolderSelected(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  currentSelectedFolder = path;
  for (auto& [primary, group] : theaterGroupRootDict)
    if (group) group->gameObject()->SetActive(false);
  for (StageCatalogUnit* unit : unitList) unit->Hide(0);
  for (auto& [prefix, node] : folderNodeDict) node->Hide(0);
  auto setBg = [this](bool common) {
    if (commonBgRoot) commonBgRoot->SetActive(common);
    if (eventBgRoot) eventBgRoot->SetActive(!common);
  };
  for (auto& [address, bg] : eventStageBgInstanceDict)
    if (bg) bg->gameObject()->SetActive(false);
  // Matched on the exact folder, not on its parents: a theater at "Event/A" registers "Event/A/",
  // so opening "Event/" does not find that entry. A null result, including a background that
  // failed to load, falls through to the ordinary layout below.
  EventStageBackground* eventBg = path.empty() ? nullptr : EventBackground(path);
  if (eventBg) {
    eventBg->gameObject()->SetActive(true);
    if (challengeCountPanel) challengeCountPanel->SetActive(false);
    SetScrollTop(-eventBg->scrollViewOffset);
    setBg(false);
  } else if (!path.empty()) {
    if (StartsWith(path, "Daily")) {
      if (challengeCountPanel) challengeCountPanel->SetActive(true);
      if (panelLabel) panelLabel->rectTransform()->SetAnchoredPosition({0, 10});
      auto user = RuntimeData::UserData();
      auto setting = RuntimeData::Setting();
      // Missing user data or settings show as 0, so the label can read "0/0" but is still filled
      // in.
      if (challengeCountLabel)
        challengeCountLabel->SetText(Translate::T("UI/BattleCount") + std::to_string(user ? user->dailyMissionJoinCount : 0) +
                                     "/" + std::to_string(setting ? setting->dailyMissionCount : 0));
      SetScrollTop(DailyFolderTop);
    } else {
      if (challengeCountPanel) challengeCountPanel->SetActive(false);
      if (panelLabel) panelLabel->rectTransform()->SetAnchoredPosition({0, 0});
      SetScrollTop(FolderTop);
    }
    setBg(true);
  }
  if (!path.empty()) {
    auto group = theaterGroupRootDict.find(GetPrimaryPath(path));
    if (group != theaterGroupRootDict.end() && group->second) group->second->gameObject()->SetActive(true);
    auto node = folderNodeDict.find(path);
    if (node != folderNodeDict.end()) {
      ShowChildNodeList(node->second->ChildNodeList);
      if (panelLabel && node->second->nameLabel) panelLabel->SetText(node->second->nameLabel->text());
    } else {
      // An unknown folder is only logged. The list stays empty, yet the bar and panel are still
      // shown below, so the player can go back.
      Engine::Log::Warning("StageCatalog_View: no folder " + path);
    }
    ShowNavi(false);
    if (panelRoot) panelRoot->gameObject()->SetActive(true);
  } else {
    SetScrollTop(TopLevelTop);
    setBg(true);
    if (challengeCountPanel) challengeCountPanel->SetActive(false);
    // The top level draws on every group at once, because each root node sits in the group of its
    // own primary path.
    for (auto& [primary, group] : theaterGroupRootDict)
      if (group) group->gameObject()->SetActive(true);
    ShowChildNodeList(ChildNodeList);
    HideNavi(false);
    if (panelRoot) panelRoot->gameObject()->SetActive(false);
  }
  Refresh();
  SetupTutorial();
}

// Returns the background for a folder, creating it on first use, or null if the folder has none.
// Instances are cached by address instead of path, so folders naming the same address share one
// object.
EventStageBackground* StageCatalog_View::EventBackground(const std::string& path) {
  auto address = eventPathDict.find(path);
  if (address == eventPathDict.end() || !eventBgRoot) return nullptr;
  if (auto made = eventStageBgInstanceDict.find(address->second); made != eventStageBgInstanceDict.end() && made->second)
    return made->second.get();
  Engine::GameObject* object = RavikCommon::ResourcesController::Create(address->second, eventBgRoot->transform());
  auto* bg = object ? object->GetComponent<EventStageBackground>() : nullptr;
  if (!bg) {
    Engine::Log::Warning("StageCatalog_View: no event background at " + address->second);
    // An object without the expected component would otherwise stay under eventBgRoot with nothing
    // keeping track of it.
    if (object) Engine::Destroy(object);
    return nullptr;
  }
  if (auto* rect = dynamic_cast<Engine::RectTransform*>(bg->transform())) {
    // Anchors at the corners with zero offsets stretch the background over its whole parent.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
  }
  if (auto id = eventPathToIDDict.find(path); id != eventPathToIDDict.end())
    if (const Data::EventDataPtr* data = RuntimeData::GetInstance().eventDataDict.Find(id->second); data && *data)
      bg->Setup(*data);
  eventStageBgInstanceDict[address->second] = Engine::Ref<EventStageBackground>(bg);
  return bg;
}

// Removes the trailing slash, then cuts after the one before it: "Normal/Sewerage/" leads to
// "Normal/", and "Normal/" to the empty path. At the top level the path is already empty and stays
// so.
void StageCatalog_View::BackOneDirectory() {
  std::string rest = currentSelectedFolder;
  if (!rest.empty()) rest.pop_back();
  const size_t slash = rest.rfind('/');
  OnFolderSelected(slash == std::string::npos ? std::string() : rest.substr(0, slash + 1));
}

void StageCatalog_View::BackAllDirectory() { OnFolderSelected(std::string()); }

void StageCatalog_View::OnStageSelected(const Data::TheaterDataPtr& data, StageCatalogUnit* unit) {
  StartGamePlay_View::Param p;
  p.theaterData = data;
  p.stageCatalogUnit = unit;
  RavikCommon::ViewController::ShowSubview(RavikCommon::ViewIdentifier::StartGamePlay_View, p, true);
}

void StageCatalog_View::Show(std::function<void()> onComplete) {
  // Setup creates the top-level rows without showing them, so they are started here. When quick
  // access has already opened a folder, they must remain hidden.
  if (currentSelectedFolder.empty()) ShowChildNodeList(ChildNodeList);
  View::Show(std::move(onComplete));
}

void StageCatalog_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  for (StageCatalogUnit* unit : unitList) unit->Hide(0);
  View::Dismiss(std::move(onComplete), nextViewID);
}

void StageCatalog_View::OnDestroy() {
  // Stops the slide so that it cannot go on driving naviRoot after the view is destroyed.
  naviTween_.Kill();
  View::OnDestroy();
}

// Advances the guided first battle by at most one sub-step per call. It is called again after
// every folder change, so each tap on a focused button leads to the next stage of the guide. The
// sub-step is stored before the next button is focused.
void StageCatalog_View::SetupTutorial() {
  using Sub = TutorialManager::GoStageCatalogSubStep;
  if (!TutorialManager::IsInTutorial()) {
    // Written once, outside the tutorial; an existing value is left alone.
    if (!Engine::PlayerPrefs::HasKey("StartBattle")) Engine::PlayerPrefs::SetInt("StartBattle", 1);
    return;
  }
  if (TutorialManager::CurrentStep() != TutorialManager::TutorialStep::GoStageCatalog) return;
  const Sub step = TutorialManager::CurrentGoStageCatalogCharacterSubStep();
  auto sewer = folderNodeDict.find("Normal/Sewerage/");
  if (step == Sub::ClickNormalStageCatalog) {
    TutorialManager::SetCurrentGoStageCatalogCharacterSubStep(Sub::ClickNormalStageSubPage_1);
    StageCatalogUnit_Root* normal = nullptr;
    for (StageCatalogUnit_Root* root : stageCatalogRootList)
      if (root->rootType == StageCatalogUnit_Root::RootType::Normal) {
        normal = root;
        break;
      }
    NarrativePopUpParam narrative;
    narrative.lines = {{"Tutorial/GoBattle_Normal", 1, 2001}};
    RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier::Narrative_View, narrative);
    if (normal && normal->button) TutorialManager::FocusButton(normal->button.get());
  } else if (step == Sub::ClickNormalStageSubPage_1 && sewer != folderNodeDict.end()) {
    TutorialManager::SetCurrentGoStageCatalogCharacterSubStep(Sub::ClickNormalStageSubPage_2);
    if (sewer->second->button) TutorialManager::FocusButton(sewer->second->button.get());
  } else if (step == Sub::ClickNormalStageSubPage_2 && sewer != folderNodeDict.end() &&
             !sewer->second->ChildNodeList.empty()) {
    // The guide goes on only if the first child is a stage card. With a folder in that place the
    // cast gives null and the sub-step stays where it is.
    if (auto* card = dynamic_cast<StageCatalogUnit*>(sewer->second->ChildNodeList.front())) {
      TutorialManager::SetCurrentGoStageCatalogCharacterSubStep(Sub::ClickNormalStageStartButton);
      if (card->button) TutorialManager::FocusButton(card->button.get(), dynamic_cast<Engine::RectTransform*>(card->transform()));
    }
  }
}

void RegisterStageCatalogViewClasses() {
  // Ties the class to this string, so the two must be kept in step with whatever refers to the
  // view by name.
  Engine::ClassRegistry::Register<StageCatalog_View>("Game.StageCatalog_View");
}

}  // namespace Game
