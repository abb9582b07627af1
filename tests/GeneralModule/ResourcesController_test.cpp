/*
 * Checks how resource ids become template paths, how components are built from those templates,
 * and how content assets are loaded, cached and released. The fixture writes a small content root
 * to a temporary folder, so most tests run real files through the whole path from catalog or
 * template to live object. The controller's id map, preload tables and profiles are static, and
 * the expected sizes hold only when they start out empty. Asynchronous loads finish as the test
 * runs frames, so checks made before and after Frames() differ on purpose. Log lines are captured
 * as well, because a failed call returns null and gives its reason only there.
 */
#include "GeneralModule/Scripts/ResourcesController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace RavikCommon;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {

// Template classes as the widgets declare them.
struct ItemIcon : Engine::Component {
  using Extends = Engine::Extends<ItemIcon, Engine::Component>;
  // Neither id nor path is given here, yet the tests expect this class to supply 10001 with
  // "UI/ItemIcon". RESOURCE_INFO, used further down, lists its pairs inline instead.
  GAME_RESOURCE_INFO(ItemIcon)
};
// Declares 20005, which shares the path "UI/ItemIcon" with 10001 of its base. Tests must therefore
// tell the two apart by id, not by path.
struct ItemIcon_Korvane : ItemIcon {
  using Extends = Engine::Extends<ItemIcon_Korvane, ItemIcon>;
  GAME_RESOURCE_INFO(ItemIcon_Korvane)
};
// GetResourceInfos must return an empty list for this class, not the 10001 entry of its base.
struct DerivedIcon : ItemIcon {};  // declares nothing of its own
// Stands for a class with more than one declaration: 10012 and 10013 both belong to it.
struct ItemListCell : Engine::Component {
  using Extends = Engine::Extends<ItemListCell, Engine::Component>;
  GAME_RESOURCE_INFO(ItemListCell)
};
// Declares no resource and is not put in the class registry, so a lookup of 11051 through it
// misses even after registration is tried.
struct UpgradeResourceUnit : Engine::Component {};
struct FirstClaim : Engine::Component {
  // Claims 7001, as LaterClaim does with another path, so the pair shows which registration is
  // kept.
  RESOURCE_INFO(FirstClaim, {7001, "UI/First"})
};
struct LaterClaim : Engine::Component {
  // The first pair collides with FirstClaim and the second does not, which shows that a refused
  // entry does not stop the rest of the list. The ids are given once as a plain number and once as
  // a ResourceIdentifier, so both forms must compile.
  RESOURCE_INFO(LaterClaim, {7001, "UI/Later"}, {ResourceIdentifier(7002), "UI/Second"})
};

