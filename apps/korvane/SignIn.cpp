/*
 * Signs a device in to a game server in three settings: on its own, for a headless battle that
 * reports its result, and along the whole start-up from the first scene to the tutorial battle or
 * the home menus. Each uses the server address it is given or, when that is empty, starts a server
 * in this process on the device's data folder, then ticks the world until the answers are in. For
 * a battle, `Join` has to succeed before `Report` sends anything, and `AnswerLines` then words the
 * outcome. The API address, preferences and singletons are process-wide, so two of these runs
 * cannot overlap.
 */
#include "apps/korvane/SignIn.h"
#include "apps/korvane/HeadlessRun.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/API/AccountRequests.h"
#include "Programme/API/Battle/BattleRequests.h"
#include "Programme/API/Login/LoginRequests.h"
#include "Programme/Data/GamePlayResultData.h"
#include "Programme/Data/UserData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/BootLoader.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/ViewController/Landing/DLC_View.h"
#include "Programme/ViewController/Landing/Landing_View.h"
#include "Programme/Core/Controller/LoginManager.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/net/HttpContentSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/WidgetHits.h"
#include "engine/ui/RectTransform.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/net/HttpClient.h"
#include "server/GameServer.h"

namespace Korvane::App {

// Takes the first dialog in list order that is not being dismissed. One without a text component
// yields "(dialog)", so a value means that a dialog is open and no value means that none is.
std::optional<std::string> OpenDialogText() {
  auto* controller = DialogSystem::DialogController::GetInstance();
  if (!controller) return std::nullopt;
  for (auto& d : controller->dialogList)
    if (d && !d->dismissing()) return d->contentText ? d->contentText->text() : std::string("(dialog)");
  return std::nullopt;
}

// A local server in this process, its accounts in `folder`; null (one line to stderr when
// `say`) when it does not start. `clock`: the server's Unix seconds (default: the system's).
std::unique_ptr<Server::GameServer> StartLocalServer(const std::filesystem::path& folder,
                                                     std::optional<std::uint64_t> drawSeed, bool say,
                                                     std::function<std::int64_t()> clock, std::string receiptKey,
                                                     std::optional<int> hashIterations) {
  Server::Options options;
  // Without a value the server's own default stays in force.
  if (hashIterations) options.hashIterations = *hashIterations;
  options.clock = std::move(clock);
  options.receiptKey = std::move(receiptKey);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  options.accountFile = (folder / "accounts.sqlite").string();
  options.contentRoot = Engine::Assets::ContentRoot().string();
  options.logSink = [](std::string_view) {};  // the server's lines name accounts
  options.drawSeed = drawSeed;
  auto server = std::make_unique<Server::GameServer>(options);
  if (!server->Start()) {
    if (say) std::fprintf(stderr, "korvane: the local game server did not start\n");
    return nullptr;
  }
  return server;
}

// A new account file knows no account: an identity kept from another server is dropped.
void ForgetIdentityOfANewServer(const std::filesystem::path& folder) {
  // Has to run before the server starts on the same folder: the test is whether the account file
  // exists yet, and a server started first could have created it.
  if (std::filesystem::exists(folder / "accounts.sqlite")) return;
  for (const char* key : {"id", "name", "guessToken", "email", "authID", "tutorial"}) Engine::PlayerPrefs::DeleteKey(key);
}

namespace {

// A request of the game whose failures end in a line for the caller instead of the error
// policy's dialogs: 503 is retried as the policy does, anything else is the failure.
template <class Request>
class Watched : public Request {
 public:
  // `failure` is kept as a bare pointer, so the string must live as long as the request. `Join`
  // points into a block that its callbacks share, `Report` at a member of the link.
  template <class... A>
  explicit Watched(std::string* failure, A&&... args) : Request(std::forward<A>(args)...), failure_(failure) {}
  std::function<void()> onFailed;  // runs once the failure is written

