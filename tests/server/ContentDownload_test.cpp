// Content download against the local server: the signed manifest, the label download into the
// cache, and the download manager's dialog, callbacks and once-only events.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/DLCManager.h"
#include "Programme/ViewController/Landing/DLC_View.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ContentManifest.h"
#include "engine/net/HttpContentSource.h"
#include "engine/services/Analytics.h"
#include "server/ContentPublisher.h"
#include "tests/server/ClientFixture.h"

namespace {

using namespace Korvane::Testing;
namespace fs = std::filesystem;
using Engine::Assets::CacheFolder;
using Game::DLCManager;

// 32 × 22050 samples × 2 bytes gives 1411200, and the header brings it to 1411244. The tests use
// it as a known size that does not come from reading a file.
constexpr std::int64_t kAmbienceBytes = 1411244;  // 44-byte header + 32 s of 22050 Hz mono 16-bit

// Reads in binary mode so that sizes and hashes match the stored bytes exactly. A file that cannot
// be opened gives an empty string and no error, so a wrong path only shows in the check that uses
// the result.
std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file. The stream closes on return, so the new bytes are on disk before the
// next step of a test runs. The folder must exist already.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// An independent SHA-256 (one-shot OpenSSL digest) for the oracle.
std::string Sha256Hex(const std::string& bytes) {
  unsigned char d[32];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha256(), nullptr);
  std::string out;
  // Two hex digits and the terminating NUL. The digits are lower case and padded (0x0a becomes
  // "0a"), the form the manifest's hashes are compared in.
  char buf[3];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", d[i]);
    out += buf;
  }
  return out;
}

// Each test gets a server with its own content folder and signing key, and a client that trusts
// that key. RunCheck drives one check of the download manager to its end, GoodFiles says what
// should arrive, and CachedGoodFiles compares that with what is in the cache.
class ContentDownload : public ClientTest {
 public:
  Korvane::Server::Options ServerOptions() override {
    Korvane::Server::Options o = ClientTest::ServerOptions();
    // A copy of the content the test may spoil.
    serverContent_ = dir_->path() / "served";
    // A test may call this again while the folder exists, as the shipped key test does. Without
    // the check, the copy would throw on the files already there.
    if (!fs::exists(serverContent_)) fs::copy(KORVANE_TEST_CONTENT, serverContent_, fs::copy_options::recursive);
    o.contentRoot = serverContent_.string();
    o.contentKeyFile = (dir_->path() / "keys" / "content.key").string();
    return o;
  }
  void SetUp() override {
    // Comes first because the lines below need its results: the running server's address and the
    // public key file written beside the private one.
    ClientTest::SetUp();
    Engine::Assets::SetContentSource(std::make_shared<Engine::Net::HttpContentSource>(server_->url()));
    Engine::Assets::SetTrustedContentKey(FileText(dir_->path() / "keys" / "content.key.pub"));
    // 256 << 10 is 262144 bytes a frame. The start-up labels hold over 4 MB, so their download
    // spans some 17 frames and the progress can be sampled on the way; at 4 MB a frame it would be
    // over almost at once.
    Engine::Assets::SetDownloadBudgetPerFrame(256 << 10);  // a few MB take a few frames
    Engine::AnalyticsOptions analytics;
    // The tests read the events back through RecordedEvents, so no file is needed.
    analytics.writeFile = false;
    Engine::Analytics::Initialize(analytics);
  }
  void TearDown() override {
    // Source, budget and analytics are global and outlive the fixture, so they are put back before
    // the base class ends the server they refer to.
    Engine::Assets::SetContentSource(nullptr);
    Engine::Assets::SetDownloadBudgetPerFrame(4 << 20);
    Engine::Analytics::Reset();
    ClientTest::TearDown();
  }

