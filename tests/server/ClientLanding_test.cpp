#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/ViewController/Landing/AccountPopups.h"
#include "Programme/ViewController/Landing/Landing_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/services/Analytics.h"
#include "engine/services/Social.h"
#include "tests/server/ClientFixture.h"

namespace {

using namespace Korvane::Testing;
using Game::GameFlow;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

class ClientLanding : public ClientTest {
 public:
  void SetUp() override {
    ClientTest::SetUp();
    Engine::Analytics::Initialize({.writeFile = false});
    Engine::Social::Initialize();
  }
};

int DesignEvents(const std::string& id) {
  int n = 0;
  for (const auto& e : Engine::Analytics::RecordedEvents()) n += e.eventId == id;
  return n;
}

TEST_F(ClientLanding, TapsOnAFreshDeviceSignInOnceAndReportTheFirstStartOnce) {
  ViewController::Show(ViewIdentifier::Landing_View, {}, true, false);
  auto* view = ViewController::GetCurrentView<Game::Landing_View>();
  ASSERT_TRUE(view);
  Frames(2);
  ASSERT_TRUE(view->screenButton->interactable);
  // The e-mail pop-up is open: a tap on the landing closes it as it starts the sign-in.
  view->emailLoginButton->InvokeClick();
  Frames(2);
  ASSERT_TRUE(ViewController::IsPopupViewExist(ViewIdentifier::LoginEmail_View));

  // Three taps while the first sign-in is under way: one registration, one sign-in.
  for (int i = 0; i < 3; ++i) view->OnStart();
  EXPECT_TRUE(Game::LoginManager::IsLoginInProgress());
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SentPaths(), (std::vector<std::string>{"/register", "/loginGuess"}));
  EXPECT_FALSE(Game::LoginManager::IsLoginInProgress());
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::LoginEmail_View));
  EXPECT_EQ(DesignEvents("Landing_FirstStart"), 1);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt(Game::Landing_View::kFirstStartKey), 1);
  int pressed = 0;
  for (const auto& e : Engine::Social::RecordedEvents())
    if (e.value("event", "") == "PressedStart") {
      ++pressed;
      EXPECT_TRUE(e["parameters"]["timeStamp"].is_number_integer());
    }
  EXPECT_EQ(pressed, 3);

  // After a restart the next tap signs in again, and the first start is not reported again.
  GameFlow::Restart();
  Frames(2);
  auto* again = ViewController::GetCurrentView<Game::Landing_View>();  // the restart's own landing
  ASSERT_TRUE(again);
  again->OnStart();
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SentPaths().at(2), "/loginGuess");
  EXPECT_EQ(DesignEvents("Landing_FirstStart"), 1);
}

TEST_F(ClientLanding, EmailSignInAndTheForgottenPasswordGoToTheServerWithSpacesRemoved) {
  const Account acc = NewAccount();
  ASSERT_EQ(Authed("/bindEmail", acc.jwt, {{"email", "mail@example.com"}, {"pwd", "pw-123"}}).code(), 0);
  auto* login = dynamic_cast<Game::LoginEmail_View*>(ViewController::ShowPopupView(ViewIdentifier::LoginEmail_View, {}, false));
  ASSERT_TRUE(login);
  Frames(1);
  login->emailField->SetText(" mail@exa mple.com");
  login->forgetPwdButton->InvokeClick();
  ASSERT_TRUE(Settle());
  ASSERT_EQ(OpenDialogs().size(), 1u);
  EXPECT_EQ(Text(OpenDialogs()[0]), T("ServerErrorMessage/EmailSentNoti"));
  Press(OpenDialogs()[0], 0);

  login->emailField->SetText("mail@example.com ");
  login->emailPwdField->SetText("pw-1 23");
  Engine::Ref<Game::LoginEmail_View> ref(login);
  login->okButton->InvokeClick();
  ASSERT_TRUE(Pump([] { return GameFlow::CurrentPlace() != GameFlow::Place::Landing; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Game::RuntimeData::UserData()->id, acc.id);
  Frames(30);
  EXPECT_FALSE(ref);  // closed on success
  EXPECT_EQ(SentPaths(), (std::vector<std::string>{"/forgetPassword", "/loginEmail"}));
}

// The name registration pop-up (no screen opens it; the landing registers without a name): OK
// registers the typed name without its spaces at the server, stores the new account on the
// device, hands it to the caller and closes; Cancel closes without a request.
TEST_F(ClientLanding, TheNameRegistrationRegistersTheNameWithoutSpacesAndCancelSendsNothing) {
  auto open = [](std::function<void(Data::UserDataPtr)> onSuccess) {
    auto* v = dynamic_cast<Game::Register_View*>(ViewController::ShowPopupView(
        ViewIdentifier::Register_View, Game::Register_View::Param{std::move(onSuccess)}, false));
    EXPECT_TRUE(v);
    return v;
  };
  Game::Register_View* cancelled = open([](Data::UserDataPtr) { ADD_FAILURE() << "cancelled"; });
  ASSERT_TRUE(cancelled);
  Frames(1);
  EXPECT_EQ(cancelled->cancelButton->Label()->text(), "Cancel");
  cancelled->cancelButton->InvokeClick();
  Frames(30);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::Register_View));
  EXPECT_TRUE(SentPaths().empty());

  Data::UserDataPtr registered;
  Game::Register_View* v = open([&registered](Data::UserDataPtr user) { registered = std::move(user); });
  ASSERT_TRUE(v);
  Frames(1);
  EXPECT_EQ(v->okButton->Label()->text(), "Confirm");
  v->nameField->SetText(" Ad a ");
  v->okButton->InvokeClick();
  ASSERT_TRUE(Settle());
  Frames(30);
  EXPECT_EQ(SentPaths(), std::vector<std::string>{"/register"});
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->name, "Ada");
  EXPECT_FALSE(registered->id.empty());
  EXPECT_EQ(Engine::PlayerPrefs::GetString("id"), registered->id);
  EXPECT_FALSE(ViewController::IsPopupViewExist(ViewIdentifier::Register_View));
  // The server holds the account under that name: its guest sign-in answers with it.
  Answer login = LoginGuess(registered->id, registered->guessToken);
  ASSERT_EQ(login.code(), 0) << login.http.body;
  EXPECT_EQ(login.data()["user"].value("name", ""), "Ada") << login.http.body;
}

}  // namespace
