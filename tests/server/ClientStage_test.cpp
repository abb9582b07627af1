/*
 * Drives the stage screens as a player would, with a signed-in client and a test server behind
 * them: team editor, start panel, sweeps, team skill tree and catalog. A test opens a view through
 * ViewController, presses its buttons or calls their handlers, lets the requests settle, and
 * compares the view, the runtime user data and the server's rows. Client and server hold separate
 * copies of the account, so a test that prepares rank, stone or a clear record by hand has to
 * write both. The last test joins the screens into one road from the catalog through a battle and
 * back.
 */
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Data/DailyMissionRecord.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/CommonWidgets.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Stage/DisplayTeamView.h"
#include "Programme/ViewController/Character/CharacterLevelUp_View.h"
#include "Programme/ViewController/Character/Character_View.h"
#include "Programme/ViewController/Stage/StageCatalog_View.h"
#include "Programme/ViewController/Stage/StartGamePlay_View.h"
#include "Programme/ViewController/Stage/TeamSkillTree_View.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/RewardedAds.h"
#include "engine/ui/EventSystem.h"
#include "tests/server/SignedInClient.h"

namespace {

using namespace Korvane::Testing;
using Game::DisplayTeamView;
using Game::StartGamePlay_View;
using Game::TeamSkillTree_View;
using RavikCommon::ViewController;

class ClientStage : public SignedInClient {
 public:
  // The base class signs in first, because the user data and the inventory read here come from
  // that sign-in. PlayerPrefs are wiped so that a remembered team slot can't decide which team a
  // test opens.
  void SetUp() override {
    SignedInClient::SetUp();
    Game::RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
    Engine::PlayerPrefs::DeleteAll();
    // This is the runtime's own object and not a copy: tests change the client's side by writing
    // to it and see the server's answers in it.
    user_ = Game::RuntimeData::UserData();
    for (const auto& [id, c] : Game::RuntimeData::Inventory()->CharacterDict()) owned_.push_back(id);
    // The swap and picker tests need two different characters.
    ASSERT_GE(owned_.size(), 2u);
  }
  // The server's stored members of a team slot.
  std::map<std::string, std::string> StoredTeam(const std::string& slot) {
    Rows rows(accountFile());
    const auto found = rows.Query("SELECT team_set FROM accounts WHERE id = ?", acc_.id);
    // The parse runs with exceptions off, so broken text gives a discarded value that fails
    // is_object(). A missing account, a slot without a set and a set without members therefore all
    // end as an empty map.
    const Json sets = found.empty() ? Json() : Json::parse(found[0][0], nullptr, false);
    std::map<std::string, std::string> out;
    if (sets.is_object() && sets.contains(slot) && sets[slot].contains("member"))
      for (const auto& [place, id] : sets[slot]["member"].items())
        if (id.is_string()) out[place] = id.get<std::string>();
    return out;
  }
  // Writes the server's row and the client's copy together; with only one of them changed, the two
  // sides would reckon with different skill points.
  void SetRank(int rank) {
    Exec("UPDATE accounts SET rank = " + std::to_string(rank) + " WHERE id = '" + acc_.id + "'");
    user_->rank = rank;
  }
  template <class V>
  V* Open(int id, std::any param) {
    // The cast gives null when no view opened or when it is of another type, so callers assert the
    // result before they use it.
    auto* v = dynamic_cast<V*>(ViewController::ShowPopupView(id, std::move(param), false));
    Frames(2);
    return v;
  }
  // Closes the dialogs and a sweep's result pop-up; the panel stays.
  void CloseResult() {
    for (auto* d : OpenDialogs()) Press(d, 0);
    ViewController::ClosePopupView(RavikCommon::ViewIdentifier::GameVictory_View);
    Frames(30);
  }
  Data::UserDataPtr user_;
  std::vector<std::string> owned_;
};

TEST_F(ClientStage, TheTeamEditorMovesSwapsEmptiesAndSavesOnSwitch) {
  auto* team = RavikCommon::ResourcesController::Create<DisplayTeamView>("UI/StageCatalog/DisplayTeamView");
  ASSERT_TRUE(team);
  team->Setup();
  EXPECT_EQ(team->currTeamNumber, 0);
  const std::string a = owned_[0], b = owned_[1];
  using Members = std::map<std::string, std::string>;
  // Written straight into the set, so the first row below starts from one known member whatever
  // the account came with.
  team->currTeamSet->memberDict = {{"0", a}};
  // The rows build on each other, and each result is the start of the next. From {0:a}, adding b
  // to place 1 gives {0:a, 1:b}. Picking a for place 1 swaps the two, picking a for place 2 moves
  // it there, and picking it once more takes it out, which leaves {0:b}. Changing the order of the
  // rows breaks their expectations.
  struct Row {
    const char* name;
    std::string place, pick;
    Members after;
  } rows[] = {
      {"an empty place takes a new member", "1", b, {{"0", a}, {"1", b}}},
      {"an occupied place and a member from another place swap", "1", a, {{"0", b}, {"1", a}}},
      {"an empty place takes a member from another place, which empties", "2", a, {{"0", b}, {"2", a}}},
      {"the place's own member again empties it", "2", a, {{"0", b}}},
  };
  for (const Row& row : rows) {
    // ChangeTeamMember takes no place of its own; it works on the one selected here.
    team->currSelectingCharacterIndex = row.place;
    team->ChangeTeamMember(row.pick);
    EXPECT_EQ(team->GetCurrMembers(), row.after) << row.name;
    EXPECT_TRUE(team->isCurrTeamDirty) << row.name;
  }
  // Switching the slot saves the shown team first; the arrows wrap around.
  team->SwitchTeam(2);
  ASSERT_TRUE(Settle());
  // Slot 0 holds what the four rows left behind, although the view already shows slot 2.
  EXPECT_EQ(StoredTeam("0"), (Members{{"0", b}}));
  EXPECT_EQ(team->currTeamNumber, 2);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("TeamSlotID"), 2);
  EXPECT_FALSE(team->isCurrTeamDirty);
  // There are three slots, 0 to 2, so one step right from 2 lands on 0, and one step left from 0
  // lands on 2 again.
  team->rightArrowButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(team->currTeamNumber, 0);
  team->leftArrowButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(team->currTeamNumber, 2);