// Parent folders are made first because an ofstream does not create them. The stream is a
// temporary, so the file is flushed and closed by the time the function returns.
void Write(const std::filesystem::path& root, const std::string& rel, const std::string& text) {
  auto path = root / rel;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test its own content root with one entry per case: good, duplicate, mistyped and
// missing.
class ResourcesControllerTest : public Korvane::Testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The registered names must equal the "type" strings in the templates below. "Test.ItemIcon"
    // is also the text expected in the log when a lookup fails.
    Engine::ClassRegistry::Register<ItemIcon>("Test.ItemIcon");
    Engine::ClassRegistry::Register<ItemListCell>("Test.ItemListCell");
    // Red and Blue share the name "Dup", so a preload of "Start" meets three assets but only two
    // keys. "Broken/Missing" points to a file that is not written below, which makes a load fail
    // after the catalog lookup has succeeded.
    Write(content_.path(), "catalog.json", R"({
      "assets": {
        "Tables/A": {"file": "text/a.txt", "type": "text"},
        "Json/Config": {"file": "json/config.json"},
        "Templates/Box": {"file": "templates/Box.json"},
        "Icons/Red": {"file": "text/a.txt", "type": "text", "labels": ["Start"], "name": "Dup"},
        "Icons/Blue": {"file": "text/b.txt", "type": "text", "labels": ["Start"], "name": "Dup"},
        "Icons/Green": {"file": "text/b.txt", "type": "text", "labels": ["Start"], "name": "Green"},
        "Broken/Missing": {"file": "text/missing.txt", "type": "text", "labels": ["Half"]}
      }
    })");
    Write(content_.path(), "text/a.txt", "a");
    Write(content_.path(), "text/b.txt", "b");
    Write(content_.path(), "json/config.json", R"({"volume": 0.5})");
    Write(content_.path(), "templates/Box.json", R"({"name": "Box"})");
    // Position and scale differ from the defaults, so a test can see whether creation kept or
    // replaced the template's values.
    Write(content_.path(), "resources/UI/ItemIcon.json",
          R"({"name": "ItemIcon", "transform": {"position": [1, 2, 3], "scale": [3, 3, 3]},
              "components": [{"type": "Test.ItemIcon"}]})");
    Write(content_.path(), "resources/UI/ItemListCell.json",
          R"({"name": "Cell", "components": [{"type": "Test.ItemListCell"}]})");
    // A template that loads but carries no component, for the failure that appears only after the
    // template has been found.
    Write(content_.path(), "resources/UI/Plain.json", R"({"name": "Plain"})");
    // Built-in assets are asked for relative to "resources" and without the extension: this one is
    // "Texts/Credits". Catalog files are given relative to the content root itself.
    Write(content_.path(), "resources/Texts/Credits.txt", "credits");
    // Comes after the writes so that nothing reads the root while it is half filled.
    Engine::Assets::SetContentRoot(content_.path());
  }

  // A member, so the folder object lives until after TearDown has run.
  Korvane::Testing::TempDir content_;
};

}  // namespace

// ---------------------------------------------------------------- ids

TEST(ResourceIdentifierTest, ConstantsAndDeclarationsOfTheGame) {
  // The set drops repeated names, so equal sizes prove that the 67 constants have 67 different
  // names.
  auto fields = ResourceIdentifier::ResourceIdentifierFields();
  ASSERT_EQ(fields.size(), 67u);
  std::set<std::string_view> names;
  for (const auto& f : fields) names.insert(f.name);
  EXPECT_EQ(names.size(), 67u);

  struct Row {
    ResourceIdentifier constant;
    int id;
    std::string_view className;
    std::string_view path;
  };
  // Samples chosen where the constant, class and path do not simply repeat each other.
  // LargeView_Dummy belongs to class LargeView, ItemAmountSlider has a path without a folder, and
  // 90002 is built from its number because it has no constant.
  const Row rows[] = {
      {ResourceIdentifier::GamePlaySystem, 2, "GamePlaySystem_Project", "GamePlay/GamePlaySystem"},
      {ResourceIdentifier::TargetMark, 6, "TargetMark", "GamePlay/TargetMark"},
      {ResourceIdentifier::TargetPie, 7, "TargetPie", "GamePlay/TargetPie"},
      {ResourceIdentifier::MapNavigatePie, 8, "MapNavigatePie", "GamePlay/MapNavigatePie"},
      {ResourceIdentifier::BattlePortal, 9, "BattlePortal", "GamePlay/BattlePortal"},
      {ResourceIdentifier::SkillControlButton, 9002, "SkillControlButton", "UI/SkillControlButton_New"},
      {ResourceIdentifier::LargeView_Dummy, 10009, "LargeView", "UI/LargeView_Dummy"},
      {ResourceIdentifier::BundleProductCell, 10011, "BundleProductCell", "UI/Shop/ShopBundleBase"},
      {ResourceIdentifier::ItemAmountSlider, 10050, "ItemAmountSlider", "ItemAmountSlider"},
      {ResourceIdentifier::StageCatalogUnit_Root_R, 11003, "StageCatalogUnit_Root",
       "UI/StageCatalog/StageCatalogUnit_Root_R"},
      {ResourceIdentifier::ItemIcon_Korvane, 20005, "ItemIcon_Korvane", "UI/ItemIcon"},
      {ResourceIdentifier::ProductDataCell_Currency, 20007, "CurrencyProductCell", "UI/Shop/ShopItem_Gems"},
      {ResourceIdentifier(90002), 90002, "AudioResources", "Audio/SFX/OnConfirm"},
  };
  const auto& declarations = Game::ResourceID::Declarations();
  for (const Row& row : rows) {
    EXPECT_EQ(int(row.constant), row.id);
    bool found = false;
    // All three values must match in the same declaration. The id alone would not do, since 10010
    // occurs twice in the list.
    for (const auto& d : declarations) found |= d.id == row.id && d.className == row.className && d.path == row.path;
    EXPECT_TRUE(found) << row.id;
  }

  // Every constant but the six without a template has a path; the audio ids have no constant.
  const std::set<int> withoutPath = {0, 1, 4, 101, 102, 103, 11051};
  std::set<int> declared;
  for (const auto& d : declarations) declared.insert(d.id);
  // Works in both directions: a listed id must have no declaration and an unlisted one must have
  // one. Adding a constant without a template means adding its id to withoutPath.
  for (const auto& f : fields) EXPECT_EQ(declared.count(f.value.id), withoutPath.count(f.value.id) ? 0u : 1u) << f.name;
  // The 67 constants less the 7 ids in withoutPath (0 and the six others) give 60, and the three
  // audio ids bring it to 63. The repeated 10010 makes the list itself 64 long.
  EXPECT_EQ(declared.size(), 60u + 3u);
  EXPECT_EQ(declarations.size(), 64u);  // 10010 is declared by two classes
}

