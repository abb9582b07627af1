/*
 * Routes the game's requests to the installed backend and the device's reports back to the game's
 * listeners, with all state in one static record. Clipboard, text entry, link, web view and quit
 * requests are logged in the call list first, with or without a backend. Memory, page size and
 * state queries are not logged. Without a backend, the clipboard lives here and memory is read
 * from the system.
 */
#include "engine/core/Platform.h"

#include <unistd.h>

#include "engine/core/Log.h"

namespace Engine {
namespace {

struct State {
  PlatformBackend* backend = nullptr;
  std::vector<Platform::Call> calls;
  std::string clipboard;  // the stand-in's own clipboard
  std::string webViewUrl;
  bool textInput = false;
  bool focus = true;
  bool quit = false;
  Event<bool> onFocus;
  Event<std::string_view> onText;
  Event<std::string_view, int> onComposition;
};

State& S() {
  static State s;
  return s;
}

void Record(const char* what, std::string_view argument = {}) {
  // The argument is copied because the list outlives the caller's text.
  S().calls.push_back({what, std::string(argument)});
}

}  // namespace

void Platform::SetBackend(PlatformBackend* backend) { S().backend = backend; }
bool Platform::hasBackend() { return S().backend != nullptr; }

std::string Platform::GetClipboard() {
  Record("GetClipboard");
  return S().backend ? S().backend->GetClipboard() : S().clipboard;
}

void Platform::SetClipboard(std::string_view text) {
  Record("SetClipboard", text);
  if (S().backend)
    S().backend->SetClipboard(text);
  else
    S().clipboard = std::string(text);
}

void Platform::StartTextInput() {
  // A second start in a row is neither recorded nor sent to the backend; StopTextInput mirrors
  // this.
  if (S().textInput) return;
  S().textInput = true;
  Record("StartTextInput");
  if (S().backend) S().backend->StartTextInput();
}

void Platform::StopTextInput() {
  if (!S().textInput) return;
  S().textInput = false;
  Record("StopTextInput");
  if (S().backend) S().backend->StopTextInput();
}

bool Platform::textInputActive() { return S().textInput; }

bool Platform::OpenLink(std::string_view url) {
  Record("OpenLink", url);
  if (!S().backend) {
    Log::Info("Platform: no device to open " + std::string(url));
    return false;
  }
  return S().backend->OpenLink(url);
}

void Platform::OpenWebView(std::string_view url) {
  Record("OpenWebView", url);
  S().webViewUrl = std::string(url);
}

void Platform::CloseWebView() {
  // An empty address means no page is open, so there is nothing to record.
  if (S().webViewUrl.empty()) return;
  Record("CloseWebView", S().webViewUrl);
  S().webViewUrl.clear();
}

const std::string& Platform::webViewUrl() { return S().webViewUrl; }

void Platform::Quit() {
  Record("Quit");
  S().quit = true;
  if (S().backend) S().backend->Quit();
}

bool Platform::quitRequested() { return S().quit; }

std::uint64_t Platform::SystemMemoryBytes() {
  if (S().backend) return S().backend->SystemMemoryBytes();
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  // sysconf returns -1 on failure, which the unsigned casts below would turn into a huge size.
  if (pages <= 0 || size <= 0) return 0;
  // Both factors are widened before multiplying, so a 32-bit long cannot overflow: 2097152 pages
  // of 4096 bytes give 8589934592.
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

std::size_t Platform::PageSize() {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

void Platform::ReportFocus(bool hasFocus) {
  // Only changes are announced; focus starts as true, so a first report of true raises no event.
  if (S().focus == hasFocus) return;
  // Stored before the event, so a listener that asks hasFocus gets the new value.
  S().focus = hasFocus;
  S().onFocus.Invoke(hasFocus);
}

void Platform::ReportTextInput(std::string_view utf8) { S().onText.Invoke(utf8); }
void Platform::ReportComposition(std::string_view utf8, int cursor) { S().onComposition.Invoke(utf8, cursor); }
bool Platform::hasFocus() { return S().focus; }

Event<bool>& Platform::OnFocusChanged() { return S().onFocus; }
Event<std::string_view>& Platform::OnTextInput() { return S().onText; }
Event<std::string_view, int>& Platform::OnComposition() { return S().onComposition; }

const std::vector<Platform::Call>& Platform::Calls() { return S().calls; }
void Platform::ClearCalls() { S().calls.clear(); }

void Platform::Reset() {
  State& s = S();
  s.backend = nullptr;
  s.calls.clear();
  s.clipboard.clear();
  s.webViewUrl.clear();
  s.textInput = false;
  s.focus = true;
  s.quit = false;
}

}  // namespace Engine
