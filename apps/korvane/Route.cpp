/*
 * Plays a route, a JSON list of player actions, against the running game and reports what each
 * step changed. ParseRoute checks the text and reads the battle scripts up front, so RunRoute
 * receives typed steps. RunRoute builds the world, the server connection and a scripted input
 * source; frame by frame, StepPlayer inspects the shown views and schedules touches that later
 * world ticks consume. Playing looks up view names without a check, because parsing has refused
 * unknown ones. Singletons, preferences and the server address belong to the whole process, so two
 * runs must not overlap.
 */
#include "apps/korvane/Route.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "GeneralModule/View/ViewCore/ViewIdentifier.h"
#include "Programme/Core/Controller/BootLoader.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/UserData.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/BattlePortal.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/ViewController/Battle/GameResultViews.h"
#include "Programme/ViewController/Battle/PickAbility_View.h"
#include "apps/korvane/RouteFaults.h"
#include "apps/korvane/RouteShots.h"
#include "apps/korvane/SignIn.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Camera/CameraSystem.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ContentSource.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/localization/Localization.h"
#include "engine/math/Random.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpContentSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/services/Store.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "server/GameServer.h"

namespace Korvane::App {

namespace {

using RavikCommon::View;
using RavikCommon::ViewIdentifier;

// One frame of game time. The world's fixed step, the tick length, the window's pacing and the
// counting of step limits share this value, so polls convert to seconds at 60 to the second.
constexpr float kStep = 1.0f / 60.0f;
// Seconds of real time, not game time, that one wait for the network may block the calling thread.
constexpr double kTransferWait = 65;
// The route's clock: 2027-01-01 00:00 UTC, so the server's days and the device's agree run by run.
constexpr double kRouteStartTime = 1798761600.0;

// A view's name in a route: its class's, or its template's where two views share a class.
const std::vector<std::pair<std::string, int>>& ViewNames() {
  // Built on the first call and kept for the process, so the view registrations must be complete
  // before anything asks for a name; one added later would not be found.
  static const std::vector<std::pair<std::string, int>> names = [] {
    std::vector<std::pair<std::string, int>> out;
    const auto& all = RavikCommon::ViewRegistrations();
    for (const auto& r : all) {
      // A class registered once gives its own name. If two views are registered with the same
      // class, both take their asset path instead, since ViewIdOf returns the first match and the
      // second view could then not be reached by name.
      const bool shared = std::count_if(all.begin(), all.end(), [&](const auto& o) { return o.className == r.className; }) > 1;
      out.emplace_back(shared ? r.info.ViewAssetPath() : std::string(r.className), static_cast<int>(r.info.ViewID()));
    }
    return out;
  }();
  return names;
}

// The result is empty for an unknown name. ParseRoute depends on that to refuse a route, while
// StepPlayer dereferences the result directly on names that were parsed.
std::optional<int> ViewIdOf(const std::string& name) {
  for (const auto& [n, id] : ViewNames())
    if (n == name) return id;
  return std::nullopt;
}

std::string ViewNameOf(int id) {
  // An id without a registered name comes back as its digits, so a report line can still be
  // written for it.
  for (const auto& [n, i] : ViewNames())
    if (i == id) return n;
  return std::to_string(id);
}

// Cuts by bytes and adds three dots after the cut, so the result can be three longer than n:
// "abcdef" with n = 4 gives "abcd...".
std::string Clip(const std::string& s, size_t n = 64) { return s.size() > n ? s.substr(0, n) + "..." : s; }

}  // namespace

// Looks at the current page and the pop-ups, in registration order. Unlike Shown below it does not
// ask for static views, so a bar that is on the screen is not listed.
std::vector<std::string> ShownScreens() {
  using RavikCommon::ViewController;
  std::vector<std::string> out;
  for (const auto& [name, id] : ViewNames()) {
    // The current view is compared by id first; the pop-up lookup serves the other ids and may
    // give null, which the next line skips.
    View* v = ViewController::CurrentViewId() == id ? ViewController::GetCurrentView() : ViewController::GetPopupView(id);
    if (v && v->gameObject()->activeInHierarchy() && !v->isClosing()) out.push_back(name);
  }
  return out;
}

// The wording goes into both the report and the failure messages, so it has to identify a step
// without giving away typed text.
std::string RouteStep::Describe() const {
  switch (kind) {
    case Kind::Wait:
      // Parsing guarantees that exactly one of the two fields is set, so an empty view means the
      // step waits for an answer.
      return view.empty() ? "wait for the answer to " + answer : "wait for " + view;
    case Kind::Tap:
      return "tap " + path;
    case Kind::Hold:
      return "hold " + path;
    case Kind::Drag:
      return "drag " + path;
    case Kind::Type:
      // The count only: a typed password stays off the report.
      return "type " + std::to_string(text.size()) + " characters into " + path;
    case Kind::Dialog:
      return "answer the dialog with \"" + button + "\"";
    case Kind::Pick:
      // The route counts cards from 0 and the report from 1: index 0 reads as "pick ability 1".
      return "pick ability " + std::to_string(index + 1);
    case Kind::Battle:
      return "play the battle " + input;
  }
  return "?";
}

// Stops at the first fault, with the reason in `error` and no route returned. Keys it does not
// know are ignored, and an empty list of steps is accepted. View names are checked against the
// registrations, so those must exist before parsing.
std::optional<Route> ParseRoute(std::string_view text, const std::string& baseDir, std::string& error) {
  // The last argument turns exceptions off: broken JSON gives a discarded value, which is tested
  // before anything reads from it.
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("steps") || !root["steps"].is_array()) {
    error = root.is_discarded() ? "the route is not valid JSON" : "the route must be an object with a list \"steps\"";
    return std::nullopt;
  }
  Route route;
  if (auto it = root.find("pastTutorial"); it != root.end()) {
    if (!it->is_boolean()) {
      error = "\"pastTutorial\" must be true or false";
      return std::nullopt;
    }
    route.pastTutorial = it->get<bool>();
  }
  static const std::pair<const char*, RouteStep::Kind> kKinds[] = {
      {"wait", RouteStep::Kind::Wait}, {"tap", RouteStep::Kind::Tap},       {"hold", RouteStep::Kind::Hold},
      {"drag", RouteStep::Kind::Drag}, {"type", RouteStep::Kind::Type},     {"dialog", RouteStep::Kind::Dialog},
      {"pick", RouteStep::Kind::Pick}, {"battle", RouteStep::Kind::Battle}};
  const nlohmann::json& steps = root["steps"];
  for (size_t i = 0; i < steps.size(); ++i) {
    const nlohmann::json& e = steps[i];
    const std::string at = "step " + std::to_string(i + 1);
    // Puts the step's number, counted from 1, and its "do" name in front of the reason, as in
    // "step 3 (tap): needs ...". It may run on a step that is not even an object, so it tests the
    // shape again before reading the name.
    auto bad = [&](const std::string& why) {
      error = at + (e.is_object() && e.contains("do") && e["do"].is_string() ? " (" + Clip(e["do"].get<std::string>(), 16) + ")" : "") +
              ": " + why;
      return std::nullopt;
    };
    if (!e.is_object() || !e.contains("do") || !e["do"].is_string()) return bad("needs \"do\" (what the step does)");
    const std::string name = e["do"].get<std::string>();
    auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return name == k.first; });
    if (kind == std::end(kKinds)) return bad("unknown step \"" + Clip(name, 32) + "\"");
    RouteStep s;
    s.kind = kind->second;
    // A missing key passes if the text is optional and leaves `out` untouched. A key that is
    // present must hold 1 to 200 bytes of text even when optional, so an empty string is refused
    // and does not count as absent.
    auto str = [&](const char* key, std::string& out, bool required) {
      auto it = e.find(key);
      if (it == e.end()) return !required;
      if (!it->is_string() || it->get<std::string>().empty() || it->get<std::string>().size() > 200) return false;
      out = it->get<std::string>();
      return true;
    };
    // A missing key keeps the default already in `out`. Both ends of the range are allowed, and a
    // value that is not finite is refused before it can reach the timing arithmetic.
    auto num = [&](const char* key, double& out, double lo, double hi) {
      auto it = e.find(key);
      if (it == e.end()) return true;
      if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi)
        return false;
      out = it->get<double>();
      return true;
    };
    // Read ahead of the switch because a limit may be given for every kind of step; the battle
    // case later raises the default only where the key is absent.
    if (!num("limit", s.limit, 0.1, kRunTimeLimit)) return bad("\"limit\" must be seconds from 0.1 to 900");
    switch (s.kind) {
      case RouteStep::Kind::Wait:
        // The comparison of the two empty() results refuses both bad cases at once: neither field
        // given (true == true) and both given (false == false).
        if (!str("view", s.view, false) || !str("answer", s.answer, false) || s.view.empty() == s.answer.empty())
          return bad("waits for one \"view\" (a name) or one \"answer\" (a request path)");
        if (!s.view.empty() && !ViewIdOf(s.view)) return bad("unknown view \"" + Clip(s.view) + "\"");
        break;
      case RouteStep::Kind::Type:
        if (!str("text", s.text, true)) return bad("\"text\" must be the text to type");
        // Typing needs the same widget path as a tap, because the field is tapped first to give it
        // the focus.
        [[fallthrough]];
      case RouteStep::Kind::Tap:
      case RouteStep::Kind::Hold:
      case RouteStep::Kind::Drag: {
        if (!str("path", s.path, true)) return bad("needs \"path\", as \"ViewName/Child/Button\"");
        // The part before the first slash is the view. A path without a slash is the view itself,
        // since find gives npos and substr then takes the whole text.
        const std::string viewName = s.path.substr(0, s.path.find('/'));
        if (!ViewIdOf(viewName)) return bad("unknown view \"" + Clip(viewName) + "\" in \"" + Clip(s.path) + "\"");
        if (!num("time", s.time, 0, 60) || !num("angle", s.angle, -360, 360) || !num("distance", s.distance, 0, 1))
          return bad("\"time\" (0..60 s), \"angle\" (degrees) and \"distance\" (0..1) must be numbers");
        break;
      }
      case RouteStep::Kind::Dialog:
        if (!str("button", s.button, true)) return bad("needs \"button\", the label of the button (or \"exit\")");
        break;
      case RouteStep::Kind::Pick: {
        double index = 0;
        // The value is read as a double, so 1.5 lies within the range and has to be refused by
        // comparing it with its floor. Without the key the step picks index 0.
        if (!num("index", index, 0, 2) || index != std::floor(index)) return bad("\"index\" must be 0, 1 or 2");
        s.index = static_cast<int>(index);
        break;
      }
      case RouteStep::Kind::Battle: {
        if (!str("input", s.input, true)) return bad("needs \"input\", the battle's input script file");
        // A battle without its own limit gets the longest one allowed in place of the ordinary
        // step's default.
        if (!e.contains("limit")) s.limit = kRunTimeLimit;
        // A relative script name is taken from the folder given by the caller, not from the
        // process's working directory.
        const std::filesystem::path file = std::filesystem::path(s.input).is_absolute()
                                               ? std::filesystem::path(s.input)
                                               : std::filesystem::path(baseDir) / s.input;
        std::ifstream in(file, std::ios::binary);
        if (!in) return bad("cannot read the input script " + file.string());
        const std::string body{std::istreambuf_iterator<char>(in), {}};
        std::string why;
        std::optional<InputScript> script = ParseInputScript(body, why);
        if (!script) return bad("bad input script " + s.input + ": " + why);
        // The parsed script is stored in the step, so the file is not read again during play and a
        // later change to it has no effect on this route.
        s.script = std::move(*script);
        if (auto it = e.find("lessons"); it != e.end()) {
          static const char* const kPages[] = {"AttackTutorial", "TapTutorial",  "ParryTutorial", "EvadeTutorial",
                                               "SkillTutorial",  "ExqTutorial",  "HoldTutorial",  "KillAllTutorial"};
          if (!it->is_object()) return bad("\"lessons\" must map a tutorial page to the gesture that answers it");
          for (const auto& [page, gesture] : it->items()) {
            // The page names are matched against a fixed list, so a misspelt page fails here.
            // Otherwise its lesson would simply never be found on the screen and the tutorial
            // battle would run into its limit.
            if (std::find(std::begin(kPages), std::end(kPages), page) == std::end(kPages))
              return bad("unknown tutorial page \"" + Clip(page, 32) + "\" in \"lessons\"");
            nlohmann::json one = gesture;
            // A lesson answers a page whenever that appears, so it has no time of its own. A time
            // of 0 is filled in and the gesture wrapped as a script with one entry, which lets
            // ParseInputScript apply the same checks as for ordinary gestures.
            if (one.is_object()) one["at"] = 0;
            std::optional<InputScript> answer = ParseInputScript(nlohmann::json{{"gestures", {one}}}.dump(), why);
            if (!answer || answer->gestures.size() != 1) return bad("the lesson " + page + "'s gesture: " + why);
            s.lessons.emplace_back(page, answer->gestures[0]);
          }
        }
        // The three switches share one check: an absent key leaves the step's default, and a
        // number or text is refused, not converted.
        for (auto [key, flag] : {std::pair{"toPortal", &s.toPortal}, std::pair{"toEnemies", &s.toEnemies},
                                std::pair{"toSpots", &s.toSpots}}) {
          auto it = e.find(key);
          if (it == e.end()) continue;
          if (!it->is_boolean()) return bad("\"" + std::string(key) + "\" must be true or false");
          *flag = it->get<bool>();
        }
        if (auto it = e.find("dismiss"); it != e.end()) {
          if (!it->is_array()) return bad("\"dismiss\" must list widget paths, as \"ViewName/Child/Button\"");
          for (const auto& p : *it) {
            if (!p.is_string() || p.get<std::string>().empty() || p.get<std::string>().size() > 200)
              return bad("\"dismiss\" must list widget paths, as \"ViewName/Child/Button\"");
            const std::string path = p.get<std::string>();
            // Checked here because PlayBattle passes these paths to Find on its polls, and Find
            // dereferences the view's id without a test.
            if (!ViewIdOf(path.substr(0, path.find('/'))))
              return bad("unknown view \"" + Clip(path.substr(0, path.find('/'))) + "\" in \"" + Clip(path) + "\"");
            s.dismiss.push_back(path);
          }
        }
        break;
      }
    }
    route.steps.push_back(std::move(s));
  }
  return route;
}