  // The template's toggles: one per slot, the shown one on; a tap on another switches to it.
  ASSERT_TRUE(team->switchTeamToggleGroup);
  ASSERT_EQ(team->switchTeamToggleGroup->toggleList.size(), 3u);
  // Reads the toggles afresh at each call, so one comparison shows both that the right one is on
  // and that the others are off.
  auto on = [&] {
    std::vector<bool> out;
    for (auto& t : team->switchTeamToggleGroup->toggleList) out.push_back(t->isOn);
    return out;
  };
  EXPECT_EQ(on(), (std::vector<bool>{false, false, true}));
  team->switchTeamToggleGroup->toggleList[1]->button->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(team->currTeamNumber, 1);
  EXPECT_EQ(on(), (std::vector<bool>{false, true, false}));
  team->rightArrowButton->InvokeClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(team->currTeamNumber, 2);
  EXPECT_EQ(on(), (std::vector<bool>{false, false, true}));

  // A slot without a set gets the one being edited, filled.
  user_->teamSetDict.erase("2");
  // The set was taken out of the user data behind the view's back, so the view has to be refreshed
  // before the edit. After the edit a set for slot 2 must be back in the dictionary, because a set
  // known to the view alone would not be part of the user's data.
  team->RefreshTeamSetData();
  team->currSelectingCharacterIndex = "0";
  team->ChangeTeamMember(a);
  ASSERT_TRUE(user_->teamSetDict.count("2"));
  EXPECT_EQ(user_->teamSetDict["2"]->memberDict, (Members{{"0", a}}));

  // A refused save keeps the slot and the team as they were.
  team->currTeamSet->memberDict["1"] = "11_424242";
  // The id was put into the set past the editor, and the server refuses a team that contains it.
  // The edit before it has already marked the team as changed, so the switch does try to save.
  team->SwitchTeam(0);
  ASSERT_TRUE(Settle());
  for (auto* d : OpenDialogs()) Press(d, 0);
  EXPECT_EQ(team->currTeamNumber, 2);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("TeamSlotID"), 2);
  EXPECT_TRUE(team->isCurrTeamDirty);
  // The refusal covers the whole team: the character at place 0 is an owned one and still isn't
  // stored.
  EXPECT_EQ(StoredTeam("2"), Members{});
  EXPECT_EQ(on(), (std::vector<bool>{false, false, true})) << "the old slot's toggle stays on";

  // A fixed team is never saved.
  auto* fixed = RavikCommon::ResourcesController::Create<DisplayTeamView>("UI/StageCatalog/DisplayTeamView");
  fixed->Setup({Game::RuntimeData::Inventory()->CharacterDict().at(a)}, {});
  // The flag is forced on, so that a skipped save can only come from the team being fixed and not
  // from there being nothing to save.
  fixed->isCurrTeamDirty = true;
  const size_t sent = SentPaths().size();
  bool closed = false;
  fixed->UpdateTeamSetAPI([&] { closed = true; });
  // The callback runs within the call even though nothing is sent; a caller that closes its screen
  // in it would otherwise wait forever.
  EXPECT_TRUE(closed);
  EXPECT_EQ(SentPaths().size(), sent);
  EXPECT_FALSE(fixed->lockCharacterIconObjects[0]->activeSelf());
}

