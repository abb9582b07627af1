#include <fstream>

#include "tests/server/Rows.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace Korvane::Testing;
using Json = nlohmann::json;

class SeededServer : public ServerTest {
 public:
  Korvane::Server::Options ServerOptions() override {
    Korvane::Server::Options o = ServerTest::ServerOptions();
    o.drawSeed = 7;
    o.testGrants = true;
    return o;
  }
  std::string ShippedPayload() {
    std::ifstream in(std::string(KORVANE_TEST_CONTENT) + "/payload/SignInPayload.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The shipped payload's account: its records as the payload has them, its rank kept by the rank
// experience it starts with; a second import keeps the progress and gives a new token only.
TEST_F(SeededServer, APayloadAccountIsImportedOnceAndReKeyed) {
  const std::optional<std::string> token = server_->ImportAccount(ShippedPayload());
  ASSERT_TRUE(token);
  {
    Rows rows(accountFile());
    EXPECT_EQ(rows.Query("SELECT rank, rank_exp, gold, gem_paid, stamina FROM accounts WHERE id = ?", "sample-player"),
              (std::vector<std::vector<std::string>>{{"5", "800", "24800", "360", "18000"}}))
        << "the rank experience where rank 5 starts in userRankExpTable";
  }
  Answer login = LoginGuess("sample-player", *token);
  ASSERT_EQ(login.code(), 0) << login.http.body;
  EXPECT_TRUE(login.data()["inventory"]["11"].contains("11_1001"));
  EXPECT_TRUE(login.data()["inventory"]["11"].contains("11_1002"));
  ASSERT_EQ(Authed("/addGem", login.data()["jwt"]).code(), 0);

  const std::optional<std::string> again = server_->ImportAccount(ShippedPayload());
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *token);
  EXPECT_EQ(LoginGuess("sample-player", *token).code(), 1) << "the first token no longer signs in";
  login = LoginGuess("sample-player", *again);
  ASSERT_EQ(login.code(), 0);
  EXPECT_EQ(login.data()["user"]["gemP"], 1360) << "the account's progress stays";

  for (const char* bad : {"", "[]", R"({"user": {}})", R"({"user": {"id": ""}})", R"({"user": {"id": 5}})"})
    EXPECT_FALSE(server_->ImportAccount(bad)) << bad;
}

// Two servers seeded alike draw alike: a ten-draw on each gives the same items in order.
TEST_F(SeededServer, DrawsFollowTheSeed) {
  auto tenDraws = [&] {
    Account acc = NewAccount();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Authed("/addGem", acc.jwt).code(), 0);  // 1,500 paid gems for ten
    Answer a = Authed("/gacha", acc.jwt, {{"gachaID", "Ashfall"}, {"gachaCount", 10}});
    EXPECT_EQ(a.code(), 0) << a.http.body;
    return a.data()["gachaItem"].dump();
  };
  const std::string first = tenDraws();
  server_->Stop();
  TempDir other;
  Korvane::Server::Options o = ServerOptions();
  o.accountFile = (other.path() / "accounts.sqlite").string();
  server_ = std::make_unique<Korvane::Server::GameServer>(o);
  ASSERT_TRUE(server_->Start());
  EXPECT_EQ(tenDraws(), first);
}

}  // namespace
