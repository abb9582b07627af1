/*
 * Runs content loading: it finds the content folder, resolves addresses through the catalogue,
 * caches parsed assets, counts the holds on them and downloads files into a local cache folder.
 * All of it works on one shared State reached through S(). A request creates an Operation, takes
 * its holds and queues it; Assets::Step later advances the queued operations on a frame after the
 * one that started them, and Finish sets the outcome and runs the callbacks. LoadNow is the
 * synchronous core that both the queued loads and nested templates go through. Downloads are
 * written to a part file, checked, and only then renamed into the cache.
 */
#include "engine/assets/Assets.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "engine/assets/AssetOperation.h"
#include "engine/assets/ContentFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/io/DataPaths.h"

namespace Engine {

namespace AssetsDetail {
namespace {

struct State {
  // Goes up with each reset. Operations carry the value they were made under, so leftovers from
  // before a reset can be told apart and ignored.
  int generation = 1;
  bool rootResolved = false;
  std::filesystem::path contentRoot;
  bool catalogLoaded = false;
  Catalog catalog;
  std::unordered_map<std::string, std::shared_ptr<Asset>> cache;
  // Holds per address. An entry is erased when its count reaches zero, so being in the map at all
  // means the address is held; ReleaseUnreferenced relies on that.
  std::unordered_map<std::string, int> refs;
  std::vector<std::shared_ptr<Operation>> pending;
  // Callbacks subscribed after their operation had finished, waiting for the next Step.
  std::vector<std::pair<std::shared_ptr<Operation>, AssetHandle::Callback>> late;
  std::shared_ptr<IContentSource> source;
  // Bytes per Step, shared by all downloads: 4 << 20 is 4194304, or 4 MiB.
  std::int64_t downloadBudget = 4 << 20;
  int nextId = 1;
  Assets::Stats stats;
  std::vector<std::string> loadingStack;  // addresses being parsed (nested template cycles)
  std::unordered_map<std::string, std::string> failures;  // why the last load of an address failed
  // The verified content manifest (from the last catalogue check, else the copy in the cache).
  bool manifestLoaded = false;
  std::optional<ContentManifest> manifest;
  bool trustedKeySet = false;
  std::string trustedKey;
  struct HashMemo {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type mtime;
    std::string sha256;
  };
  std::unordered_map<std::string, HashMemo> hashes;  // cached files already hashed
};

// The state is made on first use and is not deleted, so it can still be reached while other
// statics are being destroyed. The registered reset reads the next generation before it assigns a
// fresh State, because that assignment puts the counter back to 1.
State& S() {
  static State* state = [] {
    Singletons::Register([] {
      int next = S().generation + 1;
      S() = State{};
      S().generation = next;
    });
    return new State();
  }();
  return *state;
}

// The first match wins: a non-empty environment variable (taken without checking that the folder
// exists), the folder set at build time, the source tree, a content folder beside or above the
// executable, and last the working directory.
std::filesystem::path DefaultContentRoot() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("KORVANE_CONTENT_DIR"); env && *env) return fs::path(env);
  std::error_code ec;
#ifdef KORVANE_DEFAULT_CONTENT_DIR
  if (fs::is_directory(KORVANE_DEFAULT_CONTENT_DIR, ec)) return fs::path(KORVANE_DEFAULT_CONTENT_DIR);
#endif
  // The source tree this file was built from: engine/assets/Assets.cpp -> content/.
  if (fs::path source(__FILE__); source.is_absolute()) {
    fs::path tree = (source.parent_path() / ".." / ".." / "content").lexically_normal();
    if (fs::is_regular_file(tree / "catalog.json", ec)) return tree;
  }
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path dir = exe.parent_path();
    // Looks in at most eight folders, starting with the executable's own. The root folder is its
    // own parent, which ends the walk early.
    for (int i = 0; i < 8 && !dir.empty(); ++i) {
      if (fs::is_regular_file(dir / "content" / "catalog.json", ec)) return dir / "content";
      if (dir == dir.parent_path()) break;
      dir = dir.parent_path();
    }
  }
  return fs::current_path(ec) / "content";
}

Catalog& TheCatalog() {
  State& s = S();
  if (!s.catalogLoaded) {
    // Set before loading, so a catalogue file that fails to load is tried once and not on each
    // lookup. SetContentRoot clears the flag.
    s.catalogLoaded = true;
    s.catalog.LoadFile(Assets::ContentRoot() / "catalog.json");
  }
  return s.catalog;
}

// Gives -1 when there is no world; Step then treats each queued operation as due.
int CurrentFrame() {
  World* w = World::Current();
  return w ? w->clock().frameCount : -1;
}

// Adds the system to the current world at most once. Without a world nothing is added.
void EnsureSystem() {
  if (World* w = World::Current(); w && !w->GetSystem<AssetSystem>()) w->AddSystem<AssetSystem>();
}

std::filesystem::path CachePathOf(const CatalogEntry& e) {
  return Assets::CacheFolder() / std::filesystem::path(e.file);
}

constexpr const char* kManifestCopy = "content-manifest.json";