namespace {

// What the device holds, for the line of what a step changed.
struct Holdings {
  std::map<std::string, long long> counts;  // "gold", "gems", ... and "item type_sub"
  std::string language;
  long long staminaByClock = 0;  // the stamina the clock has given so far
};

// A snapshot for comparing before and after a step. The balances are filled in only with a sign-in
// token, so the step that signs in shows them as changes from 0, for example "gold 0 -> 500".
Holdings Take() {
  Holdings h;
  h.language = Engine::Localization::CurrentLanguage();
  h.staminaByClock = Game::GameController::StaminaRecoveredByClock();
  auto user = Game::RuntimeData::UserData();
  if (user && !user->jsonWebToken.empty()) {
    h.counts["gold"] = user->gold;
    h.counts["gems"] = static_cast<long long>(user->gem_Paid) + user->gem_Free;
    h.counts["stone"] = user->stone;
    h.counts["stamina"] = user->stamina;
    h.counts["rank"] = user->rank;
  }
  // Rows of the same type and sub id are added together under one key, so moving quantity between
  // two such rows does not show up as a change. Empty rows are left out, which Changes reads as 0.
  if (auto inv = Game::RuntimeData::Inventory())
    for (const auto& [type, items] : inv->inventoryDict)
      for (const auto& [id, item] : items)
        if (item && item->quantity != 0)
          h.counts["item " + std::to_string(item->itemType) + "_" + std::to_string(item->subID)] += item->quantity;
  return h;
}

// Balances are written as "gold 100 -> 150" and items as a difference, "item 3_7 +3" for 2
// becoming 5. The maps are sorted by key, so the same changes give the same line in every run.
// With nothing changed the text is empty.
std::string Changes(const Holdings& before, const Holdings& after) {
  std::string out;
  std::map<std::string, std::pair<long long, long long>> all;
  // A key present in just one snapshot keeps 0 on the other side, because the map creates the pair
  // zeroed. New and vanished items thus need no case of their own.
  for (const auto& [k, v] : before.counts) all[k].first = v;
  for (const auto& [k, v] : after.counts) all[k].second = v;
  int items = 0, more = 0;
  for (const auto& [k, v] : all) {
    if (v.first == v.second) continue;
    // Stamina the clock alone gave during the step is not the step's doing (and which step it
    // falls in moves with the frame a step ends on).
    if (k == "stamina" && v.second - v.first == after.staminaByClock - before.staminaByClock) continue;
    const bool item = k.rfind("item ", 0) == 0;
    // The first eight changed items are spelled out and the rest counted: eleven changed items end
    // with "3 more items". Balances are not limited.
    if (item && ++items > 8) {
      ++more;
      continue;
    }
    const long long d = v.second - v.first;
    out += (out.empty() ? "" : ", ") + k + (item ? (d > 0 ? " +" : " ") + std::to_string(d)
                                                 : " " + std::to_string(v.first) + " -> " + std::to_string(v.second));
  }
  if (more) out += ", " + std::to_string(more) + " more items";
  if (before.language != after.language) out += (out.empty() ? "language " : ", language ") + before.language + " -> " + after.language;
  return out;
}

// The view by id when shown (page, pop-up, bar or sub-view), active and not leaving.
View* Shown(Engine::World&, int id) {
  using RavikCommon::ViewController;
  View* v = nullptr;
  // The id may belong to the page, a pop-up or a static view, so the three lookups follow one
  // another until one gives a view. The activity and closing tests then apply to whichever was
  // found.
  if (ViewController::CurrentViewId() == id) v = ViewController::GetCurrentView();
  if (!v) v = ViewController::GetPopupView(id);
  if (!v) v = ViewController::GetStaticView(id);
  if (!v || !v->gameObject()->activeInHierarchy() || v->isClosing()) return nullptr;
  return v;
}

// Reads as "Page > SubView + PopUp + dialog "text"". It serves the report lines and the dump, and
// it changes nothing on the screen.
std::string ShownNow(Engine::World& world) {
  using RavikCommon::ViewController;
  std::string out = ViewNameOf(ViewController::CurrentViewId());
  for (int id : ViewController::SubViewStack()) out += " > " + ViewNameOf(id);
  std::vector<std::string> popups;
  for (const auto& [name, id] : ViewNames()) {
    View* v = ViewController::GetPopupView(id);
    // A sub-view can also be found as a pop-up. It already stands in the chain after the page, so
    // it is left out here to keep it from being named twice.
    if (v && !v->isClosing() && std::find(ViewController::SubViewStack().begin(), ViewController::SubViewStack().end(), id) ==
                                    ViewController::SubViewStack().end())
      popups.push_back(name);
  }
  // Sorted by name so that the text does not depend on the order in which views were registered.
  std::sort(popups.begin(), popups.end());
  for (const auto& p : popups) out += " + " + p;
  if (std::optional<std::string> d = OpenDialogText()) out += " + dialog \"" + Clip(*d, 48) + "\"";
  return out;
}

// The number of an "ApiRequest #n" object; -1 for another name.
int RequestNumber(const RavikCommon::API::ApiRequest& r) {
  const std::string& name = r.gameObject()->name();
  const auto hash = name.rfind('#');
  return hash == std::string::npos ? -1 : std::atoi(name.c_str() + hash + 1);
}

// Drops scheme and host, so a route can name a request by its path whichever server it runs
// against. The search for the slash starts after "://", otherwise it would stop at the scheme's
// own slashes. A text without a slash is returned whole.
std::string PathOf(const std::string& full) {
  const auto scheme = full.find("://");
  const auto slash = full.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return slash == std::string::npos ? full : full.substr(slash);
}

// The server's rows of each account at the end: balances and the count of items.
std::string ServerBalances(const std::string& file) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite can hand out a handle even when opening fails, so it is closed on this path too;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return "server: the account file did not open\n";
  }
  const char* sql =
      "SELECT a.gold, a.gem_paid, a.gem_free, a.stone, a.stamina, a.rank, "
      "(SELECT COUNT(*) FROM inventory i WHERE i.account_id = a.id), "
      "(SELECT COALESCE(SUM(i.quantity), 0) FROM inventory i WHERE i.account_id = a.id) FROM accounts a ORDER BY a.created, a.rowid";
  sqlite3_stmt* s = nullptr;
  int n = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      char line[256];
      std::snprintf(line, sizeof line,
                    "server: account %d: gold %lld, gems %lld paid + %lld free, stone %lld, stamina %lld, rank %lld, "
                    "%lld item rows (%lld in all)\n",
                    ++n, sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2),
                    sqlite3_column_int64(s, 3), sqlite3_column_int64(s, 4), sqlite3_column_int64(s, 5),
                    sqlite3_column_int64(s, 6), sqlite3_column_int64(s, 7));
      out += line;
    }
  }
  // Finalizing comes before closing because sqlite3_close refuses a connection with live
  // statements. A null statement is accepted.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n == 0 ? "server: no account\n" : out;
}

