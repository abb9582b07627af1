/*
 * Serves content files and the manifest as HTTP GETs whose bytes are read by polling. Fetch
 * creates a buffer shared by two transfer callbacks and an HttpReader: the body callback appends
 * bytes on a worker thread, the completion stores the outcome, and Read drains what has arrived or
 * answers Pending without waiting for more. That shared state is guarded by the buffer's own
 * mutex. A current world must exist when a reader is opened, since its HTTP client carries the
 * transfer.
 */
#include "engine/net/HttpContentSource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdint>
#include <mutex>

#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

namespace Engine::Net {

namespace {

// One transfer's bytes, filled by the worker thread and drained by the reader.
struct Stream {
  std::mutex mutex;
  std::string buffer;
  // Bytes before this index have already been handed to the reader.
  std::size_t readPos = 0;
  // Total accepted over the whole transfer; unlike the buffer's size it does not shrink when read
  // bytes are erased, so the limit is checked against it.
  std::uint64_t received = 0;
  std::uint64_t maxBytes = 0;
  std::uint64_t offset = 0;  // the range asked
  int status = 0;
  bool over = false;
  bool done = false;
  HttpResult result;
};

class HttpReader : public ContentReader {
 public:
  HttpReader(std::shared_ptr<Stream> stream, std::string what, std::uint64_t offset)
      : stream_(std::move(stream)), what_(std::move(what)), offset_(offset) {}
  Chunk Read(std::span<char> buffer) override {
    std::lock_guard lock(stream_->mutex);
    Stream& s = *stream_;
    // Testing the status before the buffer loses nothing, because the body callback stores bytes
    // only for 200 and 206. Zero means no status has arrived yet.
    if (s.status != 0 && s.status != 200 && s.status != 206) return {State::Error, 0, what_ + ": status " + std::to_string(s.status)};
    if (s.readPos < s.buffer.size()) {
      const std::size_t n = std::min(buffer.size(), s.buffer.size() - s.readPos);
      std::memcpy(buffer.data(), s.buffer.data() + s.readPos, n);
      s.readPos += n;
      // Erasing moves the unread tail, so it waits until over 1 MiB is read and that is more than
      // half the buffer: at 1.5 of 2 MiB, only 0.5 MiB moves.
      if (s.readPos > (1u << 20) && s.readPos * 2 > s.buffer.size()) {
        s.buffer.erase(0, s.readPos);
        s.readPos = 0;
      }
      return {State::Data, n, {}};
    }
    // Tested after the buffer is drained and before `done`, so the reader gets the bytes that fit
    // and then this reason, not the error of the cut-off transfer.
    if (s.over) return {State::Error, 0, what_ + ": more than the " + std::to_string(s.maxBytes) + " bytes expected"};
    if (!s.done) return {State::Pending, 0, {}};
    const HttpResult& r = s.result;
    // An empty file also ends as NoBody; with a status and no bytes received it passes on to the
    // status check and becomes End. NoBody after some bytes is a lost connection and stays an
    // error.
    if (r.error != TransportError::None && !(r.error == TransportError::NoBody && r.status != 0 && s.received == 0)) {
      return {State::Error, 0, what_ + ": " + std::string(ErrorText(r.error)) + (r.errorText.empty() ? "" : ": " + r.errorText)};
    }
    if (r.status != 200 && r.status != 206) return {State::Error, 0, what_ + ": status " + std::to_string(r.status)};
    return {State::End, 0, {}};
  }
  // A 200 answer carries the whole file although a range was asked, so its bytes start at 0. The
  // result is also 0 until a status has arrived.
  std::uint64_t startOffset() const override {
    std::lock_guard lock(stream_->mutex);
    return stream_->status == 206 ? offset_ : 0;
  }

 private:
  std::shared_ptr<Stream> stream_;
  std::string what_;
  std::uint64_t offset_;
};

std::string Encode(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes from 0x80 up from being negative in isalnum and in the table
  // index. A space (0x20) becomes "%20".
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
  // Without the cast, UTF-8 bytes could be negative chars and count as control characters.
  if (std::any_of(file.begin(), file.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\\'; }))
    return false;
  size_t start = 0;
  // `<=` gives a trailing slash one more, empty part: for "a/" the second round starts at 2, the
  // size, and rejects the path.
  while (start <= file.size()) {
    const size_t end = std::min(file.find('/', start), file.size());
    const std::string_view part = file.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::unique_ptr<ContentReader> HttpContentSource::Open(std::string_view file, std::string& error) {
  return OpenAt(file, 0, UINT64_MAX, error);
}

std::unique_ptr<ContentReader> HttpContentSource::OpenAt(std::string_view file, std::uint64_t offset, std::uint64_t maxBytes,
                                                         std::string& error) {
  if (!IsPlainRelativePath(file)) {
    error = "not a content path: \"" + std::string(file) + "\"";
    return nullptr;
  }
  return Fetch("/content/" + Encode(file), "GET /content/" + std::string(file), offset, maxBytes, error);
}

std::unique_ptr<ContentReader> HttpContentSource::OpenManifest(std::string& error) {
  return Fetch("/contentManifest", "GET /contentManifest", 0, kMaxManifestBytes, error);
}

std::unique_ptr<ContentReader> HttpContentSource::Fetch(std::string path, std::string what, std::uint64_t offset,
                                                        std::uint64_t maxBytes, std::string& error) {
  World* world = World::Current();
  if (!world) {
    error = "no world to fetch " + path + " with";
    return nullptr;
  }
  // Both callbacks and the reader share ownership, so the reader may be destroyed while the
  // transfer is still running.
  auto stream = std::make_shared<Stream>();
  stream->maxBytes = maxBytes;
  stream->offset = offset;
  HttpRequest request;
  request.method = HttpMethod::Get;
  request.url = baseUrl_ + path;
  if (offset > 0) request.headers.emplace_back("Range", "bytes=" + std::to_string(offset) + "-");
  request.onBody = [stream](int status, std::string_view bytes) {
    std::lock_guard lock(stream->mutex);
    stream->status = status;
    if (status != 200 && status != 206) return false;  // an error page is not content
    // A whole file (200) may come when a range was asked: its limit takes in the skipped bytes.
    const std::uint64_t limit = status == 200 && stream->offset > 0 && stream->maxBytes < UINT64_MAX - stream->offset
                                    ? stream->maxBytes + stream->offset
                                    : stream->maxBytes;
    // The inner min keeps the unsigned subtraction from wrapping. With offset 100, maxBytes 50 and
    // a 200 answer the limit is 150; after 120 bytes the room is 30, so a 40-byte piece is cut to
    // 30 and sets `over`.
    const std::uint64_t room = limit - std::min(limit, stream->received);
    if (bytes.size() > room) {  // what fits is handed over first, then the error
      stream->buffer.append(bytes.substr(0, static_cast<std::size_t>(room)));
      stream->received += room;
      stream->over = true;
      return false;
    }
    stream->received += bytes.size();
    stream->buffer.append(bytes);
    return true;
  };
  HttpClient::Of(*world).SendOffMainThread(std::move(request), [stream](const HttpResult& result) {
    std::lock_guard lock(stream->mutex);
    stream->result = result;
    // An answer without a body never reaches the body callback, so its status is taken from the
    // result here.
    if (stream->status == 0) stream->status = result.status;
    stream->done = true;
  });
  return std::make_unique<HttpReader>(stream, std::move(what), offset);
}

}  // namespace Engine::Net
