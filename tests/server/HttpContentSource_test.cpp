/*
 * Fetches content files from the fixture's server through HttpContentSource and compares them byte
 * for byte with the files under KORVANE_TEST_CONTENT. One test pulls chunks from a reader itself
 * and tries paths that must be refused; the other installs the source in Engine::Assets and lets a
 * label download fill the cache. The installed source outlives the test body, so teardown has to
 * take it out.
 */
#include <fstream>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/net/HttpContentSource.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace Korvane::Testing;
using Engine::ContentReader;
using Engine::Net::HttpContentSource;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HttpContent : public ServerTest {
 public:
  // The source goes before the base class stops the server, or Assets would keep one that points
  // at a server no longer running.
  void TearDown() override {
    Engine::Assets::SetContentSource(nullptr);
    ServerTest::TearDown();
  }
  // Reads a file to its end in small pieces; the error text when it fails.
  std::string ReadAll(const std::string& file, std::string& error) {
    HttpContentSource source(server_->url());
    auto reader = source.Open(file, error);
    if (!reader) return {};
    std::string out;
    // Small enough that a longer file needs several reads: 1,500 bytes take at least three.
    char buf[700];
    for (int i = 0; i < 100000; ++i) {
      ContentReader::Chunk c = reader->Read(buf);
      if (c.state == ContentReader::State::Data) out.append(buf, c.bytes);
      if (c.state == ContentReader::State::End) return out;
      if (c.state == ContentReader::State::Error) {
        error = c.error;
        // Text read so far is dropped, so a failed read can't pass for a short file.
        return {};
      }
      if (c.state == ContentReader::State::Pending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    error = "timed out";
    return {};
  }
};

TEST_F(HttpContent, FilesArriveWholeMissingOnesFailAndOnlyPlainPathsAreAsked) {
  std::string error;
  EXPECT_EQ(ReadAll("tables/StageDataDB.json", error), FileText(std::string(KORVANE_TEST_CONTENT) + "/tables/StageDataDB.json"));
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadAll("tables/NoSuchTable.json", error), "");
  EXPECT_NE(error.find("status 404"), std::string::npos) << error;
  // Open itself must refuse these with a reason, before a reader exists: a parent step, an
  // absolute path, an empty or dot segment, no name, a backslash.
  for (const char* bad : {"../server/server.json", "/etc/passwd", "a//b", "a/./b", "", "a\\b"}) {
    HttpContentSource source(server_->url());
    std::string why;
    EXPECT_EQ(source.Open(bad, why), nullptr) << bad;
    EXPECT_FALSE(why.empty());
  }
}

TEST_F(HttpContent, ALabelDownloadsIntoTheCacheFromTheServer) {
  Engine::Assets::SetContentSource(std::make_shared<HttpContentSource>(server_->url()));
  Engine::AssetHandle d = Engine::Assets::DownloadDependencies("DesignTables");
  d.WaitForCompletion();  // a blocking wait: the answers arrive off the main thread
  ASSERT_EQ(d.Status(), Engine::AsyncOperationStatus::Succeeded) << d.OperationException();
  for (const std::string& address : Engine::Assets::AddressesOfLabel("DesignTables")) {
    EXPECT_TRUE(Engine::Assets::IsCached(address)) << address;
    const auto* entry = Engine::Assets::FindEntry(address);
    ASSERT_TRUE(entry);
    EXPECT_EQ(FileText((Engine::Assets::CacheFolder() / entry->file).string()),
              FileText(std::string(KORVANE_TEST_CONTENT) + "/" + entry->file))
        << address;
  }
}

}  // namespace