// Prints the shown widgets depth first, one path to a line, in the slash form that Find reads, so
// a line can be copied into a route. Inactive branches are cut off whole.
void DumpTree(Engine::Transform* t, const std::string& path) {
  if (!t->gameObject()->activeInHierarchy()) return;
  std::string kinds;
  if (t->gameObject()->GetComponent<Engine::Selectable>()) kinds += " [button]";
  if (auto* tx = t->gameObject()->GetComponent<Engine::Text>()) kinds += " \"" + Clip(tx->text(), 30) + "\"";
  std::fprintf(stderr, "%s%s\n", path.c_str(), kinds.c_str());
  for (int i = 0; i < t->childCount(); ++i) DumpTree(t->GetChild(i), path + "/" + t->GetChild(i)->gameObject()->name());
}
void DumpViews(Engine::World& world) {
  std::fprintf(stderr, "shown: %s\n", ShownNow(world).c_str());
  using TM = Game::TutorialManager;
  // In the tutorial the screen alone does not tell what the game waits for, so the main step and
  // its sub-steps are printed as numbers as well.
  if (TM::IsInTutorial())
    std::fprintf(stderr, "tutorial: step %d, battle %d, leave-stage %d, add-team %d, go-stage %d, level-up %d\n",
                 static_cast<int>(TM::CurrentStep()), static_cast<int>(TM::CurrentBattleSubStep()),
                 static_cast<int>(TM::CurrentLeaveStageAndStartGachaSubStep()), static_cast<int>(TM::CurrentAddTeamSubStep()),
                 static_cast<int>(TM::CurrentGoStageCatalogCharacterSubStep()),
                 static_cast<int>(TM::CurrentLevelUpCharacterSubStep()));
  // While this target is set, presses on other buttons may be refused; Tappable reports the same
  // button in its reason.
  if (auto* focus = RavikCommon::ButtonExBase::RestrictTarget.get())
    std::fprintf(stderr, "taps held for: %s\n", focus->gameObject()->name().c_str());
  for (const auto& [name, id] : ViewNames())
    if (View* v = Shown(world, id)) DumpTree(v->transform(), name);
}

// The store stand-in's catalogue: the store products the game's shop sells (the server's shop
// table), priced as the table writes them, "$0.99" in US dollars.
std::vector<Engine::Store::CatalogEntry> StoreCatalog() {
  std::vector<Engine::Store::CatalogEntry> out;
  std::ifstream in(Engine::Assets::ContentRoot() / "server/shop.json", std::ios::binary);
  // A missing file reads as empty text, which is not valid JSON. It therefore ends in the same
  // warning and empty catalogue as a broken file.
  const nlohmann::json shop = nlohmann::json::parse(in, nullptr, false);
  if (shop.is_discarded() || !shop.is_object() || !shop.contains("products") || !shop["products"].is_array()) {
    Engine::Log::Warning("Route: content/server/shop.json has no product list; the store sells nothing");
    return out;
  }
  for (const auto& p : shop["products"]) {
    // Products without a store key are not sold through the store and are skipped without a
    // warning.
    if (!p.is_object() || !p.value("storeProductKey", nlohmann::json()).is_string()) continue;
    const std::string price = p.value("Price", nlohmann::json()).is_string() ? p["Price"].get<std::string>() : "";
    // "$0.99" gives 0.99 by reading past the sign. A price that is missing, a lone "$" or in
    // another form gives an amount of 0, while its text is passed on unchanged.
    const double amount = price.size() > 1 && price[0] == '$' ? std::atof(price.c_str() + 1) : 0;
    out.push_back({p["storeProductKey"].get<std::string>(), {price, "USD", amount, p.value("id", std::string())}});
  }
  return out;
}