// Ids convert implicitly from and to int, which is why the tests can use bare numbers as keys of
// the controller's map.
TEST(ResourceIdentifierTest, ValueOperations) {
  ResourceIdentifier a = 10001;
  int back = a;
  EXPECT_EQ(back, 10001);
  EXPECT_TRUE(a == ResourceIdentifier::ItemIcon);
  EXPECT_TRUE(a != ResourceIdentifier::ItemIcon_Korvane);
  EXPECT_TRUE(a.Equals(ResourceIdentifier(10001)));
  // Both hash routes must agree, or equal ids could behave differently depending on which one a
  // container uses.
  EXPECT_EQ(a.GetHashCode(), std::hash<ResourceIdentifier>{}(ResourceIdentifier(10001)));
  EXPECT_EQ(a.ToString(), "10001");
  EXPECT_EQ(ResourceInfoAttribute(a, "UI/ItemIcon").ToString(), "10001: UI/ItemIcon");
  // Negative ids are kept as given; the attribute does no range check.
  EXPECT_EQ(ResourceInfoAttribute(-3, "X").ResourceID(), ResourceIdentifier(-3));
}

// ---------------------------------------------------------------- registry

TEST_F(ResourcesControllerTest, RegisterOnMissReadsOnlyTheAskedClass) {
  LogCapture log;
  // The last argument turns on registration after a miss: the id is not in the map yet, so the
  // declarations of ItemIcon are added and the lookup is repeated. One entry afterwards means that
  // no other class was read.
  auto* icon = ResourcesController::Create<ItemIcon>(ResourceIdentifier::ItemIcon, nullptr, true);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(ResourcesController::resourceMapping.size(), 1u);
  EXPECT_EQ(ResourcesController::resourceMapping.at(10001), "UI/ItemIcon");

  // 20005 is declared on ItemIcon_Korvane, not on ItemIcon.
  EXPECT_EQ(ResourcesController::Create<ItemIcon>(ResourceIdentifier::ItemIcon_Korvane, nullptr, true), nullptr);
  // The id is named together with the registered name of the class that was asked, which shows
  // where the declaration was looked for.
  EXPECT_TRUE(log.Contains("ResourceIdentifier: 20005 (Test.ItemIcon) is not existed"));

  // A class with two declarations registers both on its first miss.
  // (UI/ItemListCell_Dynamic has no template here; the lookup still registered both.)
  EXPECT_EQ(ResourcesController::Create<ItemListCell>(ResourceIdentifier::ItemListCell_Dynamic, nullptr, true),
            nullptr);
  // Only one of the two ids was asked for, but registration works per class, so both are in the
  // map although the creation itself failed.
  EXPECT_EQ(ResourcesController::resourceMapping.count(10012), 1u);
  EXPECT_EQ(ResourcesController::resourceMapping.count(10013), 1u);
}