// The member cards of the shipped editor: an owned member's card hides the "not owned" text,
// and a tap or a hold on the card's face reaches its place's button, in both modes; the tap opens
// the picker, whose owned cells hide the text too.
TEST_F(ClientStage, MemberCardsAreOwnedAndPassTheirTapsToTheirPlaces) {
  auto* team = RavikCommon::ResourcesController::Create<DisplayTeamView>("UI/StageCatalog/DisplayTeamView");
  ASSERT_TRUE(team);
  team->Setup();
  team->currTeamSet->memberDict = {{"0", owned_[0]}, {"1", owned_[1]}};
  team->RefreshTeamCharacter();
  // The lambda captures team by reference, so pointing team at another view later runs the same
  // checks on that view.
  auto expectCards = [&](const char* mode, size_t members) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(team->bottomCharacterIcons.size(), team->bottomCharacterIconBases.size());
    for (size_t i = 0; i < members; ++i) {
      Game::CharacterViewUnit* card = team->bottomCharacterIcons[i].get();
      // A failed assertion in here leaves only the lambda, not the test; it keeps the lines below
      // it from using a null card.
      ASSERT_TRUE(card && card->contentRoot && card->nameLabel) << i;
      EXPECT_TRUE(card->gameObject()->activeSelf()) << i;
      EXPECT_FALSE(card->nameLabel->gameObject()->activeSelf()) << "place " << i << " reads " << card->nameLabel->text();
      Engine::GameObject* face = card->contentRoot->gameObject();
      Engine::GameObject* place = team->bottomCharacterIconBases[i]->gameObject();
      // The search starts at the card's face and has to end at the place's own object. A card that
      // handled clicks or presses itself would be found first, and the place would never hear of
      // the tap.
      EXPECT_EQ(Engine::ExecuteEvents::GetEventHandler<Engine::IPointerClickHandler>(face), place) << i;
      EXPECT_EQ(Engine::ExecuteEvents::GetEventHandler<Engine::IPointerDownHandler>(face), place) << i;
    }
  };
  expectCards("normal", 2);

  // The tap goes to whichever object the event search finds from the face, and not straight to the
  // place's button, so the whole way of a real tap is covered.
  Engine::GameObject* handler =
      Engine::ExecuteEvents::GetEventHandler<Engine::IPointerClickHandler>(team->bottomCharacterIcons[0]->contentRoot->gameObject());
  ASSERT_TRUE(handler);
  handler->GetComponent<RavikCommon::ButtonEx>()->InvokeClick();
  Frames(3);
  // The place is remembered before the picker opens, because the pick that follows only names a
  // character.
  EXPECT_EQ(team->currSelectingCharacterIndex, "0");
  ASSERT_TRUE(ViewController::IsSubviewOpened(RavikCommon::ViewIdentifier::Character_PopupView));
  auto* picker =
      ViewController::GetPopupView<Game::Character_View>(RavikCommon::ViewIdentifier::Character_PopupView);
  ASSERT_TRUE(picker);
  // The picker form: owned characters only, each cell labelled with its name for its tap.
  EXPECT_FALSE(picker->param.showLockedCharacter);
  EXPECT_TRUE(picker->param.iconOnClickAction);
  EXPECT_EQ(picker->characterIconDict.size(), owned_.size()) << "owned characters only";
  for (const std::string& id : owned_) {
    auto cell = picker->characterIconDict.find(id);
    ASSERT_NE(cell, picker->characterIconDict.end()) << id;
    EXPECT_FALSE(cell->second->nameLabel->gameObject()->activeSelf()) << id << " reads " << cell->second->nameLabel->text();
    EXPECT_FALSE(cell->second->lockedCover->activeSelf()) << id;
  }
  // Picking the member of place 1 for place 0 swaps the two and closes the picker.
  picker->characterIconDict.at(owned_[1])->button->InvokeClick();
  Frames(60);
  EXPECT_EQ(team->GetCurrMembers(), (std::map<std::string, std::string>{{"0", owned_[1]}, {"1", owned_[0]}}));
  EXPECT_FALSE(ViewController::IsSubviewOpened(RavikCommon::ViewIdentifier::Character_PopupView));
  EXPECT_TRUE(team->isCurrTeamDirty);
  // A hold on a member opens that member's level-up screen.
  team->IconOnHoldHandle(1);
  Frames(3);
  auto* detail =
      ViewController::GetPopupView<Game::CharacterLevelUp_View>(RavikCommon::ViewIdentifier::CharacterLevelUp_View);
  ASSERT_TRUE(detail);
  ASSERT_TRUE(detail->param.characterServerData);
  // After the swap above, place 1 holds owned_[0]. The hold must follow the present members and
  // not the order they were set in at the start.
  EXPECT_EQ(detail->param.characterServerData->id, owned_[0]);
  EXPECT_FALSE(detail->param.lockUpgrade);
  ViewController::CloseSubview();
  Frames(30);

  auto* fixed = RavikCommon::ResourcesController::Create<DisplayTeamView>("UI/StageCatalog/DisplayTeamView");
  ASSERT_TRUE(fixed);
  const auto dict = Game::RuntimeData::Inventory()->CharacterDict();
  fixed->Setup({dict.at(owned_[0]), dict.at(owned_[1])}, {});
  // The capture by reference now makes expectCards look at the fixed team.
  team = fixed;
  expectCards("fixed", 2);
}

TEST_F(ClientStage, StartPanelChecksStaminaStartsOnceAndSavesTheTeamOnClose) {
  Data::TheaterDataPtr theater;
  // The shared pointer is copied out of the answer's table. An id the table lacks leaves it null,
  // which the assertion after this catches.
  Send<API::API_TheaterList>([&](const API::API_TheaterList::Table& t) { t.TryGetValue("Sewer_1", theater); }, [] {});
  ASSERT_TRUE(theater);
  StartGamePlay_View::Param param;
  param.theaterData = theater;
  auto* panel = Open<StartGamePlay_View>(RavikCommon::ViewIdentifier::StartGamePlay_View, param);
  ASSERT_TRUE(panel);
  // Its modifiers: one line each.
  EXPECT_TRUE(panel->enemyBuffPanelCanvasGroup->gameObject()->activeSelf());
  EXPECT_FALSE(panel->enemyBuffLabel->text().empty());
  // Sewer_1 yields a single line here, so a line break would mean an extra or a broken entry.
  EXPECT_EQ(panel->enemyBuffLabel->text().find('\n'), std::string::npos);
  // The attempts below lift one obstacle at a time: first an empty team, then a full enough team
  // with too little stamina, then neither.
  panel->displayTeamView->currTeamSet->memberDict.clear();

  // Counts in the server's table, so a battle the client merely believes in doesn't show. The rows
  // are opened anew for each count.
  auto battles = [&] { return Rows(accountFile()).Int("SELECT COUNT(*) FROM battles WHERE account_id = ?", acc_.id); };
  const int before = battles();
  // No member: a message and nothing sent.
  panel->StartButtonOnClickHandle();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(battles(), before);
  panel->displayTeamView->currTeamSet->memberDict = {{"0", owned_[0]}};
  panel->displayTeamView->isCurrTeamDirty = true;
  // Too little stamina: the recovery dialog.
  const int stamina = user_->stamina;
  // Stamina is stored in units of recovery time, staminaRecoverSecond of them to one shown point.
  // Sewer_1 costs 8 points, so 7 is the largest whole number that must still be refused.
  user_->stamina = 7 * Game::RuntimeData::Setting()->staminaRecoverSecond;
  user_->lastStaminaTime = 4102444800;  // no recovery while the check runs
  panel->StartButtonOnClickHandle();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(battles(), before);
  EXPECT_FALSE(OpenDialogs().empty());
  for (auto* d : OpenDialogs()) d->Kill();
  user_->stamina = stamina;
  // Two presses in one frame start one battle.
  Engine::PlayerPrefs::SetInt("StartBattle", 1);
  panel->StartButtonOnClickHandle();
  panel->StartButtonOnClickHandle();
  // The flag is up as soon as the press returns, before the server has answered. That gap is when
  // a second press could start another battle.
  EXPECT_TRUE(panel->Starting());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(battles(), before + 1);
  // One step from 1 to 2: the second press wasn't counted on the device either.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("StartBattle"), 2);
}