// The game server's content, each piece handed over once it has arrived: a frame's download
// then takes the same bytes whatever the transfer's speed, as every answer lands before a frame.
class ArrivedContentSource : public Engine::IContentSource {
 public:
  explicit ArrivedContentSource(std::shared_ptr<Engine::IContentSource> inner) : inner_(std::move(inner)) {}
  std::string Describe() const override { return inner_->Describe(); }
  std::optional<std::uint64_t> Size(std::string_view file) override { return inner_->Size(file); }
  std::unique_ptr<Engine::ContentReader> Open(std::string_view file, std::string& error) override {
    return Wrap(inner_->Open(file, error));
  }
  std::unique_ptr<Engine::ContentReader> OpenAt(std::string_view file, std::uint64_t offset, std::uint64_t maxBytes,
                                                std::string& error) override {
    return Wrap(inner_->OpenAt(file, offset, maxBytes, error));
  }
  std::unique_ptr<Engine::ContentReader> OpenManifest(std::string& error) override {
    return Wrap(inner_->OpenManifest(error));
  }

 private:
  class Reader : public Engine::ContentReader {
   public:
    explicit Reader(std::unique_ptr<Engine::ContentReader> inner) : inner_(std::move(inner)) {}
    // Turns a reader that may answer Pending into one that waits, asking again every 200
    // microseconds. The wait blocks the caller. After the transfer limit the last chunk is
    // returned even if still Pending, so the caller must go on handling that state.
    Chunk Read(std::span<char> buffer) override {
      const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kTransferWait);
      Chunk chunk = inner_->Read(buffer);
      while (chunk.state == State::Pending && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        chunk = inner_->Read(buffer);
      }
      return chunk;
    }
    std::uint64_t startOffset() const override { return inner_->startOffset(); }

   private:
    std::unique_ptr<Engine::ContentReader> inner_;
  };
  // A failed open gives null and must stay null: a Reader around it would hide the failure and
  // crash on the first read.
  static std::unique_ptr<Engine::ContentReader> Wrap(std::unique_ptr<Engine::ContentReader> r) {
    return r ? std::make_unique<Reader>(std::move(r)) : nullptr;
  }
  std::shared_ptr<Engine::IContentSource> inner_;
};

// Plays one step frame by frame.
class StepPlayer {
 public:
  // Keeps references to the world and the input source, so both must outlive the player.
  StepPlayer(Engine::World& world, Engine::ScriptedInputSource& taps, int width, int height)
      : world_(world), taps_(taps), width_(width), height_(height) {}

  enum class State { Going, Done, Failed };

  // Starts a step with fresh counters. The step is kept by pointer, so the route must stay in
  // place while it plays. `answersFrom` is the lowest request number whose answer a wait step
  // accepts.
  void Begin(const RouteStep& step, int answersFrom) {
    step_ = &step;
    phase_ = 0;
    frames_ = 0;
    why_.clear();
    answersFrom_ = answersFrom;
    gesturesFrom_ = -1;
    nextAction_ = 0;
    nextPick_ = nextRevive_ = 0;
    fingerUntil_ = -1;
    lessonPolls_ = walkPolls_ = 0;
    answered_ = nullptr;
    handled_ = {};
    pickWait_ = offerPolls_ = 0;
  }

  // Before each frame; `why()` tells what the step waits for when its limit has passed.
  State Poll() {
    ++frames_;
    const RouteStep& s = *step_;
    // polls() is the number of the next input poll. With busyUntil_ = 11 the player still waits at
    // 11, as that poll has not been read yet, and goes on at 12.
    if (busyUntil_ >= taps_.polls()) return State::Going;  // a finger still on its way
    switch (s.kind) {
      case RouteStep::Kind::Wait:
        if (!s.view.empty()) {
          if (Shown(world_, *ViewIdOf(s.view))) return State::Done;
          why_ = s.view + " was not shown";
        } else {
          // The request's number matters as well as its path: an earlier request to the same path
          // may already be finished and would otherwise end the wait at once.
          for (auto* r : RavikCommon::API::ApiRequest::Kept())
            if (r->finished && RequestNumber(*r) >= answersFrom_ && PathOf(r->fullPath) == s.answer) return State::Done;
          why_ = "no answer to " + s.answer + " came";
        }
        return State::Going;
      case RouteStep::Kind::Tap:
      case RouteStep::Kind::Hold:
      case RouteStep::Kind::Drag:
        // Done is given only on a later poll, when the gesture has been read to its last frame;
        // the busy test above holds the step back until then.
        if (phase_ == 1) return State::Done;
        if (Engine::Component* w = Reach(s.path)) {
          ScriptedGesture g;
          g.kind = s.kind == RouteStep::Kind::Tap    ? ScriptedGesture::Kind::Tap
                   : s.kind == RouteStep::Kind::Hold ? ScriptedGesture::Kind::Hold
                                                     : ScriptedGesture::Kind::Drag;
          g.time = s.time, g.angle = s.angle, g.distance = s.distance;
          Touch(g, *w);
          phase_ = 1;
        }
        return State::Going;
      case RouteStep::Kind::Type:
        if (phase_ == 0) {
          if (Engine::Component* w = Reach(s.path)) {
            Touch({}, *w);
            phase_ = 1;
          }
        } else if (phase_ == 1) {
          Engine::Transform* t = Find(s.path);
          auto* field = t ? t->gameObject()->GetComponent<Engine::InputField>() : nullptr;
          // The tap of phase 0 has been played by now, so a missing focus means the widget does
          // not accept text. Waiting longer would not help, and the step fails at once instead of
          // running to its limit.
          if (!field || !field->isFocused()) {
            why_ = s.path + " is not a text field that takes typing";
            return State::Failed;
          }
          // The platform's text entry, as a keyboard gives it, then Return.
          Engine::Platform::OnTextInput().Invoke(s.text);
          taps_.At(taps_.polls()).KeyDown(Engine::KeyCode::Return);
          taps_.At(taps_.polls() + 1).KeyUp(Engine::KeyCode::Return);
          // Holds the next phase until the release of Return has been read too, so the key is not
          // left down for the following step.
          busyUntil_ = taps_.polls() + 1;
          phase_ = 2;
        } else {
          return State::Done;
        }
        return State::Going;
      case RouteStep::Kind::Dialog:
        if (phase_ == 1) return State::Done;
        if (Engine::Component* b = DialogButton(s.button)) {
          // The button is looked up anew on each poll, since the dialog may close or be replaced
          // while it moves into place.
          if (Tappable(*b)) {
            Touch({}, *b);
            phase_ = 1;
          } else {
            why_ = "the dialog's button \"" + s.button + "\" took no taps";
          }
        }
        return State::Going;
      case RouteStep::Kind::Pick:
        return PickAbility(s.index) ? State::Done : State::Going;
      case RouteStep::Kind::Battle:
        return PlayBattle();
    }
    return State::Going;
  }

  int frames() const { return frames_; }
  const std::string& why() const { return why_; }
  const std::vector<std::string>& picked() const { return picked_; }

 private:
  // "ViewName/Child/Button"; a part "#n" is the n-th shown child (from 0), for the cells of a
  // list the screen builds.
  Engine::Transform* Find(const std::string& path) {
    size_t slash = path.find('/');
    View* view = Shown(world_, *ViewIdOf(path.substr(0, slash)));
    Engine::Transform* t = view ? view->transform() : nullptr;
    // Each round takes one part of the path and goes down one level; a part that is not found
    // leaves null and ends the loop. A bare view name skips the loop and gives the view's own
    // transform.
    while (t && slash != std::string::npos) {
      const size_t from = slash + 1;
      slash = path.find('/', from);
      const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
      if (part.size() > 1 && part[0] == '#') {
        const int n = std::atoi(part.c_str() + 1);
        Engine::Transform* found = nullptr;
        // Children that are switched off are passed over without being counted. With A shown, B
        // hidden and C shown, "#0" is A and "#1" is C; a number past the last shown child gives
        // null.
        for (int i = 0, shown = 0; i < t->childCount() && !found; ++i)
          if (Engine::Transform* c = t->GetChild(i); c->gameObject()->activeSelf() && shown++ == n) found = c;
        t = found;
      } else {
        t = t->Find(part);
      }
    }
    return t;
  }