// With registration on, the class has nothing to add and the second lookup misses too. The message
// must still appear once per call, the same as with registration off.
TEST_F(ResourcesControllerTest, UnknownIdLogsOnceAfterTheRetry) {
  struct Case {
    bool registerOnMiss;
  };
  for (Case c : {Case{true}, Case{false}}) {
    LogCapture log;
    EXPECT_EQ(ResourcesController::Create<UpgradeResourceUnit>(ResourceIdentifier::UpgradeResourceUnit, nullptr,
                                                                 c.registerOnMiss),
              nullptr);
    auto loaded = ResourcesController::Load<Engine::TemplateAsset, UpgradeResourceUnit>(
        ResourceIdentifier::UpgradeResourceUnit, c.registerOnMiss);
    EXPECT_EQ(loaded, nullptr);
    // One line from Create and one from Load; a message for the first miss as well would make it
    // more.
    ASSERT_EQ(log.Lines().size(), 2u);  // one per call
    for (const auto& line : log.Lines()) {
      EXPECT_EQ(line.level, LogLevel::Info);
      // rfind with position 0 tests for a prefix. The start of the type name is left open, because
      // this class has no registered name and only the end of the text is checked.
      EXPECT_EQ(line.text.rfind("ResourceIdentifier: 11051 (", 0), 0u);
      EXPECT_NE(line.text.find("UpgradeResourceUnit) is not existed"), std::string::npos);
    }
  }
}

TEST_F(ResourcesControllerTest, DeclarationsAreNotInheritedAndFirstRegistrationWins) {
  EXPECT_TRUE(ResourcesController::GetResourceInfos<DerivedIcon>().empty());
  // A derived class reports its own single entry, without the base's entry added to it.
  EXPECT_EQ(ResourcesController::GetResourceInfos<ItemIcon_Korvane>().size(), 1u);
  EXPECT_TRUE(ResourcesController::GetResourceInfos<UpgradeResourceUnit>().empty());

  // The order of these two calls decides the result: 7001 keeps "UI/First", while 7002 is still
  // free and is added by the second call.
  ResourcesController::RegisterResourceInfo<FirstClaim>();
  ResourcesController::RegisterResourceInfo<LaterClaim>();
  EXPECT_EQ(ResourcesController::resourceMapping.at(7001), "UI/First");
  EXPECT_EQ(ResourcesController::resourceMapping.at(7002), "UI/Second");

  // By type: a declared class is found through the class registry's derived list.
  ResourcesController::resourceMapping.clear();
  ResourcesController::DeclareResourceClass<ItemIcon_Korvane>();
  // The class must be known both as a resource class and to the class registry before the search
  // below, which starts from ItemIcon and walks its derived types.
  Engine::ClassRegistry::Register<ItemIcon_Korvane>("Test.ItemIcon_Korvane");
  ResourcesController::RegisterResourceInfo_InAllDerivedType<ItemIcon>();
  EXPECT_EQ(ResourcesController::resourceMapping.at(20005), "UI/ItemIcon");
  // ItemIcon is only the starting point of the search here and was not passed to
  // DeclareResourceClass, so its own 10001 stays out.
  EXPECT_EQ(ResourcesController::resourceMapping.count(10001), 0u);

  // Fills a second map, from constant name to id, which is separate from the map of paths cleared
  // above.
  ResourcesController::RegisterResourcesIdentifierName<ResourceIdentifier>();
  EXPECT_EQ(ResourcesController::resourceIDNameMapping.size(), 67u);
  EXPECT_EQ(ResourcesController::resourceIDNameMapping.at("ItemIcon"), ResourceIdentifier(10001));
}

// ---------------------------------------------------------------- creation