TEST_F(ClientStage, ClosingThePanelWaitsForTheTeamSave) {
  Data::TheaterDataPtr theater;
  Send<API::API_TheaterList>([&](const API::API_TheaterList::Table& t) { t.TryGetValue("Sewer_1", theater); }, [] {});
  StartGamePlay_View::Param param;
  param.theaterData = theater;
  auto* panel = Open<StartGamePlay_View>(RavikCommon::ViewIdentifier::StartGamePlay_View, param);
  ASSERT_TRUE(panel);
  panel->displayTeamView->currTeamSet->memberDict = {{"0", owned_[0]}};
  panel->displayTeamView->currSelectingCharacterIndex = "1";
  // The edit goes through the editor and not into the dictionary as above, because this is what
  // marks the team as changed and gives the closing something to save.
  panel->displayTeamView->ChangeTeamMember(owned_[1]);
  const auto members = panel->displayTeamView->GetCurrMembers();
  ASSERT_EQ(members.count("1"), 1u);
  bool closed = false;
  panel->PreDismiss([&] { closed = true; });
  // The save has only been sent at this point. Were the callback run already, the panel could be
  // gone before the answer arrives; after settling, both the callback and the stored member must
  // be there.
  EXPECT_FALSE(closed);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(closed);
  EXPECT_EQ(StoredTeam("0").at("1"), owned_[1]);
}

TEST_F(ClientStage, SweepNumbersAndTheDailyRoad) {
  // The result is stamina divided by cost, rounded down and held at 10. So 25 at cost 10 gives 2,
  // 9 gives 0, and 500 gives 50, which is cut to 10. A cost of 0 gives the full 10 instead of a
  // division by zero.
  struct Max {
    int stamina, cost, max;
  } maxima[] = {{10, 10, 1}, {25, 10, 2}, {9, 10, 0}, {50, 0, 10}, {500, 10, 10}};
  for (const Max& m : maxima)
    EXPECT_EQ(StartGamePlay_View::SweepMaximum(m.stamina, m.cost), m.max) << m.stamina << "/" << m.cost;
  // The arguments are count, stamina and cost. Two sweeps at 10 use 20 and leave 25 - 20 = 5.
  EXPECT_EQ(StartGamePlay_View::GetUseStaminaStr(1, 25, 10), "Use 10 stamina? (25 → 15)");
  EXPECT_EQ(StartGamePlay_View::GetUseStaminaStr(2, 25, 10), "Use 20 stamina? (25 → 5)");

  Data::TheaterDataPtr daily, sewer;
  Send<API::API_TheaterList>([&](const API::API_TheaterList::Table& t) {
    t.TryGetValue("Daily_Ember", daily);
    t.TryGetValue("Sewer_1", sewer);
  }, [] {});
  ASSERT_TRUE(daily && sewer);
  // A normal sweep of a theater never cleared: refused before anything is sent.
  StartGamePlay_View::Param p;
  p.theaterData = sewer;
  auto* panel = Open<StartGamePlay_View>(RavikCommon::ViewIdentifier::StartGamePlay_View, p);
  ASSERT_TRUE(panel);
  const size_t sent = SentPaths().size();
  panel->SweepButtonOnClickHandle_Normal();
  EXPECT_EQ(SentPaths().size(), sent);

  // The daily sweep without a video goes at once and spends one daily battle.
  Exec("INSERT INTO daily_records(account_id, theater_id, score, grade) VALUES('" + acc_.id + "', 'Daily_Ember', 900, 2)");
  // The client gets the same score and grade as the row just written, so both sides agree that the
  // daily theater has been played and may be swept.
  auto record = std::make_shared<Data::DailyMissionRecord>();
  record->score = 900;
  record->grade = 2;
  user_->dailyMissionRecordDict["Daily_Ember"] = record;
  p.theaterData = daily;
  auto* dailyPanel = Open<StartGamePlay_View>(RavikCommon::ViewIdentifier::StartGamePlay_View, p);
  ASSERT_TRUE(dailyPanel);
  // With a video on offer the handler would open a dialog first. Without one the request goes out
  // directly, and this is the road wanted here.
  Engine::RewardedAds::SetAvailable(false);
  const int left = user_->dailyMissionJoinCount;
  const int stamina = user_->stamina;
  dailyPanel->SweepButtonOnClickHandle_Daily();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(user_->dailyMissionJoinCount, left - 1);
  // The price is 4 shown points, turned into the stored unit before it is compared.
  EXPECT_EQ(stamina - user_->stamina, 4 * Game::RuntimeData::Setting()->staminaRecoverSecond);
  // The exact changes above are read from the client; this one makes sure that the server came to
  // the same balances.
  ExpectBalancesMatch("after the daily sweep");
  // No daily battles left: a message, nothing sent.
  user_->dailyMissionJoinCount = 0;
  // Counted again here, since the sweep just made has added to the list.
  const size_t now = SentPaths().size();
  dailyPanel->SweepButtonOnClickHandle_Daily();
  EXPECT_EQ(SentPaths().size(), now);
}