  // The widget once a finger can press it (shown, interactable, uncovered, no request's cover
  // over the screen); null meanwhile, with why in `why_`.
  Engine::Component* Reach(const std::string& path) {
    const std::string viewName = path.substr(0, path.find('/'));
    if (!Shown(world_, *ViewIdOf(viewName))) {
      why_ = viewName + " was not shown";
      return nullptr;
    }
    Engine::Transform* t = Find(path);
    if (!t) {
      why_ = "no widget \"" + path + "\"";
      return nullptr;
    }
    if (!t->gameObject()->activeInHierarchy()) {
      why_ = path + " was not shown";
      return nullptr;
    }
    return Tappable(*t) ? static_cast<Engine::Component*>(t) : nullptr;
  }

  // The button that takes a press on `t`: itself or the nearest one above it (a switched-off
  // button passes its presses up, as the event system does).
  static const Engine::Transform* Receiver(const Engine::Transform* t) {
    for (; t; t = t->parent())
      if (auto* s = t->gameObject()->GetComponent<Engine::Selectable>(); s && s->enabled()) return t;
    return nullptr;
  }
  // The topmost hit at the widget's centre lands on it, and the press goes to the widget's own
  // button (a label on a card presses the card), not to a button inside it (a drop icon).
  bool UnderFinger(const Engine::Component& w) {
    Engine::UISystem* ui = Engine::UISystem::Current();
    if (!ui || !ui->eventSystem()) return false;
    const auto hits = ui->eventSystem()->RaycastAll(ScreenCentre(w));
    if (hits.empty()) return false;
    const Engine::Transform* hit = hits.front()->transform();
    const Engine::Transform* receiver = Receiver(w.transform());
    // If the hit lies inside the widget, a widget without any button counts as reachable. With a
    // button, both must lead to the same one, which rules out a smaller button lying on top.
    if (hit->IsChildOf(w.transform())) return !receiver || Receiver(hit) == receiver;
    // The hit lies outside the widget, but both belong to the same button, as when a card's
    // background is hit beside its label. The press still does what the route wants.
    return receiver && Receiver(hit) == receiver;
  }

  // True means the caller should press now. The call has a memory: it compares the widget's place
  // with that of the previous call, so it must be repeated on successive polls and with the same
  // component to come true.
  bool Tappable(Engine::Component& w) {
    if (auto* sel = w.gameObject()->GetComponent<Engine::Selectable>(); sel && !sel->IsInteractable()) {
      why_ = "the widget took no taps (not interactable)";
      return false;
    }
    if (auto* b = w.gameObject()->GetComponent<RavikCommon::ButtonExBase>(); b && !b->CanPassRestrict()) {
      RavikCommon::ButtonExBase* focus = RavikCommon::ButtonExBase::RestrictTarget.get();
      why_ = "the taps were held for another button" + (focus ? " (" + Clip(focus->gameObject()->name(), 40) + ")" : std::string());
      return false;
    }
    // A cover may not yet be hit by the raycast while a request or an asset load is under way, so
    // both are asked about directly before the widget is tested.
    if (Game::GameBase_Project::IsApiLoadingShown() || Engine::Assets::PendingOperationCount() > 0) {
      why_ = "a request's or a download's cover stayed over the screen";
      return false;
    }
    if (!UnderFinger(w)) {
      why_ = "the widget stayed covered";
      if (Engine::UISystem* ui = Engine::UISystem::Current(); ui && ui->eventSystem()) {
        const auto hits = ui->eventSystem()->RaycastAll(ScreenCentre(w));
        if (!hits.empty()) why_ += " by " + Clip(hits.front()->gameObject()->name(), 48);
      }
      return false;
    }
    // A widget still moving (a screen walking in) is not pressed until it stands still.
    const Engine::Vector2 at = ScreenCentre(w);
    const bool still = &w == lastWidget_ && std::abs(at.x - lastCentre_.x) < 0.5f && std::abs(at.y - lastCentre_.y) < 0.5f;
    // The first look sets the count to 0 and each look within half a pixel adds 1, so the press
    // comes on the fourth look at the earliest. A move or another widget starts the count again.
    steadyPolls_ = still ? steadyPolls_ + 1 : 0;
    lastWidget_ = &w;
    lastCentre_ = at;
    if (steadyPolls_ < 3) {
      why_ = "the widget did not stand still";
      return false;
    }
    // Cleared once it has come true, so the next press, even on the same widget, must see it stand
    // still again.
    steadyPolls_ = 0;
    lastWidget_ = nullptr;
    return true;
  }

  // A finger on the widget's centre: touches where the game takes touches (the battle), else
  // the pointer as the window's mouse gives it. A tap is down one frame, up the next.
  void Touch(const ScriptedGesture& g, Engine::Component& w) {
    const Engine::Vector2 at = ScreenCentre(w);
    auto* input = world_.GetSystem<Engine::InputSystem>();
    if (input && input->enhancedTouchEnabled()) {
      ScriptedGesture press = g;
      // A tap becomes a hold of one frame here, which fixes how long the finger is down.
      if (press.kind == ScriptedGesture::Kind::Tap) press.kind = ScriptedGesture::Kind::Hold, press.time = kStep;
      PlayTouchGesture(press, at, taps_, width_, height_);
    } else {
      const int start = taps_.polls();
      // Time is turned into whole frames, at least one, so that down and up do not fall on the
      // same poll: 0.5 s gives 30 frames.
      const int frames = g.kind == ScriptedGesture::Kind::Tap ? 1 : std::max(1, static_cast<int>(std::lround(g.time * 60)));
      taps_.At(start).MouseMove(at).MouseDown();
      Engine::Vector2 end = at;
      if (g.kind == ScriptedGesture::Kind::Drag) {
        const float rad = static_cast<float>(g.angle) * 3.14159265f / 180.0f;
        const float diagonal = std::sqrt(float(width_ * width_ + height_ * height_));
        // The angle runs clockwise from up, so 90 degrees gives sine 1 and cosine 0, a drag to the
        // right. The distance is a share of the screen's diagonal: on 1280 by 720 that is about
        // 1469 pixels, and 0.25 moves the pointer about 367.
        end = at + Engine::Vector2{std::sin(rad), std::cos(rad)} * (static_cast<float>(g.distance) * diagonal);
        for (int f = 1; f < frames; ++f) taps_.At(start + f).MouseMove(at + (end - at) * (float(f) / frames));
      }
      taps_.At(start + frames).MouseMove(end).MouseUp();
    }
    busyUntil_ = taps_.lastFrame();
  }

  Engine::Component* DialogButton(const std::string& label) {
    auto* controller = DialogSystem::DialogController::GetInstance();
    if (!controller) return nullptr;
    // The first dialog that is not being dismissed decides the result: if it lacks the button,
    // those behind it are not searched. "exit" stands for the close button, which has no label to
    // compare.
    for (auto& d : controller->dialogList) {
      if (!d || d->dismissing()) continue;
      if (label == "exit") {
        if (d->exitButton && d->exitButton->gameObject()->activeInHierarchy()) return d->exitButton.get();
        why_ = "the dialog has no close button";
        return nullptr;
      }
      for (auto& b : d->buttonList) {
        if (!b) continue;
        auto* text = b->gameObject()->GetComponentInChildren<Engine::Text>();
        if (text && text->text() == label) return b.get();
      }
      why_ = "the dialog \"" + Clip(d->contentText ? d->contentText->text() : std::string(), 48) + "\" has no button \"" +
             label + "\"";
      return nullptr;
    }
    why_ = "no dialog was shown";
    return nullptr;
  }

  // The offer's card, then the confirm button; true once both are pressed.
  bool PickAbility(int index) {
    auto* view = RavikCommon::ViewController::GetPopupView<Game::PickAbility_View>(
        ViewIdentifier(Game::PickAbility_View::kViewId));
    // This comes before the view is looked at, because the confirmed offer may already be gone.
    // Setting the phase back to 0 makes the player ready for the next offer of the same battle.
    if (phase_ == 2) {
      phase_ = 0;
      return true;
    }
    if (!view || view->isClosing() || view->runtimeAbilityDataList.empty()) {
      why_ = "no ability offer was shown";
      return false;
    }
    // Past the cards offered: the last one.
    const size_t i = std::min({static_cast<size_t>(index), view->unitList.size() - 1, view->runtimeAbilityDataList.size() - 1});
    if (phase_ == 0) {
      if (i < view->unitList.size() && view->unitList[i] && view->unitList[i]->button &&
          Tappable(*view->unitList[i]->button)) {
        if (i < view->runtimeAbilityDataList.size() && view->runtimeAbilityDataList[i])
          picked_.push_back(view->runtimeAbilityDataList[i]->key.empty() ? std::to_string(view->runtimeAbilityDataList[i]->id)
                                                                           : view->runtimeAbilityDataList[i]->key);
        Touch({}, *view->unitList[i]->button);
        phase_ = 1;
        pickWait_ = 0;
      }
    } else if (view->confirmButton && Tappable(*view->confirmButton)) {
      Touch({}, *view->confirmButton);
      phase_ = 2;
    } else if (++pickWait_ > 30) {
      // The card's tap came while the dial still turned in: once more.
      pickWait_ = 0;
      phase_ = 0;
    }
    return false;
  }