TEST_F(ResourcesControllerTest, PlacementWithAndWithoutParent) {
  auto* free = ResourcesController::Create<ItemIcon>("UI/ItemIcon");
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->transform()->parent(), nullptr);
  // Without a parent the template's x and y stay, its z of 3 is replaced by 50000, and its scale
  // is kept.
  EXPECT_EQ(free->transform()->localPosition(), Engine::Vector3(1, 2, 50000.0f));
  EXPECT_EQ(free->transform()->localScale(), Engine::Vector3(3, 3, 3));

  // The parent is moved and scaled so that local and world values differ. The child's local
  // position of 0 then puts it at the parent's (5, 5, 5), and the template's own position and
  // scale are both dropped.
  auto* parent = world().CreateGameObject("Parent");
  parent->transform()->SetPosition({5, 5, 5});
  parent->transform()->SetLocalScale({2, 2, 2});
  auto* child = ResourcesController::Create<ItemIcon>(ResourceIdentifier::ItemIcon, parent->transform(), true);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->transform()->parent(), parent->transform());
  EXPECT_EQ(child->transform()->localPosition(), Engine::Vector3(0, 0, 0));
  EXPECT_EQ(child->transform()->localScale(), Engine::Vector3(1, 1, 1));

  // From a loaded template and from a live object.
  auto tmpl = Engine::Resources::LoadTemplate("UI/ItemIcon");
  // The same creation works from a template already in hand and, below, with a live object as the
  // model.
  EXPECT_NE(ResourcesController::Create<ItemIcon>(tmpl, parent->transform()), nullptr);
  EXPECT_NE(ResourcesController::Create(free->gameObject(), nullptr), nullptr);
}

TEST_F(ResourcesControllerTest, CreationFailuresReportAndLeaveNothing) {
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {"", "Input path is Null or Empty"},
      {"UI/Missing", "UI/Missing is not found"},
      {"UI/Plain", "UI/Plain is not found"},  // template without the component
      {"../catalog", "../catalog is not found"},
  };
  // A frame runs before the count and another before the second count, so objects waiting for
  // creation or destruction do not distort the comparison.
  Frames(1);
  const int before = world().objectCount();
  for (const Case& c : cases) {
    LogCapture log;
    // A pointer that is neither null nor valid, never dereferenced. It proves that TryCreate
    // writes null on failure and does not just leave the argument alone. The last path in the
    // table, "../catalog", names a file that does exist beside "resources", so its failure shows
    // that lookups do not climb out of that folder.
    ItemIcon* out = reinterpret_cast<ItemIcon*>(1);
    EXPECT_FALSE(ResourcesController::TryCreate<ItemIcon>(c.path, out)) << c.path;
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(log.Lines().size(), 1u) << c.path;
    EXPECT_EQ(log.Lines()[0].text, c.message);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
  }
  LogCapture log;
  // An empty template pointer has its own message, since there is no path to name.
  EXPECT_EQ(ResourcesController::Create<ItemIcon>(std::shared_ptr<const Engine::ObjectTemplate>{}), nullptr);
  EXPECT_TRUE(log.Contains("Input template is missing"));
  Frames(1);
  // Matters most for "UI/Plain": its template is found, so an object made before the component
  // check must be gone again.
  EXPECT_EQ(world().objectCount(), before);
}

// With false the caller gets the very object that Load returns, so a change to it would be seen by
// others; with true it gets a separate object with equal content.
TEST_F(ResourcesControllerTest, BuiltInAssetsLoadAndClone) {
  auto shared = ResourcesController::CreateAsset<Engine::TextAsset>("Texts/Credits", false);
  auto copy = ResourcesController::CreateAsset<Engine::TextAsset>("Texts/Credits", true);
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(shared, ResourcesController::Load<Engine::TextAsset>("Texts/Credits"));
  EXPECT_NE(copy, shared);
  EXPECT_EQ(copy->text, "credits");
  LogCapture log;
  EXPECT_EQ(ResourcesController::CreateAsset<Engine::TextAsset>("Texts/None", true), nullptr);
  EXPECT_TRUE(log.Contains("Texts/None is not found"));
}