// The normal sweep's dialog: its slider reaches floor(stamina / cost), each move rewrites the
// content, and "UI/OK" sweeps the chosen count; "UI/Cancel" sends nothing.
TEST_F(ClientStage, SweepSliderDialogSweepsTheChosenCount) {
  Data::TheaterDataPtr sewer;
  Send<API::API_TheaterList>([&](const API::API_TheaterList::Table& t) { t.TryGetValue("Sewer_1", sewer); }, [] {});
  ASSERT_TRUE(sewer);
  // The texts and numbers below are all worked out from a cost of 8, so a change in the stage data
  // stops the test here with a clear reason.
  ASSERT_EQ(sewer->stamina, 8);
  Exec("INSERT INTO theater_records(account_id, theater_id, ratings, completed_count, best_progress) VALUES('" + acc_.id +
       "', 'Sewer_1', '[\"1\",\"2\"]', 1, 1)");
  auto record = std::make_shared<Data::TheaterClearRecordData>();
  // The client's half of the clear record, with the same ratings as the server's row. The client
  // refuses a normal sweep of a stage it has no record for, and then no dialog would open.
  record->ratingRecord = {"1", "2"};
  user_->theaterClearRecordDict["Sewer_1"] = record;
  StartGamePlay_View::Param p;
  p.theaterData = sewer;
  auto* panel = Open<StartGamePlay_View>(RavikCommon::ViewIdentifier::StartGamePlay_View, p);
  ASSERT_TRUE(panel);
  const int rs = Game::RuntimeData::Setting()->staminaRecoverSecond;
  const auto sweeps = [&] {
    const auto paths = SentPaths();
    return std::count(paths.begin(), paths.end(), "/sweepTheater");
  };
  const auto serverStamina = [&] { return Rows(accountFile()).Int("SELECT stamina FROM accounts WHERE id = ?", acc_.id); };
  const auto lastTime = user_->lastStaminaTime;
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "OK" : "Cancel");
    // 25 shown points in stored units. Both passes start from this value, so the button pressed is
    // the only difference between them.
    user_->stamina = 25 * rs;
    user_->lastStaminaTime = 4102444800;  // no recovery while the dialog opens
    const auto before = sweeps();
    panel->SweepButtonOnClickHandle_Normal();
    auto dialogs = OpenDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->titleText->text(), T("UI/Sweep"));
    EXPECT_EQ(Text(dialogs[0]), "Use 8 stamina? (25 → 17)");
    auto* slider = dialogs[0]->gameObject()->GetComponentInChildren<Game::ItemAmountSlider>();
    ASSERT_TRUE(slider && slider->slider);
    // floor(25 / 8) is 3, with one point left over.
    EXPECT_EQ(slider->slider->maxValue, 3.0f);
    slider->AddAmount(1);
    EXPECT_EQ(Text(dialogs[0]), "Use 16 stamina? (25 → 9)");
    slider->SetMaxAmount();
    EXPECT_EQ(Text(dialogs[0]), "Use 24 stamina? (25 → 1)");
    // The slider went from 1 to 2, up to the maximum of 3, and now back to 2. The count that is
    // sent thus differs from both the opening value and the maximum, and a sweep using either of
    // those would be noticed.
    slider->AddAmount(-1);
    // The far-off time was needed only while the dialog worked out its numbers; the sweep itself
    // runs with the account's real one.
    user_->lastStaminaTime = lastTime;
    // Measured on the server, because the client's stamina was set by hand and doesn't show the
    // true balance before the sweep.
    const std::int64_t stamina = serverStamina();
    Press(dialogs[0], confirm ? 1 : 0);
    ASSERT_TRUE(Settle());
    CloseResult();
    EXPECT_EQ(sweeps() - before, confirm ? 1 : 0);
    if (confirm) {
      EXPECT_EQ(stamina - serverStamina(), 16 * rs) << "two sweeps of 8";
      ExpectBalancesMatch("after the sweep");
    }
  }
}

// The daily sweep with a video: a dialog offers it; a cancel or a skipped video sends nothing,
// a watched one sweeps once.
TEST_F(ClientStage, DailySweepAdRoad) {
  Data::TheaterDataPtr daily;
  Send<API::API_TheaterList>([&](const API::API_TheaterList::Table& t) { t.TryGetValue("Daily_Ember", daily); }, [] {});
  ASSERT_TRUE(daily);
  Exec("INSERT INTO daily_records(account_id, theater_id, score, grade) VALUES('" + acc_.id + "', 'Daily_Ember', 900, 2)");
  auto record = std::make_shared<Data::DailyMissionRecord>();
  record->score = 900;
  record->grade = 2;
  user_->dailyMissionRecordDict["Daily_Ember"] = record;
  StartGamePlay_View::Param p;
  p.theaterData = daily;
  auto* panel = Open<StartGamePlay_View>(RavikCommon::ViewIdentifier::StartGamePlay_View, p);
  ASSERT_TRUE(panel);
  const auto sweeps = [&] {
    const auto paths = SentPaths();
    return std::count(paths.begin(), paths.end(), "/sweepTheater");
  };
  // The cancelled row scripts a watched video on purpose: if the cancel were ignored, the video
  // would count as watched and a sweep would follow, so a result of 0 can only come from the
  // button.
  struct Row {
    const char* name;
    int button;  // 0 "UI/Cancel", 1 "UI/OK"
    std::optional<Engine::RewardedAds::Outcome> video;
    int swept;
  } rows[] = {
      {"the video skipped", 1, Engine::RewardedAds::Outcome::Skipped, 0},
      {"the video watched", 1, Engine::RewardedAds::Outcome::Watched, 1},
      {"cancelled", 0, Engine::RewardedAds::Outcome::Watched, 0},
  };
  Engine::RewardedAds::Reset();
  Game::AdvertisementManager::Init(nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The outcome has to be in place before the dialog's button is pressed, since that press
    // starts the video.
    if (row.video) Engine::RewardedAds::Script(*row.video);
    const auto before = sweeps();
    const int left = user_->dailyMissionJoinCount;
    panel->SweepButtonOnClickHandle_Daily();
    auto dialogs = OpenDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->titleText->text(), T("UI/Sweep"));
    EXPECT_EQ(Text(dialogs[0]), T("Dialog/WatchAdToSweep"));
    EXPECT_EQ(sweeps(), before) << "nothing before the video";
    Press(dialogs[0], row.button);
    ASSERT_TRUE(Settle());
    CloseResult();
    EXPECT_EQ(sweeps() - before, row.swept);
    // A daily battle is spent exactly when a sweep was sent, so a skipped video costs the player
    // nothing.
    EXPECT_EQ(left - user_->dailyMissionJoinCount, row.swept);
    // A skipped video has still been shown, so both "UI/OK" rows check the placement. The
    // cancelled row shows none of its own.
    if (row.button == 1) EXPECT_EQ(Engine::RewardedAds::ShownPlacements().back(), "DefaultRewardVideo");
    ExpectBalancesMatch(row.name);
  }
  // The ad service is shared by the whole process, and the cancelled row leaves its scripted video
  // unplayed. Without the reset a later test could start with it.
  Engine::RewardedAds::Reset();
}