  // The input script from the battle view's first frame; offers answered from its picks,
  // revive offers from its revives; done once the victory or defeat screen is shown.
  State PlayBattle() {
    using Ravik::GamePlay::GamePlaySystem_Project;
    auto* run = GamePlaySystem_Project::GetProjectInstance();
    // Until the battle view is shown nothing is scheduled. The start is noted once per step, and
    // the times of the script's gestures count from it.
    if (gesturesFrom_ < 0) {
      if (!run || !Shown(world_, ViewIdentifier::GamePlay_View)) {
        why_ = "the battle did not start";
        return State::Going;
      }
      gesturesFrom_ = taps_.polls();
      battleStart_ = Engine::Time::timeAsDouble();
    }
    if (Shown(world_, ViewIdentifier::GameVictory_View) || Shown(world_, ViewIdentifier::GameDefeat_View))
      return State::Done;
    // The tutorial's battle shows no result: it is over once the battle is gone and home is shown.
    if (!Ravik::GamePlay::GamePlaySystem::GetInstance() && Shown(world_, ViewIdentifier::Home_View)) return State::Done;
    why_ = "the battle did not end";
    why_ += " (" +
            (Game::TutorialManager::IsInTutorial()
                 ? "tutorial lesson " + std::to_string(static_cast<int>(Game::TutorialManager::CurrentBattleSubStep())) + ", "
                 : std::string()) +
            "time scale " + std::to_string(Engine::Time::timeScale()) + ", " +
            std::to_string(static_cast<int>(Engine::Time::timeAsDouble() - battleStart_)) + " s of battle, gesture " +
            std::to_string(nextAction_) + " of " + std::to_string(step_->script.gestures.size()) + ")";
    // An offer open: answered before the gestures go on (the battle is paused meanwhile).
    if (RavikCommon::ViewController::IsPopupViewExist(ViewIdentifier::PickAbility_View) || phase_ != 0) {
      // A player reads the offer first.
      if (phase_ == 0 && ++offerPolls_ < kReadOffer) return State::Going;
      offerPolls_ = 0;
      // When the script's picks are used up, the first card is taken, so an extra offer does not
      // stall the battle.
      const int pick = nextPick_ < step_->script.picks.size() ? step_->script.picks[nextPick_] : 0;
      if (PickAbility(pick)) ++nextPick_;
      return State::Going;
    }
    if (auto* revive = RavikCommon::ViewController::GetPopupView<Game::GameDefeatRevive_View>(
            ViewIdentifier::GameDefeatRevive_View);
        revive && !revive->isClosing() && handled_.revive != revive) {
      // Without an entry left in the script the answer is no, and the exit button is pressed. For
      // a yes, the advert button goes before the gems button if both are shown; with neither
      // shown, exit is pressed as well.
      const bool yes = nextRevive_ < step_->script.revives.size() && step_->script.revives[nextRevive_];
      RavikCommon::ButtonEx* b = revive->exitButton.get();
      if (yes)
        for (RavikCommon::ButtonEx* r : {revive->reviveAdsButton.get(), revive->reviveGemsButton.get()})
          if (r && r->gameObject()->activeInHierarchy()) {
            b = r;
            break;
          }
      if (b && Tappable(*b)) {
        Touch({}, *b);
        // Remembers the answered view, so that it is not pressed again, and no second entry used
        // up, while it is still on the screen.
        handled_.revive = revive;
        ++nextRevive_;
      }
      return State::Going;
    }
    if (!run) return State::Going;
    // A note over the battle that waits for a tap (a narrative's button): tapped once a player
    // could.
    for (const std::string& path : step_->dismiss) {
      Engine::Transform* t = Find(path);
      if (!t || !t->gameObject()->activeInHierarchy()) continue;
      // Reach writes its own reason into `why_`. The battle's longer message is put back, so that
      // a battle that runs out of time still reports its time scale and progress.
      const std::string why = why_;
      Engine::Component* w = Reach(path);
      why_ = why;
      if (w) Touch({}, *w);
      return State::Going;
    }
    // A tutorial page shown: a player reads it, then does what it says; again while the battle
    // stays slowed for it. The script waits meanwhile.
    const auto [page, answer] = LessonShown();
    // Once the page is gone the memory is cleared, so the same page counts as new if it is shown
    // again.
    if (!page) answered_ = nullptr;
    if (answer && (page != answered_ || Engine::Time::timeScale() < 1.0f)) {
      // Both must hold: the page has been up for the reading time, and the previous finger has
      // been lifted. A second gesture placed earlier would overlap the first on the same finger.
      if (++lessonPolls_ >= kReadOffer && taps_.polls() > fingerUntil_) {
        Place(*answer, *run);
        answered_ = page;
        lessonPolls_ = 0;
      }
      return State::Going;
    }
    lessonPolls_ = 0;
    // The script's gestures on the battle's game time: a slowed battle slows them too.
    const double now = Engine::Time::timeAsDouble() - battleStart_;
    // A player walks to the enemies when none is in reach, and into the portal once the field
    // is cleared; the script waits meanwhile.
    if (std::optional<Walk> walk = WalkGoal(*run)) {
      // The count reaches the wait before the first drag and starts over after it. An enemy out of
      // reach has a wait of 0, so a new drag follows as soon as the finger is free, with the
      // direction worked out anew.
      if (++walkPolls_ >= walk->wait && taps_.polls() > fingerUntil_) {
        ScriptedGesture drag;
        drag.kind = ScriptedGesture::Kind::Drag;
        drag.angle = walk->angle;
        drag.time = walk->time;
        Place(drag, *run);
        walkPolls_ = 0;
      }
      return State::Going;
    }
    walkPolls_ = 0;
    const auto& gestures = step_->script.gestures;
    // Several gestures can fall due in one poll and are placed in script order. A busy finger
    // stops the loop, so a skill listed after a waiting swipe waits too. Gestures on widgets,
    // skills and switches do not need the finger.
    while (nextAction_ < gestures.size() && gestures[nextAction_].at <= now) {
      const ScriptedGesture& g = gestures[nextAction_];
      const bool onScreen = g.target.empty() && g.kind != ScriptedGesture::Kind::Skill && g.kind != ScriptedGesture::Kind::Switch;
      if (onScreen && taps_.polls() <= fingerUntil_) break;  // the finger still on its way
      Place(g, *run);
      ++nextAction_;
    }
    return State::Going;
  }

  // The tutorial page the battle view shows and the lesson's answer to it, if any.
  std::pair<const Engine::Transform*, const ScriptedGesture*> LessonShown() {
    if (step_->lessons.empty()) return {};
    auto* view = Shown(world_, ViewIdentifier::GamePlay_View);
    Engine::Transform* pages = view ? view->transform()->Find("TutorialView") : nullptr;
    if (!pages || !pages->gameObject()->activeInHierarchy()) return {};
    for (const auto& [name, gesture] : step_->lessons)
      if (Engine::Transform* t = pages->Find(name); t && t->gameObject()->activeInHierarchy()) return {t, &gesture};
    return {};
  }