// The key file is read once and the outcome kept, failure included, so the warning is not repeated
// for each manifest. SetTrustedContentKey skips the file altogether.
const std::string& TrustedKey() {
  State& s = S();
  if (!s.trustedKeySet) {
    s.trustedKeySet = true;
    std::string error;
    if (ContentFile::Read(Assets::ContentRoot(), "keys/content-signing.pub", "content key", s.trustedKey, error) !=
        ContentFile::Status::Ok) {
      s.trustedKey.clear();
      Log::Warning("Content download: no trusted content key (" + error + "); no manifest will verify");
    }
  }
  return s.trustedKey;
}

// The manifest in force: the last verified one, else the copy kept in the cache (checked again).
const ContentManifest* Manifest() {
  State& s = S();
  if (!s.manifestLoaded) {
    // Remembers "no manifest" as well as a found one, so the disk is not read on each call. The
    // returned pointer points into State and goes stale when the manifest is replaced or reset.
    s.manifestLoaded = true;
    std::string text, error;
    if (ContentFile::Read(Assets::CacheFolder(), kManifestCopy, "content manifest", text, error) == ContentFile::Status::Ok) {
      ContentManifest m;
      if (m.LoadSigned(text, TrustedKey(), error)) {
        s.manifest = std::move(m);
      } else {
        Log::Warning("Content download: the kept content manifest is refused (" + error + ")");
      }
    }
  }
  return s.manifest ? &*s.manifest : nullptr;
}

// The SHA-256 of a cached file, hashed again only when its size or time changed.
std::string CachedSha(const std::filesystem::path& path, std::uintmax_t size) {
  std::error_code ec;
  const auto mtime = std::filesystem::last_write_time(path, ec);
  auto& memo = S().hashes;
  const std::string key = path.string();
  // A time that could not be read counts as no match: the file is hashed again, and the result is
  // not remembered.
  if (auto it = memo.find(key); !ec && it != memo.end() && it->second.size == size && it->second.mtime == mtime)
    return it->second.sha256;
  std::string hex;
  if (!Sha256::OfFile(path, hex)) return {};
  if (!ec) memo[key] = {size, mtime, hex};
  return hex;
}

// A cached file is used only when it is whole: with a manifest, its listed size and hash (a
// file the manifest does not list is not used); without one, the catalogue's size when known.
bool EntryCached(const CatalogEntry& e) {
  std::error_code ec;
  auto path = CachePathOf(e);
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  if (const ContentManifest* m = Manifest()) {
    const ContentManifest::File* listed = m->Find(e.file);
    // The size is compared first because it costs nothing, while the hash may have to read the
    // whole file.
    return listed && static_cast<std::int64_t>(size) == listed->size && CachedSha(path, size) == listed->sha256;
  }
  // A negative size means the catalogue does not know it, so being present is enough.
  if (e.size < 0) return true;
  return static_cast<std::int64_t>(size) == e.size;
}

std::shared_ptr<Asset> LoadEntry(const CatalogEntry& e, std::string& error) {
  State& s = S();
  // If A nests B and B nests A, the stack holds A and B when A is asked for again, and that inner
  // request fails. The cache cannot stop this loop, because an asset enters it only after its
  // parse has finished.
  if (std::find(s.loadingStack.begin(), s.loadingStack.end(), e.address) != s.loadingStack.end()) {
    error = "\"" + e.address + "\" includes itself";
    Log::Warning("Template \"" + e.address + "\": nested templates include each other; the inner one is skipped");
    return nullptr;
  }
  // A whole file in the download cache wins over the one in the content folder; a partial or
  // outdated one is passed over.
  const std::filesystem::path root = EntryCached(e) ? Assets::CacheFolder() : Assets::ContentRoot();
  s.loadingStack.push_back(e.address);
  auto asset = ParseFile(e.type, e.address, e.name, root, e.file, error);
  S().loadingStack.pop_back();
  // Counts attempts, so files that failed to parse are included, while cache hits and
  // self-including templates are not.
  S().stats.fileLoads++;
  return asset;
}

void Unhold(Operation& op) {
  State& s = S();
  // After a reset the counts belong to newer operations, and an old one must not take from them.
  if (op.generation != s.generation) return;
  for (const std::string& a : op.held) {
    auto it = s.refs.find(a);
    // Gives back one count for each entry in held. With two holders the count goes from 2 to 1 and
    // the entry stays; the second release takes it to 0 and erases it.
    if (it != s.refs.end() && --it->second <= 0) s.refs.erase(it);
  }
  op.held.clear();
}

// A standard exception from one callback is logged here, so the callbacks after it still run.
void RunCallback(AssetHandle::Callback& cb, const std::shared_ptr<Operation>& op) {
  AssetHandle h(op);
  try {
    cb(h);
  } catch (const std::exception& e) {
    Log::Error("Asset operation \"" + op->key + "\": completion callback failed: " + e.what());
  }
}

// ---------------------------------------------------------------- operation steps

bool StepLoad(Operation& op) {
  std::string error;
  auto asset = Assets::LoadNow(op.key, &error);
  if (asset) {
    op.result = asset;
    op.results = {asset};
  }
  Finish(op, asset != nullptr, error);
  return true;
}

