/*
 * Exercises asset loading, label downloads, built-in resources and scene loading against throwaway
 * folders on disk. The fixture writes a catalogue and small content files, then points the static
 * Assets state at one folder and its download source at a second. Tests ask for an address or
 * label, step time with Frames or block with WaitForCompletion, and check the handle, reference
 * counts and captured log. Loads finish on a later frame, so the checks made before and after a
 * Frames call are equally part of the contract. Several tests swap the content root, which has to
 * happen after its catalogue is written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/ContentFile.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderClasses.h"
#include "engine/templates/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/templates/ObjectTemplate.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Korvane::Testing::TempDir;
using Korvane::Testing::WorldTest;

namespace {

// Creates the parent folders first, because an ofstream does not make them. Binary mode keeps the
// bytes exact, which the size checks rely on, and the temporary stream closes at the end of the
// statement, so the file is complete when Write returns.
void Write(const std::filesystem::path& root, const std::string& rel, const std::string& text) {
  auto path = root / rel;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string rather than an error, so comparing the
// result with non-empty expected text also proves that the file exists.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lengths and letters both matter: 300 + 200 gives the 500 bytes expected for Battle1, and the
// differing letters show up a file stored under the wrong name.
const std::string kRemoteA(300, 'a');
const std::string kRemoteB(200, 'b');

// Each test gets fresh folders and the same catalogue. The counts, byte totals and orders expected
// below come from that catalogue, so a new entry under an existing label changes several tests.
class AssetsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Some entries are wrong on purpose. Broken/Missing names a file that is not written,
    // Broken/Json declares plain text as JSON, Remote/Gone is absent from the server folder, and
    // Remote/Wrong claims 999 bytes for the 200-byte file it shares with Remote/B. Remote/B has no
    // size, so its length has to come from the source.
    Write(content_.path(), "catalog.json", R"({
      "assets": {
        "Text/Hello": {"file": "text/hello.txt", "type": "text", "labels": ["Start"], "name": "Greeting"},
        "Json/Config": {"file": "json/config.json", "labels": ["Start"]},
        "Tables/Stage": {"file": "tables/stage.json", "type": "table", "labels": ["Start"], "name": "StageDataDB"},
        "Tables/StageOld": {"file": "tables/stage_old.json", "type": "table", "labels": ["Start"], "name": "StageDataDB"},
        "Textures/Icon": {"file": "textures/icon.json", "type": "texture"},
        "Audio/Click": {"file": "audio/click.json", "type": "audio"},
        "Bytes/Blob": {"file": "bytes/blob.bin"},
        "Templates/Box": {"file": "templates/Box.json"},
        "Broken/Missing": {"file": "text/missing.txt", "type": "text", "labels": ["Half"]},
        "Broken/Json": {"file": "text/hello.txt", "type": "json", "labels": ["Half"]},
        "Remote/A": {"file": "remote/a.bin", "type": "bytes", "labels": ["Battle1", "Battle2"], "size": 300},
        "Remote/B": {"file": "remote/b.bin", "type": "bytes", "labels": ["Battle1"]},
        "Remote/Gone": {"file": "remote/gone.bin", "type": "bytes", "labels": ["Battle2"], "size": 50},
        "Remote/Wrong": {"file": "remote/b.bin", "type": "bytes", "labels": ["Battle3"], "size": 999}
      },
      "labels": {"Start": ["Json/Config"]},
      "resources": {"UI/ItemIcon": {"file": "resources/ItemIconTemplate.json"}}
    })");
    Write(content_.path(), "text/hello.txt", "hello");
    Write(content_.path(), "json/config.json", R"({"volume": 0.5})");
    Write(content_.path(), "tables/stage.json", R"([{"id": 1}, {"id": 2}, {"id": 3}])");
    Write(content_.path(), "tables/stage_old.json", R"({"rows": [{"id": 9}]})");
    Write(content_.path(), "textures/icon.json", R"({"width": 64, "height": 32})");
    Write(content_.path(), "audio/click.json", R"({"length": 0.25, "channels": 1})");
    // The explicit length is needed because the data starts with a zero byte; built from the
    // literal alone, the string would be empty.
    Write(content_.path(), "bytes/blob.bin", std::string("\x00\x01\x02", 3));
    Write(content_.path(), "templates/Box.json", R"({"name": "Box", "children": [{"name": "Lid"}]})");
    Write(content_.path(), "resources/ItemIconTemplate.json", R"({"name": "ItemIcon"})");
    Write(content_.path(), "resources/UI/StarUnit.json", R"({"name": "StarUnit"})");
    Write(content_.path(), "resources/Texts/Credits.txt", "credits");
    // These two go into the server folder and not the content folder, so their addresses cannot
    // load until a download has put them in the cache.
    Write(server_.path(), "remote/a.bin", kRemoteA);
    Write(server_.path(), "remote/b.bin", kRemoteB);
    Assets::SetContentRoot(content_.path());
    Assets::SetContentSource(std::make_shared<FolderContentSource>(server_.path()));
  }

  TempDir content_;
  TempDir server_;
};

TEST_F(AssetsTest, LoadsCompleteOnALaterFrameAndCompletedRunsOnce) {
  AssetHandle h = Assets::LoadAsync("Text/Hello");
  int calls = 0;
  // The callback captures locals by reference, so those variables have to outlive any frame in
  // which it could still run.
  h.OnCompleted([&](AssetHandle& done) {
    ++calls;
    EXPECT_TRUE(done.IsDone());
    EXPECT_EQ(done.Result<TextAsset>()->text, "hello");
  });
  // Before the first frame the handle is valid but unfinished: status None, null result and zero
  // progress. Nothing may complete inside LoadAsync itself, otherwise a caller could miss the
  // chance to subscribe first.
  EXPECT_TRUE(h.IsValid());
  EXPECT_FALSE(h.IsDone());
  EXPECT_EQ(h.Status(), AsyncOperationStatus::None);
  EXPECT_EQ(h.Result(), nullptr);
  EXPECT_EQ(h.PercentComplete(), 0.0f);
  EXPECT_EQ(calls, 0);

  Frames(1);
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(h.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(h.PercentComplete(), 1.0f);
  EXPECT_EQ(h.Result<TextAsset>()->name, "Greeting");
  EXPECT_EQ(h.Result<JsonAsset>(), nullptr);  // another type reads as nothing
  EXPECT_EQ(calls, 1);
  // Extra frames would expose a callback that stays registered and fires again.
  Frames(3);
  EXPECT_EQ(calls, 1);

  // Subscribing after completion runs on the next frame, not inside the call.
  int late = 0;
  h.OnCompleted([&](AssetHandle&) { ++late; });
  EXPECT_EQ(late, 0);
  Frames(1);
  EXPECT_EQ(late, 1);
  Frames(1);
  EXPECT_EQ(late, 1);

  // A load started in a completion callback completes a frame later again.
  AssetHandle inner;
  AssetHandle outer = Assets::LoadAsync("Json/Config");
  outer.OnCompleted([&](AssetHandle&) { inner = Assets::LoadAsync("Tables/Stage"); });
  // This one frame completes the outer load and runs its callback, which starts the inner load.
  // Inner must still be pending afterwards, so a chain of loads advances one link per frame
  // instead of collapsing into a single one.
  Frames(1);
  ASSERT_TRUE(inner.IsValid());
  EXPECT_FALSE(inner.IsDone());
  Frames(1);
  EXPECT_TRUE(inner.IsDone());
}

TEST_F(AssetsTest, HandlesAreCountedPerAddressAndReleasedAssetsFreedWhenUnreferenced) {
  AssetHandle a = Assets::LoadAsync("Text/Hello");
  AssetHandle b = Assets::LoadAsync("Text/Hello");
  EXPECT_EQ(Assets::ReferenceCount("Text/Hello"), 2);
  Frames(1);
  EXPECT_EQ(a.Result(), b.Result());
  // Two requests for one address count as two loads started but share a single file read, and both
  // handles return the same object.
  EXPECT_EQ(Assets::GetStats().loadsStarted, 2);
  EXPECT_EQ(Assets::GetStats().fileLoads, 1);

  a.Release();
  // The second Release on the same handle must do nothing. The count goes from 2 to 1; if the
  // repeat were counted it would reach 0 and take away the hold that belongs to b.
  a.Release();
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(a.Result(), nullptr);
  EXPECT_EQ(Assets::ReferenceCount("Text/Hello"), 1);
  // ReleaseUnreferenced returns how many assets it dropped. Here that is 0, since b still holds
  // the address.
  EXPECT_EQ(Assets::ReleaseUnreferenced(), 0);
  EXPECT_TRUE(Assets::IsLoaded("Text/Hello"));

  std::shared_ptr<Asset> kept = b.Result();
  AssetHandle copy = b;
  copy.Release();
  EXPECT_FALSE(b.IsValid());  // copies share the handle
  EXPECT_EQ(Assets::ReferenceCount("Text/Hello"), 0);
  // A count of zero does not unload by itself; the asset stays loaded until ReleaseUnreferenced
  // sweeps it, and a load before the sweep need not read the file again.
  EXPECT_TRUE(Assets::IsLoaded("Text/Hello"));
  EXPECT_EQ(Assets::ReleaseUnreferenced(), 1);
  EXPECT_FALSE(Assets::IsLoaded("Text/Hello"));
  EXPECT_EQ(std::static_pointer_cast<TextAsset>(kept)->text, "hello");  // holders keep their object

  AssetHandle again = Assets::LoadAsync("Text/Hello");
  again.WaitForCompletion();
  EXPECT_EQ(Assets::GetStats().fileLoads, 2);
  // Comparing pointers is meaningful because kept still owns the old object, so its memory cannot
  // have been reused for the new one.
  EXPECT_NE(again.Result(), kept);

  // Released before it completed: no callback, no hold.
  int calls = 0;
  AssetHandle dropped = Assets::LoadAsync("Json/Config");
  dropped.OnCompleted([&](AssetHandle&) { ++calls; });
  dropped.Release();
  // The load would have completed on the first of these frames, so the silence shows that Release
  // cancelled the callback along with the hold.
  Frames(2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Assets::ReferenceCount("Json/Config"), 0);
  EXPECT_EQ(Assets::PendingOperationCount(), 0);
}

TEST_F(AssetsTest, BlockingWaitAndFailures) {
  int calls = 0;
  AssetHandle h = Assets::LoadAsync("Tables/Stage");
  h.OnCompleted([&](AssetHandle&) { ++calls; });
  // Waiting completes the operation and runs its callback inside the call, with no frame stepped:
  // calls is already 1 below. The later frames check that the normal frame update does not deliver
  // it a second time.
  auto table = std::dynamic_pointer_cast<TableAsset>(h.WaitForCompletion());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->rows[2]["id"].AsInt(), 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Assets::PendingOperationCount(), 0);
  Frames(2);
  EXPECT_EQ(calls, 1);

  // Missing content is the caller's to report; malformed content warns once, naming its file
  // and where the fault is.
  struct Case {
    const char* address;
    const char* inError;
    int warnings;
  } cases[] = {
      {"Nowhere/Asset", "Nowhere/Asset", 0},
      {"Broken/Missing", "Broken/Missing", 0},
      {"Broken/Json", "text/hello.txt) is not valid JSON: parse error at byte ", 1},
  };
  for (const Case& c : cases) {
    // A new capture for each case restarts the count, so a warning from one address cannot be
    // credited to the next.
    LogCapture log;
    AssetHandle f = Assets::LoadAsync(c.address);
    EXPECT_EQ(f.WaitForCompletion(), nullptr) << c.address;
    EXPECT_EQ(f.Status(), AsyncOperationStatus::Failed) << c.address;
    EXPECT_NE(f.OperationException().find(c.inError), std::string::npos) << f.OperationException();
    EXPECT_EQ(Assets::ReferenceCount(c.address), 1);  // held until released, like any handle
    f.Release();
    EXPECT_EQ(Assets::ReferenceCount(c.address), 0);
    EXPECT_EQ(log.Lines().size(), static_cast<size_t>(c.warnings)) << c.address;
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings) << c.address;
    if (c.warnings) {
      EXPECT_TRUE(log.Contains(c.inError)) << c.address;
    }
  }
}

// Json/Config, Bytes/Blob and Templates/Box have no type in the catalogue, so this also covers the
// type chosen for such entries. The first and last are both .json files yet give a JsonAsset and a
// TemplateAsset, so the extension alone does not decide.
TEST_F(AssetsTest, EachTypeLoadsIntoItsAsset) {
  auto json = std::dynamic_pointer_cast<JsonAsset>(Assets::LoadNow("Json/Config"));
  ASSERT_TRUE(json);
  EXPECT_FLOAT_EQ(json->root["volume"].AsFloat(), 0.5f);
  // A table may be a bare array, as in Tables/Stage, or an object with its array under "rows", as
  // here. Both forms have to give the same kind of row list.
  EXPECT_EQ(std::dynamic_pointer_cast<TableAsset>(Assets::LoadNow("Tables/StageOld"))->rowCount(), 1);
  auto tex = std::dynamic_pointer_cast<TextureAsset>(Assets::LoadNow("Textures/Icon"));
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->texture->width, 64);
  EXPECT_EQ(tex->texture->height, 32);
  auto audio = std::dynamic_pointer_cast<AudioAsset>(Assets::LoadNow("Audio/Click"));
  ASSERT_TRUE(audio);
  EXPECT_FLOAT_EQ(audio->length, 0.25f);
  EXPECT_EQ(audio->channels, 1);
  EXPECT_EQ(std::dynamic_pointer_cast<BinaryAsset>(Assets::LoadNow("Bytes/Blob"))->bytes.size(), 3u);
  auto box = std::dynamic_pointer_cast<TemplateAsset>(Assets::LoadNow("Templates/Box"));
  ASSERT_TRUE(box);
  GameObject* go = box->Instantiate();
  ASSERT_TRUE(go);
  EXPECT_TRUE(go->transform()->Find("Lid"));

  // Clones are copies to change.
  auto clone = std::static_pointer_cast<JsonAsset>(json->Clone());
  // Writing 1 into the clone and still reading 0.5 from the source proves that the JSON tree was
  // copied and is not shared with the cached asset.
  clone->root["volume"] = 1;
  EXPECT_FLOAT_EQ(json->root["volume"].AsFloat(), 0.5f);
}

TEST_F(AssetsTest, LabelLoadsEveryAddressInOrderWithDuplicateNames) {
  std::vector<std::string> seen;
  AssetHandle h = Assets::LoadByLabel("Start", [&](const std::shared_ptr<Asset>& a) { seen.push_back(a->address); });
  // The label takes its hold on each member as soon as it is requested, before any of them has
  // completed.
  EXPECT_EQ(Assets::ReferenceCount("Tables/Stage"), 1);
  EXPECT_TRUE(seen.empty());
  Frames(1);
  EXPECT_EQ(h.Status(), AsyncOperationStatus::Succeeded);
  // The "labels" list first, then the entries that name the label.
  EXPECT_EQ(seen, (std::vector<std::string>{"Json/Config", "Text/Hello", "Tables/Stage", "Tables/StageOld"}));
  // Four results, with the two assets named StageDataDB kept apart, because the address and not
  // the name identifies an asset. Text/Hello comes ahead of the Tables entries, so members follow
  // the order written in the catalogue and not the alphabet.
  ASSERT_EQ(h.Results().size(), 4u);
  EXPECT_EQ(h.Results()[2]->name, "StageDataDB");
  EXPECT_EQ(h.Results()[3]->name, "StageDataDB");
  h.Release();
  // Releasing the label handle also gives back the holds it took on its members.
  EXPECT_EQ(Assets::ReferenceCount("Tables/Stage"), 0);

  // An unknown label still yields a handle that completes on the next frame, so callers handle it
  // like any other failed load.
  AssetHandle unknown = Assets::LoadByLabel("NoSuchLabel");
  Frames(1);
  EXPECT_EQ(unknown.Status(), AsyncOperationStatus::Failed);
  EXPECT_NE(unknown.OperationException().find("NoSuchLabel"), std::string::npos);

  // A failing member fails the label; the others are still loaded.
  AssetHandle half = Assets::LoadByLabel("Half");
  half.WaitForCompletion();
  EXPECT_EQ(half.Status(), AsyncOperationStatus::Failed);
  EXPECT_NE(half.OperationException().find("Broken/Missing"), std::string::npos);
  // A failed label exposes no partial list, so callers must check the status before reading the
  // results.
  EXPECT_TRUE(half.Results().empty());
}

TEST_F(AssetsTest, LabelDownloadReportsSizeThenProgressAndFillsTheCache) {
  EXPECT_EQ(Assets::GetDownloadSize("Battle1"), 500);  // 300 from the catalogue, 200 from the source
  EXPECT_EQ(Assets::GetDownloadSize("NoSuchLabel"), 0);
  EXPECT_FALSE(Assets::IsCached("Remote/A"));
  AssetHandle before = Assets::LoadAsync("Remote/A");
  EXPECT_EQ(before.WaitForCompletion(), nullptr);  // not in the content folder, not downloaded
  before.Release();

  // A small budget spreads the download over several frames so that progress can be observed; the
  // exact figures below depend on it.
  Assets::SetDownloadBudgetPerFrame(128);
  AssetHandle d = Assets::DownloadDependencies("Battle1");
  // The total is known as soon as the handle exists, before a single byte has moved, so a progress
  // bar can be set up at once.
  EXPECT_EQ(d.GetDownloadStatus().totalBytes, 500);
  EXPECT_EQ(d.GetDownloadStatus().downloadedBytes, 0);
  std::vector<std::int64_t> progress;
  // The limit of ten frames turns a stalled download into a failed assertion instead of an endless
  // loop.
  for (int i = 0; i < 10 && !d.IsDone(); ++i) {
    Frames(1);
    progress.push_back(d.GetDownloadStatus().downloadedBytes);
  }
  ASSERT_TRUE(d.IsDone());
  EXPECT_EQ(d.Status(), AsyncOperationStatus::Succeeded) << d.OperationException();
  // The budget covers the whole download, not each file. With Remote/A first, the third frame
  // spends 44 bytes finishing its 300 and the other 84 on Remote/B; the last frame moves the
  // remaining 500 - 384 = 116.
  EXPECT_EQ(progress, (std::vector<std::int64_t>{128, 256, 384, 500}));
  EXPECT_EQ(d.PercentComplete(), 1.0f);
  EXPECT_EQ(Read(Assets::CacheFolder() / "remote/a.bin"), kRemoteA);
  EXPECT_EQ(Read(Assets::CacheFolder() / "remote/b.bin"), kRemoteB);
  EXPECT_TRUE(Assets::IsCached("Remote/A"));
  // The size is what is still to be fetched, so it falls to 0 once both files are cached.
  EXPECT_EQ(Assets::GetDownloadSize("Battle1"), 0);

  // The same address failed to load earlier in this test, so a failure must not be remembered once
  // the file has arrived.
  auto blob = std::dynamic_pointer_cast<BinaryAsset>(Assets::LoadNow("Remote/A"));
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->bytes.size(), 300u);

  // Nothing left to fetch: completes on the next frame.
  AssetHandle again = Assets::DownloadDependencies("Battle1");
  EXPECT_FALSE(again.IsDone());
  Frames(1);
  EXPECT_EQ(again.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_EQ(again.GetDownloadStatus().totalBytes, 0);
}

TEST_F(AssetsTest, LabelDownloadFailsCleanlyOnAMissingOrWrongFile) {
  // 300 + 50, both taken from the catalogue. The missing file is counted because its size is
  // declared there, so a non-zero download size does not promise that the download will succeed.
  EXPECT_EQ(Assets::GetDownloadSize("Battle2"), 350);
  AssetHandle d = Assets::DownloadDependencies("Battle2");
  d.WaitForCompletion();
  EXPECT_EQ(d.Status(), AsyncOperationStatus::Failed);
  EXPECT_NE(d.OperationException().find("remote/gone.bin"), std::string::npos) << d.OperationException();
  EXPECT_TRUE(Assets::IsCached("Remote/A"));  // finished before the missing one
  EXPECT_FALSE(Assets::IsCached("Remote/Gone"));
  // Data arrives under a .part name and gets its final name only when complete, so neither name
  // may be left behind for a file that failed.
  EXPECT_FALSE(std::filesystem::exists(Assets::CacheFolder() / "remote/gone.bin.part"));

  // The catalogue says 999 bytes; 200 arrive: nothing is kept under the final name.
  AssetHandle w = Assets::DownloadDependencies("Battle3");
  w.WaitForCompletion();
  EXPECT_EQ(w.Status(), AsyncOperationStatus::Failed);
  EXPECT_NE(w.OperationException().find("remote/b.bin"), std::string::npos) << w.OperationException();
  EXPECT_FALSE(std::filesystem::exists(Assets::CacheFolder() / "remote/b.bin"));
  EXPECT_FALSE(std::filesystem::exists(Assets::CacheFolder() / "remote/b.bin.part"));

  // Given up half-way: the partial file goes.
  Assets::SetDownloadBudgetPerFrame(100);
  AssetHandle b = Assets::DownloadDependencies("Battle1");
  Frames(1);
  EXPECT_EQ(b.GetDownloadStatus().downloadedBytes, 100);
  b.Release();
  EXPECT_FALSE(std::filesystem::exists(Assets::CacheFolder() / "remote/b.bin.part"));
  EXPECT_FALSE(Assets::IsCached("Remote/B"));

  AssetHandle unknown = Assets::DownloadDependencies("NoSuchLabel");
  Frames(1);
  EXPECT_EQ(unknown.Status(), AsyncOperationStatus::Failed);
}

TEST_F(AssetsTest, BuiltInResourcesByPathStayInsideTheContentFolder) {
  LogCapture log;
  // The catalogue's "resources" table sends this path to ItemIconTemplate.json, a file name the
  // path alone would not lead to. UI/StarUnit below has no entry and is found by its path.
  auto icon = Resources::LoadTemplate("UI/ItemIcon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->name(), "ItemIcon");
  EXPECT_EQ(Resources::LoadTemplate("UI/ItemIcon"), icon);  // cached
  auto star = Resources::Load<TemplateAsset>("UI/StarUnit");  // content/resources/<path>.json
  ASSERT_TRUE(star);
  EXPECT_EQ(star->objectTemplate->name(), "StarUnit");
  EXPECT_EQ(Resources::Load<TextAsset>("Texts/Credits")->text, "credits");
  // "../catalog" would reach the real catalog.json if it were followed, and "UI\\ItemIcon" differs
  // from a working path only in its separator. Both must give null: paths are refused, not
  // normalised. None of these may log anything, not even the plain missing one.
  for (const char* bad : {"UI/Missing", "", "../catalog", "/etc/passwd", "UI/../../x", "UI\\ItemIcon"})
    EXPECT_EQ(Resources::Load(bad), nullptr) << bad;
  EXPECT_TRUE(log.Lines().empty());

  // Templates find nested ones by catalogue address or by built-in path.
  EXPECT_TRUE(Assets::LoadTemplate("UI/StarUnit"));
  EXPECT_TRUE(Assets::LoadTemplate("Templates/Box"));
}

// A template, scene or built-in resource cut off mid-file: each load logs one warning naming the
// address, the file and where the JSON breaks off.
TEST_F(AssetsTest, TruncatedTemplateAndSceneNameTheirFileAndTheFault) {
  TempDir root;
  Write(root.path(), "catalog.json", R"({"assets": {
      "Templates/Cut": {"file": "templates/Cut.json"},
      "Scenes/Cut": {"file": "scenes/Cut.json", "type": "scene"}}})");
  const std::string tmpl = R"({"name": "Crate", "children": [{"name": "Lid"}]})";
  const std::string scene = R"({"name": "Field", "roots": [{"name": "Ground"}, {"name": "Spot"}]})";
  // The cuts fall at different places in the JSON: after 30 bytes the value of "children" is
  // missing, after 41 the text stops inside "Ground", and after 12 inside "Crate". In each case
  // the byte reported must equal the length kept.
  Write(root.path(), "templates/Cut.json", tmpl.substr(0, 30));
  Write(root.path(), "scenes/Cut.json", scene.substr(0, 41));
  Write(root.path(), "resources/UI/Cut.json", tmpl.substr(0, 12));
  Assets::SetContentRoot(root.path());
  // ASSERT_EQ returns from this lambda only, which protects the Lines()[0] access below while the
  // test carries on with its other cases.
  auto expectOne = [](const LogCapture& log, const std::string& address, const std::string& file, int at) {
    ASSERT_EQ(log.Lines().size(), 1u) << address;
    const std::string& line = log.Lines()[0].text;
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(line.find("\"" + address + "\""), std::string::npos) << line;
    EXPECT_NE(line.find(file + ") is not valid JSON: parse error at byte " + std::to_string(at) + ": "), std::string::npos)
        << line;
  };
  {
    // Each load has its own block and capture, so the demand for exactly one line applies to that
    // load alone.
    LogCapture log;
    EXPECT_EQ(Assets::LoadTemplate("Templates/Cut"), nullptr);
    expectOne(log, "Templates/Cut", "templates/Cut.json", 30);
  }
  {
    LogCapture log;
    AssetHandle h = SceneLoader::LoadSceneAsync("Scenes/Cut");
    Frames(2);
    EXPECT_EQ(h.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(h.OperationException().find("scenes/Cut.json) is not valid JSON: parse error at byte 41"), std::string::npos)
        << h.OperationException();
    expectOne(log, "Scenes/Cut", "scenes/Cut.json", 41);
    h.Release();
  }
  {
    LogCapture log;
    EXPECT_EQ(Resources::LoadTemplate("UI/Cut"), nullptr);
    expectOne(log, "UI/Cut", "resources/UI/Cut.json", 12);
  }
}

// A hostile content folder: links out of it, FIFOs, devices, folders and oversized files are
// refused, each with one warning naming the address, and nothing blocks or grows without bound.
TEST_F(AssetsTest, HostileContentFilesAreRefusedWithOneWarning) {
  namespace fs = std::filesystem;
  TempDir root, outside;
  Write(outside.path(), "secret.txt", "outside");
  Write(outside.path(), "dir/inner.txt", "outside too");
  Write(root.path(), "catalog.json", R"({"assets": {
      "Text/Hello": {"file": "text/hello.txt", "type": "text"},
      "Text/LinkIn": {"file": "text/link-in.txt", "type": "text"},
      "Hostile/LinkOut": {"file": "text/link-out.txt", "type": "text"},
      "Hostile/FolderLink": {"file": "linked/inner.txt", "type": "text"},
      "Hostile/Zero": {"file": "tables/zero.json", "type": "table"},
      "Hostile/Fifo": {"file": "tables/fifo.json", "type": "table"},
      "Hostile/Device": {"file": "tables/device.json", "type": "table"},
      "Hostile/Folder": {"file": "tables/folder.json", "type": "table"},
      "Hostile/Big": {"file": "text/big.txt", "type": "text"}
    }})");
  Write(root.path(), "text/hello.txt", "hello");
  // One byte over the limit of 1000 set below, the smallest size that has to be refused.
  Write(root.path(), "text/big.txt", std::string(1001, 'x'));
  fs::create_directories(root.path() / "tables");
  // The relative target resolves against the link's own folder, so this link stays inside the
  // root, unlike those that follow.
  fs::create_symlink("hello.txt", root.path() / "text/link-in.txt");
  fs::create_symlink(outside.path() / "secret.txt", root.path() / "text/link-out.txt");
  // Here a folder on the way is the link. The catalogue path linked/inner.txt looks harmless as
  // text, so the check has to look at where the path really leads.
  fs::create_symlink(outside.path() / "dir", root.path() / "linked");
  fs::create_symlink("/dev/zero", root.path() / "tables/zero.json");
  // Opening a FIFO for reading normally blocks until a writer appears, so the file type has to be
  // checked without a blocking open or this test would hang.
  ASSERT_EQ(::mkfifo((root.path() / "tables/fifo.json").c_str(), 0600), 0);
  // Creating a device node usually needs elevated rights. The outcome is recorded so the loop can
  // skip that case instead of failing for an ordinary user.
  const bool device = ::mknod((root.path() / "tables/device.json").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
  fs::create_directories(root.path() / "tables/folder.json");
  // The limit is static and applies to later reads as well, so it is put back further down before
  // the download check.
  ContentFile::SetMaxBytes(1000);
  Assets::SetContentRoot(root.path());

  // reason must appear both in the error returned to the caller and in the single warning.
  // Hostile/Zero links to a device outside the root, and the expected reason is the link, not the
  // file type.
  struct Case {
    const char* address;
    const char* reason;
  } cases[] = {
      {"Hostile/LinkOut", "leads out of the content folder"}, {"Hostile/FolderLink", "leads out of the content folder"},
      {"Hostile/Zero", "leads out of the content folder"},    {"Hostile/Fifo", "is not a regular file"},
      {"Hostile/Device", "is not a regular file"},            {"Hostile/Folder", "is not a regular file"},
      {"Hostile/Big", "1001 bytes, over the limit of 1000"},
  };
  for (const Case& c : cases) {
    if (!device && std::string(c.address) == "Hostile/Device") continue;
    SCOPED_TRACE(c.address);
    LogCapture log;
    std::string error;
    EXPECT_EQ(Assets::LoadNow(c.address, &error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.Contains(std::string("Content \"") + c.address + "\" refused")) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains(c.reason)) << log.Lines()[0].text;
    EXPECT_FALSE(log.Contains("outside")) << log.Lines()[0].text;  // never the text of what it leads to
  }
  // A link that stays inside the folder is followed.
  ASSERT_TRUE(Assets::LoadNow("Text/LinkIn"));
  EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(Assets::LoadNow("Text/LinkIn"))->text, "hello");

  // Built-in resources, the catalogue itself and label downloads read the same way.
  Write(root.path(), "resources/UI/Big.json", "{\"name\": \"" + std::string(1000, 'B') + "\"}");
  // mkfifo does not create folders; it relies on the Write just above having made resources/UI.
  ASSERT_EQ(::mkfifo((root.path() / "resources/UI/Pipe.json").c_str(), 0600), 0);
  for (const char* path : {"UI/Big", "UI/Pipe"}) {
    LogCapture log;
    EXPECT_EQ(Resources::Load(path), nullptr) << path;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << path;
    EXPECT_TRUE(log.Contains(std::string("\"") + path + "\" refused")) << path;
  }
  {
    // With its catalogue refused, the root ends up with zero entries. The capture is opened before
    // SetContentRoot so that the warning is caught whether it comes from that call or from
    // GetCatalog.
    TempDir linked;
    fs::create_symlink(outside.path() / "secret.txt", linked.path() / "catalog.json");
    LogCapture log;
    Assets::SetContentRoot(linked.path());
    EXPECT_EQ(Assets::GetCatalog().entryCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("\"catalog.json\" refused"));
  }
  ContentFile::SetMaxBytes(0);  // the default again
  // Battle2 exists only in the fixture's catalogue, so the root has to be switched back before the
  // download.
  Assets::SetContentRoot(content_.path());
  // This file was simply absent from the server folder before. As a link out of it, the file must
  // fail the download and also log a warning, and nothing may reach the cache.
  fs::create_symlink(outside.path() / "secret.txt", server_.path() / "remote/gone.bin");
  {
    LogCapture log;
    AssetHandle h = Assets::DownloadDependencies("Battle2");
    h.WaitForCompletion();
    EXPECT_EQ(h.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(h.OperationException().find("remote/gone.bin"), std::string::npos) << h.OperationException();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("\"remote/gone.bin\" refused"));
    EXPECT_FALSE(fs::exists(Assets::CacheFolder() / "remote/gone.bin"));
  }
}

TEST_F(AssetsTest, CatalogueRefusesPathsOutsideTheContentFolder) {
  TempDir other;
  // Two paths leave the folder, one type is unknown, one label member does not exist and one label
  // is a number instead of a list. That makes the five warnings counted below.
  Write(other.path(), "catalog.json", R"({"assets": {
      "Escape/Up": {"file": "../outside.txt", "type": "text"},
      "Escape/Root": {"file": "/etc/passwd", "type": "text"},
      "Odd/Type": {"file": "a.txt", "type": "spreadsheet"},
      "Fine": {"file": "a.txt"}
    }, "labels": {"Ghost": ["Nowhere/Asset", "Fine"], "Bad": 3}})");
  Write(other.path(), "a.txt", "a");
  LogCapture log;
  Assets::SetContentRoot(other.path());
  EXPECT_FALSE(Assets::Exists("Escape/Up"));
  EXPECT_FALSE(Assets::Exists("Escape/Root"));
  EXPECT_FALSE(Assets::Exists("Odd/Type"));
  EXPECT_TRUE(Assets::Exists("Fine"));
  // Only the unknown member is dropped; the label survives with the rest. One bad entry does not
  // spoil the catalogue around it.
  EXPECT_EQ(Assets::AddressesOfLabel("Ghost"), (std::vector<std::string>{"Fine"}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 5);
  for (const char* what : {"Escape/Up", "Escape/Root", "spreadsheet", "Nowhere/Asset", "\"Bad\""})
    EXPECT_TRUE(log.Contains(what)) << what;
  for (const char* p : {"a/b.json", "tables/x.json"}) EXPECT_TRUE(IsConfinedPath(p)) << p;
  // The check works on the text alone: "a/../b" would stay inside the folder and is still refused,
  // as are "./a", "a//b" and a trailing slash. The accepted paths above need not exist on disk.
  for (const char* p : {"", "/a", "a/../b", "..", "./a", "a//b", "a\\b", "c:/x", "a/"}) EXPECT_FALSE(IsConfinedPath(p)) << p;
}

TEST_F(AssetsTest, CatalogueUpdateCheckOffersNone) {
  AssetHandle h = Assets::CheckForCatalogUpdates();
  EXPECT_FALSE(h.IsDone());
  Frames(1);
  // The status matters here, because a failed operation can have empty results too; success with
  // an empty list is what says there is nothing to update.
  EXPECT_EQ(h.Status(), AsyncOperationStatus::Succeeded);
  EXPECT_TRUE(h.Results().empty());
}

}  // namespace
