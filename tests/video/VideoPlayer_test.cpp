/*
 * Tests the engine's video player directly, without a view around it. MakePlayer builds an object
 * with a raw image and a player and counts the player's end events in ends_. The tests then start
 * playback, move the world's clock by known amounts and compare the frame, the decoded count and
 * the image with what 15 frames a second should give. Damaged, missing and replaced clips go
 * through the same path, as do pauses and a changed time scale.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/TextureRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/TestWorld.h"

namespace {

using Engine::VideoClip;
using Engine::VideoPlayer;

// The shipped samples: 320 x 180, 15 frames a second, 30 frames (scripts/make_sample_videos).
constexpr int kFrames = 30;
constexpr const char* kBars = "Preview/Character/Rowan";
constexpr const char* kPattern = "Preview/Character/Kaede";

class VideoPlayerTest : public Korvane::Testing::WorldTest {
 protected:
  void TearDown() override {
    // The time scale is global, so a test that slows or stops it must not leave it that way for
    // the next one.
    Engine::Time::SetTimeScale(1);
    WorldTest::TearDown();
  }
  std::shared_ptr<VideoClip> Shipped(const char* address) {
    auto asset = std::dynamic_pointer_cast<Engine::BinaryAsset>(Engine::Assets::LoadNow(address));
    EXPECT_TRUE(asset) << address;
    return VideoClip::FromAsset(asset);
  }
  // Sets the player up completely but leaves Play to the test. A second call points image_ at the
  // newer player's image, while ends_ goes on counting for both players.
  VideoPlayer* MakePlayer(std::shared_ptr<VideoClip> clip, bool loop,
                          Engine::VideoTimeUpdateMode mode = Engine::VideoTimeUpdateMode::GameTime) {
    Engine::GameObject* go = world().CreateGameObject("Video", nullptr, std::make_unique<Engine::RectTransform>());
    image_ = go->AddComponent<Engine::RawImage>();
    auto* player = go->AddComponent<VideoPlayer>();
    player->playOnAwake = false;
    player->isLooping = loop;
    player->timeUpdateMode = mode;
    player->targetTexture = "Video/Test";
    player->targetRawImage = Engine::Ref<Engine::RawImage>(image_);
    player->SetClip(std::move(clip));
    player->loopPointReached.Subscribe([this](VideoPlayer*) { ++ends_; });
    return player;
  }
  // Finds the picture by its texture name, so a player that was given another name is not seen
  // here. Returns null while the name has no handle.
  const Engine::TextureRegistry::Entry* Picture() {
    const int handle = Engine::TextureRegistry::Find("Video/Test");
    return handle > 0 ? Engine::TextureRegistry::Get(handle) : nullptr;
  }
  Engine::RawImage* image_ = nullptr;
  int ends_ = 0;
};

TEST_F(VideoPlayerTest, PlaysTheShippedSampleToItsLastFrameAndShowsItsPixels) {
  VideoPlayer* player = MakePlayer(Shipped(kBars), false);
  EXPECT_FALSE(image_->enabled()) << "no picture before the first frame";
  player->Play();
  EXPECT_EQ(player->frame(), 0) << "the first frame shows at once";
  EXPECT_TRUE(image_->enabled());
  EXPECT_EQ(image_->texture, "Video/Test");
  EXPECT_EQ(player->width(), 320);
  EXPECT_EQ(player->height(), 180);

  // The extra half frame keeps the check away from a frame boundary: 1.033 s * 15 is 15.5, which
  // is safely frame 15.
  world().Advance(1.0f + 0.5f / 15);  // half a frame past 1 s
  EXPECT_EQ(player->frame(), 15);
  EXPECT_EQ(ends_, 0);

  world().Advance(2.0f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->frame(), kFrames - 1);
  // The count equals the clip's length, so no frame was skipped or decoded twice on the way to the
  // end.
  EXPECT_EQ(player->decodedFrames(), kFrames);
  EXPECT_EQ(ends_, 1);
  EXPECT_NEAR(player->length(), 2.0, 1e-6);
  EXPECT_TRUE(image_->enabled()) << "a finished clip keeps its last frame";

  // SMPTE bars: the top-left bar is 75 % white; rows run from the bottom, so the top row is last.
  const auto* picture = Picture();
  ASSERT_TRUE(picture && picture->pixels());
  ASSERT_EQ(picture->width, 320);
  ASSERT_EQ(picture->height, 180);
  // Row 179 is the top one of 180, and ten pixels in lies inside the first bar. The offset is (179
  // * 320 + 10) * 4 = 229160. The expected 191 is 75 % of 255, with 12 allowed for video coding
  // and colour conversion.
  const std::uint8_t* topLeft = picture->pixels() + (179 * 320 + 10) * 4;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(topLeft[c], 191, 12) << "channel " << c;
  EXPECT_EQ(topLeft[3], 255);
  // Its bottom-left corner lies in the blue-black strip, well darker.
  const std::uint8_t* bottomLeft = picture->pixels() + (2 * 320 + 10) * 4;
  // Only red and green are added up, since the strip is blue and that channel may be brighter.
  EXPECT_LT(bottomLeft[0] + bottomLeft[1], 120);
}

TEST_F(VideoPlayerTest, LoopsRaisingTheEndOncePerPass) {
  VideoPlayer* player = MakePlayer(Shipped(kPattern), true);
  player->Play();
  world().Advance(5.0f + 1.5f / 15);  // two passes and 1.1 s of the third
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(ends_, 2);
  // 5.1 s * 15 is 76.5 frames. Two passes take 60, which leaves 16.5 and so frame 16 of the third.
  EXPECT_EQ(player->frame(), 16);
  // Frame numbers start at 0, so reaching frame 16 means 17 frames decoded in this pass, 77 in
  // total.
  EXPECT_EQ(player->decodedFrames(), 2 * kFrames + 17);
}

TEST_F(VideoPlayerTest, UnscaledTimePlaysWhileTheGameIsPaused) {
  VideoPlayer* unscaled = MakePlayer(Shipped(kBars), false, Engine::VideoTimeUpdateMode::UnscaledGameTime);
  VideoPlayer* scaled = MakePlayer(Shipped(kBars), false, Engine::VideoTimeUpdateMode::GameTime);
  // MakePlayer gives both players the same texture name, so one is renamed before Play to keep
  // their pictures apart.
  scaled->targetTexture = "Video/Scaled";
  unscaled->Play();
  scaled->Play();
  // The scale drops to 0 after both have started, so the scaled player holds frame 0 while the
  // other runs on.
  Engine::Time::SetTimeScale(0);
  world().Advance(1.0f + 0.5f / 15);
  EXPECT_EQ(unscaled->frame(), 15);
  EXPECT_EQ(scaled->frame(), 0);
  Engine::Time::SetTimeScale(0.5f);
  world().Advance(1.0f);
  // 0.5 s * 15 is 7.5, so frame 7 also shows that the stopped second was not caught up.
  EXPECT_EQ(scaled->frame(), 7) << "half speed: 0.5 s of clip";
}

TEST_F(VideoPlayerTest, StopRewindsAndHidesPauseHolds) {
  VideoPlayer* player = MakePlayer(Shipped(kBars), false);
  player->Play();
  world().Advance(0.5f);
  player->Pause();
  // The frame is remembered instead of assumed, since the point is that it does not move while
  // paused.
  const long long held = player->frame();
  world().Advance(0.5f);
  EXPECT_EQ(player->frame(), held);
  EXPECT_TRUE(image_->enabled());

  player->Stop();
  EXPECT_FALSE(player->isPlaying());
  // A frame of -1 means that no picture is shown, which sets Stop apart from Pause, where the
  // frame and the image stay.
  EXPECT_EQ(player->frame(), -1);
  EXPECT_EQ(player->time(), 0);
  EXPECT_FALSE(image_->enabled());
  const auto* picture = Picture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->external, nullptr) << "the registry no longer points at the decoder's buffer";

  player->Play();
  EXPECT_EQ(player->frame(), 0);
  world().Advance(3.0f);
  // The stopped pass raised no end event, so only the full second pass counts.
  EXPECT_EQ(ends_, 1);
  EXPECT_EQ(player->frame(), kFrames - 1);
}

TEST_F(VideoPlayerTest, BadClipsWarnOnceAndShowNothing) {
  const std::vector<std::uint8_t>& real = *Shipped(kPattern)->bytes;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a video", std::vector<std::uint8_t>(4000, 0x5a)},
      {"header cut off", std::vector<std::uint8_t>(real.begin(), real.begin() + 200)},
      {"header garbled", [&] {
         auto b = real;
         // Only the first 64 bytes are replaced; the rest is still the real clip, so the header
         // alone has to make it fail.
         for (std::size_t i = 0; i < 64; ++i) b[i] = static_cast<std::uint8_t>(i * 37);
         return b;
       }()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::LogCapture log;
    ends_ = 0;
    // Looping is on so that a clip without frames is also shown not to restart or raise end
    // events.
    VideoPlayer* player = MakePlayer(VideoClip::FromBytes(c.name, c.bytes), true);
    player->Play();
    world().Advance(0.5f);
    // The second Play on the same bad clip must stay silent, which is why one warning is expected
    // in total.
    player->Play();
    world().Advance(0.5f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(image_->enabled());
    EXPECT_EQ(player->frame(), -1);
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(std::string("\"") + c.name + "\" cannot play"));
    // Switches the player off so that it takes no part in the next case, which uses the same
    // texture name.
    player->gameObject()->SetActive(false);
  }
}

// A file whose data breaks off plays the frames it holds and ends there, also when looping.
TEST_F(VideoPlayerTest, TruncatedDataEndsWhereItBreaksOff) {
  const std::vector<std::uint8_t>& real = *Shipped(kPattern)->bytes;
  std::vector<std::uint8_t> half(real.begin(), real.begin() + static_cast<long>(real.size() / 2));
  VideoPlayer* player = MakePlayer(VideoClip::FromBytes("half", half), true);
  player->Play();
  world().Advance(6.0f);
  EXPECT_TRUE(player->isPlaying());
  // A whole pass lasts 2 s and a cut one less, so 6 s has room for at least two ends.
  EXPECT_GE(ends_, 2);
  EXPECT_GT(player->decodedFrames(), 0);
  // Looping restarts from the beginning once the data runs out, so the last frame, 29, is not
  // reached in a pass.
  EXPECT_LT(player->frame(), kFrames - 1);
}

// A clock far ahead (a long hitch) decodes a bounded number of frames per update.
TEST_F(VideoPlayerTest, ALongFrameDecodesABoundedBatch) {
  VideoPlayer* player = MakePlayer(Shipped(kPattern), true, Engine::VideoTimeUpdateMode::UnscaledGameTime);
  player->Play();
  // A single step of 1.5 s asks for frame 22 at once. Play has already decoded one frame, so the
  // limit is that one plus a single update's batch.
  world().Tick(1.5f);
  EXPECT_LE(player->decodedFrames(), 1 + VideoPlayer::kMaxFramesPerUpdate);
  EXPECT_LE(player->time(), 1.5);
  // With normal steps the player has 5.5 s in total for a 2 s clip, so it has to recover and reach
  // the end at least once.
  world().Advance(4.0f);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_GE(ends_, 1);
}

TEST_F(VideoPlayerTest, AClipIsNotRequiredAndANewClipStartsOver) {
  VideoPlayer* player = MakePlayer(nullptr, false);
  Engine::LogCapture log;
  player->Play();
  world().Advance(0.2f);
  EXPECT_FALSE(player->isPlaying());
  // A player without a clip stays silent, unlike one whose clip has no bytes, which warns.
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);

  player->SetClip(Shipped(kBars));
  player->Play();
  world().Advance(0.5f);
  // Replacing the clip during playback stops the player and clears its count, so the new clip
  // needs a Play of its own and begins at frame 0.
  player->SetClip(Shipped(kPattern));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->decodedFrames(), 0);
  player->Play();
  EXPECT_EQ(player->frame(), 0);
}

}  // namespace