bool StepLabel(Operation& op) {
  const std::vector<std::string>* list = TheCatalog().Label(op.key);
  if (!list) {
    Finish(op, false, "unknown label \"" + op.key + "\"");
    return true;
  }
  std::string errors;
  // Works on a copy of the list, because a perAsset callback may change the content root and so
  // replace the catalogue being walked.
  for (const std::string& address : std::vector<std::string>(*list)) {
    std::string error;
    auto asset = Assets::LoadNow(address, &error);
    if (!asset) {
      // One bad address does not stop the rest. With three addresses and the second one failing,
      // results holds two assets, yet the operation ends as Failed with the second one's reason.
      errors += (errors.empty() ? "" : "; ") + error;
      continue;
    }
    op.results.push_back(asset);
    if (op.perAsset) {
      try {
        op.perAsset(asset);
      } catch (const std::exception& e) {
        Log::Error("Label \"" + op.key + "\": callback for \"" + address + "\" failed: " + e.what());
      }
    }
  }
  if (!op.results.empty()) op.result = op.results.front();
  Finish(op, errors.empty(), errors.empty() ? std::string() : "label \"" + op.key + "\": " + errors);
  return true;
}

// A failed download keeps the part of a file whose bytes were good so far (the next try resumes
// it) unless `dropPart`: bytes that broke a check are removed. The part is never used as content.
void FailDownload(Operation& op, const std::string& why, bool dropPart) {
  // Reader and stream are closed before the part is removed or left for the next try.
  op.reader.reset();
  if (op.out.is_open()) op.out.close();
  // Without a listed hash a part could not be checked when resumed: it goes too.
  const bool resumable = op.fileIndex < op.files.size() && !op.files[op.fileIndex].sha256.empty();
  std::error_code ec;
  if ((dropPart || !resumable) && !op.partPath.empty()) std::filesystem::remove(op.partPath, ec);
  Finish(op, false, "download of label \"" + op.key + "\" failed: " + why);
}

