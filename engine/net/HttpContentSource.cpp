#include "engine/net/HttpContentSource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

namespace Engine::Net {

namespace {

struct Fetch {
  std::mutex mutex;
  bool done = false;
  HttpResult result;
};

class HttpReader : public ContentReader {
 public:
  explicit HttpReader(std::shared_ptr<Fetch> fetch, std::string file) : fetch_(std::move(fetch)), file_(std::move(file)) {}
  Chunk Read(std::span<char> buffer) override {
    std::lock_guard lock(fetch_->mutex);
    if (!fetch_->done) return {State::Pending, 0, {}};
    const HttpResult& r = fetch_->result;
    if (r.status != 200 || (r.error != TransportError::None && r.error != TransportError::NoBody)) {
      std::string why = r.status != 0 ? "status " + std::to_string(r.status)
                                      : std::string(ErrorText(r.error)) + (r.errorText.empty() ? "" : ": " + r.errorText);
      return {State::Error, 0, "GET /content/" + file_ + ": " + why};
    }
    const std::size_t n = std::min(buffer.size(), r.body.size() - offset_);
    if (n == 0) return {State::End, 0, {}};
    std::memcpy(buffer.data(), r.body.data() + offset_, n);
    offset_ += n;
    return {State::Data, n, {}};
  }

 private:
  std::shared_ptr<Fetch> fetch_;
  std::string file_;
  std::size_t offset_ = 0;
};

std::string Encode(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace

HttpContentSource::HttpContentSource(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
  while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

bool HttpContentSource::IsPlainRelativePath(std::string_view file) {
  if (file.empty() || file.size() > 1024 || file.front() == '/') return false;
  if (std::any_of(file.begin(), file.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\\'; }))
    return false;
  size_t start = 0;
  while (start <= file.size()) {
    const size_t end = std::min(file.find('/', start), file.size());
    const std::string_view part = file.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::unique_ptr<ContentReader> HttpContentSource::Open(std::string_view file, std::string& error) {
  if (!IsPlainRelativePath(file)) {
    error = "not a content path: \"" + std::string(file) + "\"";
    return nullptr;
  }
  World* world = World::Current();
  if (!world) {
    error = "no world to fetch \"" + std::string(file) + "\" with";
    return nullptr;
  }
  auto fetch = std::make_shared<Fetch>();
  HttpRequest request;
  request.method = HttpMethod::Get;
  request.url = baseUrl_ + "/content/" + Encode(file);
  HttpClient::Of(*world).SendOffMainThread(std::move(request), [fetch](const HttpResult& result) {
    std::lock_guard lock(fetch->mutex);
    fetch->result = result;
    fetch->done = true;
  });
  return std::make_unique<HttpReader>(fetch, std::string(file));
}

}  // namespace Engine::Net