 protected:
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override {
    // The detail is used only when "data" is a string or a number. Code 7 with the data "full"
    // reads "refused it (code 7, full)", and with an object there it reads "refused it (code 7)".
    const Engine::JSONNode data = json["data"];
    const std::string key = data.IsString() || data.IsNumber() ? data.Value() : std::string();
    Fail("refused it (code " + std::to_string(code) + (key.empty() ? "" : ", " + key.substr(0, 64)) + ")");
  }
  void OnNetworkErrorRetry(const std::string& error, const std::string&) override {
    Fail("did not answer (" + error.substr(0, 96) + ")");
  }
  void OnApiCallback_Exception(std::int64_t status, const std::string& text) override {
    // While tries are left the base class handles the 503 and no failure is written, so whoever
    // waits keeps waiting. At the limit a 503 falls through to `Fail` like other statuses.
    if (status == 503 && this->serviceUnavailableTryCount < API::ProjectApiBase::ServiceUnavailableRetryMaxCount) {
      Request::OnApiCallback_Exception(status, text);
      return;
    }
    Fail("answered with HTTP status " + std::to_string(status));
  }

 private:
  // Each reason passed in is non-empty text, which matters because `Join` takes a non-empty string
  // as the sign that the request has failed. The string is written before `onFailed` runs, so the
  // callback can read it.
  void Fail(std::string why) {
    *failure_ = std::move(why);
    if (onFailed) onFailed();
  }
  std::string* failure_;
};

constexpr float kStep = 1.0f / 60.0f;
constexpr double kTransferWait = 65;  // the transfer's own time-out, and a little
constexpr int kPumpFrames = 600;      // 10 s of game time: room for the 503 retries

// Ticks the world until `done`, a dialog or 30 s of real time.
bool Pump(Engine::World& world, const std::function<bool()>& done) {
  // The limit is real time, while each turn adds 1/60 s of game time after a sleep of about 1 ms,
  // so game time can run well ahead of the clock.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done() && !OpenDialogText()) {
    if (std::chrono::steady_clock::now() > end) return false;
    world.Tick(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Asked once more, because a dialog may have ended the loop in the same tick that met the
  // condition; that still counts as success.
  return done();
}

}  // namespace

// Returns 0 once the flow has left the landing and 1 otherwise. A server started here is stopped
// on either way out.
int SignInDevice(Engine::World& world, const std::string& serverUrl) {
  std::unique_ptr<Server::GameServer> server;
  std::string address = serverUrl;
  if (address.empty()) {
    const auto folder = Engine::DataPaths::PersistentDataPath() / "server";
    // Comes before the start, while a missing account file still shows that the server will be
    // new.
    ForgetIdentityOfANewServer(folder);
    server = StartLocalServer(folder, std::nullopt, true);
    if (!server) return 1;
    address = server->url();
  }

  Engine::Localization::LoadDefaultLanguages();
  RavikCommon::ResourcesController::Create("UI/ScreenRoot");  // the error dialogs' place
  Game::TutorialManager::InstallStateSource();
  // Read before the login, which fills in the account and would make each guest look like a
  // returning one.
  const bool returning = !Game::RuntimeData::UserData()->IsEmptyAccount();

  // The address request goes to the default address; its answer addresses the rest.
  RavikCommon::API::ApiURL::ApiServerAddress = address;
  std::optional<std::string> apiUrl;
  std::make_shared<API::API_GetApiURL>([&](std::string url) { apiUrl = std::move(url); })->Request(true);
  bool ok = Pump(world, [&] { return apiUrl.has_value(); });
  if (ok) {
    RavikCommon::API::ApiURL::ApiServerAddress = *apiUrl;
    Game::LoginManager::StartLogin();
    // Leaving the landing is the sign of success. A dialog on the way ends the wait early, and its
    // text then becomes the reason printed below.
    ok = Pump(world, [] { return Game::GameFlow::CurrentPlace() != Game::GameFlow::Place::Landing; });
    // Let the requests the road sent on (the tutorial record) end before the server stops.
    Pump(world, [&] { return Engine::Net::HttpClient::Of(world).pending() == 0; });
  }
  // `ok` was settled before the wait for leftover requests, whose result is ignored: a request
  // that lingers does not turn a finished sign-in into a failure.
  if (!ok) {
    const std::optional<std::string> dialog = OpenDialogText();
    std::fprintf(stderr, "korvane: sign-in failed at %s: %s\n", address.c_str(),
                 dialog ? dialog->c_str() : "no answer in time");
    if (server) server->Stop();
    return 1;
  }
  // Only the tutorial battle is told apart; any other place past the landing is printed as the
  // home menus.
  const bool tutorial = Game::GameFlow::CurrentPlace() == Game::GameFlow::Place::TutorialBattle;
  std::printf("  sign-in: %s at %s, entering %s\n", returning ? "returning guest signed in" : "new guest registered and signed in",
              serverUrl.empty() ? "the local game server" : address.c_str(),
              tutorial ? "the tutorial battle" : "the home menus");
  if (server) server->Stop();
  return 0;
}

// ---- the headless battle's link

BattleServerLink::BattleServerLink(Engine::World& world, std::string serverUrl, std::uint64_t seed)
    : world_(world), serverUrl_(std::move(serverUrl)), seed_(seed) {}

// `server_` is set only when `Join` started a local server, and it is stopped here even if the
// sign-in or the join failed afterwards.
BattleServerLink::~BattleServerLink() {
  if (server_) server_->Stop();
}

// Meant to run ahead of each tick: it passes the world's time on to the local server's clock, then
// blocks for up to 65 s of real time while requests are pending. The battle's game time therefore
// does not run on while an answer is travelling.
void BattleServerLink::BeforeFrame() {
  worldTime_->store(world_.clock().startUnixTime + world_.clock().realtime);
  auto* http = world_.GetSystem<Engine::Net::HttpClient>();
  if (http && http->pending() > 0) http->WaitForAnswers(kTransferWait);
}

bool BattleServerLink::Pump(const std::function<bool()>& done) {
  // The limit counts turns, so those ticked with 0 s use it up as well. 600 turns of a full step
  // make 10 s of game time.
  for (int frame = 0; frame < kPumpFrames && !done(); ++frame) {
    auto* http = world_.GetSystem<Engine::Net::HttpClient>();
    // Read before the wait, which can empty the queue. The tick that follows the wait then still
    // runs at 0 s and costs no game time.
    const bool answering = http && http->pending() > 0;
    BeforeFrame();
    // An answer on its way costs no game time; only a retry's wait does.
    world_.Tick(answering ? 0.0f : kStep);
  }
  // Asks again, so an answer handed out by the last tick still counts.
  return done();
}

// Signs in and then asks for a battle id, one request after the other. The payload is imported
// only into a local server; with an outside one the device's own account is used. On failure the
// reason goes to `offline_`, which `AnswerLines` prints, and no id is returned.
std::optional<std::string> BattleServerLink::Join(const std::string& payloadText, const std::string& theaterID) {
  std::string address = serverUrl_;
  auto user = Game::RuntimeData::UserData();
  if (address.empty()) {
    // The server in this process tells time by the world's clock, as the battle passes it.
    worldTime_->store(world_.clock().startUnixTime + world_.clock().realtime);
    // The clock lambda holds its own share of `worldTime_`, so the value stays valid for as long
    // as the server keeps the lambda. Times are rounded down to whole seconds: 100.9 is passed on
    // as 100.
    server_ = StartLocalServer(Engine::DataPaths::PersistentDataPath() / "server", seed_, false,
                               [time = worldTime_] { return static_cast<std::int64_t>(std::floor(time->load())); }, {},
                               kScriptedRunHashIterations);
    std::optional<std::string> token = server_ ? server_->ImportAccount(payloadText) : std::nullopt;
    if (!token) {
      offline_ = "the local game server did not start";
      return std::nullopt;
    }
    user->guessToken = std::move(*token);
    address = server_->url();
  }
  // Set for either kind of server and before the first request is made.
  RavikCommon::API::ApiURL::ApiServerAddress = address;

  // Held by the requests too, so an answer that comes after a give-up writes nothing freed.
  struct Steps {
    std::string failure;
    bool signedIn = false;
    std::optional<std::string> battleID;
  };
  auto steps = std::make_shared<Steps>();
  std::make_shared<Watched<API::API_LoginGuess>>(&steps->failure, [steps, user](Data::UserDataPtr account, const Engine::JSONNode&) {
    // The run plays on the payload's records; the sign-in brings only its login token.
    user->jsonWebToken = account->jsonWebToken;
    steps->signedIn = true;
  })->Request(true);
  // The wait ends on success or on a written failure. If it ends with neither, the turns ran out,
  // and that becomes the reason.
  if (!Pump([&] { return steps->signedIn || !steps->failure.empty(); })) steps->failure = "did not answer the sign-in in time";
  // The join is asked for only once the login token is on the user.
  if (steps->signedIn) {
    std::make_shared<Watched<API::API_JoinBattle>>(&steps->failure, theaterID, [steps](std::string id) {
      // An empty id is turned into a failure at once, so the wait below ends there instead of
      // running out its turns.
      steps->battleID = id.empty() ? std::optional<std::string>() : std::optional<std::string>(std::move(id));
      if (!steps->battleID) steps->failure = "issued no battle id";
    })->Request(true);
    if (!Pump([&] { return steps->battleID || !steps->failure.empty(); })) steps->failure = "did not answer in time";
  }
  std::optional<std::string> battleID = steps->battleID;
  if (!battleID) {
    // The reasons are worded to follow this phrase, as in "the game server did not answer in
    // time".
    offline_ = "the game server " + steps->failure;
    return std::nullopt;
  }
  joined_ = true;
  return battleID;
}

// Sends the record and returns without waiting. The answer comes in later ticks, so the caller has
// to go on ticking the world, with `BeforeFrame` ahead of each tick. `onComplete` gets the result,
// or null when the report failed or no battle was joined.
void BattleServerLink::Report(const Ravik::GamePlay::BattleRecord& record, std::function<void(ResultPtr)> onComplete) {
  // Without a joined battle the callback still runs, at once and with null, so a caller waiting on
  // it is not left hanging.
  if (!joined_) {
    if (onComplete) onComplete(nullptr);
    return;
  }
  reported_ = true;
  // A failure ends the report where the game's error policy would leave it: the record stays.
  auto done = std::make_shared<std::function<void(ResultPtr)>>(std::move(onComplete));
  // The request holds bare pointers to this link, through `this` and `reportFailure_`, so the link
  // must outlive the request.
  auto request = std::make_shared<Watched<API::API_BattleReport>>(&reportFailure_, record, [this, done](ResultPtr result) {
    answer_ = result;
    if (*done) (*done)(std::move(result));
  });
  // Set before the request is sent, so that no failure can come ahead of it. `done` is shared
  // because the success and failure callbacks both need the same function.
  request->onFailed = [done] {
    if (*done) (*done)(nullptr);
  };
  request->Request(true);
}

// The cases are tested in the order of the run: no battle joined, no report sent, no answer
// accepted, and only then the result. Past the third test `answer_` is known to be non-null.
std::string BattleServerLink::AnswerLines() const {
  if (!offline_.empty()) return "report: not sent, " + offline_ + "; the record stays stored\n";
  if (!reported_) return "report: none sent, the battle did not end\n";
  if (!answer_) {
    // An empty `reportFailure_` here means that neither callback has run yet, which is worded as a
    // server that did not answer.
    return "report: not accepted, the game server " + (reportFailure_.empty() ? std::string("did not answer") : reportFailure_) +
           "; the record stays stored\n";
  }
  const Data::GamePlayResultData& r = *answer_;
  auto list = [](const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? std::string("none") : out;
  };
  std::vector<std::string> drops;
  // Null entries are left out. An item "herb" of quantity 3 becomes "herb x3", and with no entries
  // at all the line reads "none".
  for (const auto& item : r.dropItemList)
    if (item) drops.push_back(item->id + " x" + std::to_string(item->quantity));
  std::string out = "report: accepted by the game server\n";
  // Rank 5 with 120 experience reads "rank: 5 (experience 120)", or "rank: 5 (experience 120, rank
  // up)" when the battle raised it.
  out += "  rank: " + std::to_string(r.rank) + " (experience " + std::to_string(r.rankEXP) +
         (r.isRankUp ? ", rank up)\n" : ")\n");
  out += "  gold: +" + std::to_string(r.gold) + "\n";
  out += "  ratings: " + list(r.allCompletedRating) + " (new: " + list(r.newCompletedRating) + ")\n";
  out += "  drops: " + list(drops) + "\n";
  return out;
}


// ---- the start-up road

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file; the caller treats
// both as missing. Binary mode keeps the bytes as they are stored.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

std::string Joined(const std::vector<std::string>& list) {
  std::string out;
  for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
  return out.empty() ? std::string("none") : out;
}

}  // namespace

Engine::Vector2 ScreenCentre(const Engine::Component& widget) { return Engine::WidgetScreenCentre(widget); }
bool OnTop(const Engine::Component& widget) { return Engine::WidgetIsTopHit(widget); }

// Plays the start-up frame by frame and collects a report. A failure sets a non-zero exit code,
// which skips the stages still to come: 1 when something failed on the way, 3 when game time ran
// out. The report is filled in either way, so it shows how far the start-up got.
StartUpResult RunStartUpRoad(const StartUpOptions& options) {
  StartUpResult result;
  // Clears what an earlier run in this process left behind, before the data folder is chosen and
  // the world is built.
  Engine::Singletons::ResetAll();
  Engine::PlayerPrefs::ResetForTests();
  const bool temporary = options.dataDir.empty();
  const std::filesystem::path dataDir = temporary ? FreshDataFolder() : std::filesystem::path(options.dataDir);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  Engine::DataPaths::SetPersistentDataPath(dataDir);
  auto line = [&result](const std::string& text) { result.report += text + "\n"; };
  // Only records the failure. The caller must still break out of the loop or rely on the exit code
  // tests further down.
  auto fail = [&result](int code, const std::string& why) {
    result.exitCode = code;
    result.error = "korvane: " + why + "\n";
  };
  // Kept because the static is overwritten for this run and has to be put back at the end.
  const std::string defaultAddress = Game::BootLoader::DefaultServerAddress;
  {
    // The world lives in this inner block so that it is destroyed before the clean-up below, which
    // takes away the content source and perhaps the data folder.
    Engine::World world(Engine::WorldOptions{.fixedDeltaTime = kStep, .startUnixTime = std::nullopt});
    if (options.frontEnd) options.frontEnd->Attach(world);
    Engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    Game::RegisterAllClasses();
    Engine::Localization::LoadDefaultLanguages();

    // The game server: the one given, or one in this process whose content key the device trusts.
    std::unique_ptr<Server::GameServer> server;
    std::string address = options.serverUrl;
    if (address.empty()) {
      const auto folder = dataDir / "server";
      ForgetIdentityOfANewServer(folder);
      server = StartLocalServer(folder, std::nullopt, false);
      if (server) {
        address = server->url();
        // The server signs its manifest with the key it made beside its accounts.
        const std::string key = ReadText(folder / "content-signing.key.pub");
        if (key.empty()) fail(1, "the local game server's content key " + (folder / "content-signing.key.pub").string() + " is missing");
        Engine::Assets::SetTrustedContentKey(key);
      } else {
        fail(1, "the local game server did not start");
      }
    }
    // Both addresses are set before the first scene is asked for, so its start-up component and
    // its content loads meet the chosen server from the beginning.
    if (result.exitCode == 0) {
      Game::BootLoader::DefaultServerAddress = address;
      Engine::Assets::SetContentSource(std::make_shared<Engine::Net::HttpContentSource>(address));
      if (options.downloadBytesPerFrame > 0) Engine::Assets::SetDownloadBudgetPerFrame(options.downloadBytesPerFrame);
    }

    // The scripted tap and the window's devices, merged.
    auto& inputSystem = Engine::InputSystem::Install(world);
    auto scripted = std::make_unique<Engine::ScriptedInputSource>();
    // The bare pointer is kept because ownership moves to the input system just below, while the
    // tap is queued much later.
    Engine::ScriptedInputSource* taps = scripted.get();
    std::unique_ptr<Engine::InputSource> devices = options.frontEnd ? options.frontEnd->TakeInputSource() : nullptr;
    if (devices)
      inputSystem.SetSource(std::make_unique<Engine::MergedInputSource>(std::move(scripted), std::move(devices)));
    else
      inputSystem.SetSource(std::move(scripted));

    const std::string where = options.serverUrl.empty() ? std::string("the local game server") : address;
    Engine::AssetHandle scene;
    if (result.exitCode == 0) {
      line("start-up: the first scene \"GameStart\" against " + where);
      scene = Engine::SceneLoader::LoadSceneAsync("GameStart", true);
    }
    // Read before the first tick, while the user data still shows what the device held before this
    // login.
    const bool returning = !Game::RuntimeData::UserData()->IsEmptyAccount();

    Engine::Ref<Game::BootLoader> boot;
    bool landing = false, downloadShown = false, downloadDone = false, tapped = false, ready = false;
    std::int64_t downloadTotal = 0;
    int settleFrames = -1;
    // The limit is a number of frames at 60 a second: 120 s would be 7200 frames.
    const int limit = static_cast<int>(kStartUpTimeLimit * 60);
    const auto wallStart = std::chrono::steady_clock::now();
    bool closed = false;
    for (int frame = 0; result.exitCode == 0 && !closed; ++frame) {
      // A person at the window may take their time over the tap.
      if (frame >= limit && !(options.frontEnd && ready && !tapped)) {
        fail(3, "the start-up did not reach its entry in " + std::to_string(static_cast<int>(kStartUpTimeLimit)) +
                    " s of game time");
        break;
      }
      // With a window, frame N starts no earlier than N/60 s after the loop began, so frame 120
      // waits for the 2 s mark. The times are absolute, so one slow frame does not delay all later
      // ones. Without a window the loop runs as fast as it can.
      if (options.frontEnd)
        std::this_thread::sleep_until(wallStart + std::chrono::duration<double>(frame * static_cast<double>(kStep)));
      auto& http = Engine::Net::HttpClient::Of(world);
      // Waiting in real time here keeps a slow answer from using up the game-time limit.
      if (http.pending() > 0) http.WaitForAnswers(kTransferWait);
      world.Tick(kStep);
      // A closed window is not a failure: the rest of this turn still runs, the loop then ends,
      // and the exit code is left alone.
      if (options.frontEnd && !options.frontEnd->AfterFrame()) closed = true;

      if (!boot && scene.IsDone()) {
        if (scene.Status() != Engine::AsyncOperationStatus::Succeeded) {
          fail(1, "the first scene \"GameStart\" did not load");
          break;
        }
        // Looks only at the root objects themselves, not at their children. Once the component is
        // found, the search is not repeated.
        for (Engine::GameObject* root : Engine::SceneLoader::SceneOf(scene)->GetRootGameObjects())
          if (auto* b = root->GetComponent<Game::BootLoader>()) boot = Engine::Ref<Game::BootLoader>(b);
        if (!boot) {
          fail(1, "the first scene \"GameStart\" has no start-up component");
          break;
        }
      }
      // Any open dialog ends the run, even with a person at the window, and its text is cut to 160
      // characters.
      if (std::optional<std::string> dialog = OpenDialogText()) {
        fail(1, "the start-up stopped at a dialog: " + dialog->substr(0, 160));
        break;
      }
      using RavikCommon::ViewController;
      using RavikCommon::ViewIdentifier;
      // `landing` stays set, so these lines are written once even if the view comes back later.
      if (!landing && ViewController::CurrentViewId() == ViewIdentifier::Landing_View) {
        landing = true;
        const std::string& api = RavikCommon::API::ApiURL::ApiServerAddress;
        line(api == address ? std::string("address: the requests go to the same server")
                            : "address: the requests go to " + api);
        line("landing: shown");
      }
      if (auto* dlc = ViewController::GetPopupView<Game::DLC_View>(ViewIdentifier::DLC_View)) {
        if (!downloadShown) line("download: the download screen opened");
        downloadShown = true;
        // The largest total seen is kept, because the view can no longer be asked once it has
        // closed.
        downloadTotal = std::max(downloadTotal, dlc->totalByte());
      } else if (downloadShown && !downloadDone) {
        downloadDone = true;
        line("download: " + std::to_string(downloadTotal) + " bytes, done; the screen closed");
      }
      // The landing takes taps once its scene is in, the first content check is over (no
      // download screen, overlay or content operation left) and nothing lies over its button.
      auto* view = ViewController::GetCurrentView<Game::Landing_View>();
      // The null tests come first, since the later ones reach through the view to its button.
      // `ready` is set once and not taken back.
      if (landing && !ready && view && view->screenButton && view->screenButton->interactable &&
          !ViewController::IsPopupViewExist(ViewIdentifier::DLC_View) && !Game::GameBase_Project::IsApiLoadingShown() &&
          Engine::Assets::PendingOperationCount() == 0 && OnTop(*view->screenButton)) {
        ready = true;
        if (!downloadShown) line("download: nothing to download");
        line("landing: ready for a tap");
        // Without a person, a click on the landing's button from the next frame, through the
        // input layer as the window's mouse gives it.
        if (!options.frontEnd) {
          // Nothing is polled between these two lines, so `polls()` gives the same number in both
          // and the release comes exactly one poll after the press.
          taps->At(taps->polls()).MouseMove(ScreenCentre(*view->screenButton)).MouseDown();
          taps->At(taps->polls() + 1).MouseUp();
        }
      }
      // A tap is known by its effect, either the landing left or a login begun, so a person's
      // click and the scripted one are noticed in the same way.
      if (ready && !tapped && Game::GameFlow::CurrentPlace() != Game::GameFlow::Place::Landing) tapped = true;
      if (ready && !tapped && Game::LoginManager::IsLoginInProgress()) tapped = true;
      // -1 means the entry is not in sight yet. In the frame that sets 0 the test below raises it
      // to 1, which is not enough, so the loop can end at the earliest one frame later, when it
      // reaches 2.
      if (tapped && settleFrames < 0 && Game::GameFlow::CurrentPlace() != Game::GameFlow::Place::Landing) settleFrames = 0;
      // Once the entry is on its way, the requests it sent end before the road does.
      if (settleFrames >= 0 && ++settleFrames > 1 && http.pending() == 0 && !Game::GameBase_Project::IsApiLoadingShown())
        break;
    }
    if (boot) result.bootSteps = boot->steps();
    for (auto* r : RavikCommon::API::ApiRequest::Kept()) {
      const std::string& path = r->fullPath;
      const auto slash = path.find('/', path.find("://") == std::string::npos ? 0 : path.find("://") + 3);
      result.sent.push_back(slash == std::string::npos ? path : path.substr(slash));
    }
    if (tapped) line("landing: tapped");
    const Game::GameFlow::Place place = Game::GameFlow::CurrentPlace();
    if (result.exitCode == 0 && !closed && place != Game::GameFlow::Place::Landing) {
      // Needs an exact match on the shortened path. Without a registration the wording depends on
      // whether the device already held an account before the run.
      const bool registered = std::find(result.sent.begin(), result.sent.end(), "/register") != result.sent.end();
      line(std::string("sign-in: ") + (registered ? "a new guest registered and signed in" : returning ? "the returning guest signed in" : "signed in"));
      result.entry = place == Game::GameFlow::Place::TutorialBattle ? "tutorial battle" : "home";
      line("entry: the " + result.entry);
    } else if (closed) {
      line("start-up: the window closed on the way");
    }
    // The steps and requests are listed after a failure or a closed window as well, as a trace of
    // what had been done by then.
    if (!result.bootSteps.empty()) line("start-up steps: " + Joined(result.bootSteps));
    line("requests: " + Joined(result.sent));
    // Stopped while the world still exists, after the last tick that could send it a request.
    if (server) server->Stop();
  }
  // Once the world (and any download it ran) is gone.
  Engine::Assets::SetContentSource(nullptr);
  // Puts back 4 << 20, which is 4194304 bytes a frame, whether or not this run changed the budget.
  Engine::Assets::SetDownloadBudgetPerFrame(4 << 20);
  Game::BootLoader::DefaultServerAddress = defaultAddress;
  Engine::Singletons::ResetAll();
  Engine::PlayerPrefs::ResetForTests();
  // Only a folder made for this run is deleted; one given by the caller stays, with its accounts
  // and preferences. An error while deleting goes to `ec` and does not change the result.
  if (temporary) std::filesystem::remove_all(dataDir, ec);
  return result;
}

}  // namespace Korvane::App