  struct Walk {
    double angle = 0;  // screen degrees clockwise from up
    double time = 0;   // the finger's time down
    int wait = 0;      // polls before the finger goes down
  };
  // Where a player would walk now: into an open portal once no enemy is left ("toPortal"), into
  // the nearest fight that starts when entered when there is neither ("toSpots"), or to the
  // nearest enemy when it stands out of reach ("toEnemies").
  std::optional<Walk> WalkGoal(Ravik::GamePlay::GamePlaySystem_Project& run) {
    if (!run.character || (!step_->toPortal && !step_->toEnemies && !step_->toSpots)) return std::nullopt;
    auto* cameras = run.cameraSystem();
    Engine::Camera* camera = cameras ? cameras->gamePlayBaseCamera.get() : nullptr;
    if (!camera) return std::nullopt;
    const Engine::Vector3 at = run.character->transform()->position();
    // The joystick's up walks along the battle camera's view over the ground.
    auto toward = [&](Engine::Vector3 goal) {
      const Engine::Vector3 f = camera->transform()->forward();
      // Both directions are measured on the ground from +z towards +x. With the camera looking
      // along +x (90) and the goal along +z (0) the difference is -90, and (-90 + 720) mod 360
      // gives 270, which is left on the joystick. Adding 720 keeps fmod away from negative values.
      const double angle = (std::atan2(goal.x - at.x, goal.z - at.z) - std::atan2(f.x, f.z)) * 180.0 / 3.14159265358979;
      return std::fmod(angle + 720.0, 360.0);
    };
    if (run.enemyDict.empty()) {
      if (step_->toPortal)
        for (const auto& portal : run.portalList)
          if (portal && portal->gameObject()->activeInHierarchy() && !portal->isTriggered && portal->IsColliderEnabled())
            return Walk{toward(portal->transform()->position()), 1.0, kReadOffer};
      if (step_->toSpots) {
        using Spawn = Ravik::GamePlay::SpawnerBase::SpawnCondition;
        const Ravik::GamePlay::BattleSpot* nearest = nullptr;
        float best = 0;
        if (Ravik::GamePlay::BattleField* field = run.battleField())
          for (const auto& spot : field->battleSpotList) {
            // Left are spots with data that are not finished, are active and start on entering.
            // Others start by themselves or are over, and walking there would bring no enemy.
            if (!spot || !spot->data() || spot->HasEnded() || spot->spawnCondition != Spawn::OnAreaEnter ||
                !spot->gameObject()->activeInHierarchy())
              continue;
            const Engine::Vector3 d = spot->transform()->position() - at;
            // Height is left out of the distance, as the walk goes over the ground.
            const float distance = std::sqrt(d.x * d.x + d.z * d.z);
            if (!nearest || distance < best) nearest = spot.get(), best = distance;
          }
        if (nearest) return Walk{toward(nearest->transform()->position()), 0.4, kReadOffer};
      }
      return std::nullopt;
    }
    if (!step_->toEnemies) return std::nullopt;
    const Ravik::GamePlay::CharacterBase* nearest = nullptr;
    float best = 0;
    for (const auto& [id, enemy] : run.enemyDict) {
      if (!enemy) continue;
      const Engine::Vector3 d = enemy->transform()->position() - at;
      const float distance = std::sqrt(d.x * d.x + d.z * d.z);
      if (!nearest || distance < best) nearest = enemy.get(), best = distance;
    }
    // Within reach there is no walk, so the script's attacks get their turn. Without this the
    // player would keep steering and the script would not advance.
    if (!nearest || best <= kReach) return std::nullopt;
    return Walk{toward(nearest->transform()->position()), 0.4, 0};
  }

  // One gesture from the next poll: on the screen with one finger, or on its widget, a skill
  // button or a switch.
  void Place(const ScriptedGesture& g, Ravik::GamePlay::GamePlaySystem_Project& run) {
    if (!g.target.empty() || g.kind == ScriptedGesture::Kind::Skill || g.kind == ScriptedGesture::Kind::Switch) {
      PlayGestureAction(g, run, nullptr, taps_, width_, height_);
      return;
    }
    one_.gestures.assign(1, g);
    // The gesture's time in the script has already been reached when it gets here. Set to 0, it
    // starts at the poll passed to ScheduleGestures and is not delayed a second time.
    one_.gestures[0].at = 0;
    ScheduleGestures(one_, taps_, width_, height_, taps_.polls());
    fingerUntil_ = taps_.lastFrame();
  }

  Engine::World& world_;
  Engine::ScriptedInputSource& taps_;
  int width_, height_;
  const RouteStep* step_ = nullptr;
  // What phase_ means depends on the step: 0 is nothing done yet, 1 the widget or card pressed, 2
  // the text typed or the choice confirmed.
  int phase_ = 0, frames_ = 0, answersFrom_ = 0, busyUntil_ = -1, gesturesFrom_ = -1;
  size_t nextAction_ = 0, nextPick_ = 0, nextRevive_ = 0;
  double battleStart_ = 0;
  // Unlike busyUntil_, which stops the whole step, fingerUntil_ holds back only the next gesture
  // on the screen, so a battle goes on being watched during a long drag.
  int fingerUntil_ = -1, lessonPolls_ = 0, walkPolls_ = 0;
  const Engine::Transform* answered_ = nullptr;
  InputScript one_;
  struct {
    const View* revive = nullptr;
  } handled_;
  std::string why_;
  std::vector<std::string> picked_;
  const Engine::Component* lastWidget_ = nullptr;
  Engine::Vector2 lastCentre_{};
  int steadyPolls_ = 0, pickWait_ = 0, offerPolls_ = 0;
  // Polls a page, offer or portal stays up before it is answered: two thirds of a second at 60
  // polls to the second.
  static constexpr int kReadOffer = 40;
  static constexpr float kReach = 2.5f;  // metres on the ground from which a player attacks
};

}  // namespace