  // Files of the start-up labels and their good bytes (the source content, the generated loops).
  std::map<std::string, std::string> GoodFiles(const std::vector<std::string>& labels) {
    std::map<std::string, std::string> out;
    // Some files are generated by the publisher and not read from the source folder. Where a name
    // is in both, the generated bytes count.
    const auto generated = Korvane::Server::ContentPublisher::MakeGenerated();
    for (const std::string& label : labels)
      for (const std::string& a : Engine::Assets::AddressesOfLabel(label)) {
        // Keyed by file and not by address, so two addresses in the same file count its bytes once
        // in the totals. Every address of a label must have a catalogue entry, as the result is
        // used without a null check.
        const std::string file = Engine::Assets::FindEntry(a)->file;
        auto g = generated.find(file);
        out[file] = g != generated.end() ? g->second : FileText(fs::path(KORVANE_TEST_CONTENT) / file);
      }
    return out;
  }

  // What the cache holds of those files: every file there must be whole and good.
  int CachedGoodFiles(const std::map<std::string, std::string>& good) {
    // A file that is absent is skipped and is no failure, so callers read the count: equal to
    // good.size() means everything arrived, less means a partial download. The good bytes come
    // from the source content, not from the served copy, so a spoilt file that got stored would
    // fail here.
    int whole = 0;
    for (const auto& [file, bytes] : good) {
      const fs::path path = CacheFolder() / file;
      if (!fs::exists(path)) continue;
      EXPECT_EQ(Sha256Hex(FileText(path)), Sha256Hex(bytes)) << file << " is stored but not good";
      ++whole;
    }
    return whole;
  }

  // What one check did. The callbacks are counted rather than flagged, so one that fires twice is
  // noticed.
  struct Outcome {
    int completed = 0, failed = 0;
    bool popupSeen = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;  // (downloaded, total) as the view showed
  };
  // Runs one check to its end: its completion, or its failure dialog (OK pressed).
  Outcome RunCheck(const std::function<void(DLCManager::Callback, DLCManager::Callback)>& start) {
    Outcome o;
    // Both callbacks hold a reference to the local o, so the check has to be over before this
    // method returns.
    start([&o] { ++o.completed; }, [&o] { ++o.failed; });
    // The condition also does the sampling: each time Pump evaluates it, the pop-up's figures are
    // read while the view exists.
    bool ended = Pump([&] {
      if (auto* v = RavikCommon::ViewController::GetPopupView<Game::DLC_View>(RavikCommon::ViewIdentifier::DLC_View)) {
        o.popupSeen = true;
        // Stores a pair only when it differs from the last one, so the length of progress is the
        // number of visible changes, not of frames.
        if (o.progress.empty() || o.progress.back() != std::pair{v->downloadedByte(), v->totalByte()})
          o.progress.emplace_back(v->downloadedByte(), v->totalByte());
      }
      // The failure callback cannot serve as an end condition, since it runs only after OK is
      // pressed. The open dialog stands for failure instead.
      return o.completed > 0 || !OpenDialogs().empty();
    });
    EXPECT_TRUE(ended) << "the check neither completed nor showed a dialog";
    if (o.completed == 0 && !OpenDialogs().empty()) {
      DialogSystem::Dialog* d = OpenDialogs().front();
      EXPECT_EQ(Text(d), T("Dialog/DownloadFail"));
      EXPECT_EQ(Buttons(d), std::vector<std::string>{T("UI/OK")});
      EXPECT_FALSE(d->exitButton && d->exitButton->gameObject()->activeSelf()) << "no close button";
      EXPECT_EQ(o.failed, 0) << "the failure callback waits for the button";
      Press(d, 0);
    }
    // Gives late effects two frames to happen, such as the pop-up closing or a callback wrongly
    // running again, before the caller checks the outcome.
    Frames(2);
    return o;
  }
  Outcome FirstDownload() {
    return RunCheck([](auto done, auto fail) { DLCManager::GetInstance()->CheckFirstDownload(done, {}, fail); });
  }

