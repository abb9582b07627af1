/*
 * Each check runs as up to two coroutines around one shared record of labels and callbacks: the
 * first brings in the catalogue check and the missing byte count, the second downloads and feeds
 * the pop-up. With nothing to fetch, the first goes straight to the completion callback. A failure
 * in either one goes through a dialog whose button runs the failure callback. Entry points that
 * take no callbacks use the ones stored on the component, which are those of the latest check
 * started unless a caller has set them.
 */
#include "Programme/Core/Controller/DLCManager.h"

#include <exception>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "GeneralModule/View/ViewCore/ViewIdentifier.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/ViewController/Landing/DLC_View.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/assets/Assets.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"

namespace Game {

using RavikCommon::EditorDebug;

DLCManager* DLCManager::instance = nullptr;

namespace {

// The variable exists for its initialiser, which hands over the reset during static
// initialisation. The reset only drops the pointer; it does not destroy the component.
const bool g_registered = [] {
  Engine::Singletons::Register([] { DLCManager::instance = nullptr; });
  return true;
}();

constexpr int kDLCView = RavikCommon::ViewIdentifier::DLC_View;

// An empty callback counts as nothing to do. A std::exception is logged and stops here, so a
// throwing callback does not unwind into the coroutine or dialog button that ran it.
void Run(const DLCManager::Callback& callback, const char* what) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string("DLCManager: the ") + what + " callback failed: " + e.what());
  }
}

// The once-per-device design event "ResourceDownload_<first label>_<stage>".
void SendDownloadEvent(const std::vector<std::string>& labels, const char* stage) {
  // Labels {"GameLaunch", "i2", "DataBase"} with stage "Start" give the name
  // "ResourceDownload_GameLaunch_Start" and the same key with "GA_" in front. Only the first label
  // counts, so lists that begin alike share one event per stage.
  const std::string eventKey = "ResourceDownload_" + (labels.empty() ? std::string() : labels.front());
  const std::string name = eventKey + "_" + stage;
  Ravik::GamePlay::SendOnceOnDevice("GA_" + name, name);
}

}  // namespace

const std::vector<std::string>& DLCManager::FirstDownloadLabels() {
  static const std::vector<std::string> labels{GameLaunchLabel, "i2", "DataBase"};
  return labels;
}

// Awake fills the pointer too when it is null, so the assignment after AddComponent holds whether
// or not Awake has run by then.
DLCManager* DLCManager::GetInstance() {
  if (instance) return instance;
  auto* go = Engine::World::Get().CreateGameObject("DLCManager");
  Engine::DontDestroyOnLoad(go);
  instance = go->AddComponent<DLCManager>();
  return instance;
}

// The first component to wake keeps the pointer; a second one leaves it alone.
void DLCManager::Awake() {
  if (!instance) instance = this;
}

// Only the holder clears the pointer, so destroying a duplicate does not detach the live manager.
// After a clear, the next GetInstance builds a new object.
void DLCManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DLCManager::CheckFirstDownload(Callback onDownloadComplete, Callback, Callback onFail) {
  RunCheck(std::make_shared<Check>(Check{FirstDownloadLabels(), std::move(onDownloadComplete), std::move(onFail)}));
}

void DLCManager::CheckLabelDownload(std::vector<std::string> labelList, Callback onDownloadComplete, Callback,
                                    Callback onFail) {
  // The failure callback runs at once, before this method returns and without the dialog. The
  // loading cover is not shown and the stored callbacks keep their old values.
  if (labelList.empty()) {
    Engine::Log::Error("No Available Label for addressable download");
    Run(onFail, "failure");
    return;
  }
  RunCheck(std::make_shared<Check>(Check{std::move(labelList), std::move(onDownloadComplete), std::move(onFail)}));
}

void DLCManager::RunCheck(CheckPtr check) {
  // Both copies must be taken before the move below, which leaves check null.
  OnDownloadComplete = check->onComplete;
  OnAnyFail = check->onFail;
  StartCoroutine(UpdateCheck(std::move(check)));
}

// The record is passed by value so that the coroutine frame keeps it alive across frames. A
// non-empty failure text doubles as the failure flag. Both ways out close the loading cover before
// the dialog, the callback or the pop-up takes over.
Engine::Routine DLCManager::UpdateCheck(CheckPtr check) {
  ShowLoading();
  std::string failure;
  std::int64_t bytes = 0;
  EditorDebug::Log("DLCManager: checking the content catalogue");
  Engine::AssetHandle catalog = Engine::Assets::CheckForCatalogUpdates();
  while (!catalog.IsDone()) co_await Engine::NextFrame{};
  if (catalog.Status() != Engine::AsyncOperationStatus::Succeeded) {
    failure = "DLCManager: the catalogue check failed: " + catalog.OperationException();
  } else {
    EditorDebug::Log("DLCManager: catalogue check done");
    catalog.Release();
    co_await Engine::NextFrame{};
    std::string error;
    bytes = Engine::Assets::GetDownloadSize(check->labels, &error);
    if (!error.empty()) failure = "DLCManager: the download size query failed: " + error;
    // A negative size is treated like zero: nothing to download. If the query also reported an
    // error, the failure branch below decides first.
    if (bytes < 0) bytes = 0;
  }
  if (!failure.empty()) {
    EditorDebug::LogError(failure);
    CloseLoading();
    Failed(check);  // the dialog's button runs this check's own failure callback
    co_return;
  }
  CloseLoading();
  if (bytes <= 0) {
    Completed(check);
  } else {
    attemptDownloadByte = bytes;
    Download(check, bytes, true);
  }
}

