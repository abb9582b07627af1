/*
 * Runs URLImageLoader against a real HTTP server on the loopback interface and checks what reaches
 * the callbacks, the cache and the scene. The server answers on its own threads while the test
 * thread runs frames and polls for the callback, with a bound on the wait. Request counts per path
 * tell a cached answer from a second download. The static dictionary and the children of the root
 * object show what the loader keeps afterwards.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <stb/stb_image_write.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Programme/UI/URLImageLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/TestWorld.h"

using Game::URLImageLoader;

namespace {

// A w x h PNG, red at its top-left pixel, blue elsewhere.
std::string Png(int w, int h) {
  // The cast comes first so that the product is computed in size_t, not int; 3 x 2 gives 24 bytes.
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i + 2] = 255;
    rgba[i + 3] = 255;
  }
  // The first four bytes are the top-left pixel, as PNG rows run from the top. Blue is cleared,
  // and the alpha of 255 set by the loop stays.
  rgba[0] = 255;
  rgba[2] = 0;
  std::string out;
  // stb may hand over the file in several pieces, so the callback appends. It is a plain function
  // pointer and cannot capture, hence the string travels through ctx. The last argument is the row
  // stride in bytes, 12 for a width of 3.
  stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
                         &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// Images on a loopback port; counts the requests per path; "/hold" answers once released.
class ImageServer {
 public:
  // Every route is in place before the listening thread starts, and the port is bound on this
  // thread, so Url() is valid as soon as the constructor returns.
  ImageServer() {
    png_ = Png(3, 2);
    // One route serves any name of letters, digits and underscores, while each address is still
    // counted under its own path.
    server_.Get(R"(/img/(\w+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.set_content(png_, "image/png");
    });
    server_.Get("/hold.png", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      // Waits at least 500 x 2 ms, about a second, when nobody releases it, then answers anyway,
      // so a forgotten release cannot hang the server.
      for (int i = 0; i < 500 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      res.set_content(png_, "image/png");
    });
    server_.Get("/text.png", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.set_content("not an image", "text/plain");
    });
    // The body is a well-formed PNG, so a refusal comes from its width of 4097 and not from broken
    // data.
    server_.Get("/wide.png", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      res.set_content(Png(4097, 1), "image/png");
    });
    server_.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // The release comes first so that a held handler leaves its wait. The thread must be joined
  // after the stop, since destroying a joinable std::thread ends the process.
  ~ImageServer() {
    release_ = true;
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Handlers write the map from server threads, hence the lock. Asking for a path that was never
  // requested inserts it with 0, which is why this is not const.
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_[path];
  }
  std::atomic<bool> release_{false};

 private:
  void Count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++hits_[path];
  }
  httplib::Server server_;
  std::string png_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, int> hits_;
};

class URLImageLoaderTest : public Korvane::Testing::WorldTest {
 protected:
  struct Got {
    bool called = false;
    std::shared_ptr<Engine::Texture2D> texture;
  };
  // The callback writes through a reference, so g must stay alive until the load has answered. The
  // separate flag is needed because a failed load also calls back, with a null texture.
  URLImageLoader::Callback Into(Got& g) {
    return [&g](std::shared_ptr<Engine::Texture2D> t) {
      g.called = true;
      g.texture = std::move(t);
    };
  }
  // Takes the flag by reference so that the loop sees it change when a callback runs. It gives up
  // after 3000 rounds, at least three seconds; the failed assertion then leaves only this
  // function, not the calling test.
  void Until(const bool& done) {
    for (int i = 0; i < 3000 && !done; ++i) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done);
    Frames(1);  // destroyed loaders go at the end of the frame
  }
  Got Load(const std::string& path, bool cache) {
    Got g;
    URLImageLoader::Load(server_.Url(path), Into(g), cache);
    Until(g.called);
    return g;
  }
  int Loaders() { return URLImageLoader::Root()->transform()->childCount(); }
  ImageServer server_;
};

TEST_F(URLImageLoaderTest, CachedAddressesAnswerAtOnce) {
  Got first = Load("/img/a.png", true);
  ASSERT_TRUE(first.texture);
  EXPECT_EQ(first.texture->width, 3);
  EXPECT_EQ(first.texture->height, 2);
  // Rows count from the bottom: the top-left red pixel is at (0, 1).
  EXPECT_EQ(first.texture->GetPixel(0, 1), Engine::Color(1, 0, 0, 1));
  EXPECT_EQ(first.texture->GetPixel(1, 0), Engine::Color(0, 0, 1, 1));
  EXPECT_EQ(URLImageLoader::Root()->name(), "URLImageLoaderRoot");
  EXPECT_EQ(URLImageLoader::Root()->transform()->GetChild(0)->gameObject()->name(), "URLImageLoader#1");
  Got again;
  URLImageLoader::Load(server_.Url("/img/a.png"), Into(again), true);
  EXPECT_TRUE(again.called);  // no frame, no download
  EXPECT_EQ(again.texture, first.texture);
  EXPECT_EQ(server_.Hits("/img/a.png"), 1);
  // A cached entry whose texture is gone downloads again.
  URLImageLoader::instanceDict.begin()->second->texture.reset();
  // The entry is still in the dictionary but holds no texture, so it does not count as a hit. The
  // reload leaves one entry, not two.
  Load("/img/a.png", true);
  EXPECT_EQ(server_.Hits("/img/a.png"), 2);
  EXPECT_EQ(URLImageLoader::instanceDict.size(), 1u);

  // Without caching: a download every time and no loader left.
  Load("/img/b.png", false);
  Got b = Load("/img/b.png", false);
  EXPECT_TRUE(b.texture);
  EXPECT_EQ(server_.Hits("/img/b.png"), 2);
  // The one loader left belongs to the cached a.png; those for b.png are gone.
  EXPECT_EQ(Loaders(), 1);
  EXPECT_EQ(URLImageLoader::instanceDict.count(server_.Url("/img/b.png")), 0u);
}

TEST_F(URLImageLoaderTest, TheTwentyFirstAddressEmptiesTheCache) {
  Got kept = Load("/img/p0.png", true);
  // With p0 these 19 make 20 addresses, which the cache still holds together.
  for (int i = 1; i < 20; ++i) Load("/img/p" + std::to_string(i) + ".png", true);
  EXPECT_EQ(URLImageLoader::instanceDict.size(), 20u);
  Got last;
  URLImageLoader::Load(server_.Url("/img/p20.png"), Into(last), true);
  // No frame has run since Load, so the emptying happens inside that call. The entry for p20
  // appears only once its download is done.
  EXPECT_TRUE(URLImageLoader::instanceDict.empty());  // before the download starts
  Until(last.called);
  EXPECT_EQ(URLImageLoader::instanceDict.size(), 1u);
  EXPECT_EQ(Loaders(), 1);
  // The cache let go; what a caller still shows stays whole.
  EXPECT_EQ(kept.texture->GetPixel(0, 1), Engine::Color(1, 0, 0, 1));
  Got back = Load("/img/p0.png", true);
  // One request from the start of the test and one now, because p0 was dropped with the rest.
  EXPECT_EQ(server_.Hits("/img/p0.png"), 2);
}

TEST_F(URLImageLoaderTest, LoadsOfAPendingAddressJoinIt) {
  Got a, b;
  // The server holds the answer back, so the first load is still pending when the second arrives.
  // The two differ in the cache flag on purpose.
  URLImageLoader::Load(server_.Url("/hold.png"), Into(a), false);
  URLImageLoader::Load(server_.Url("/hold.png"), Into(b), true);
  EXPECT_EQ(URLImageLoader::PendingCount(), 1);
  server_.release_ = true;
  Until(b.called);
  // Only b was waited for; a must have been answered by then too, with the same texture object and
  // from a single request.
  EXPECT_TRUE(a.called);
  EXPECT_EQ(a.texture, b.texture);
  EXPECT_EQ(server_.Hits("/hold.png"), 1);
  EXPECT_EQ(URLImageLoader::instanceDict.size(), 1u);  // one of them asked to keep it
}

TEST_F(URLImageLoaderTest, FailuresCallBackWithNothingAndCacheNothing) {
  // Three ways to fail: a successful answer that is no image, an image too wide, and an HTTP error
  // status.
  for (const char* path : {"/text.png", "/wide.png", "/missing.png"}) {
    Got g = Load(path, true);
    EXPECT_FALSE(g.texture) << path;
  }
  EXPECT_TRUE(URLImageLoader::instanceDict.empty());
  EXPECT_EQ(Loaders(), 0);
  Got local;
  // A file address is turned down inside Load: the callback has already run with null before any
  // frame.
  URLImageLoader::Load("file:///etc/passwd", Into(local), true);
  EXPECT_TRUE(local.called);
  EXPECT_FALSE(local.texture);
  // A callback that throws is caught; the loader still finishes.
  URLImageLoader::Load(server_.Url("/img/t.png"), [](std::shared_ptr<Engine::Texture2D>) { throw std::runtime_error("boom"); },
                       true);
  // The throwing callback can set no flag, so the pending count tells when the load is over.
  for (int i = 0; i < 3000 && URLImageLoader::PendingCount() > 0; ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The one entry is t.png: the exception does not keep the image out of the cache.
  EXPECT_EQ(URLImageLoader::instanceDict.size(), 1u);
  std::string error;
  // 9u << 20 is 9,437,184 bytes, above the 8,388,608 of 8 MiB. The message must name the limit,
  // which shows that size was the reason and not the unreadable content.
  EXPECT_FALSE(URLImageLoader::Decode(std::string(9u << 20, 'x'), error));
  EXPECT_NE(error.find("8 MiB"), std::string::npos);
}

}  // namespace