  // Counts exact matches of the id. A once-only event must still give 1 after several checks in
  // the same test.
  static int Sent(const std::string& eventId) {
    int n = 0;
    for (const auto& e : Engine::Analytics::RecordedEvents()) n += e.eventId == eventId;
    return n;
  }

  // Turns the asynchronous request into a blocking one by pumping until the callback has set got.
  // If no answer comes, the Answer holds a default result, so callers check the status before they
  // use the body.
  Answer Get(const std::string& path) {
    Engine::Net::HttpRequest req;
    req.method = Engine::Net::HttpMethod::Get;
    req.url = server_->url() + path;
    std::optional<Engine::Net::HttpResult> got;
    client().Send(std::move(req), [&](const Engine::Net::HttpResult& r) { got = r; });
    Pump([&] { return got.has_value(); });
    Answer a;
    a.http = got.value_or(Engine::Net::HttpResult{});
    return a;
  }

  // The folder the server reads from. Tests spoil files here and leave the source content as it
  // is.
  fs::path serverContent_;
};

// These have to be the labels CheckFirstDownload fetches, because the expected totals and file
// counts are worked out from them.
const std::vector<std::string> kStartLabels{"GameLaunch", "i2", "DataBase"};

TEST_F(ContentDownload, TheFirstStartDownloadsItsLabelsWithProgressInBytesAndTheNextFindsNothingToDo) {
  const auto good = GoodFiles(kStartLabels);
  std::int64_t expectedTotal = 0;
  for (const auto& [file, bytes] : good) expectedTotal += static_cast<std::int64_t>(bytes.size());
  // Guards the progress checks below: 3 × 1411244 is 4233732 bytes, more than 16 frames' worth of
  // budget. With much less content the download could end before four changes were seen.
  ASSERT_GE(expectedTotal, 3 * kAmbienceBytes);

  Outcome first = FirstDownload();
  EXPECT_EQ(first.completed, 1);
  EXPECT_EQ(first.failed, 0);
  EXPECT_TRUE(first.popupSeen);
  EXPECT_FALSE(RavikCommon::ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier::DLC_View)) << "closed at the end";
  ASSERT_GE(first.progress.size(), 4u) << "progress over several frames";
  for (size_t i = 0; i < first.progress.size(); ++i) {
    // The total must be right from the first sample on and may not grow as files are found.
    EXPECT_EQ(first.progress[i].second, expectedTotal) << "the size query's bytes are the total";
    if (i > 0) {
      EXPECT_GE(first.progress[i].first, first.progress[i - 1].first);
    }
  }
  // The last sample may fall short of the total, because the pop-up can close before the final
  // bytes are seen. Past the half is enough to show that the figures really moved.
  EXPECT_GT(first.progress.back().first, expectedTotal / 2);
  EXPECT_EQ(DLCManager::GetInstance()->attemptDownloadByte, expectedTotal);
  EXPECT_EQ(CachedGoodFiles(good), static_cast<int>(good.size()));
  // Bytes arrive in a ".part" file and the final name appears only for a whole one, so a finished
  // download leaves none behind.
  for (const auto& [file, bytes] : good) EXPECT_FALSE(fs::exists(CacheFolder() / (file + ".part"))) << file;
  // The cached files are what the assets load.
  EXPECT_TRUE(Engine::Assets::IsCached("Download/LandingAmbience_0"));
  EXPECT_EQ(Sent("ResourceDownload_GameLaunch_Start"), 1);
  EXPECT_EQ(Sent("ResourceDownload_GameLaunch_Complete"), 1);
  EXPECT_EQ(Sent("ResourceDownload_GameLaunch_Failed"), 0);

  // All three labels on the device: the completion at once, no pop-up, no events.
  Outcome again = FirstDownload();
  EXPECT_EQ(again.completed, 1);
  EXPECT_FALSE(again.popupSeen);
  EXPECT_EQ(Sent("ResourceDownload_GameLaunch_Start"), 1);
  EXPECT_EQ(Sent("ResourceDownload_GameLaunch_Complete"), 1);
}