// Builds a fresh record from the stored callbacks, so the outcome goes to whichever callbacks are
// stored at this moment; with none stored, nothing runs at the end.
void DLCManager::StartDownload(std::vector<std::string> labelList, std::int64_t downloadByte, bool enableCover) {
  Download(std::make_shared<Check>(Check{std::move(labelList), OnDownloadComplete, OnAnyFail}), downloadByte, enableCover);
}

void DLCManager::Download(CheckPtr check, std::int64_t downloadByte, bool enableCover) {
  // Progress updates read this member, so a pop-up left over from a failed attempt gets the new
  // total with its next update. The cover setting, in contrast, only reaches a pop-up opened here.
  attemptDownloadByte = downloadByte;
  SendDownloadEvent(check->labels, "Start");
  // A failed download leaves its pop-up open under the dialog: the next download shows in it.
  if (!RavikCommon::ViewController::IsPopupViewExist(kDLCView))
    RavikCommon::ViewController::ShowPopupView(kDLCView, DLC_View::Param{enableCover, downloadByte}, true);
  StartCoroutine(DownloadRoutine(std::move(check)));
}

Engine::Routine DLCManager::DownloadRoutine(CheckPtr check) {
  Engine::AssetHandle download = Engine::Assets::DownloadDependencies(check->labels);
  for (;;) {
    // Either sign ends the loop: a status that has left None, or IsDone. Only Succeeded counts as
    // success, so an operation that is done with any other status takes the failure branch.
    if (download.Status() != Engine::AsyncOperationStatus::None || download.IsDone()) {
      // The pop-up opens a frame late: a download done sooner waits for it, so that it closes.
      for (int i = 0; i < 3 && !RavikCommon::ViewController::IsPopupViewExist(kDLCView); ++i) co_await Engine::NextFrame{};
      // The wait above gives up after three frames, so a pop-up that does not open cannot hold
      // back the outcome.
      if (download.Status() == Engine::AsyncOperationStatus::Succeeded) {
        download.Release();
        SendDownloadEvent(check->labels, "Complete");
        Completed(check);
      } else {
        EditorDebug::LogError("DLCManager: " + download.OperationException());
        SendDownloadEvent(check->labels, "Failed");
        Failed(check);
      }
      co_return;
    }
    const Engine::DownloadStatus status = download.GetDownloadStatus();
    // The pop-up may not be open yet or may be gone; the frame's progress is then skipped and the
    // download goes on.
    if (auto* view = RavikCommon::ViewController::GetPopupView<DLC_View>(kDLCView))
      view->UpdateProgress(status.Percent(), status.downloadedBytes, attemptDownloadByte);
    co_await Engine::NextFrame{};
  }
}

// Also reached when nothing had to be downloaded, where it closes a pop-up that an earlier failed
// attempt left open. The close comes before the callback, which may start further work.
void DLCManager::Completed(const CheckPtr& check) {
  if (RavikCommon::ViewController::IsPopupViewExist(kDLCView)) RavikCommon::ViewController::ClosePopupView(kDLCView);
  Run(check->onComplete, "completion");
}

void DLCManager::Failed(const CheckPtr& check) {
  DialogSystem::DialogSetting setting;
  setting.content = Translate::Get("Dialog/DownloadFail");
  setting.haveExitButton = false;
  // The button holds its own reference to the record, which keeps the callback alive after the
  // coroutine has ended.
  setting.AddButton(Translate::Get("UI/OK"), [check] { Run(check->onFail, "failure"); }, true, 2);
  DialogSystem::DialogController::Show(setting);
}

void DLCManager::ShowDownloadComplete() {
  if (RavikCommon::ViewController::IsPopupViewExist(kDLCView)) RavikCommon::ViewController::ClosePopupView(kDLCView);
  Run(OnDownloadComplete, "completion");
}

void DLCManager::ShowDownloadFail() {
  // The labels can stay empty because Failed reads nothing but the failure callback.
  Failed(std::make_shared<Check>(Check{{}, OnDownloadComplete, OnAnyFail}));
}

void DLCManager::AskForStartDownload(std::int64_t downloadByte, std::vector<std::string> labelList, Callback,
                                     bool enableCover) {
  Ravik::GamePlay::SendOnceOnDevice("GA_AskDownload_FirstPopup", "AskDownload_FirstPopup");
  DialogSystem::DialogSetting setting;
  setting.title = Translate::Get("Dialog/DownloadContent_Title");
  setting.content = Translate::Get("Dialog/DownloadContent_Content", Common::ByteToKB_or_MB(downloadByte));
  setting.haveExitButton = false;
  // The button keeps a plain pointer to this manager, so the manager has to outlive the dialog.
  // The label list is moved into the button and copied from there when it is pressed.
  setting.AddButton(
      Translate::Get("Dialog/StartDownload"),
      [this, downloadByte, labelList = std::move(labelList), enableCover] { StartDownload(labelList, downloadByte, enableCover); },
      true, 2);
  DialogSystem::DialogController::Show(setting);
}

void DLCManager::ShowLoading() { GameBase_Project::ShowApiLoading(); }
void DLCManager::CloseLoading() { GameBase_Project::CloseApiLoading(); }

void DLCManager::ClearAllCache() {
  EditorDebug::LogError("DLCManager: clearing every downloaded file");
  Engine::Assets::ClearCache();
}

void RegisterDLCManagerClasses() {
  Engine::ClassRegistry::Register<DLCManager>("Game.DLCManager");
}

}  // namespace Game
