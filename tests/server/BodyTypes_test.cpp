// Every path the server answers, each field of its body given the wrong type (and each required
// one left out): the malformed-body code in the envelope, never an error status, never a crash.
#include <set>

#include "server/Api.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace Korvane::Testing;

// Chooses the list of wrong values a field is tried with. Int and Number are kept apart because a
// fraction is wrong for the first, while for the second it is not tried as an error.
enum class Kind { Str, Int, Number, Bool, Object, IntList, StrList };

// Pointers may go below the top level, as "/battleRecord/battleID" does, and the case's body must
// already contain the field's parent. A field that is not required is tried with wrong types only;
// leaving it out is not tested.
struct Field {
  const char* pointer;  // a JSON pointer into the body
  Kind kind;
  bool required;
};

// The body is a pattern that is never sent changed in two places: each trial copies it and alters
// one field, so a malformed-body answer can be traced to that field.
struct PathCase {
  const char* path;
  bool temporary;  // signed with the temporary header, not a login token
  Json body;       // well formed: its answer is never the malformed-body code
  std::vector<Field> fields;
};

// Values of every other type than the field's.
std::vector<Json> WrongValues(Kind kind) {
  switch (kind) {
    case Kind::Str: return {7, nullptr, true, Json::array(), Json::object()};
    // The last value is the largest unsigned 64-bit number, which does not fit a signed 64-bit
    // integer, so a whole number that is too large counts as a wrong type as well. The fraction
    // 7.5 must be refused and not rounded.
    case Kind::Int: return {"7", 7.5, true, nullptr, Json::array(), Json::object(), Json(18446744073709551615ull)};
    case Kind::Number: return {"7", true, nullptr, Json::array()};
    // Neither 1 nor the text "true" may be taken for a truth value, so the server must not convert
    // between types.
    case Kind::Bool: return {1, "true", nullptr};
    case Kind::Object: return {"x", 7, nullptr, Json::array()};
    // The last three values are arrays with one wrong element, ["1"], [1.5] and [null], so the
    // server has to look inside the list. An empty array is valid and therefore not listed.
    case Kind::IntList: return {"1", 1, Json::object(), {"1"}, {1.5}, {nullptr}};
    case Kind::StrList: return {"a", 1, Json::object(), {1}, {nullptr}};
  }
  // Reached only by a kind without a case above. Its fields would then get no wrong values at all,
  // so a new kind needs its own list here.
  return {};
}

const std::string kDevice = "3f0c5a4e-1111-4222-8333-944445555666";