// Opens the next file: resumes its part when it holds fewer bytes than the file has.
bool OpenNextFile(Operation& op) {
  const DownloadFile& f = op.files[op.fileIndex];
  op.finalPath = Assets::CacheFolder() / std::filesystem::path(f.file);
  op.partPath = op.finalPath;
  op.partPath += ".part";
  std::error_code folderError, ec;
  CreateFolders(op.finalPath.parent_path(), 0700, folderError);
  std::int64_t have = 0;
  op.hash = std::make_unique<Sha256>();
  // A part is picked up only when a hash is listed. Its bytes are run through the hash again,
  // because the final check covers the whole file and not just the newly fetched bytes.
  if (!f.sha256.empty() && f.size > 0 && std::filesystem::is_regular_file(op.partPath, ec)) {
    const auto partSize = static_cast<std::int64_t>(std::filesystem::file_size(op.partPath, ec));
    std::ifstream in(op.partPath, std::ios::binary);
    std::vector<char> buffer(64 * 1024);
    while (!ec && partSize < f.size && in && have < partSize) {
      in.read(buffer.data(), static_cast<std::streamsize>(std::min<std::int64_t>(partSize - have, buffer.size())));
      if (in.gcount() <= 0) break;
      op.hash->Update(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
      have += in.gcount();
    }
    // A part that could not be read in full, or that is already as long as the file, is dropped
    // and the file starts from zero.
    if (have != partSize || partSize >= f.size) {
      have = 0;
      op.hash->Reset();
    }
  }
  std::string error;
  // One byte past the listed size arrives, so that the size check below names the fault.
  const std::uint64_t maxBytes = f.size >= 0 ? static_cast<std::uint64_t>(f.size - have) + 1 : UINT64_MAX;
  op.reader = Assets::ContentSource().OpenAt(f.file, static_cast<std::uint64_t>(have), maxBytes, error);
  if (!op.reader) {
    FailDownload(op, error.empty() ? "missing file \"" + f.file + "\"" : error, false);
    return false;
  }
  // Appends after kept bytes, otherwise empties the file, so the stream position agrees with
  // fileBytes below.
  op.out.open(op.partPath, std::ios::binary | (have > 0 ? std::ios::app : std::ios::trunc));
  if (folderError || !op.out) {
    FailDownload(op, "cannot write \"" + op.partPath.string() + "\"", false);
    return false;
  }
  op.fileBytes = have;
  op.resumeFrom = have;
  // Resumed bytes count as done, because totalBytes covers whole files.
  op.doneBytes += have;
  op.readerStarted = false;
  return true;
}

// Fetches the files one after another until the budget is spent, the source has nothing ready, or
// the operation finishes. Everything needed to go on is kept in op, so a later call continues
// where this one stopped. A blocking call ignores the budget and waits instead.
bool StepDownload(Operation& op, std::int64_t& budget, bool blocking) {
  if (!op.startError.empty()) {
    Finish(op, false, op.startError);
    return true;
  }
  std::vector<char> buffer(64 * 1024);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!op.done && (blocking || budget > 0)) {
    if (!op.reader) {
      // Also the way out when nothing was missing: with an empty list the operation succeeds on
      // its first step.
      if (op.fileIndex >= op.files.size()) {
        op.progress = 1;
        Finish(op, true);
        return true;
      }
      // A false return means FailDownload has already finished the operation, so it is reported as
      // finished.
      if (!OpenNextFile(op)) return true;
    }
    std::size_t want = buffer.size();
    // With 100000 bytes of budget left, the first read asks for 65536 and, if that arrives in
    // full, the next for 34464.
    if (!blocking && budget < static_cast<std::int64_t>(want)) want = static_cast<std::size_t>(budget);
    ContentReader::Chunk chunk = op.reader->Read(std::span<char>(buffer.data(), want));
    const DownloadFile& f = op.files[op.fileIndex];
    if (!op.readerStarted && chunk.state != ContentReader::State::Pending) {
      op.readerStarted = true;
      // Checked once per reader, at its first answer that is not Pending, before any of its bytes
      // are written. Appending a file sent from byte 0 to the kept part would corrupt it.
      if (op.resumeFrom > 0 && op.reader->startOffset() != static_cast<std::uint64_t>(op.resumeFrom)) {
        // The source sends the whole file: start the part again.
        op.out.close();
        op.out.open(op.partPath, std::ios::binary | std::ios::trunc);
        op.hash->Reset();
        // Takes back the resumed bytes counted by OpenNextFile, since they are about to arrive
        // again.
        op.doneBytes -= op.fileBytes;
        op.fileBytes = 0;
        if (!op.out) {
          FailDownload(op, "cannot write \"" + op.partPath.string() + "\"", false);
          return true;
        }
      }
    }
    switch (chunk.state) {
      case ContentReader::State::Data:
        // Compared before writing: with 900 of 1000 bytes stored, a chunk of 101 fails. The part
        // is dropped, as its content cannot be the listed file.
        if (f.size >= 0 && static_cast<std::int64_t>(chunk.bytes) > f.size - op.fileBytes) {
          FailDownload(op, "\"" + f.file + "\" is longer than its listed " + std::to_string(f.size) + " bytes", true);
          return true;
        }
        op.out.write(buffer.data(), static_cast<std::streamsize>(chunk.bytes));
        if (!op.out) {
          FailDownload(op, "cannot write \"" + op.partPath.string() + "\"", true);
          return true;
        }
        op.hash->Update(std::string_view(buffer.data(), chunk.bytes));
        op.fileBytes += static_cast<std::int64_t>(chunk.bytes);
        op.doneBytes += static_cast<std::int64_t>(chunk.bytes);
        budget -= static_cast<std::int64_t>(chunk.bytes);
        break;
      case ContentReader::State::Pending:
        // A frame step returns at once and keeps the reader for the next frame. A blocking wait
        // gives up 30 seconds after the call began, though it looks at the clock only while no
        // data is ready.
        if (!blocking || std::chrono::steady_clock::now() > deadline) {
          if (blocking) FailDownload(op, "\"" + f.file + "\" did not arrive in time", false);
          return op.done;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
      case ContentReader::State::End: {
        op.reader.reset();
        op.out.close();
        // Tested after close, because buffered bytes may fail to reach the disk only then.
        if (!op.out) {
          FailDownload(op, "cannot write \"" + op.partPath.string() + "\"", true);
          return true;
        }
        // Ending early keeps a part that has a listed hash, so the next try can fetch just the
        // rest.
        if (f.size >= 0 && op.fileBytes != f.size) {
          FailDownload(op, "\"" + f.file + "\" ended after " + std::to_string(op.fileBytes) + " of its " +
                               std::to_string(f.size) + " bytes", false);
          return true;
        }
        if (!f.sha256.empty()) {
          const std::string got = op.hash->FinalHex();
          if (got != f.sha256) {
            FailDownload(op, "\"" + f.file + "\" does not match its listed SHA-256", true);
            return true;
          }
        }
        std::error_code ec;
        // The final name appears only after the checks above, so EntryCached and LoadEntry do not
        // meet a half-written file under it.
        std::filesystem::rename(op.partPath, op.finalPath, ec);
        if (ec) {
          FailDownload(op, "cannot store \"" + f.file + "\" in the cache (" + ec.message() + ")", false);
          return true;
        }
        if (!f.sha256.empty()) {
          const auto size = std::filesystem::file_size(op.finalPath, ec);
          const auto mtime = std::filesystem::last_write_time(op.finalPath, ec);
          // The hash was just computed from these bytes, so remembering it spares CachedSha from
          // reading the file again.
          if (!ec) S().hashes[op.finalPath.string()] = {size, mtime, f.sha256};
        }
        op.partPath.clear();
        ++op.fileIndex;
        break;
      }
      case ContentReader::State::Error:
        FailDownload(op, "cannot read \"" + f.file + "\" (" + chunk.error + ")", false);
        return true;
    }
    // Capped at 1, because a file of unknown size may add nothing to totalBytes and still deliver
    // bytes.
    if (op.totalBytes > 0) op.progress = std::min(1.0f, static_cast<float>(op.doneBytes) / static_cast<float>(op.totalBytes));
  }
  return op.done;
}

// Fetches the source's signed manifest and installs it once its signature verifies; a source
// without one leaves the catalogue's sizes in force. A refused manifest changes nothing.
bool StepCatalogCheck(Operation& op, bool blocking) {
  // The reader is opened once and kept in op, together with the text collected so far, across
  // frames.
  if (!op.manifestOpened) {
    op.manifestOpened = true;
    std::string error;
    op.reader = Assets::ContentSource().OpenManifest(error);
    if (!op.reader) {
      // No reader and no error text means the source offers no manifest, which counts as success.
      Finish(op, error.empty(), "content manifest: " + error);
      return true;
    }
  }
  char buffer[16 * 1024];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    ContentReader::Chunk chunk = op.reader->Read(std::span<char>(buffer, sizeof buffer));
    switch (chunk.state) {
      case ContentReader::State::Data:
        // The limit is 4194304 bytes; a document of exactly that length still passes. It is tested
        // before appending, so the text does not grow past it.
        if (op.manifestText.size() + chunk.bytes > (4u << 20)) {
          op.reader.reset();
          Finish(op, false, "content manifest: longer than 4 MiB");
          return true;
        }
        op.manifestText.append(buffer, chunk.bytes);
        break;
      case ContentReader::State::Pending:
        if (!blocking) return false;
        if (std::chrono::steady_clock::now() > deadline) {
          op.reader.reset();
          Finish(op, false, "content manifest: did not arrive in time");
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
      case ContentReader::State::Error:
        op.reader.reset();
        Finish(op, false, "content manifest: " + chunk.error);
        return true;
      case ContentReader::State::End: {
        op.reader.reset();
        ContentManifest manifest;
        std::string error;
        // Verified on a local object first, so the manifest in force stays untouched when this one
        // is refused.
        if (!manifest.LoadSigned(op.manifestText, TrustedKey(), error)) {
          Log::Warning("Content download: the manifest of " + Assets::ContentSource().Describe() + " is refused (" + error + ")");
          Finish(op, false, "content manifest: " + error);
          return true;
        }
        State& s = S();
        s.manifestLoaded = true;
        s.manifest = std::move(manifest);
        // Kept for the next start, written whole or not at all.
        std::error_code ec;
        const auto copy = Assets::CacheFolder() / kManifestCopy;
        CreateFolders(copy.parent_path(), 0700, ec);
        auto part = copy;
        part += ".part";
        {
          std::ofstream out(part, std::ios::binary | std::ios::trunc);
          out.write(op.manifestText.data(), static_cast<std::streamsize>(op.manifestText.size()));
          out.close();
          // Read after the explicit close, so that a failed flush also stops the rename.
          if (!out) ec = std::make_error_code(std::errc::io_error);
        }
        if (!ec) std::filesystem::rename(part, copy, ec);
        // Failing to keep the copy costs only a warning: the manifest is already in force for this
        // run, and the check still succeeds.
        if (ec) {
          std::filesystem::remove(part, ec);
          Log::Warning("Content download: cannot keep the content manifest in " + copy.string());
        }
        Finish(op, true);
        return true;
      }
    }
  }
}

// Runs the operation as far as it can go now; true when it has finished.
bool Advance(Operation& op, std::int64_t& budget, bool blocking) {
  // An operation may have been finished elsewhere, for example by a blocking wait; reporting true
  // lets Step drop it from the queue.
  if (op.done) return true;
  switch (op.kind) {
    case OpKind::Load: return StepLoad(op);
    case OpKind::Label: return StepLabel(op);
    case OpKind::Download: return StepDownload(op, budget, blocking);
    case OpKind::SceneLoad: return StepSceneLoad(op);
    case OpKind::SceneUnload: return StepSceneUnload(op, blocking);
    case OpKind::CatalogCheck: return StepCatalogCheck(op, blocking);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- shared with the scene loader

std::shared_ptr<Operation> NewOperation(OpKind kind, std::string key) {
  State& s = S();
  auto op = std::make_shared<Operation>();
  op->id = s.nextId++;
  op->generation = s.generation;
  op->kind = kind;
  op->key = std::move(key);
  // Step advances the operation only once the frame count is past this, which is what moves
  // completion to a later frame.
  op->startFrame = CurrentFrame();
  return op;
}

// Each call adds one count and one entry in held, so Unhold returns exactly what this operation
// took, even when an address is listed twice.
void Hold(Operation& op, const std::string& address) {
  op.held.push_back(address);
  S().refs[address]++;
}

AssetHandle Start(std::shared_ptr<Operation> op) {
  EnsureSystem();
  S().pending.push_back(op);
  return AssetHandle(std::move(op));
}

// Sets the outcome before any callback runs, so callbacks see a finished handle, and one that
// subscribes again lands in the late list. Repeated calls do nothing, and a released operation
// runs no callbacks.
void Finish(Operation& op, bool succeeded, std::string error) {
  if (op.done) return;
  op.done = true;
  op.progress = 1;
  op.status = succeeded ? AsyncOperationStatus::Succeeded : AsyncOperationStatus::Failed;
  op.error = succeeded ? std::string() : std::move(error);
  if (op.released) return;
  std::shared_ptr<Operation> self;
  // Finds the owning pointer in the queue, so the handles given to callbacks share ownership. For
  // that reason an operation must stay queued until its Finish has returned.
  for (auto& p : S().pending)
    if (p.get() == &op) self = p;
  std::vector<AssetHandle::Callback> callbacks;
  // Moved out first, since a callback may call Release, which clears op.callbacks while this loop
  // is running.
  callbacks.swap(op.callbacks);
  if (!self) self = std::shared_ptr<Operation>(std::shared_ptr<Operation>{}, &op);  // not queued: a non-owning view
  for (auto& cb : callbacks) {
    // Releasing the handle inside one callback drops those after it.
    if (self->released) break;
    RunCallback(cb, self);
  }
}

std::shared_ptr<const ObjectTemplate> NestedTemplate(std::string_view address) {
  // The catalogue decides which loader is used. A listed address that fails to load, or is not a
  // template, gives null and does not fall back to the built-in path.
  if (TheCatalog().Find(address)) {
    auto asset = std::dynamic_pointer_cast<TemplateAsset>(Assets::LoadNow(address));
    return asset ? asset->objectTemplate : nullptr;
  }
  return Resources::LoadTemplate(address);
}

}  // namespace AssetsDetail

// ---------------------------------------------------------------- handle

using AssetsDetail::Operation;
using AssetsDetail::OpKind;
using AssetsDetail::S;

bool AssetHandle::IsValid() const { return op_ && !op_->released; }
bool AssetHandle::IsDone() const { return op_ && op_->done; }
// Reads 1 for a failed operation too, so success has to be taken from Status.
float AssetHandle::PercentComplete() const { return op_ ? (op_->done ? 1.0f : op_->progress) : 0.0f; }
AsyncOperationStatus AssetHandle::Status() const { return op_ ? op_->status : AsyncOperationStatus::None; }
// Result and Results check IsValid and go empty after Release, while Status, Key and
// OperationException still answer from the shared operation.
std::shared_ptr<Asset> AssetHandle::Result() const { return IsValid() ? op_->result : nullptr; }
const std::vector<std::shared_ptr<Asset>>& AssetHandle::Results() const {
  static const std::vector<std::shared_ptr<Asset>> none;
  return IsValid() ? op_->results : none;
}
const std::string& AssetHandle::OperationException() const {
  static const std::string none;
  return op_ ? op_->error : none;
}
const std::string& AssetHandle::Key() const {
  static const std::string none;
  return op_ ? op_->key : none;
}
int AssetHandle::id() const { return op_ ? op_->id : 0; }

DownloadStatus AssetHandle::GetDownloadStatus() const {
  DownloadStatus d;
  if (!op_) return d;
  d.totalBytes = op_->totalBytes;
  d.downloadedBytes = op_->doneBytes;
  d.isDone = op_->done;
  return d;
}

// An empty callback or an invalid handle is ignored. The late list is worked off at the start of
// Step, so a callback added during a completion waits for the next one.
void AssetHandle::OnCompleted(Callback callback) {
  if (!callback || !IsValid()) return;
  if (op_->done) {
    AssetsDetail::EnsureSystem();
    S().late.emplace_back(op_, std::move(callback));
  } else {
    op_->callbacks.push_back(std::move(callback));
  }
}

std::shared_ptr<Asset> AssetHandle::WaitForCompletion() {
  if (!IsValid()) return nullptr;
  if (!op_->done) {
    // A callback may overwrite this very handle, so a second pointer keeps the operation alive
    // until it has left the queue.
    auto keep = op_;
    // The blocking path does not look at the budget, so zero does not hold it back.
    std::int64_t budget = 0;
    if (AssetsDetail::Advance(*keep, budget, true)) std::erase(S().pending, keep);
  }
  return Result();
}

void AssetHandle::Release() {
  if (!op_ || op_->released) return;
  // The flag sits on the shared operation, so all copies become invalid together. The operation
  // itself stays queued until the next Step, which removes it without advancing it.
  op_->released = true;
  op_->callbacks.clear();
  AssetsDetail::Unhold(*op_);
  if ((op_->kind == OpKind::Download || op_->kind == OpKind::CatalogCheck) && !op_->done) {
    // A download given up half-way keeps a part it can check when resumed (a listed hash), never
    // used as content; any other part goes.
    op_->reader.reset();
    if (op_->out.is_open()) op_->out.close();
    const bool resumable = op_->fileIndex < op_->files.size() && !op_->files[op_->fileIndex].sha256.empty();
    std::error_code ec;
    if (!resumable && !op_->partPath.empty()) std::filesystem::remove(op_->partPath, ec);
  }
}

// ---------------------------------------------------------------- Assets

namespace Assets {

const std::filesystem::path& ContentRoot() {
  auto& s = S();
  if (!s.rootResolved) {
    s.rootResolved = true;
    s.contentRoot = AssetsDetail::DefaultContentRoot();
  }
  return s.contentRoot;
}

// Drops everything read from the old folder: catalogue, parsed assets, recorded failures and
// built-in resources. Holds and queued operations stay, so a load still waiting reads from the new
// root. An empty path goes back to the default search.
void SetContentRoot(const std::filesystem::path& root) {
  auto& s = S();
  s.contentRoot = root.empty() ? AssetsDetail::DefaultContentRoot() : root;
  s.rootResolved = true;
  s.catalogLoaded = false;
  s.catalog = Catalog{};
  s.cache.clear();
  s.failures.clear();
  Resources::Clear();
}

const Catalog& GetCatalog() { return AssetsDetail::TheCatalog(); }
// The pointer leads into the current catalogue and must not be kept across SetContentRoot.
const CatalogEntry* FindEntry(std::string_view address) { return AssetsDetail::TheCatalog().Find(address); }
bool Exists(std::string_view address) { return FindEntry(address) != nullptr; }

// An unknown label and a label without addresses both give an empty list.
std::vector<std::string> AddressesOfLabel(std::string_view label) {
  const auto* list = AssetsDetail::TheCatalog().Label(label);
  return list ? *list : std::vector<std::string>{};
}

AssetHandle LoadAsync(std::string address) {
  S().stats.loadsStarted++;
  auto op = AssetsDetail::NewOperation(OpKind::Load, address);
  // The hold is taken at the call and not at completion, so ReleaseUnreferenced cannot drop the
  // address while the load is still waiting.
  AssetsDetail::Hold(*op, address);
  return AssetsDetail::Start(std::move(op));
}

AssetHandle LoadByLabel(std::string label, std::function<void(const std::shared_ptr<Asset>&)> perAsset) {
  S().stats.loadsStarted++;
  auto op = AssetsDetail::NewOperation(OpKind::Label, label);
  op->perAsset = std::move(perAsset);
  for (const std::string& a : AddressesOfLabel(label)) AssetsDetail::Hold(*op, a);
  return AssetsDetail::Start(std::move(op));
}

// Loads at once and takes no hold. Successes are cached; failures are only recorded, so the next
// call tries the file again. The error string is written on failure alone.
std::shared_ptr<Asset> LoadNow(std::string_view address, std::string* error) {
  auto& s = S();
  std::string key(address);
  if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
  const CatalogEntry* e = AssetsDetail::TheCatalog().Find(address);
  std::string why;
  std::shared_ptr<Asset> asset;
  if (!e) {
    why = "unknown address \"" + key + "\"";
  } else {
    CatalogEntry entry = *e;  // the catalogue may be reloaded while nested templates load
    asset = AssetsDetail::LoadEntry(entry, why);
    if (asset) S().cache[key] = asset;
  }
  if (asset) {
    S().failures.erase(key);
  } else {
    if (error) *error = why;
    S().failures[key] = std::move(why);
  }
  return asset;
}

std::string LoadFailure(std::string_view address) {
  auto& failures = S().failures;
  auto it = failures.find(std::string(address));
  return it == failures.end() ? std::string() : it->second;
}

std::shared_ptr<const ObjectTemplate> LoadTemplate(std::string_view address) {
  return AssetsDetail::NestedTemplate(address);
}

int ReferenceCount(std::string_view address) {
  auto& refs = S().refs;
  auto it = refs.find(std::string(address));
  return it == refs.end() ? 0 : it->second;
}

bool IsLoaded(std::string_view address) { return S().cache.count(std::string(address)) > 0; }

// Drops cached assets whose address nobody holds, including those fetched through LoadNow alone.
// Code that still has a shared pointer keeps its object, but a later load then creates a second
// one.
int ReleaseUnreferenced() {
  auto& s = S();
  int freed = 0;
  for (auto it = s.cache.begin(); it != s.cache.end();) {
    if (!s.refs.count(it->first)) {
      it = s.cache.erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  return freed + Resources::UnloadUnused();
}

Stats GetStats() { return S().stats; }
int PendingOperationCount() { return static_cast<int>(S().pending.size()); }

void SetContentSource(std::shared_ptr<IContentSource> source) {
  S().source = std::move(source);
  S().manifestLoaded = false;  // the kept copy is read again (and checked) on next use
  S().manifest.reset();
}

void SetTrustedContentKey(std::string publicKeyPem) {
  auto& s = S();
  // Marks the key as set so that TrustedKey does not read the key file over it. The manifest is
  // dropped because it was verified with the previous key.
  s.trustedKeySet = true;
  s.trustedKey = std::move(publicKeyPem);
  s.manifestLoaded = false;
  s.manifest.reset();
}

bool HasContentManifest() { return AssetsDetail::Manifest() != nullptr; }

IContentSource& ContentSource() {
  auto& s = S();
  // Falls back to a source that reads the content folder when none was set or a null one was
  // given.
  if (!s.source) s.source = std::make_shared<FolderContentSource>(ContentRoot());
  return *s.source;
}

std::filesystem::path CacheFolder() { return DataPaths::PersistentDataPath() / "AssetCache"; }

bool IsCached(std::string_view address) {
  const CatalogEntry* e = FindEntry(address);
  return e && AssetsDetail::EntryCached(*e);
}

// Removes the whole cache folder, including the kept manifest copy and unfinished parts. Assets
// already parsed into memory are not touched.
void ClearCache() {
  std::error_code ec;
  std::filesystem::remove_all(CacheFolder(), ec);
  S().hashes.clear();
  S().manifestLoaded = false;
  S().manifest.reset();
}

namespace {
// The labels' files the cache does not hold whole (each file once). `error` names an unknown
// label, or a file the installed manifest does not list (it could not be checked).
std::vector<AssetsDetail::DownloadFile> MissingFiles(const std::vector<std::string>& labels, std::string& error) {
  std::vector<AssetsDetail::DownloadFile> out;
  std::set<std::string> seen;
  const ContentManifest* manifest = AssetsDetail::Manifest();
  for (const std::string& label : labels) {
    const auto* list = AssetsDetail::TheCatalog().Label(label);
    if (!list) {
      if (error.empty()) error = "unknown label \"" + label + "\"";
      continue;
    }
    for (const std::string& a : *list) {
      const CatalogEntry* e = FindEntry(a);
      // Files are tracked by file and not by address, so two addresses sharing one file give one
      // download. The insert comes before the cache test, so a shared file is also checked only
      // once.
      if (!e || !seen.insert(e->file).second || AssetsDetail::EntryCached(*e)) continue;
      AssetsDetail::DownloadFile f{e->file, e->size, {}};
      if (manifest) {
        if (const ContentManifest::File* listed = manifest->Find(e->file)) {
          // The manifest's size replaces the catalogue's, matching the rule in EntryCached.
          f.size = listed->size;
          f.sha256 = listed->sha256;
        } else if (error.empty()) {
          error = "\"" + e->file + "\" is not in the content manifest";
        }
      }
      out.push_back(std::move(f));
    }
  }
  return out;
}

// Asks the source when no size is listed; a file whose size stays unknown counts as 0.
std::int64_t SizeOf(const AssetsDetail::DownloadFile& f) {
  if (f.size >= 0) return f.size;
  return static_cast<std::int64_t>(ContentSource().Size(f.file).value_or(0));
}

std::string JoinLabels(const std::vector<std::string>& labels) {
  std::string key;
  for (const std::string& l : labels) key += (key.empty() ? "" : ",") + l;
  return key;
}
}  // namespace

std::int64_t GetDownloadSize(std::string_view label) { return GetDownloadSize(std::vector<std::string>{std::string(label)}); }

// Adds up whole files, so bytes already held in an unfinished part are not taken off. An unknown
// label sets the error, but the other labels still count.
std::int64_t GetDownloadSize(const std::vector<std::string>& labels, std::string* error) {
  std::string why;
  std::int64_t total = 0;
  for (const auto& f : MissingFiles(labels, why)) total += SizeOf(f);
  if (error) *error = why;
  return total;
}

AssetHandle DownloadDependencies(std::string label) { return DownloadDependencies(std::vector<std::string>{std::move(label)}); }

// Fixes the list of missing files at the call. An error found here is stored and fails the
// operation on its first step, so the caller gets a normal handle either way. No addresses are
// held.
AssetHandle DownloadDependencies(const std::vector<std::string>& labels) {
  auto op = AssetsDetail::NewOperation(OpKind::Download, JoinLabels(labels));
  std::string error;
  op->files = MissingFiles(labels, error);
  for (const auto& f : op->files) op->totalBytes += SizeOf(f);
  op->startError = error;
  return AssetsDetail::Start(std::move(op));
}

// At least 1, because StepDownload reads nothing on a budget of zero and downloads would stand
// still.
void SetDownloadBudgetPerFrame(std::int64_t bytes) { S().downloadBudget = bytes > 0 ? bytes : 1; }

AssetHandle CheckForCatalogUpdates() {
  return AssetsDetail::Start(AssetsDetail::NewOperation(OpKind::CatalogCheck, "catalog"));
}

// One frame of asset work: late callbacks, then the due operations by priority. Callbacks may
// start, release or finish other operations, so both lists are taken out of State before they are
// walked.
void Step() {
  auto& s = S();
  const int frame = AssetsDetail::CurrentFrame();
  // Late subscribers first: they belong to operations finished before this frame.
  if (!s.late.empty()) {
    auto late = std::move(s.late);
    S().late.clear();
    for (auto& [op, cb] : late)
      if (!op->released) AssetsDetail::RunCallback(cb, op);
  }
  std::vector<std::shared_ptr<Operation>> due;
  for (auto& op : S().pending)
    if (op->startFrame < frame || frame < 0) due.push_back(op);
  // Higher priority goes first, and the stable sort keeps equal ones in the order they were
  // started.
  std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a->priority > b->priority; });
  // One budget for the whole frame: if the first download uses 3 of 4 MiB, those after it share
  // the last one.
  std::int64_t budget = S().downloadBudget;
  for (auto& op : due) {
    // A callback earlier in this loop may have reset the state; operations from before that are
    // skipped.
    if (op->generation != S().generation) continue;
    bool finished = op->released || AssetsDetail::Advance(*op, budget, false);
    if (finished) std::erase(S().pending, op);
  }
}

}  // namespace Assets

}  // namespace Engine