// ---------------------------------------------------------------- profiles

TEST_F(ResourcesControllerTest, ProfilesCacheAndReleaseTogether) {
  using Manager = ResourcesController::AddressableManager;
  // The counter runs on across tests, so the checks compare against its value at the start.
  const int started = Engine::Assets::GetStats().loadsStarted;
  auto a = ResourcesController::LoadAsset_Addressable<Engine::TextAsset>("Tables/A", "Gacha");
  auto again = ResourcesController::LoadAsset_Addressable<Engine::TextAsset>("Tables/A", "Gacha");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, again);
  // The second request for the same address and profile is served from the profile's cache and
  // starts no load.
  EXPECT_EQ(Engine::Assets::GetStats().loadsStarted, started + 1);
  ResourcesController::LoadAsset_Addressable<Engine::JsonAsset>("Json/Config", "Gacha");
  ResourcesController::LoadAsset_Addressable<Engine::TextAsset>("Tables/A", "shop");
  // Each profile holds a reference of its own, one for "Gacha" and one for "shop", so releasing
  // one cannot unload the asset under the other.
  EXPECT_EQ(Engine::Assets::ReferenceCount("Tables/A"), 2);

  Manager::ReleaseProfile("Gacha");
  EXPECT_EQ(Engine::Assets::ReferenceCount("Tables/A"), 1);
  EXPECT_EQ(Engine::Assets::ReferenceCount("Json/Config"), 0);
  // Releasing empties the profile but keeps it, so it can be filled again by the next load.
  EXPECT_TRUE(Manager::GetInstance().HasProfile("Gacha"));
  ResourcesController::LoadAsset_Addressable<Engine::TextAsset>("Tables/A", "Gacha");
  // Four loads in all: Tables/A and Json/Config for "Gacha", Tables/A for "shop", and Tables/A for
  // "Gacha" again after its release. The last one counts although "shop" still held the asset.
  EXPECT_EQ(Engine::Assets::GetStats().loadsStarted, started + 4);

  // The count was back at 2 after the reload, so dropping the one entry of "shop" leaves 1.
  Manager::Release("Tables/A", "shop");
  EXPECT_EQ(Engine::Assets::ReferenceCount("Tables/A"), 1);
  // Releasing something unknown does nothing, and in particular does not create the profile as a
  // side effect.
  Manager::ReleaseProfile("Never");
  Manager::Release("Tables/A", "Never");
  EXPECT_FALSE(Manager::GetInstance().HasProfile("Never"));
}