// The confirm panel names every shipped node by its own term and fills its sentence: no term
// of the tree reads as an unfilled buff sentence.
TEST_F(ClientStage, SkillTreeConfirmPanelTextsOfTheShippedNodes) {
  SetRank(5);
  TeamSkillTree_View::Param param{user_->teamSetDict["0"]};
  auto* view = Open<TeamSkillTree_View>(RavikCommon::ViewIdentifier::TeamSkillTree_View, param);
  ASSERT_TRUE(view && view->skillTree && view->saveButton);
  // The filled-in value with its colour tag. The spaces around the 5 lie inside the tag and are
  // part of the expected text.
  const std::string hi = "<color=#FFAA00> 5 </color>";
  // Number 6 is left out because the tree has no cell for it, and FindUnit below needs one for
  // each row.
  struct Row {
    int id;
    const char* name;
    std::string content;
  } rows[] = {
      {1, "Vitality", "Team HP up by" + hi},     {2, "Edge", "Team attack up by" + hi},
      {3, "Bulwark", "Team defence up by" + hi}, {4, "Rally", "Team HP and attack up by" + hi},
      {5, "Haste", "Team attack up by" + hi},    {7, "Ward", "Team HP and defence up by" + hi},
  };
  for (const Row& row : rows) {
    view->saveButton->UpdateContent(row.id, *view->skillTree);
    EXPECT_EQ(view->saveButton->nameLabel->text(), row.name) << row.id;
    EXPECT_EQ(view->saveButton->contentLabel->text(), row.content) << row.id;
    auto* unit = view->FindUnit(row.id);
    ASSERT_TRUE(unit) << row.id;
    // A placeholder that was never filled would still show its opening brace.
    EXPECT_EQ(unit->contentLabel->text().find('{'), std::string::npos) << unit->contentLabel->text();
  }
  // Haste's sub-skill is a buff: its sentence comes filled from the buff's formula.
  view->saveButton->UpdateSpecialContent(5, *view->skillTree);
  EXPECT_EQ(view->saveButton->contentLabel->text().find('{'), std::string::npos) << view->saveButton->contentLabel->text();
}

