/*
 * Checks Platform in two modes: with no backend, where requests are kept in a call log and
 * answered locally, and with a FakeDevice, where they are passed on. The second test also drives
 * the opposite path, in which the Report calls play the device's part and subscribers receive the
 * events. Platform's state is static, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Platform.h"

namespace {

using Engine::Platform;

// Answers the clipboard from clip and counts or stores the other requests, so a test can see what
// reached the backend. OpenLink returns true, the opposite of the answer given without a device.
struct FakeDevice final : Engine::PlatformBackend {
  std::string clip = "from device";
  std::vector<std::string> opened;
  int starts = 0, stops = 0, quits = 0;
  std::string GetClipboard() override { return clip; }
  void SetClipboard(std::string_view t) override { clip = std::string(t); }
  void StartTextInput() override { ++starts; }
  void StopTextInput() override { ++stops; }
  bool OpenLink(std::string_view url) override {
    opened.emplace_back(url);
    return true;
  }
  void Quit() override { ++quits; }
  std::uint64_t SystemMemoryBytes() override { return 1u << 30; }
};

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { Platform::Reset(); }
  void TearDown() override { Platform::Reset(); }
};

TEST_F(PlatformTest, WithoutADeviceRequestsAreRecordedAndAnsweredAsNoDevice) {
  Platform::SetClipboard("code 123");
  EXPECT_EQ(Platform::GetClipboard(), "code 123");
  EXPECT_FALSE(Platform::OpenLink("https://example.invalid/page"));
  Platform::StartTextInput();
  Platform::StartTextInput();  // already on: not asked twice
  Platform::StopTextInput();
  Platform::OpenWebView("https://example.invalid/news");
  EXPECT_EQ(Platform::webViewUrl(), "https://example.invalid/news");
  Platform::CloseWebView();
  Platform::CloseWebView();  // nothing open
  EXPECT_TRUE(Platform::webViewUrl().empty());

  // Nine requests leave seven records: the second StartTextInput and the second CloseWebView add
  // none. The CloseWebView record carries the address that was open.
  std::vector<std::string> seen;
  for (const auto& c : Platform::Calls()) seen.push_back(c.what + ":" + c.argument);
  EXPECT_EQ(seen, (std::vector<std::string>{"SetClipboard:code 123", "GetClipboard:",
                                            "OpenLink:https://example.invalid/page", "StartTextInput:",
                                            "StopTextInput:", "OpenWebView:https://example.invalid/news",
                                            "CloseWebView:https://example.invalid/news"}));
  EXPECT_GT(Platform::SystemMemoryBytes(), 0u);
  EXPECT_GE(Platform::PageSize(), 4096u);
}

TEST_F(PlatformTest, ADeviceAnswersAndReportsFocusAndTypedText) {
  FakeDevice device;
  Platform::SetBackend(&device);
  EXPECT_EQ(Platform::GetClipboard(), "from device");
  EXPECT_TRUE(Platform::OpenLink("market://details?id=x"));
  Platform::StartTextInput();
  Platform::StopTextInput();
  Platform::Quit();
  EXPECT_EQ(device.opened, std::vector<std::string>{"market://details?id=x"});
  EXPECT_EQ(device.starts, 1);
  EXPECT_EQ(device.stops, 1);
  EXPECT_EQ(device.quits, 1);
  EXPECT_TRUE(Platform::quitRequested());
  EXPECT_EQ(Platform::SystemMemoryBytes(), 1u << 30);

  std::vector<bool> focus;
  // Typed text comes in pieces and is appended, while composition text is a preview that the next
  // event replaces, so it is assigned.
  std::string typed, composing;
  auto f = Platform::OnFocusChanged().Subscribe([&](bool v) { focus.push_back(v); });
  auto t = Platform::OnTextInput().Subscribe([&](std::string_view s) { typed += s; });
  auto c = Platform::OnComposition().Subscribe([&](std::string_view s, int) { composing = s; });
  Platform::ReportFocus(false);
  Platform::ReportFocus(false);  // no change, no event
  Platform::ReportFocus(true);
  Platform::ReportTextInput("ab");
  Platform::ReportComposition("か", 1);
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));
  EXPECT_EQ(typed, "ab");
  EXPECT_EQ(composing, "か");
  // The handlers capture local variables by reference, so they are removed before those variables
  // go out of scope.
  Platform::OnFocusChanged().Unsubscribe(f);
  Platform::OnTextInput().Unsubscribe(t);
  Platform::OnComposition().Unsubscribe(c);
}

}  // namespace
