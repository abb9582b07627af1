/*
 * Follows the tutorial video pop-up from opening to the release of its clip, then checks the
 * battle host that opens it and the separate tutorial pages. Open hands a character record to the
 * view, which loads the preview into a resource profile of its own and starts it once the view has
 * shown. Closing takes time, so the tests wait before they ask whether the view is gone and its
 * handles are released. The pause state is shared with the battle host, which decides whether the
 * game resumes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/GameBattleFlowHost.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/ViewController/Tutorial/TutorialVideo_View.h"
#include "Programme/ViewController/Tutorial/TutorialView.h"
#include "engine/core/Log.h"
#include "engine/render/TextureRegistry.h"
#include "tests/ui/tutorial/TutorialFixture.h"

namespace {

using Game::TutorialVideo_View;
using Game::TutorialView;
using Ravik::GamePlay::TimeScaleController;
using RavikCommon::ResourcesController;

class TutorialVideoTest : public Korvane::Testing::TutorialScreenTest {
 protected:
  // Uses EXPECT because gtest's ASSERT macros return without a value and cannot be used in this
  // function. An unknown ID therefore fails the test but still returns a null record.
  std::shared_ptr<Data::CharacterData> Character(int id) {
    std::shared_ptr<Data::CharacterData> data;
    EXPECT_TRUE(Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>()->TryGetCharacterData(id, data)) << id;
    return data;
  }
  // The record travels as a shared pointer inside std::any, and the view is fetched afterwards by
  // its ID. Callers assert the result before using it.
  TutorialVideo_View* Open(std::shared_ptr<Data::CharacterData> data) {
    RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(TutorialVideo_View::kViewId),
                                               std::any(std::move(data)), false);
    return RavikCommon::ViewController::GetPopupView<TutorialVideo_View>(
        RavikCommon::ViewIdentifier(TutorialVideo_View::kViewId));
  }
  bool Closed() {
    return !RavikCommon::ViewController::IsPopupViewExist(RavikCommon::ViewIdentifier(TutorialVideo_View::kViewId));
  }
  // Counts the cached handles in the view's profile. The profile need not exist before a load or
  // after a release, so it is looked for first and a missing one counts as 0.
  std::size_t ProfileHandles() {
    auto& manager = ResourcesController::AddressableManager::GetInstance();
    return manager.HasProfile(TutorialVideo_View::ResourceProfile)
               ? manager.GetProfile(TutorialVideo_View::ResourceProfile).addressableTCacheDict.size()
               : 0;
  }
};

// Kaede's preview plays looping on unscaled time while the game is paused; OK closes the view
// and the clip's profile is released after the close.
TEST_F(TutorialVideoTest, PlaysTheCharactersPreviewWhilePausedAndReleasesItAfterClosing) {
  // The pause comes before the pop-up opens, so both the opening and the playback have to work
  // without game time.
  TimeScaleController::PauseGame();
  TutorialVideo_View* view = Open(Character(1001));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->nameLabel->text(), "Kaede");
  EXPECT_EQ(view->descLabel->text(), Game::Translate::T("Character/TutorDesc_1001"));
  ASSERT_TRUE(view->videoClip);
  // The clip is already held as soon as the view is open, before playback starts.
  EXPECT_EQ(ProfileHandles(), 1u);
  Engine::VideoPlayer* player = view->videoPlayer.get();
  EXPECT_FALSE(player->isPlaying()) << "no play before the view has shown";
  Wait(0.2f);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(player->isLooping);
  Wait(2.5f);
  // In 2.5 s at 15 frames a second about 37 frames are decoded. The clip has 30, so 35 proves a
  // second pass and leaves a little room for timing.
  EXPECT_GE(player->decodedFrames(), 30 + 5) << "it went round once while the game stood still";
  EXPECT_TRUE(player->targetRawImage->enabled());
  EXPECT_EQ(player->targetRawImage->texture, "Video/TutorialVideo");
  // Looking the name up in the registry shows that the image refers to a real picture, with the
  // clip's width of 320.
  const auto* picture = Engine::TextureRegistry::Get(Engine::TextureRegistry::Find("Video/TutorialVideo"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 320);

  Tap(view->okButton->transform());
  Wait(0.3f);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(ProfileHandles(), 0u);
  EXPECT_TRUE(TimeScaleController::IsGamePaused) << "the view itself leaves the pause alone";
}

// A character without a preview shows its texts and an empty video area and releases nothing;
// one whose preview address is missing warns once and shows nothing either.
TEST_F(TutorialVideoTest, WithoutAPlayableClipTheVideoAreaStaysEmpty) {
  struct Case {
    const char* name;
    std::string previewPath;
    int warnings;
  } cases[] = {{"no preview path", "", 0}, {"missing address", "Preview/Character/Nobody", 1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The character reads its resource row from this battle's registry: Rowan's row is changed.
    auto db = Game::RuntimeData::GetDatabase<Game::RuntimeDB_Project>();
    // This points at the table's own row, so the edit below is what the next Open reads.
    Data::CharacterResourceData* row = db->CharacterResourceDataDict().Find(1002)->get();
    // A copy, not a reference, because the row's path is overwritten on the next line.
    const std::string kept = row->preview3dPath;
    row->preview3dPath = c.previewPath;
    // The capture starts before Open so that a warning raised while loading is counted too.
    Engine::LogCapture log;
    TutorialVideo_View* view = Open(Character(1002));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->nameLabel->text(), "Rowan");
    EXPECT_FALSE(view->videoClip);
    Wait(0.5f);
    EXPECT_FALSE(view->videoPlayer->isPlaying());
    EXPECT_FALSE(view->videoPlayer->targetRawImage->enabled());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), c.warnings);
    view->Kill();
    Wait(0.3f);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(ProfileHandles(), 0u);
    // The row belongs to the table that the next case uses, so its path is put back.
    row->preview3dPath = kept;
  }
  Engine::LogCapture log;
  // An empty std::any carries no character. The view has to log one error and close by itself,
  // since nothing here taps or kills it.
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(TutorialVideo_View::kViewId), std::any(), false);
  Wait(0.3f);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

// From the battle view's button the game resumes when the pop-up closes; from the pause screen
// it stays paused.
TEST_F(TutorialVideoTest, TheBattleHostResumesOnlyWhenAsked) {
  // The host is installed before Get, so the reference below is to the game's own host. It is
  // shared beyond this test, which is why the end uninstalls it.
  Game::GameBattleFlowHost::Install();
  auto& host = Ravik::GamePlay::BattleFlowHost::Get();
  for (bool autoResume : {true, false}) {
    SCOPED_TRACE(autoResume ? "battle view button" : "pause screen");
    host.PauseGame();
    // The host gets either a callback that resumes the game or an empty one. With the empty one
    // nothing lifts the pause when the pop-up closes.
    host.ShowTutorialVideo(Character(1001), autoResume ? Ravik::GamePlay::BattleFlowHost::Action([&host] {
      host.ResumePauseGame();
    })
                                                       : Ravik::GamePlay::BattleFlowHost::Action());
    Wait(0.3f);
    auto* view = RavikCommon::ViewController::GetPopupView<TutorialVideo_View>(
        RavikCommon::ViewIdentifier(TutorialVideo_View::kViewId));
    ASSERT_TRUE(view);
    Tap(view->closeButton->transform());
    Wait(0.3f);
    EXPECT_TRUE(Closed());
    // With autoResume true the pause must be gone, and with false it must still hold.
    EXPECT_EQ(TimeScaleController::IsGamePaused, !autoResume);
    // Lifts the pause left by the second pass, so the test does not end with the game stopped.
    host.ResumePauseGame();
  }
  Game::GameBattleFlowHost::Uninstall();
}

TEST_F(TutorialVideoTest, TutorialPagesAndFocus) {
  auto* pages = ResourcesController::Create<TutorialView>("UI/TutorialView", root_->transform());
  ASSERT_TRUE(pages);
  using Page = TutorialView::TutorialPage;
  // Returns the indices of the active pages in ascending order, so one comparison checks both the
  // pages that should show and those that should not.
  auto shown = [&] {
    std::vector<int> on;
    for (int i = 0; i < TutorialView::kPageCount; ++i)
      if (pages->PageObject(static_cast<Page>(i))->activeSelf()) on.push_back(i);
    return on;
  };
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(pages->TutorialFocus->activeSelf());
  EXPECT_EQ(pages->TapTutorial->GetComponentInChildren<Engine::Text>(true)->text(), "Tap the screen to attack");

  pages->ShowTutorialPage(Page::Tap);
  // The plain call replaces what was shown: Tap disappears and only index 2, Parry, is left. The
  // additive call further down keeps 2 and adds 7.
  pages->ShowTutorialPage(Page::Parry);
  EXPECT_EQ(shown(), (std::vector<int>{2}));
  pages->ShowTutorialPageAdditive(Page::KillAll_Talk);
  EXPECT_EQ(shown(), (std::vector<int>{2, 7}));
  // The additive call with 8 has to be accepted, but its effect is not checked alone, because the
  // next call clears the pages that were on.
  pages->ShowTutorialPageAdditive(static_cast<Page>(8));
  pages->ShowTutorialPage(static_cast<Page>(-1));
  EXPECT_TRUE(shown().empty()) << "a value outside the pages hides them and shows nothing";
  // The focus is switched on before a page is shown and hidden, which proves that neither step
  // touches it.
  pages->SetTutorialFocus(true);
  pages->ShowTutorialPage(Page::Attack_Talk);
  pages->HideTutorialPages();
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(pages->TutorialFocus->activeSelf()) << "hiding the pages leaves the focus";
  pages->SetTutorialFocus(false);
  EXPECT_FALSE(pages->TutorialFocus->activeSelf());
  // There is nothing to compare here; the test passes if a null object is accepted.
  TutorialView::SetActiveSafe(nullptr, true);
}

}  // namespace