// Every fault ends in the failure dialog, stores no bad byte and keeps what was stored before
// (the "i2" label, downloaded first).
TEST_F(ContentDownload, FaultsShowTheFailureDialogAndNeverStoreABadFile) {
  // One way to spoil the download. spoil runs after the "i2" label is stored and before the full
  // check starts; logged is a piece of text that tells this fault from the others.
  struct Row {
    const char* name;
    std::function<void(ContentDownload&)> spoil;
    const char* logged;  // in the download's failure line
  };
  const std::string table = "tables/StageDataDB.json";
  const Row rows[] = {
      {"a file changed after it was listed",
       [&](ContentDownload& t) {
         std::string bytes = FileText(t.serverContent_ / table);
         // Flips a single bit ('a' would become 'A'), so the length stays as listed and only the
         // hash can show the change.
         bytes[bytes.size() / 2] ^= 0x20;
         WriteFile(t.serverContent_ / table, bytes);
       },
       "does not match its listed SHA-256"},
      {"a file longer than listed",
       [&](ContentDownload& t) { WriteFile(t.serverContent_ / table, FileText(t.serverContent_ / table) + "\n\n"); },
       "is longer than its listed"},
      {"a manifest signed with another key",
       [](ContentDownload&) {
         // The server still signs with its own key, so here the content is good and only the
         // client's idea of the right key is wrong.
         Engine::Assets::SetTrustedContentKey(FileText(fs::path(KORVANE_TEST_CONTENT) / "keys/content-signing.pub"));
       },
       "signature does not verify"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row needs a new server and good content. The framework has already called SetUp once,
    // so the loop closes that state first, and the framework's own TearDown ends the last row.
    TearDown();
    SetUp();
    Outcome i2 = RunCheck([](auto done, auto fail) { DLCManager::GetInstance()->CheckLabelDownload({"i2"}, done, {}, fail); });
    ASSERT_EQ(i2.completed, 1);
    const auto good = GoodFiles(kStartLabels);
    const auto i2Files = GoodFiles({"i2"});
    row.spoil(*this);
    // Drops the lines of the "i2" download, so a match below can only come from the spoilt one.
    log_.clear();
    Outcome o = FirstDownload();
    EXPECT_EQ(o.completed, 0);
    EXPECT_EQ(o.failed, 1);
    EXPECT_EQ(CachedGoodFiles(i2Files), static_cast<int>(i2Files.size())) << "what was stored stays";
    // At least one file must be absent, which shows that the fault really stopped the download.
    EXPECT_LT(CachedGoodFiles(good), static_cast<int>(good.size()));
    EXPECT_FALSE(fs::exists(CacheFolder() / (table + ".part"))) << "the bad bytes are removed";
    bool logged = false;
    for (const auto& line : log_) logged = logged || line.find(row.logged) != std::string::npos;
    EXPECT_TRUE(logged) << row.logged;
  }
}

TEST_F(ContentDownload, ACutTransferKeepsItsGoodBytesAndTheNextTryResumesThem) {
  const auto good = GoodFiles(kStartLabels);
  Korvane::Server::Fault cut;
  cut.kind = Korvane::Server::Fault::Kind::Cut;
  // Less than the size of the label's first file, so the cut falls inside it and leaves a partial
  // file.
  cut.bytes = 300000;
  server_->AddFault("/content", cut);
  Outcome o = FirstDownload();
  EXPECT_EQ(o.failed, 1);
  EXPECT_EQ(Sent("ResourceDownload_GameLaunch_Failed"), 1);
  // The first file of the label: part of it kept, not stored.
  const std::string first = Engine::Assets::FindEntry(Engine::Assets::AddressesOfLabel("GameLaunch").front())->file;
  ASSERT_TRUE(fs::exists(CacheFolder() / (first + ".part")));
  EXPECT_EQ(fs::file_size(CacheFolder() / (first + ".part")), 300000u);
  EXPECT_FALSE(fs::exists(CacheFolder() / first));

  Outcome resumed = FirstDownload();
  EXPECT_EQ(resumed.completed, 1);
  EXPECT_EQ(CachedGoodFiles(good), static_cast<int>(good.size()));
  bool ranged = false;
  // A range that starts at 300000 asks for the byte after the last one kept: bytes 0 to 299999 are
  // in the ".part" file. The server's log proves this, as a full download would give the same
  // final file.
  for (const auto& line : serverLog_) ranged = ranged || line.find("GET /content/" + first + " bytes=300000-") != std::string::npos;
  EXPECT_TRUE(ranged) << "the second try asks for the rest only";
  // Once-only events: the failure stays one; the later success sends only the completion.
  EXPECT_EQ(Sent("ResourceDownload_GameLaunch_Start"), 1);
  EXPECT_EQ(Sent("ResourceDownload_GameLaunch_Failed"), 1);
  EXPECT_EQ(Sent("ResourceDownload_GameLaunch_Complete"), 1);
}

TEST_F(ContentDownload, TheServerGoneMidLabelShowsTheDialogAndKeepsWhatWasStored) {
  const auto good = GoodFiles(kStartLabels);
  Outcome o;
  // Started directly and not through RunCheck, because the server has to be stopped while the
  // check is running.
  DLCManager::GetInstance()->CheckFirstDownload([&] { ++o.completed; }, {}, [&] { ++o.failed; });
  // Stop the server once the first file is stored.
  ASSERT_TRUE(Pump([&] {
    // A file under its final name is complete, so from here on there is something that the failure
    // must not remove.
    for (const auto& [file, bytes] : good)
      if (fs::exists(CacheFolder() / file)) return true;
    return false;
  }));
  server_->Stop();
  ASSERT_TRUE(Pump([&] { return !OpenDialogs().empty(); }, 60));
  EXPECT_EQ(Text(OpenDialogs().front()), T("Dialog/DownloadFail"));
  EXPECT_TRUE(RavikCommon::ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier::DLC_View))
      << "the pop-up stays under the dialog";
  Press(OpenDialogs().front(), 0);
  EXPECT_EQ(o.failed, 1);
  EXPECT_EQ(o.completed, 0);
  // At least one file and fewer than all: the stop came in the middle and the finished files
  // survived it.
  const int stored = CachedGoodFiles(good);
  EXPECT_GE(stored, 1);
  EXPECT_LT(stored, static_cast<int>(good.size()));
}

