/*
 * Turns one content file into a typed asset object, and gives those assets their copy and lookup
 * behaviour. ParseFile reads the text first, then picks a branch by asset type, and each branch
 * builds its own Asset subclass or returns null with the reason in the error string. The branches
 * that succeed meet at the end, where address, name and type are filled in once. Parsing a
 * template can load other templates through NestedTemplate, so ParseFile may be entered again
 * before it returns.
 */
#include "engine/assets/AssetTypes.h"

#include "engine/anim/AnimatorController.h"
#include "engine/assets/AssetOperation.h"
#include "engine/assets/ContentFile.h"
#include "engine/bt/Tree.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "engine/templates/Templates.h"

namespace Engine {

// An asset that carries no template gives null instead of an instance.
GameObject* TemplateAsset::Instantiate(Transform* parent, bool worldPositionStays) const {
  return objectTemplate ? Templates::Instantiate(*objectTemplate, parent, worldPositionStays) : nullptr;
}

// The member-wise copy carries name, address and type over. The rows are then replaced by their
// own clone, so that changes to the copy stay out of the shared asset.
std::shared_ptr<Asset> TableAsset::Clone() const {
  auto copy = std::make_shared<TableAsset>(*this);
  copy->rows = rows.Clone();
  return copy;
}

std::shared_ptr<Asset> JsonAsset::Clone() const {
  auto copy = std::make_shared<JsonAsset>(*this);
  copy->root = root.Clone();
  return copy;
}

// Copying the members alone would leave both assets pointing at one Texture2D, so a texture that
// is present is copied too.
std::shared_ptr<Asset> TextureAsset::Clone() const {
  auto copy = std::make_shared<TextureAsset>(*this);
  if (texture) copy->texture = std::make_shared<Texture2D>(*texture);
  return copy;
}

// Looks the scene up by handle on each call instead of keeping a pointer, so an unloaded scene
// gives null and not a stale address. A scene that has the handle but is not loaded also gives
// null.
Scene* SceneInstance::scene() const {
  World* w = World::Current();
  if (!w) return nullptr;
  for (int i = 0; i < w->sceneCount(); ++i) {
    Scene* s = w->GetSceneAt(i);
    if (s->handle() == sceneHandle) return s->isLoaded() ? s : nullptr;
  }
  return nullptr;
}

namespace AssetsDetail {

namespace {
// Malformed content names its file and the fault's byte offset (never the text), once per load.
bool ParseJson(const std::string& text, JSONNode& out, const std::string& address, const std::filesystem::path& file,
               std::string& error) {
  if (JSONNode::TryParse(text, out)) return true;
  error = "\"" + address + "\" (" + file.string() + ") is not valid JSON: " + out.Error();
  Log::Warning("Content " + error);
  return false;
}
}  // namespace

// Does not cache or count anything; LoadEntry and LoadNow do that around it. On failure the caller
// gets null and must take the reason from error.
std::shared_ptr<Asset> ParseFile(AssetType type, const std::string& address, const std::string& name,
                                 const std::filesystem::path& root, const std::string& relative, std::string& error) {
  std::string text;
  switch (ContentFile::Read(root, relative, address, text, error)) {
    case ContentFile::Status::Ok: break;
    case ContentFile::Status::Missing:
      error = "file of \"" + address + "\" not found (" + (root / relative).string() + ")";
      return nullptr;
    default: error = "\"" + address + "\" cannot be read: " + error; return nullptr;
  }
  // Built before the switch because several branches declare a JSONNode also named root, which
  // hides the folder there.
  const std::filesystem::path file = root / relative;
  std::shared_ptr<Asset> asset;
  switch (type) {
    case AssetType::Template:
    case AssetType::Scene: {
      JSONNode root;
      if (!ParseJson(text, root, address, file, error)) return nullptr;
      // Nested addresses are resolved during this call through NestedTemplate, which can lead back
      // into ParseFile for another address.
      auto tmpl = ObjectTemplate::FromJson(root, address, &NestedTemplate);
      if (!tmpl) {
        error = "\"" + address + "\" (" + file.string() + ") is not an object template";
        return nullptr;
      }
      if (type == AssetType::Template) {
        auto t = std::make_shared<TemplateAsset>();
        t->objectTemplate = std::move(tmpl);
        asset = t;
      } else {
        auto s = std::make_shared<SceneAsset>();
        s->sceneTemplate = std::move(tmpl);
        asset = s;
      }
      break;
    }
    case AssetType::Table: {
      JSONNode root;
      if (!ParseJson(text, root, address, file, error)) return nullptr;
      // Both [{...}] and {"rows": [{...}]} end up as the same array here; an object without a rows
      // array is refused just below.
      JSONNode rows = root.IsArray() ? root : root["rows"];
      if (!rows.IsArray()) {
        error = "\"" + address + "\" (" + file.string() + ") holds no list of rows";
        return nullptr;
      }
      auto t = std::make_shared<TableAsset>();
      t->rows = rows.Clone();
      asset = t;
      break;
    }
    case AssetType::Text: {
      auto t = std::make_shared<TextAsset>();
      t->text = std::move(text);
      asset = t;
      break;
    }
    case AssetType::Json: {
      auto j = std::make_shared<JsonAsset>();
      if (!ParseJson(text, j->root, address, file, error)) return nullptr;
      asset = j;
      break;
    }
    case AssetType::Bytes: {
      auto b = std::make_shared<BinaryAsset>();
      b->bytes.assign(text.begin(), text.end());
      asset = b;
      break;
    }
    case AssetType::Texture: {
      JSONNode root;
      if (!ParseJson(text, root, address, file, error)) return nullptr;
      int w = root["width"].AsInt(), h = root["height"].AsInt();
      // Keys that read as 0 are refused along with negative ones, so no Texture2D is built without
      // an area.
      if (w <= 0 || h <= 0) {
        error = "texture \"" + address + "\" needs a positive width and height";
        return nullptr;
      }
      auto t = std::make_shared<TextureAsset>();
      t->texture = std::make_shared<Texture2D>(w, h);
      t->texture->name = name;
      asset = t;
      break;
    }
    case AssetType::Audio: {
      JSONNode root;
      if (!ParseJson(text, root, address, file, error)) return nullptr;
      auto a = std::make_shared<AudioAsset>();
      a->length = root["length"].AsFloat();
      // Frequency and channels keep the AudioAsset defaults, 44100 and 2, when the file leaves
      // them out.
      if (root.HasKey("frequency")) a->frequency = root["frequency"].AsInt();
      if (root.HasKey("channels")) a->channels = root["channels"].AsInt();
      asset = a;
      break;
    }
    case AssetType::AnimatorController: {
      auto controller = AnimatorController::Parse(text);
      if (!controller) {
        error = "\"" + address + "\" (" + file.string() + ") is not an animator controller";
        return nullptr;
      }
      auto a = std::make_shared<AnimatorControllerAsset>();
      a->controller = std::move(controller);
      asset = a;
      break;
    }
    case AssetType::BehaviorTree: {
      JSONNode root;
      if (!ParseJson(text, root, address, file, error)) return nullptr;
      auto tree = Bt::TreeDefinition::FromJson(root, address, &error);
      if (!tree) return nullptr;
      auto a = std::make_shared<BehaviorTreeAsset>();
      a->tree = std::move(tree);
      asset = a;
      break;
    }
    case AssetType::Unknown:
      error = "\"" + address + "\" has no known type";
      return nullptr;
  }
  // Set in one place for all types, so a new branch only has to fill its own payload and assign
  // asset.
  asset->address = address;
  asset->name = name;
  asset->type = type;
  return asset;
}

}  // namespace AssetsDetail
}  // namespace Engine
