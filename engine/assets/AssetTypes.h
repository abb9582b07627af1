#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JSONNode.h"

namespace Engine {

class AnimatorController;
class GameObject;
class ObjectTemplate;
class Scene;
class Texture2D;
class Transform;
namespace Bt {
class TreeDefinition;
}

// Kinds of content files, as the catalogue names them ("type").
enum class AssetType { Unknown, Template, Scene, Table, Text, Json, Texture, Audio, Bytes, AnimatorController, BehaviorTree };

std::string_view AssetTypeName(AssetType type);
AssetType AssetTypeFromName(std::string_view name);  // Unknown for a name it does not know

// A loaded piece of content. Shared: every handle on one address sees the same object. Treat it
// as read-only (Clone gives a copy to change).
class Asset {
 public:
  virtual ~Asset() = default;
  std::string name;     // the catalogue's "name", else the last part of the address
  std::string address;  // catalogue address or built-in path
  AssetType type = AssetType::Unknown;

  virtual std::shared_ptr<Asset> Clone() const = 0;
};

// An object template ("template").
class TemplateAsset : public Asset {
 public:
  std::shared_ptr<const ObjectTemplate> objectTemplate;
  // A new instance (Templates::Instantiate).
  GameObject* Instantiate(Transform* parent = nullptr, bool worldPositionStays = false) const;
  std::shared_ptr<Asset> Clone() const override { return std::make_shared<TemplateAsset>(*this); }
};

// A scene: the same format with several roots ("scene"). Loaded through SceneLoader.
class SceneAsset : public Asset {
 public:
  std::shared_ptr<const ObjectTemplate> sceneTemplate;
  std::shared_ptr<Asset> Clone() const override { return std::make_shared<SceneAsset>(*this); }
};

// Design-table rows ("table"): a JSON array of row objects, or {"rows": [...]} in the file.
class TableAsset : public Asset {
 public:
  JSONNode rows;  // always an array
  int rowCount() const { return rows.Count(); }
  std::shared_ptr<Asset> Clone() const override;
};

// Text ("text").
class TextAsset : public Asset {
 public:
  std::string text;
  std::shared_ptr<Asset> Clone() const override { return std::make_shared<TextAsset>(*this); }
};

// A JSON document ("json").
class JsonAsset : public Asset {
 public:
  JSONNode root;
  std::shared_ptr<Asset> Clone() const override;
};

// Raw bytes ("bytes": videos and other opaque files).
class BinaryAsset : public Asset {
 public:
  std::vector<std::uint8_t> bytes;
  std::shared_ptr<Asset> Clone() const override { return std::make_shared<BinaryAsset>(*this); }
};

// Texture stand-in ("texture"): {"width": w, "height": h} describes the picture.
class TextureAsset : public Asset {
 public:
  std::shared_ptr<Texture2D> texture;
  std::shared_ptr<Asset> Clone() const override;
};

// Audio stand-in ("audio"): {"length": seconds, "frequency": hz, "channels": n}.
class AudioAsset : public Asset {
 public:
  float length = 0;
  int frequency = 44100;
  int channels = 2;
  std::shared_ptr<Asset> Clone() const override { return std::make_shared<AudioAsset>(*this); }
};

// An animator controller ("animatorController").
class AnimatorControllerAsset : public Asset {
 public:
  std::shared_ptr<const AnimatorController> controller;
  std::shared_ptr<Asset> Clone() const override { return std::make_shared<AnimatorControllerAsset>(*this); }
};

// A behaviour tree ("behaviorTree"). Copies share the definition; every BehaviorTree component
// builds its own tasks from it.
class BehaviorTreeAsset : public Asset {
 public:
  std::shared_ptr<const Bt::TreeDefinition> tree;
  std::shared_ptr<Asset> Clone() const override { return std::make_shared<BehaviorTreeAsset>(*this); }
};

// The result of a scene load: the loaded scene of the current world while it stays loaded.
class SceneInstance : public Asset {
 public:
  int sceneHandle = 0;
  // Null once the scene is unloaded (or in another world).
  Scene* scene() const;
  std::shared_ptr<Asset> Clone() const override { return std::make_shared<SceneInstance>(*this); }
};

}  // namespace Engine
