#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Game {

// Content download: brings the content catalogue up to date, asks how many bytes the labels still
// need and downloads them while the download pop-up (view 206) shows the progress. A failure shows
// a dialog whose button hands over to the caller's failure callback. Lives on a scene object of its
// own, kept across scene changes, made on first use.
//
// Each check keeps its own callbacks: a check started while another runs takes over the stored
// callbacks, and each check's outcome still reaches the callbacks it was given.
class DLCManager : public Engine::Component {
 public:
  using Extends = Engine::Extends<DLCManager, Engine::Component>;
  using Callback = std::function<void()>;

  static constexpr const char* GameLaunchLabel = "GameLaunch";
  static const std::vector<std::string>& FirstDownloadLabels();  // "GameLaunch", "i2", "DataBase"

  static DLCManager* instance;
  static DLCManager* GetInstance();

  Callback OnDownloadComplete;
  Callback OnAnyFail;
  std::int64_t attemptDownloadByte = 0;

  // `onRejectDownload` is not used.
  void CheckFirstDownload(Callback onDownloadComplete, Callback onRejectDownload, Callback onFail);
  void CheckLabelDownload(std::vector<std::string> labelList, Callback onDownloadComplete, Callback onRejectDownload,
                          Callback onFail);
  // Asks the player first (no caller in the game: the checks download without asking).
  void AskForStartDownload(std::int64_t downloadByte, std::vector<std::string> labelList, Callback onRejectDownload,
                           bool enableCover);
  void StartDownload(std::vector<std::string> labelList, std::int64_t downloadByte, bool enableCover);
  void ShowDownloadComplete();
  void ShowDownloadFail();
  void ShowLoading();
  void CloseLoading();
  // Deletes every downloaded file from the device.
  void ClearAllCache();

  void Awake() override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  struct Check {
    std::vector<std::string> labels;
    Callback onComplete, onFail;
  };
  using CheckPtr = std::shared_ptr<Check>;
  void RunCheck(CheckPtr check);
  void Download(CheckPtr check, std::int64_t downloadByte, bool enableCover);
  Engine::Routine UpdateCheck(CheckPtr check);
  Engine::Routine DownloadRoutine(CheckPtr check);
  void Completed(const CheckPtr& check);
  void Failed(const CheckPtr& check);
};

void RegisterDLCManagerClasses();

}  // namespace Game