// Exit code 0 means that the route was played, 1 that the start failed, and 2 that a step failed
// or the window closed during one. Failures do not return early: they fall through to the shutdown
// at the end, which has to run in each case.
RouteResult RunRoute(const Route& route, const RouteOptions& options) {
  RouteResult result;
  // State from an earlier run in the same process would change this one, so singletons and
  // preferences are cleared before the data path is set and the world is made.
  Engine::Singletons::ResetAll();
  Engine::PlayerPrefs::ResetForTests();
  const bool temporary = options.dataDir.empty();
  const std::filesystem::path dataDir = temporary ? FreshDataFolder() : std::filesystem::path(options.dataDir);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  Engine::DataPaths::SetPersistentDataPath(dataDir);
  auto line = [&result](const std::string& text) { result.report += text + "\n"; };
  auto fail = [&result](int code, const std::string& why) {
    result.exitCode = code;
    result.error = "korvane: " + why + "\n";
  };
  // Kept so that the address can be put back at the end, as the run overwrites the process-wide
  // one.
  const std::string defaultAddress = Game::BootLoader::DefaultServerAddress;
  const auto folder = dataDir / "server";
  result.accountFile = (folder / "accounts.sqlite").string();
  const bool outside = !options.serverUrl.empty();
  // An outside server's accounts are not on this disk, so the result names no file.
  if (outside) result.accountFile.clear();
  {
    // An outside server keeps its own clock: the device's is the system's then.
    Engine::World world(Engine::WorldOptions{
        .fixedDeltaTime = kStep, .startUnixTime = outside ? std::nullopt : std::optional<double>(kRouteStartTime)});
    if (options.frontEnd) options.frontEnd->Attach(world);
    Engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    Engine::Random::InitState(options.seed);
    Game::RegisterAllClasses();
    // The records' design rows and the theaters' stages, as the game has them.
    Game::InstallRuntimeAccountSource();
    Engine::Localization::LoadDefaultLanguages();

    // The server tells time by the world's clock.
    auto worldTime = std::make_shared<std::atomic<double>>(kRouteStartTime);
    if (!outside) ForgetIdentityOfANewServer(folder);
    // The store stand-in signs its receipts with a key the server knows.
    const std::string receiptKey = "korvane-route-store";
    Engine::Store::Reset();
    Engine::Store::SetStateFile(dataDir / "store.json");
    Engine::Store::SetSigningKey(receiptKey);
    Engine::Store::SetCatalog(StoreCatalog());
    std::unique_ptr<Server::GameServer> server =
        outside ? nullptr
                : StartLocalServer(folder, static_cast<std::uint64_t>(options.seed), false,
                                   [worldTime] { return static_cast<std::int64_t>(std::floor(worldTime->load())); }, receiptKey);
    std::string address;
    if (outside) {
      // Its manifest is signed with the key the shipped content trusts.
      address = options.serverUrl;
      Game::BootLoader::DefaultServerAddress = address;
      Engine::Assets::SetContentSource(std::make_shared<Engine::Net::HttpContentSource>(address));
    } else if (server) {
      address = server->url();
      std::ifstream key(folder / "content-signing.key.pub", std::ios::binary);
      // The key is read only once the local server has started, and it is set before the content
      // source, so that the manifest can be checked when it is first fetched.
      Engine::Assets::SetTrustedContentKey(std::string(std::istreambuf_iterator<char>(key), {}));
      Game::BootLoader::DefaultServerAddress = address;
      Engine::Assets::SetContentSource(
          std::make_shared<ArrivedContentSource>(std::make_shared<Engine::Net::HttpContentSource>(address)));
    } else {
      // With the exit code set, loading and the step loop are both skipped and control passes
      // straight to the shutdown.
      fail(1, "the local game server did not start");
    }
    // The record is replaced before the first scene loads, so start-up already finds the tutorial
    // finished.
    if (route.pastTutorial) {
      Game::TutorialRecord done;
      done.step = Game::TutorialRecord::TutorialStep::SkillTreeTutorial;
      done.isCompleted = true;
      done.isSkillTreeTutorialCompleted = true;
      Game::TutorialManager::ReplaceTutorialRecord(done);
      // And its one-off notes shown.
      Game::TutorialManager::SetDailyTutorialCompleted(true);
      Game::TutorialManager::SetSkillReadyTutorialCompleted(true);
      Game::TutorialManager::SetChangeCharacterTutorialCompleted(true);
      Game::TutorialManager::SetTeamSkillTreeTutorialCompleted(true);
      Game::TutorialManager::SetDeflectTutorialCompleted(true);
      Game::TutorialManager::SetPurpleDeflectTutorialCompleted(true);
    }

    auto& inputSystem = Engine::InputSystem::Install(world);
    auto scripted = std::make_unique<Engine::ScriptedInputSource>();
    // Ownership moves to the input system just below; the raw pointer stays usable as long as that
    // source is installed. The player and the retry helper schedule their input through it.
    Engine::ScriptedInputSource* taps = scripted.get();
    std::unique_ptr<Engine::InputSource> devices = options.frontEnd ? options.frontEnd->TakeInputSource() : nullptr;
    if (devices)
      inputSystem.SetSource(std::make_unique<Engine::MergedInputSource>(std::move(scripted), std::move(devices)));
    else
      inputSystem.SetSource(std::move(scripted));

    Engine::AssetHandle scene;
    if (result.exitCode == 0) {
      line(std::string("start-up: the first scene \"GameStart\" against ") +
           (outside ? "the game server at " + address : std::string("the local game server")));
      scene = Engine::SceneLoader::LoadSceneAsync("GameStart", true);
    }

    StepPlayer player(world, *taps, options.screenWidth, options.screenHeight);
    RetryDialogPlayer retry(world, *taps, options.screenWidth, options.screenHeight);
    RouteShots shots(options.frontEnd && !options.screenshotsDir.empty() ? options.frontEnd.get() : nullptr,
                     options.screenshotsDir);
    size_t index = 0;
    Holdings before = Take();
    int answersFrom = 0, answersMark = 0;
    auto nextRequest = [] { return RavikCommon::API::ApiRequest::instanceCount; };
    if (!route.steps.empty()) player.Begin(route.steps[0], 0);
    // Noted at the start of the first step, so the second step can also see the answers to
    // requests sent during the first.
    answersMark = nextRequest();
    const auto wallStart = std::chrono::steady_clock::now();
    const bool playOn = options.playOn && options.frontEnd;
    // One frame: every answer under way lands first, so the route plays the same whatever the
    // transfers take. False when the window closed.
    auto advance = [&](long frame) {
      if (options.frontEnd)
        std::this_thread::sleep_until(wallStart + std::chrono::duration<double>(frame * static_cast<double>(kStep)));
      // Stored before the tick, so that a request sent in this frame meets a server whose clock
      // agrees with the world's.
      worldTime->store(world.clock().startUnixTime + world.clock().realtime);
      auto& http = Engine::Net::HttpClient::Of(world);
      if (http.pending() > 0) http.WaitForAnswers(kTransferWait);
      world.Tick(kStep);
      return !options.frontEnd || options.frontEnd->AfterFrame();
    };
    for (long frame = 0; result.exitCode == 0 && (index < route.steps.size() || playOn); ++frame) {
      if (index >= route.steps.size()) {
        // Nothing scripted: the game goes on for the person at the window.
        if (!advance(frame)) break;
        continue;
      }
      // An answer can land in the frame its request went out or in the next, as the server's
      // thread is quick or not: every answer under way lands before a step looks, costing no
      // game time, so the steps see the same whatever the transfers take.
      for (int i = 0; i < 100 && Engine::Net::HttpClient::Of(world).pending() > 0; ++i) {
        Engine::Net::HttpClient::Of(world).WaitForAnswers(kTransferWait);
        world.Tick(0);
      }
      const RouteStep& step = route.steps[index];
      // A lost connection's dialog: the player presses Retry; the step waits meanwhile, as it
      // does for a slow download.
      if (retry.Busy(step) || shots.Busy() || (!options.frontEnd && HoldForSlowDownload())) {
        if (!advance(frame)) {
          fail(2, "the window closed at route step " + std::to_string(index + 1) + " (" + step.Describe() + ")");
          break;
        }
        continue;
      }
      const StepPlayer::State state = player.Poll();
      auto name = "step " + std::to_string(index + 1) + " (" + step.Describe() + ")";
      if (state == StepPlayer::State::Failed) {
        fail(2, "route " + name + ": " + player.why());
        break;
      }
      if (state == StepPlayer::State::Done) {
        const Holdings after = Take();
        const std::string changed = Changes(before, after);
        std::string text = std::to_string(index + 1) + ". " + step.Describe() + ": " + ShownNow(world);
        if (step.kind == RouteStep::Kind::Battle && !player.picked().empty()) {
          std::string p;
          for (const auto& a : player.picked()) p += (p.empty() ? "" : ", ") + a;
          text += "; abilities " + p;
        }
        if (!changed.empty()) text += "; " + changed;
        if (const int pressed = retry.TakeStepPresses())
          text += "; Retry pressed " + std::to_string(pressed) + (pressed == 1 ? " time" : " times");
        line(text);
        before = after;
        ++result.stepsDone;
        // After the last step nothing more is begun. The loop then ends, or goes on ticking for
        // the person at the window when the run is to play on.
        if (++index == route.steps.size()) continue;
        // Uses the mark from the start of the step just finished, not its end. A tap's request
        // goes out during the tap step, and a wait step after it must still accept that answer.
        answersFrom = answersMark;
        answersMark = nextRequest();
        player.Begin(route.steps[index], answersFrom);
        continue;  // the next step looks at the same frame
      }
      // Checked after the poll, so a step that finishes on its last frame still counts as done. A
      // limit of 10 s allows about 600 polls.
      if (player.frames() * static_cast<double>(kStep) > step.limit) {
        // For whoever writes a route: the shown views' widgets, by path, at the failure.
        if (std::getenv("KORVANE_ROUTE_DUMP")) DumpViews(world);
        fail(2, "route " + name + ": " + (player.why().empty() ? std::string("did not end") : player.why()) + " within " +
                    std::to_string(static_cast<int>(std::ceil(step.limit))) + " s");
        break;
      }
      if (!advance(frame)) {
        fail(2, "the window closed at route " + name);
        break;
      }
      // Looked at after each frame, so a failed first scene ends the run at once as a start-up
      // fault, not later as a step that ran out of time.
      if (scene.IsDone() && scene.Status() != Engine::AsyncOperationStatus::Succeeded) {
        fail(1, "the first scene \"GameStart\" did not load");
        break;
      }
    }
    // The last answers in before the server stops.
    for (int i = 0; i < 600 && Engine::Net::HttpClient::Of(world).pending() > 0; ++i) {
      Engine::Net::HttpClient::Of(world).WaitForAnswers(kTransferWait);
      world.Tick(kStep);
    }
    if (server) server->Stop();
    result.retries = retry.presses();
    // Added inside this block, while the world still exists; the server's own balances cannot be
    // read for an outside server.
    if (outside && result.exitCode != 1) result.report += DeviceAccountLine();
  }
  // Read after the server has stopped and the world is gone, so no more writes change the figures.
  // A failed step still gets its balances; a failed start has none to show.
  if (!outside && result.exitCode != 1) result.report += ServerBalances(result.accountFile);
  Engine::Assets::SetContentSource(nullptr);
  Game::BootLoader::DefaultServerAddress = defaultAddress;
  Engine::Singletons::ResetAll();
  Engine::PlayerPrefs::ResetForTests();
  // Only a folder made for this run is deleted, and last, after whatever used it has been reset.
  // An error in deleting goes into `ec` and does not change the result.
  if (temporary) std::filesystem::remove_all(dataDir, ec);
  return result;
}

}  // namespace Korvane::App