TEST_F(ResourcesControllerTest, FailedAndMistypedBlockingLoads) {
  // The flag is global, so its value is saved and put back. The block between uses EXPECT and not
  // ASSERT, so a failed check does not skip the restore.
  const bool diagnostics = Engine::Log::DiagnosticsEnabled();
  Engine::Log::SetDiagnosticsEnabled(false);
  {
    LogCapture log;
    EXPECT_EQ(ResourcesController::LoadAsset_Addressable<Engine::TextAsset>("Nope/Nothing"), nullptr);
    EXPECT_EQ(ResourcesController::LoadAsset_Addressable<Engine::TextAsset>("Broken/Missing"), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Engine::Assets::ReferenceCount("Broken/Missing"), 0);
    // Loads without a profile name go to "default". A failure leaves no entry there, so a later
    // request is not answered with a cached null.
    EXPECT_TRUE(ResourcesController::AddressableManager::GetInstance().GetProfile("default").addressableTCacheDict.empty());
  }
  Engine::Log::SetDiagnosticsEnabled(diagnostics);

  LogCapture log;
  // A reference without a key is turned away with its own message, different from that of a load
  // that was tried and failed. Unlike the calls by address above, these are checked for what they
  // log.
  EXPECT_EQ(ResourcesController::LoadAsset_Addressable<Engine::TextAsset>(AssetReference{}), nullptr);
  EXPECT_TRUE(log.Contains(" RuntimeKeyIsValid() == false"));
  EXPECT_EQ(ResourcesController::LoadAsset_Addressable<Engine::TextAsset>(AssetReference{"Broken/Missing"}), nullptr);
  EXPECT_TRUE(log.Contains("[Broken/Missing] load fail"));
  EXPECT_NE(ResourcesController::LoadAsset_Addressable<Engine::TextAsset>(AssetReference{"Tables/A"}), nullptr);
  // Another type than the one asked is an error, not a crash.
  EXPECT_EQ(ResourcesController::LoadAsset_Addressable<Engine::TextAsset>("Json/Config"), nullptr);
  // The capture covers every call since it was made, so a new failing call added above changes
  // this number.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(ResourcesControllerTest, AsynchronousLoadsCompleteLater) {
  auto task = ResourcesController::LoadAssetAsync_Addressable<Engine::TextAsset>("Tables/A", "Result");
  // Asked for while the first load is still under way, so there is no cached asset to answer with
  // yet. Both tasks must end with the same object.
  auto twin = ResourcesController::LoadAssetAsync_Addressable<Engine::TextAsset>("Tables/A", "Result");
  auto failed = ResourcesController::LoadAssetAsync_Addressable<Engine::TextAsset>("Broken/Missing", "Result");
  int continued = 0;
  task.OnCompleted([&] { ++continued; });
  // No frame has run yet, so the task is still open and the callback above cannot have been
  // called.
  EXPECT_FALSE(task.IsDone());
  LogCapture log;
  Frames(2);
  ASSERT_TRUE(task.IsDone() && twin.IsDone() && failed.IsDone());
  EXPECT_EQ(continued, 1);
  ASSERT_NE(task.Result(), nullptr);
  EXPECT_EQ(task.Result(), twin.Result());
  EXPECT_EQ(failed.Result(), nullptr);
  EXPECT_TRUE(log.Contains("Broken/Missing load fail"));
  EXPECT_EQ(Engine::Assets::ReferenceCount("Tables/A"), 1);  // the twin's handle is not left over
  EXPECT_EQ(Engine::Assets::ReferenceCount("Broken/Missing"), 0);

  auto cached = ResourcesController::LoadAssetAsync_Addressable<Engine::TextAsset>("Tables/A", "Result");
  // Once the asset is in the profile, the task comes back already finished and needs no frame.
  EXPECT_TRUE(cached.IsDone());
  EXPECT_EQ(cached.Result(), task.Result());

  auto* box = ResourcesController::CreateAddressable<Engine::Transform>("Templates/Box");
  ASSERT_NE(box, nullptr);
  // Objects made from catalog templates follow the same rule as built-in ones: without a parent, z
  // becomes 50000.
  EXPECT_EQ(box->localPosition().z, 50000.0f);
  EXPECT_EQ(Engine::Assets::ReferenceCount("Templates/Box"), 1);
  // CreateAddressable keeps its template under the gameplay profile, so releasing that profile is
  // what lets the template go.
  ResourcesController::AddressableManager::ReleaseProfile(ResourcesController::GamePlayProfileName);
  EXPECT_EQ(Engine::Assets::ReferenceCount("Templates/Box"), 0);
}

TEST_F(ResourcesControllerTest, HandleAwaiterReportsTheLoad) {
  auto handle = Engine::Assets::LoadAsync("Tables/A");
  auto awaiter = AsyncOperationHandleExtensions::GetAwaiter<Engine::TextAsset>(handle);
  bool continued = false;
  awaiter.OnCompleted([&] { continued = true; });
  EXPECT_FALSE(awaiter.IsCompleted());
  // Asking too early gives null at once; the awaiter does not block until the load is done.
  EXPECT_EQ(awaiter.GetResult(), nullptr);
  Frames(2);
  EXPECT_TRUE(awaiter.IsCompleted() && continued);
  EXPECT_FLOAT_EQ(awaiter.PercentComplete(), 1.0f);
  ASSERT_NE(awaiter.GetResult(), nullptr);
  EXPECT_EQ(awaiter.GetResult()->text, "a");
  // The handle came straight from Engine::Assets and belongs to no profile, so the test has to
  // release it itself.
  handle.Release();
}