TEST_F(ContentDownload, ASecondCheckWhileOneRunsReachesBothCallersAndAnEmptyListOnlyFails) {
  int firstDone = 0, secondDone = 0, fails = 0;
  DLCManager* m = DLCManager::GetInstance();
  m->CheckLabelDownload({"i2"}, [&] { ++firstDone; }, {}, [&] { ++fails; });
  // No frame runs between the two calls, so the first check is still going when the second arrives
  // with a different label.
  m->CheckLabelDownload({"DataBase"}, [&] { ++secondDone; }, {}, [&] { ++fails; });
  // An open dialog also ends the wait, so a failed download is reported by the counts below
  // instead of running into the time limit.
  ASSERT_TRUE(Pump([&] { return (firstDone > 0 && secondDone > 0) || !OpenDialogs().empty(); }));
  // A few extra frames, so that a completion delivered twice would make a count 2.
  Frames(5);
  EXPECT_EQ(firstDone, 1);
  EXPECT_EQ(secondDone, 1);
  EXPECT_EQ(fails, 0);
  EXPECT_EQ(CachedGoodFiles(GoodFiles({"i2", "DataBase"})), static_cast<int>(GoodFiles({"i2", "DataBase"}).size()));

  log_.clear();
  int emptyFails = 0;
  m->CheckLabelDownload({}, [&] { ++firstDone; }, {}, [&] { ++emptyFails; });
  Frames(3);
  // The failure callback comes without any button press here, unlike a failed download, where it
  // waits for the dialog's OK.
  EXPECT_EQ(emptyFails, 1);
  EXPECT_TRUE(OpenDialogs().empty());
  bool logged = false;
  for (const auto& line : log_) logged = logged || line.find("No Available Label for addressable download") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The server's side: the key made on first run (owner-only) signs every start's manifest, and
// the manifest lists each catalogue file with its size and hash.
TEST_F(ContentDownload, TheServerSignsItsManifestWithTheKeyItMadeAndListsEveryFile) {
  const fs::path key = dir_->path() / "keys" / "content.key";
  // Read and write for the owner is mode 0600. The mask leaves out the set-id and sticky bits,
  // which say nothing about who can read the key.
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string keyBefore = FileText(key);
  // A second start on the same folder must find the key and use it again; a new one would no
  // longer match the public key that clients hold.
  server_->Stop();
  ASSERT_TRUE(server_->Start());
  EXPECT_EQ(FileText(key), keyBefore) << "a restart keeps the key";

  Answer a = Get("/contentManifest");
  ASSERT_EQ(a.http.status, 200);
  Engine::ContentManifest manifest;
  std::string error;
  // Checks the signature with the public key file beside the private one, then fills the manifest.
  // On failure error holds the reason, which is printed.
  ASSERT_TRUE(manifest.LoadSigned(a.http.body, FileText(fs::path(key.string() + ".pub")), error)) << error;
  for (const auto& [file, bytes] : GoodFiles(kStartLabels)) {
    const auto* listed = manifest.Find(file);
    ASSERT_TRUE(listed) << file;
    EXPECT_EQ(listed->size, static_cast<std::int64_t>(bytes.size())) << file;
    EXPECT_EQ(listed->sha256, Sha256Hex(bytes)) << file;
  }
  EXPECT_EQ(manifest.Find("downloads/GameLaunch/landing_ambience_2.wav")->size, kAmbienceBytes);

  // One changed byte of the text or of the signature and nothing verifies.
  Json doc = Json::parse(a.http.body);
  for (const char* field : {"manifest", "signature"}) {
    Json spoilt = doc;
    std::string text = spoilt[field];
    // Always changes the character: 'c' becomes '1', and '1' becomes '2'. Both are hex digits, so
    // the signature still reads as hex and fails because it is the wrong value.
    text[text.size() / 2] = text[text.size() / 2] == '1' ? '2' : '1';
    spoilt[field] = text;
    Engine::ContentManifest m;
    EXPECT_FALSE(m.LoadSigned(spoilt.dump(), FileText(fs::path(key.string() + ".pub")), error)) << field;
  }
}

// The shipped client trusts the shipped public key; the sample server signs with its pair.
TEST_F(ContentDownload, TheShippedKeyVerifiesTheSampleServersManifest) {
  server_->Stop();
  // Keeps the content folder as it is and changes only the key, so the signature is what this test
  // is about.
  Korvane::Server::Options o = ServerOptions();
  o.contentKeyFile = std::string(KORVANE_TEST_CONTENT) + "/../tests/fixtures/keys/content-signing.key";
  server_ = std::make_unique<Korvane::Server::GameServer>(o);
  ASSERT_TRUE(server_->Start());
  // The source from SetUp points at the server that was just replaced, so the client needs one
  // with the new server's address.
  Engine::Assets::SetContentSource(std::make_shared<Engine::Net::HttpContentSource>(server_->url()));
  Engine::Assets::SetTrustedContentKey(FileText(fs::path(KORVANE_TEST_CONTENT) / "keys/content-signing.pub"));
  Engine::AssetHandle check = Engine::Assets::CheckForCatalogUpdates();
  check.WaitForCompletion();
  EXPECT_EQ(check.Status(), Engine::AsyncOperationStatus::Succeeded) << check.OperationException();
  EXPECT_TRUE(Engine::Assets::HasContentManifest());
}

// Signed lists the client refuses, each signed here with a key of the test's own.
TEST(ContentManifestRules, ASignedListWithAMalformedEntryIsRefusedWhole) {
  // A new key pair for each run. The signing lambda below uses it by reference, so it is freed
  // only after the last row.
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  ASSERT_TRUE(key);
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, key);
  char* pemData = nullptr;
  const long pemLength = BIO_get_mem_data(bio, &pemData);
  // The pointer leads into the BIO's own memory, which is not NUL-terminated and goes away with
  // BIO_free. The text is therefore copied by length first.
  const std::string pem(pemData, static_cast<size_t>(pemLength));
  BIO_free(bio);
  // Builds the document a server would send: the list as a JSON string beside its signature in
  // hex. Because the list travels as text, the client verifies the very bytes that were signed,
  // whatever order or spacing a JSON writer would choose.
  auto signedDoc = [&](const std::string& text) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // An Ed25519 signature is always 64 bytes, which makes 128 hex digits.
    unsigned char sig[64];
    size_t n = sizeof sig;
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a
    // separate digest for such a key.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EVP_MD_CTX_free(ctx);
    std::string hex;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(b, sizeof b, "%02x", sig[i]);
      hex += b;
    }
    return Json{{"manifest", text}, {"signature", hex}}.dump();
  };
  // 64 lower-case hex digits: well-formed as a SHA-256, though it is no real file's hash. These
  // rules concern only the form of an entry.
  const std::string hash(64, 'a');
  struct Row {
    std::string files;  // the "files" object
    int version;
    const char* error;  // "" when accepted
  };
  // Each refused row differs from the accepted first one in a single point: a size over 2^40,
  // negative or given as a string, a hash in upper case or too short, or another version number.
  // All are correctly signed, so the signature cannot be the cause of a refusal.
  const Row rows[] = {
      {R"({"a.bin": {"size": 3, "sha256": ")" + hash + R"("}})", 1, ""},
      {R"({"a.bin": {"size": 1099511627776, "sha256": ")" + hash + R"("}})", 1, ""},  // 1 TiB: the largest
      {R"({"a.bin": {"size": 1099511627777, "sha256": ")" + hash + R"("}})", 1, "entry \"a.bin\" is malformed"},
      {R"({"a.bin": {"size": -1, "sha256": ")" + hash + R"("}})", 1, "entry \"a.bin\" is malformed"},
      {R"({"a.bin": {"size": 3, "sha256": ")" + std::string(64, 'A') + R"("}})", 1, "entry \"a.bin\" is malformed"},
      {R"({"a.bin": {"size": 3, "sha256": "abc"}})", 1, "entry \"a.bin\" is malformed"},
      {R"({"a.bin": {"size": "3", "sha256": ")" + hash + R"("}})", 1, "entry \"a.bin\" is malformed"},
      {R"({"a.bin": {"size": 3, "sha256": ")" + hash + R"("}})", 2, "not a version 1 file list"},
  };
  for (const Row& row : rows) {
    const std::string text = R"({"version": )" + std::to_string(row.version) + R"(, "files": )" + row.files + "}";
    Engine::ContentManifest m;
    std::string error;
    const bool ok = m.LoadSigned(signedDoc(text), pem, error);
    EXPECT_EQ(ok, std::string(row.error).empty()) << text << ": " << error;
    if (!ok) {
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
      // A refused list must leave nothing behind, so a caller that overlooks the result finds no
      // files to download.
      EXPECT_EQ(m.fileCount(), 0);
    }
  }
  EVP_PKEY_free(key);
}

}  // namespace