TEST_F(ClientStage, SkillTreeTapsQueueConfirmAndResetThroughTheServer) {
  SetRank(5);
  Exec("UPDATE accounts SET stone = 50 WHERE id = '" + acc_.id + "'");
  user_->stone = 50;
  ASSERT_TRUE(user_->teamSetDict.count("0"));
  TeamSkillTree_View::Param param{user_->teamSetDict["0"]};
  auto* view = Open<TeamSkillTree_View>(RavikCommon::ViewIdentifier::TeamSkillTree_View, param);
  ASSERT_TRUE(view);
  // Rows with requiredLv 0 and sub-skill rows have no cell; numbers count table rows.
  std::vector<int> ids;
  // The cells are found by their number in the table, which has gaps, so they can't be counted
  // through from 1.
  for (auto& [id, unit] : view->unitDict) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 7}));
  EXPECT_EQ(view->FindUnit(7)->requriedLevelLabel->text(), "7");
  EXPECT_TRUE(view->FindUnit(5)->specialUnitRoot->activeSelf());
  // Rank 5 with nothing bought yet gives 5 points to spend.
  EXPECT_EQ(view->availablePoint, 5);

  auto* vigor = view->FindUnit(1);
  auto* edge = view->FindUnit(2);
  auto* rally = view->FindUnit(4);
  EXPECT_TRUE(vigor->DotShown());
  // A tap on a locked node opens the panel without its button and keeps the open node.
  view->UnitOnClick(vigor);
  // The first tap on an open node does two things: it selects the node and queues one level of it.
  EXPECT_EQ(view->currAddingPoint, (std::vector<int>{1}));
  view->UnitOnClick(edge);
  EXPECT_TRUE(view->saveButton->IsOpen());
  EXPECT_FALSE(view->saveButton->ConfirmShown());
  EXPECT_EQ(view->currUnit, vigor);
  // ...so the open node's second tap drops the queue.
  view->UnitOnClick(vigor);
  EXPECT_TRUE(view->currAddingPoint.empty());
  EXPECT_FALSE(view->saveButton->IsOpen());

  // Two nodes and an added level, up to the points the rank gives, then no more.
  SetRank(3);
  view->RefreshView();
  // The points are the rank less the levels the team already has: 3 at rank 3 with an empty tree,
  // 0 once three levels are saved, and 3 again after the reset.
  EXPECT_EQ(view->availablePoint, 3);
  view->UnitOnClick(rally);
  view->UnitOnClick(vigor);
  EXPECT_TRUE(view->saveButton->ConfirmShown());
  // The two taps have queued one level each, 4 and then 1. This press adds a second level of node
  // 1 and uses up the third point. The next press finds no point left and changes nothing, so the
  // queue stays at {4, 1, 1}.
  view->AddPointButtonOnClick();
  view->AddPointButtonOnClick();
  EXPECT_EQ(view->currAddingPoint, (std::vector<int>{4, 1, 1}));
  // The 100 on the label is not the price of the whole queue: saving all three levels takes 350
  // gold, as checked below.
  EXPECT_EQ(view->saveButton->costLabel->text(),
            "<sprite name=\"gold\"><color=#FFFFFF>" + std::to_string(user_->gold) + "</color>/100");
  const int gold = user_->gold;
  view->SaveButtonOnClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(gold - user_->gold, 350);
  EXPECT_EQ(user_->teamSetDict["0"]->skillTreeIDList, (std::vector<int>{4, 1, 1}));
  // The view must hold the same set object as the user data once the answer is in. With an older
  // one it would go on showing and editing a list that is no longer the team's.
  EXPECT_EQ(view->param.teamSet, user_->teamSetDict["0"]);
  EXPECT_EQ(view->availablePoint, 0);
  EXPECT_TRUE(rally->BoughtShown());
  EXPECT_FALSE(view->saveButton->IsOpen());
  ExpectBalancesMatch("after the skill tree save");

  // With no points left a pickable tap queues nothing.
  view->UnitOnClick(vigor);
  // The queue is the thing to check, as the tap itself is still allowed: the panel may open, but
  // it must not offer the confirm button.
  EXPECT_TRUE(view->currAddingPoint.empty());
  EXPECT_FALSE(view->saveButton->ConfirmShown());
  view->RefreshView();

  // The stone reset costs the setting both sides read: short of it, nothing is sent.
  ASSERT_EQ(Game::RuntimeData::Setting()->teamSkillTreeResetCost_Stone, 20);
  // Without a video the stone button is the only road to a reset, so the stone balance alone
  // decides the outcome.
  Engine::RewardedAds::SetAvailable(false);
  // 19 is one short of the cost of 20. Both sides get the same value, so the client can tell by
  // itself that it won't do, and no request is expected.
  Exec("UPDATE accounts SET stone = 19 WHERE id = '" + acc_.id + "'");
  user_->stone = 19;
  const size_t sent = SentPaths().size();
  view->ResetButtonOnClick();
  auto shortOf = OpenDialogs();
  ASSERT_EQ(shortOf.size(), 1u);
  auto* shortPair = shortOf[0]->gameObject()->GetComponentInChildren<Game::AdOrStoneButton>();
  ASSERT_TRUE(shortPair);
  shortPair->stoneButton->button->InvokeClick();
  Frames(2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SentPaths().size(), sent);
  EXPECT_EQ(user_->teamSetDict["0"]->skillTreeIDList, (std::vector<int>{4, 1, 1}));
  for (auto* d : OpenDialogs()) Press(d, 0);
  Exec("UPDATE accounts SET stone = 50 WHERE id = '" + acc_.id + "'");
  user_->stone = 50;
  // The stone reset: the server's empty list.
  view->ResetButtonOnClick();
  auto dialogs = OpenDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  auto* pair = dialogs[0]->gameObject()->GetComponentInChildren<Game::AdOrStoneButton>();
  ASSERT_TRUE(pair);
  pair->stoneButton->button->InvokeClick();
  Frames(2);
  for (auto* d : OpenDialogs())
    if (d != dialogs[0]) Press(d, static_cast<int>(d->buttonList.size()) - 1);  // a confirmation, when asked
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(user_->teamSetDict["0"]->skillTreeIDList.empty());
  // 50 less the cost of 20.
  EXPECT_EQ(user_->stone, 30);
  // All three levels come back as free points, since the rank is still 3.
  EXPECT_EQ(view->availablePoint, 3);
  ExpectBalancesMatch("after the reset");
}

TEST_F(ClientStage, ScrollFormulaAndASingleShowCompletion) {
  // The rows fit 1 - (T - T2 + h / 2) / (H - V), held between 0 and 1. The first gives 1 - (500 +
  // 100) / 1000 = 0.4. The third comes to -1 and is held at 0, and the last comes to 1.05 and is
  // held at 1. Where H is smaller than V, as in the fourth, the result is 0.
  struct Row {
    float T, H, T2, h, V, position;
  } rows[] = {
      {0, 2000, -500, 200, 1000, 0.4f},
      {0, 2000, 0, 200, 1000, 0.9f},
      {0, 2000, -1900, 200, 1000, 0.0f},
      {0, 500, -100, 100, 1000, 0.0f},
      {100, 2000, 200, 100, 1000, 1.0f},
  };
  for (const Row& r : rows)
    EXPECT_FLOAT_EQ(TeamSkillTree_View::ScrollPositionFor(r.T, r.H, r.T2, r.h, r.V), r.position) << r.T2;
  TeamSkillTree_View::Param param{user_->teamSetDict["0"]};
  auto* view = Open<TeamSkillTree_View>(RavikCommon::ViewIdentifier::TeamSkillTree_View, param);
  ASSERT_TRUE(view);
  int completions = 0;
  // The view has already been opened once, so this is a further show of a live view. Its callback
  // has to run once, neither lost nor repeated over the frames that follow, and no node may end up
  // selected.
  view->Show([&] { ++completions; });
  Frames(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(view->currUnit, nullptr);
}

}  // namespace