// ---------------------------------------------------------------- label preload

TEST_F(ResourcesControllerTest, LabelPreloadOfDuplicates) {
  const int started = Engine::Assets::GetStats().loadsStarted;
  LogCapture log;
  auto first = ResourcesController::PreloadByLabel("Start");
  auto second = ResourcesController::PreloadByLabel("Start");  // while the first is loading
  // A label counts as taken from the moment its preload starts. A finished task from a repeated
  // call therefore does not mean that the assets are there; only the first task tells that.
  EXPECT_TRUE(second.IsDone());
  EXPECT_FALSE(first.IsDone());
  EXPECT_TRUE(log.Contains("Label Start already preloaded"));
  // The label is loaded as one operation, so three assets raise the counter by one.
  EXPECT_EQ(Engine::Assets::GetStats().loadsStarted, started + 1);

  Frames(2);
  ASSERT_TRUE(first.IsDone());
  // Assets are keyed by name, not address: Red and Blue both want "Dup", which leaves "Dup" and
  // "Green".
  ASSERT_EQ(ResourcesController::PreloadedAssets.size(), 2u);
  EXPECT_EQ(ResourcesController::PreloadedAssets.at("Dup")->address, "Icons/Red");  // the first stays
  EXPECT_EQ(ResourcesController::PreloadedAssets.count("Green"), 1u);
  int duplicates = 0;
  // The comparison yields 0 or 1, so the sum counts the matching lines.
  for (const auto& line : log.Lines())
    duplicates += line.level == LogLevel::Warning && line.text == "Duplicate key detected: Dup";
  EXPECT_EQ(duplicates, 1);
  EXPECT_TRUE(log.Contains("Preload completed. Cached assets:"));
  EXPECT_EQ(ResourcesController::LabelHandles.at("Start").size(), 1u);

  // Preloads are never released: a later call is refused too.
  ResourcesController::PreloadByLabel("Start");
  EXPECT_EQ(Engine::Assets::GetStats().loadsStarted, started + 1);
}

TEST_F(ResourcesControllerTest, LabelPreloadFailuresStillComplete) {
  LogCapture log;
  EXPECT_TRUE(ResourcesController::PreloadByLabel("").IsDone());
  EXPECT_TRUE(ResourcesController::LabelHandles.empty());
  // Two different failures: no asset carries the first label, while the second has an asset whose
  // file is missing.
  auto unknown = ResourcesController::PreloadByLabel("NoSuchLabel");
  auto half = ResourcesController::PreloadByLabel("Half");
  Frames(2);
  // A failed preload must still finish its task, or code waiting for it would hang. The failure
  // shows only in the log.
  EXPECT_TRUE(unknown.IsDone() && half.IsDone());
  int failures = 0;
  for (const auto& line : log.Lines())
    failures += line.level == LogLevel::Error && line.text.rfind("Preload failed: ", 0) == 0;
  EXPECT_EQ(failures, 2);
  EXPECT_FALSE(log.Contains("Preload completed."));
}

// The battle core's first templates ship in the built-in resources.
TEST(ResourceIdentifierTest, ShippedBattleTemplatesLoad) {
  // These five ids are the GamePlay entries of the table checked at the top. The test uses no
  // fixture, so it does not set up the temporary content root.
  for (int id : {2, 6, 7, 8, 9}) {
    std::string path;
    for (const auto& d : Game::ResourceID::Declarations())
      if (d.id == id) path = std::string(d.path);
    auto tmpl = Engine::Resources::LoadTemplate(path);
    ASSERT_NE(tmpl, nullptr) << path;
    // The last part of the path must equal the name inside the template: "GamePlay/TargetMark" has
    // its slash at index 8, so substr(9) gives "TargetMark".
    EXPECT_EQ(path.substr(path.rfind('/') + 1), tmpl->name());
  }
}
