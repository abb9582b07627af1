#include "apps/korvane/SignIn.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/API/AccountRequests.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/LoginManager.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/net/HttpClient.h"
#include "server/GameServer.h"

namespace Korvane::App {

namespace {

std::optional<std::string> OpenDialogText() {
  auto* controller = DialogSystem::DialogController::GetInstance();
  if (!controller) return std::nullopt;
  for (auto& d : controller->dialogList)
    if (d && !d->dismissing()) return d->contentText ? d->contentText->text() : std::string("(dialog)");
  return std::nullopt;
}

// Ticks the world until `done`, a dialog or 30 s of real time.
bool Pump(Engine::World& world, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && !OpenDialogText()) {
    if (std::chrono::steady_clock::now() > end) return false;
    world.Tick(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace

int SignInDevice(Engine::World& world, const std::string& serverUrl) {
  std::unique_ptr<Server::GameServer> server;
  std::string address = serverUrl;
  if (address.empty()) {
    Server::Options options;
    const auto folder = Engine::DataPaths::PersistentDataPath() / "server";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    options.accountFile = (folder / "accounts.sqlite").string();
    if (!std::filesystem::exists(options.accountFile)) {
      // A new account file knows no account: an identity kept from another server is dropped.
      for (const char* key : {"id", "name", "guessToken", "email", "authID", "tutorial"})
        Engine::PlayerPrefs::DeleteKey(key);
    }
    options.contentRoot = Engine::Assets::ContentRoot().string();
    options.logSink = [](std::string_view) {};  // the server's lines name accounts
    server = std::make_unique<Server::GameServer>(options);
    if (!server->Start()) {
      std::fprintf(stderr, "korvane: the local game server did not start\n");
      return 1;
    }
    address = server->url();
  }

  Engine::Localization::LoadDefaultLanguages();
  RavikCommon::ResourcesController::Create("UI/ScreenRoot");  // the error dialogs' place
  Game::TutorialManager::InstallStateSource();
  const bool returning = !Game::RuntimeData::UserData()->IsEmptyAccount();

  // The address request goes to the default address; its answer addresses the rest.
  RavikCommon::API::ApiURL::ApiServerAddress = address;
  std::optional<std::string> apiUrl;
  std::make_shared<API::API_GetApiURL>([&](std::string url) { apiUrl = std::move(url); })->Request(true);
  bool ok = Pump(world, [&] { return apiUrl.has_value(); });
  if (ok) {
    RavikCommon::API::ApiURL::ApiServerAddress = *apiUrl;
    Game::LoginManager::StartLogin();
    ok = Pump(world, [] { return Game::GameFlow::CurrentPlace() != Game::GameFlow::Place::Landing; });
    // Let the requests the road sent on (the tutorial record) end before the server stops.
    Pump(world, [&] { return Engine::Net::HttpClient::Of(world).pending() == 0; });
  }
  if (!ok) {
    const std::optional<std::string> dialog = OpenDialogText();
    std::fprintf(stderr, "korvane: sign-in failed at %s: %s\n", address.c_str(),
                 dialog ? dialog->c_str() : "no answer in time");
    if (server) server->Stop();
    return 1;
  }
  const bool tutorial = Game::GameFlow::CurrentPlace() == Game::GameFlow::Place::TutorialBattle;
  std::printf("  sign-in: %s at %s, entering %s\n", returning ? "returning guest signed in" : "new guest registered and signed in",
              serverUrl.empty() ? "the local game server" : address.c_str(),
              tutorial ? "the tutorial battle" : "the home menus");
  if (server) server->Stop();
  return 0;
}

}  // namespace Korvane::App