namespace {

// The main road without the fight itself: the catalog as home opens it, a stage, the start
// panel, "/enterBattle", the victory report of that battle, and the catalog again.
TEST_F(ClientStage, FromTheCatalogThroughAStartAndAVictoryBackToTheCatalog) {
  // Asks the server anew at each call, so the catalog built after the battle doesn't work from the
  // first list. Send has handled the answer by the time it returns, which is why param can be
  // handed back right away.
  auto theaterList = [&] {
    Game::StageCatalog_View::Param param;
    Send<API::API_TheaterList>([&](const API::API_TheaterList::Table& t) {
      for (const auto& [id, theater] : t) param.dataList.push_back(theater);
    }, [] {});
    return param;
  };
  // Looks the view up each time instead of keeping a pointer, because the catalog is closed and
  // built again on the way; null means that it isn't open.
  auto catalog = [] {
    return ViewController::GetPopupView<Game::StageCatalog_View>(RavikCommon::ViewIdentifier::StageCatalog_View);
  };
  ViewController::ShowSubview(RavikCommon::ViewIdentifier::StageCatalog_View, theaterList(), false);
  Frames(2);
  Game::StageCatalog_View* view = catalog();
  ASSERT_TRUE(view);
  // Every root card reads a name, the home chapters' root too, never a raw path.
  ASSERT_TRUE(view->folderNodeDict.count("Main/"));
  EXPECT_EQ(view->folderNodeDict.at("Main/")->nameLabel->text(), "Home Chapters");
  // A name equal to the path, or one ending in a slash, means that the folder's title was not
  // found and the path shows through.
  for (auto* root : view->stageCatalogRootList) {
    const std::string name = root->nameLabel->text();
    EXPECT_TRUE(!name.empty() && name != root->path && name.back() != '/') << root->path << " reads " << name;
  }
  // The folder is chosen first, because the card for Sewer_1 is looked up among the units the
  // catalog then shows.
  view->OnFolderSelected("Normal/Sewerage/");
  EXPECT_TRUE(view->folderNodeDict.at("Normal/Sewerage/")->NewIconShown());
  Game::StageCatalogUnit* card = nullptr;
  for (auto* c : view->unitList)
    if (c->data->id == "Sewer_1") card = c;
  ASSERT_TRUE(card);
  card->button->InvokeClick();
  Frames(3);
  ASSERT_TRUE(ViewController::IsSubviewOpened(RavikCommon::ViewIdentifier::StartGamePlay_View));
  auto* panel = ViewController::GetPopupView<StartGamePlay_View>(RavikCommon::ViewIdentifier::StartGamePlay_View);
  ASSERT_TRUE(panel);
  panel->displayTeamView->currTeamSet->memberDict = {{"0", owned_[0]}};
  // A changed team: the start closes the catalog and the panel, and the panel's closing waits for
  // the team's save, by which time the catalog and its card are gone.
  panel->displayTeamView->currSelectingCharacterIndex = "1";
  panel->displayTeamView->ChangeTeamMember(owned_[1]);
  panel->startGameButton->InvokeClick();
  // Two requests are under way here, the team's save and the start of the battle. The checks on
  // the place, the closed views and the stored team hold only once both are done.
  ASSERT_TRUE(Settle());
  Frames(30);
  EXPECT_EQ(GameFlow::CurrentPlace(), GameFlow::Place::Battle);
  EXPECT_FALSE(catalog());
  EXPECT_FALSE(ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier::StartGamePlay_View));
  EXPECT_EQ(StoredTeam("0"), (std::map<std::string, std::string>{{"0", owned_[0]}, {"1", owned_[1]}}));
  Rows rows(accountFile());
  // The newest battle comes first. Its id is needed for the report below, which has to name the
  // battle the server issued.
  const auto battle = rows.Query("SELECT battle_id, theater_id FROM battles WHERE account_id = ? ORDER BY issued DESC", acc_.id);
  ASSERT_FALSE(battle.empty());
  EXPECT_EQ(battle[0][1], "Sewer_1");

  // Moves the test's clock on by the length of a battle; otherwise the report would carry the same
  // time as the start.
  now_ += kBattleSeconds;
  std::shared_ptr<Data::GamePlayResultData> result;
  Send<API::API_BattleReport>(Record("Sewer_1", battle[0][0], 3), [&](auto r) { result = r; });
  ASSERT_TRUE(result);
  // The clear record reaches the client with the report, and it is what takes the "new" mark off
  // the stage below.
  EXPECT_TRUE(user_->theaterClearRecordDict.count("Sewer_1"));

  // Back in the menus the catalog is built again: the cleared stage is no longer new, and its
  // folder holds only a "Long" stage besides, so it loses its mark too.
  ViewController::CloseAllSubview();
  Frames(30);
  // A full rebuild from a fresh list, so the marks are worked out from the new record and not
  // carried over from the first catalog.
  ViewController::ShowSubview(RavikCommon::ViewIdentifier::StageCatalog_View, theaterList(), false);
  Frames(2);
  // The pointer from before the battle belongs to a catalog that has since been closed, so it is
  // fetched again before any use.
  view = catalog();
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->folderNodeDict.at("Normal/Sewerage/")->NewIconShown());
  EXPECT_TRUE(view->folderNodeDict.at("Normal/")->NewIconShown());  // the factory stage is still new
  for (auto* c : view->unitList)
    if (c->data->id == "Sewer_1") EXPECT_FALSE(c->newIconObject->activeSelf());
}

}  // namespace
