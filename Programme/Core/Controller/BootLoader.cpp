/*
 * Brings the game's services up in the first scene and then opens the landing view. Awake handles
 * the social service and the focus hook; Start runs the remaining steps in order and asks the
 * server for the address to use. Its reply, not the end of Start, triggers EnterLanding, which
 * shows the landing view and begins the first download check.
 */
#include "Programme/Core/Controller/BootLoader.h"

#include <clocale>
#include <memory>
#include <string>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/AccountRequests.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Core/Controller/DLCManager.h"
#include "Programme/Core/Controller/FontManager.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/GamePref.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/services/Analytics.h"
#include "engine/services/Social.h"

#ifndef KORVANE_DEFAULT_SERVER_ADDRESS
// A build can define its own address; this one applies otherwise.
#define KORVANE_DEFAULT_SERVER_ADDRESS "http://127.0.0.1:8080"
#endif

namespace Game {

std::string BootLoader::DefaultServerAddress = KORVANE_DEFAULT_SERVER_ADDRESS;

void BootLoader::Awake() {
  if (Engine::Social::IsInitialized())
    ActivateSocial();
  else {
    Engine::Social::Initialize();
    ActivateSocial();
  }
  // Back from the background: the same social step; going there does nothing.
  Engine::Ref<BootLoader> self(this);
  // The token is kept so OnDestroy can unsubscribe, and the reference covers a focus change that
  // arrives after this object has gone.
  focusToken_ = Engine::Platform::OnFocusChanged().Subscribe([self](bool focused) {
    if (focused && self) self->ActivateSocial();
  });
  // A static hook, so it stays set beyond this object unless OnDestroy clears it.
  BootLoaderFontSetup::startUpComponentPresent = [] { return true; };
}

void BootLoader::OnDestroy() {
  Engine::Platform::OnFocusChanged().Unsubscribe(focusToken_);
  BootLoaderFontSetup::startUpComponentPresent = nullptr;
}

void BootLoader::ActivateSocial() {
  Step("social");
  Engine::Social::LogAppEvent("ActivateApp", nlohmann::json::object());
}

void BootLoader::Start() {
  Step("settings");
  GamePref::SetUp();
  Step("tables");
  RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
  Step("ads");
  AdvertisementManager::Init([this] {
    Step("analytics");
    // Analytics outlives this object, so a later boot must not initialise it twice.
    if (!Engine::Analytics::IsInitialized()) Engine::Analytics::Initialize();
  });
  TutorialManager::InstallStateSource();
  Step("music");
  GameController::PlayLandingBGM();
  Step("address");
  // Set before the request below, and holds until GetServerURL's reply replaces it.
  RavikCommon::API::ApiURL::ApiServerAddress = DefaultServerAddress;
  Engine::Ref<BootLoader> self(this);
  // The reply may come after this object is destroyed; the reference then keeps EnterLanding from
  // running.
  GetServerURL([self] {
    if (self) self->EnterLanding();
  });
  SetupFont();
  SetupCultureInfo();
  Step("preload");
  // Not waited for; a failure only leaves the assets to load on first use.
  RavikCommon::ResourcesController::PreloadByLabel("GameStartPreload");
  DialogSystem::DialogSetting::DefaultButtonThemeIndex = kDefaultDialogButtonTheme;
  LogPageSize("Boot");
}

void BootLoader::GetServerURL(std::function<void()> onComplete) {
  std::make_shared<API::API_GetApiURL>([onComplete = std::move(onComplete)](std::string url) {
    // Both the address and the testing flag are in place before onComplete, so whatever it starts
    // sees the final server. The flag is set when "test" in lower case occurs anywhere in the
    // address.
    RavikCommon::API::ApiURL::ApiServerAddress = url;
    RuntimeData::IsTestingServer = url.find("test") != std::string::npos;
    if (onComplete) onComplete();
  })->Request(true);
}

void BootLoader::SetupFont() {
  Step("fonts");
  BootLoaderFontSetup::SetupFont();
}

void BootLoader::SetupCultureInfo() {
  // Texts from numbers are formatted en-US by the project's own formatters on every thread;
  // the C locale keeps the library's parsing the same.
  Step("culture");
  // Under a locale with a decimal comma, strtod would read "1.5" as 1. Just the numeric category
  // changes; the others stay as they are.
  std::setlocale(LC_NUMERIC, "C");
}

void BootLoader::EnterLanding() {
  Step("landing");
  RavikCommon::ViewController::Show(RavikCommon::ViewIdentifier::Landing_View, {}, true, true, false);
  // The landing view is already up while the check runs. Both callbacks restart the game flow, so
  // either outcome goes on the same way. Without a manager the error is logged and no restart
  // follows.
  if (DLCManager* dlc = DLCManager::GetInstance())
    dlc->CheckFirstDownload({}, [] { GameFlow::Restart(); }, [] { GameFlow::Restart(); });
  else
    Engine::Log::Error("BootLoader: no download manager in the first scene");
}

// With the tag Boot and 4096-byte pages the line reads "[Boot] OS page size: 4096 bytes".
void BootLoader::LogPageSize(std::string_view tag) {
  Engine::Log::Info("[" + std::string(tag) + "] OS page size: " + std::to_string(Engine::Platform::PageSize()) +
                    " bytes");
}

void RegisterBootLoaderClasses() { Engine::ClassRegistry::Register<BootLoader>("Game.BootLoader"); }

}  // namespace Game