// Takes the id of a real account so that the guest login row names one that exists. The bodies
// need not succeed: a wrong token or an unknown id is fine, as long as the answer is something
// other than the malformed-body code.
std::vector<PathCase> Cases(const std::string& accountId) {
  const Json version = {{"version", kVersion}, {"platform", 2}};
  // Copies the version fields and lays the extra ones over them, leaving the shared version object
  // unchanged for the next row.
  auto with = [&](Json extra) {
    Json b = version;
    b.update(extra);
    return b;
  };
  const std::vector<Field> versioned = {{"/version", Kind::Int, true}, {"/platform", Kind::Int, true}};
  // Puts the version fields before a row's own, so version and platform are varied on each path
  // that uses this helper.
  auto plus = [&](std::vector<Field> more) {
    std::vector<Field> f = versioned;
    f.insert(f.end(), more.begin(), more.end());
    return f;
  };
  // The record only has to be well formed. It carries both lists, one filled and one empty, and a
  // negative clear time, which is still a valid number.
  const Json record = {{"theaterID", "Sample_1"}, {"battleID", "b-000000000000000000000000"},
                       {"completedStageIDList", {101}}, {"deadCharacterIDList", Json::array()},
                       {"clearTime", -1},           {"enemyKillCount", 1},
                       {"bossKillCount", 0}};
  const std::vector<Field> none;
  // For paths that read nothing from the body. They still get the bodies that are no object, but
  // no trials on single fields.
  auto bare = [&](const char* path) { return PathCase{path, false, Json::object(), none}; };
  // In these braces a list made up of pairs that start with a string becomes an object, so
  // {{"6_1", 1}} is {"6_1": 1}, while {101} or {"10_1"} becomes an array. A new row must keep the
  // double braces even for an object with one member.
  return {
      {"/register", true, with({{"name", "Ash"}}), plus({{"/name", Kind::Str, false}})},
      {"/loginGuess", true, with({{"id", accountId}, {"guessToken", "wrong"}, {"deviceToken", kDevice}}),
       plus({{"/id", Kind::Str, true}, {"/guessToken", Kind::Str, true}, {"/deviceToken", Kind::Str, true}})},
      {"/loginAuth", true, with({{"id", accountId}, {"authID", "a.b"}, {"deviceToken", kDevice}}),
       plus({{"/id", Kind::Str, true}, {"/authID", Kind::Str, true}, {"/deviceToken", Kind::Str, true}})},
      {"/loginEmail", true, with({{"email", "nobody@example.com"}, {"pwd", "secret1"}, {"deviceToken", kDevice}}),
       plus({{"/email", Kind::Str, true}, {"/pwd", Kind::Str, true}, {"/deviceToken", Kind::Str, true}})},
      {"/forgetPassword", true, {{"email", "nobody@example.com"}}, {{"/email", Kind::Str, true}}},
      {"/getApiUrl", true, version, versioned},
      {"/bindEmail", false, {{"email", "ash@example.com"}, {"pwd", "secret1"}},
       {{"/email", Kind::Str, true}, {"/pwd", Kind::Str, true}}},
      bare("/deleteAccount"),
      bare("/suspendAccount"),
      bare("/checkJWT"),
      bare("/checkBaseOp"),
      {"/updateTutorialRecord", false,
       {{"tutorialRecord", {{"step", 12}, {"isCompleted", true}, {"isSkillTreeTutorialCompleted", false}}}},
       {{"/tutorialRecord", Kind::Object, true},
        {"/tutorialRecord/step", Kind::Int, false},
        {"/tutorialRecord/isCompleted", Kind::Bool, false},
        {"/tutorialRecord/isSkillTreeTutorialCompleted", Kind::Bool, false}}},
      {"/enterBattle", false, {{"theaterID", "Sample_1"}}, {{"/theaterID", Kind::Str, true}}},
      {"/battleReport", false, {{"theaterID", "Sample_1"}, {"battleRecord", record}},
       {{"/theaterID", Kind::Str, true},
        {"/battleRecord", Kind::Object, true},
        {"/battleRecord/battleID", Kind::Str, true},
        {"/battleRecord/theaterID", Kind::Str, false},
        {"/battleRecord/completedStageIDList", Kind::IntList, false},
        {"/battleRecord/deadCharacterIDList", Kind::IntList, false},
        {"/battleRecord/clearTime", Kind::Number, false},
        {"/battleRecord/enemyKillCount", Kind::Int, false},
        {"/battleRecord/bossKillCount", Kind::Int, false}}},
      {"/sweepTheater", false, {{"theaterID", "Sample_1"}, {"count", 1}},
       {{"/theaterID", Kind::Str, true}, {"/count", Kind::Int, true}}},
      bare("/reviveAd"),
      bare("/reviveGem"),
      bare("/reviveStone"),
      bare("/rerollStone"),
      bare("/theaterList"),
      {"/levelUpCharacter", false, {{"id", "11_1001"}, {"item", {{"6_1", 1}}}},
       {{"/id", Kind::Str, true}, {"/item", Kind::Object, true}, {"/item/6_1", Kind::Int, true}}},
      {"/levelUpCharacter_project", false, {{"id", "11_1001"}, {"targetLevel", 2}},
       {{"/id", Kind::Str, true}, {"/targetLevel", Kind::Int, true}}},
      {"/gradeUpCharacter", false, {{"id", "11_1001"}, {"grade", 0}},
       {{"/id", Kind::Str, true}, {"/grade", Kind::Int, true}}},
      {"/limitBreakCharacter", false, {{"id", "11_1001"}, {"break", 0}},
       {{"/id", Kind::Str, true}, {"/break", Kind::Int, true}}},
      {"/equipEquipment_project", false, {{"equipmentIDList", {""}}}, {{"/equipmentIDList", Kind::StrList, false}}},
      {"/equipEquipment", false, {{"characterID", "11_1001"}, {"equipmentIDList", Json::array()}, {"emptyTypeList", {1}}},
       {{"/characterID", Kind::Str, true},
        {"/equipmentIDList", Kind::StrList, false},
        {"/emptyTypeList", Kind::IntList, false}}},
      {"/sellEquipment", false, {{"equipmentIDList", {"10_1"}}}, {{"/equipmentIDList", Kind::StrList, true}}},
      {"/levelUpEquipment", false, {{"id", "10_1"}, {"item", {{"8_1", 1}}}},
       {{"/id", Kind::Str, true}, {"/item", Kind::Object, true}, {"/item/8_1", Kind::Int, true}}},
      {"/levelUpEquipment_project", false, {{"id", "10_1"}, {"targetLevel", 2}},
       {{"/id", Kind::Str, true}, {"/targetLevel", Kind::Int, true}}},
      {"/gradeUpEquipment", false, {{"id", "10_1"}, {"grade", 0}}, {{"/id", Kind::Str, true}, {"/grade", Kind::Int, true}}},
      {"/limitBreakEquipment", false, {{"id", "10_1"}, {"consumeID", "10_2"}},
       {{"/id", Kind::Str, true}, {"/consumeID", Kind::Str, true}}},
      {"/AwakeEquipment", false, {{"id", "10_1"}, {"consumeEquipmentIDList", {"10_2"}}},
       {{"/id", Kind::Str, true}, {"/consumeEquipmentIDList", Kind::StrList, false}}},
      bare("/recoverStaminaAd"),
      bare("/recoverStaminaStone"),
      bare("/recoverStaminaGem"),
      {"/recoverStaminaItem", false, {{"itemID", "13_1"}, {"useCount", 1}},
       {{"/itemID", Kind::Str, true}, {"/useCount", Kind::Int, true}}},
      bare("/getGiftList"),
      {"/claimGift", false, {{"giftID", "gift_none"}}, {{"/giftID", Kind::Str, true}}},
      bare("/claimAllGift"),
      bare("/checkWatchAdGetStone"),
      bare("/watchAdGetStone"),
      bare("/addGem"),
      bare("/template"),
      bare("/getInventory"),
      bare("/timestamp"),
      {"/setTeam", false, {{"slotID", "1"}, {"idObj", {{"0", "11_1001"}}}},
       {{"/slotID", Kind::Str, true}, {"/idObj", Kind::Object, true}, {"/idObj/0", Kind::Str, false}}},
      {"/setTeamSkillTree", false, {{"slotID", "0"}, {"skillTree", {1}}, {"price", 1}},
       {{"/slotID", Kind::Str, true}, {"/skillTree", Kind::IntList, true}, {"/price", Kind::Int, true}}},
      {"/resetTeamSkillTreeStone", false, {{"slotID", "0"}}, {{"/slotID", Kind::Str, true}}},
      {"/claimMissionTask", false, {{"missionID", "Daily"}, {"taskID", "t_battle"}},
       {{"/missionID", Kind::Str, true}, {"/taskID", Kind::Str, true}}},
      {"/claimMultipleMissionTask", false, {{"missionID", "Daily"}, {"taskID", {"t_battle"}}},
       {{"/missionID", Kind::Str, true}, {"/taskID", Kind::StrList, true}}},
      {"/claimAllMissionTask", false, {{"missionID", "Daily"}}, {{"/missionID", Kind::Str, true}}},
      {"/claimAllMissionScoreReward", false, {{"missionID", "Daily"}}, {{"/missionID", Kind::Str, true}}},
      bare("/getMissionRecord"),
      bare("/missionList"),
      bare("/getGachaList"),
      {"/gacha", false, {{"gachaID", "Ashfall"}, {"gachaCount", 7}},
       {{"/gachaID", Kind::Str, true}, {"/gachaCount", Kind::Int, true}}},
      bare("/getBundleList"),
      bare("/getIAPProductList"),
      bare("/getShopFullList"),
      {"/purchaseBundle", false, {{"bundleID", "none"}}, {{"/bundleID", Kind::Str, true}}},
      {"/purchaseExchange", false, {{"exchangeID", "Ash_to_Stone"}, {"count", 1}},
       {{"/exchangeID", Kind::Str, true}, {"/count", Kind::Int, true}}},
      {"/tryPurchaseIAP", false, {{"IAPID", "none"}}, {{"/IAPID", Kind::Str, true}}},
      {"/claimIAP", false, {{"IAPID", "gems_60"}, {"storeProductKey", "com.korvane.gems_60"}, {"receipt", "{}"}},
       {{"/IAPID", Kind::Str, false}, {"/storeProductKey", Kind::Str, true}, {"/receipt", Kind::Str, true}}},
      {"/claimMissionPassTask", false, {{"missionPassID", "season_1"}, {"taskID", "p_kill"}},
       {{"/missionPassID", Kind::Str, true}, {"/taskID", Kind::Str, true}}},
      {"/claimAllMissionPassTask", false, {{"missionPassID", "season_1"}}, {{"/missionPassID", Kind::Str, true}}},
      {"/claimAllMissionPassReward", false, {{"missionPassID", "season_1"}}, {{"/missionPassID", Kind::Str, true}}},
      {"/joinMissionPassVip", false, {{"missionPassID", "none"}}, {{"/missionPassID", Kind::Str, true}}},
      {"/joinMissionPassVvip", false, {{"missionPassID", "none"}}, {{"/missionPassID", Kind::Str, true}}},
      {"/levelUpMissionPass", false, {{"missionPassID", "none"}}, {{"/missionPassID", Kind::Str, true}}},
      {"/claimItemContainer", false, {{"itemID", "17_1"}, {"pick", {{"id", "3_0"}}}},
       {{"/itemID", Kind::Str, true}, {"/pick", Kind::Object, false}, {"/pick/id", Kind::Str, false}}},
  };
}

// Works on its own copy. For "/item/6_1" the parent is "/item" and the erased key "6_1", so the
// object stays and becomes empty; for "/id" the parent is the whole body.
Json Without(Json body, const Json::json_pointer& field) {
  body[field.parent_pointer()].erase(field.back());
  return body;
}

using BodyTypes = ServerTest;

// For each path this sends four bodies that are no object, the well-formed one, then one request
// per wrong value and one per required field left out. "/enterBattle", with a single required
// string, makes 4 + 1 + 5 + 1 = 11 requests.
TEST_F(BodyTypes, EveryFieldOfEveryPathOfTheWrongTypeAnswersTheMalformedBodyCode) {
  const Account acc = NewAccount();
  const std::vector<PathCase> cases = Cases(acc.id);
  std::set<std::string> listed;
  for (const PathCase& c : cases) listed.insert(c.path);
  std::set<std::string> served;
  for (const auto& route : Korvane::Server::Api::Routes()) served.insert(route.path);
  // Compares in both directions: a route added without a row fails here, and so does a row whose
  // route is gone. A path listed twice goes unnoticed, since sets drop duplicates.
  EXPECT_EQ(listed, served) << "the table lists every path served";

  // All rows with a login token share the one account, so no request may end that session. The
  // temporary token is asked for again at each send.
  auto send = [&](const PathCase& c, const std::string& text) {
    return c.temporary ? Send(c.path, text, "Bearer " + TempToken()) : Send(c.path, text, "Bearer " + acc.jwt);
  };
  auto expectMalformed = [&](const PathCase& c, const std::string& text, const std::string& what) {
    // The HTTP status stays 200 and the refusal is code 2 inside the envelope. These are
    // expectations and not assertions, so one bad field does not hide the rest, and the message
    // names the path and the change.
    const Answer a = send(c, text);
    EXPECT_EQ(a.http.status, 200) << c.path << " " << what;
    EXPECT_EQ(a.code(), 2) << c.path << " " << what << ": " << a.http.body;
  };
  // Accounts would go: their bodies have no fields to vary.
  const std::set<std::string> lastly = {"/deleteAccount", "/suspendAccount"};
  for (const PathCase& c : cases) {
    // A body that is no object at all.
    for (const char* text : {"[]", "\"x\"", "7", "null"}) expectMalformed(c, text, std::string("a body of ") + text);
    // The two account-ending paths still get the four bodies above. Those must be refused before
    // the account is touched, or the later rows and the final check would fail.
    if (!lastly.count(c.path)) {
      // Proves the pattern itself is accepted as well formed. Without this, a mistake in the table
      // would bring code 2 for each variation and the trials below would pass for the wrong
      // reason.
      const Answer ok = send(c, c.body.dump());
      EXPECT_EQ(ok.http.status, 200) << c.path << " (the well-formed body)";
      EXPECT_NE(ok.code(), 2) << c.path << " (the well-formed body): " << ok.http.body;
    }
    for (const Field& f : c.fields) {
      const Json::json_pointer at(f.pointer);
      for (const Json& wrong : WrongValues(f.kind)) {
        // A fresh copy per value, so no earlier change is carried along. For "/item/6_1" and the
        // text "7" the body sent is the row's own with {"6_1": "7"} as its item.
        Json body = c.body;
        body[at] = wrong;
        expectMalformed(c, body.dump(), std::string(f.pointer) + " = " + wrong.dump());
      }
      if (f.required) expectMalformed(c, Without(c.body, at).dump(), std::string(f.pointer) + " left out");
    }
  }
  // The server kept answering all along: the account still signs in and reads its data.
  EXPECT_EQ(Send("/checkJWT", "{}", "Bearer " + acc.jwt).code(), 0);
}

}  // namespace
