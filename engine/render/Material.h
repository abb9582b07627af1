#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Texture.h"

namespace Engine {

// Shader property names map to process-wide ids (stable for the whole run, so callers may
// cache them in statics).
class Shader {
 public:
  static int PropertyToID(std::string_view name);
  static std::string PropertyName(int id);  // "" for an id never handed out
};

// A bag of shader property values by id. Reading a property that was never set gives the
// type's zero (no log: stand-in materials carry only what the game set).
class ShaderProperties {
 public:
  void SetFloat(int id, float value) { Set(id, value); }
  void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
  float GetFloat(int id) const;  // an int property reads as its value
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }

  void SetInt(int id, int value) { Set(id, value); }
  void SetInt(std::string_view name, int value) { SetInt(Shader::PropertyToID(name), value); }
  int GetInt(int id) const;  // a float property reads truncated (held to int's range; NaN: 0)
  int GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }

  void SetColor(int id, Color value) { Set(id, value); }
  void SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
  Color GetColor(int id) const;  // a vector property reads as a colour
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }

  void SetVector(int id, Vector4 value) { Set(id, value); }
  void SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }
  Vector4 GetVector(int id) const;  // a colour property reads as a vector
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }

  void SetTexture(int id, TexturePtr value) { Set(id, std::move(value)); }
  void SetTexture(std::string_view name, TexturePtr value) { SetTexture(Shader::PropertyToID(name), std::move(value)); }
  TexturePtr GetTexture(int id) const;
  TexturePtr GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }

  bool HasProperty(int id) const { return Find(id) != nullptr; }
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
  std::vector<int> propertyIds() const;
  bool isEmpty() const { return props_.empty(); }
  void ClearProperties() { props_.clear(); }

 protected:
  using Value = std::variant<float, int, Color, Vector4, TexturePtr>;
  struct Entry {
    int id;
    Value value;
  };
  void Set(int id, Value value);
  const Value* Find(int id) const;
  std::vector<Entry> props_;
};

// Per-renderer overrides laid over its materials without copying them.
class MaterialPropertyBlock : public ShaderProperties {
 public:
  void Clear() { ClearProperties(); }
};

// A material: a shader name, property values, keywords and a render queue. Copying makes an
// independent material (what a renderer's own instance is).
class Material : public ShaderProperties {
 public:
  explicit Material(std::string shaderName = "Standard") : shader_(std::move(shaderName)) {}
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  std::string name;

  const std::string& shader() const { return shader_; }
  void SetShader(std::string shaderName) { shader_ = std::move(shaderName); }

  int renderQueue = 2000;

  // Shorthands for "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color value) { ShaderProperties::SetColor("_Color", value); }
  using ShaderProperties::SetColor;
  TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(TexturePtr texture) { SetTexture("_MainTex", std::move(texture)); }
  // The main texture's offset, kept as "_MainTex_Offset" (x, y).
  Vector2 mainTextureOffset() const {
    const Vector4 v = GetVector("_MainTex_Offset");
    return {v.x, v.y};
  }
  void SetMainTextureOffset(Vector2 offset) { SetVector("_MainTex_Offset", Vector4(offset.x, offset.y, 0, 0)); }

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  void SetKeyword(std::string_view keyword, bool enabled) {
    enabled ? EnableKeyword(keyword) : DisableKeyword(keyword);
  }
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }

  // Takes the other material's properties and keywords (not its shader or name).
  void CopyPropertiesFromMaterial(const Material& other);

  // One float property as templates author it: {"name": "_RimPower", "value": 0.8}.
  struct FloatProperty {
    std::string name;
    float value = 0;
    template <class V>
    void VisitFields(V& v) {
      v("name", name);
      v("value", value);
    }
  };
  // The float properties in the order they were first set; setting them skips unnamed ones.
  std::vector<FloatProperty> floatProperties() const;
  void SetFloatProperties(const std::vector<FloatProperty>& floats);

  // What templates author of a material: its name, shader, render queue, keywords, float
  // properties ("floats") and its main colour ("color", only when one is given).
  template <class V>
  void VisitFields(V& v) {
    v("name", name);
    v("shader", shader_);
    v("renderQueue", renderQueue);
    v("keywords", keywords_);
    std::vector<FloatProperty> floats = floatProperties();
    v("floats", floats);
    SetFloatProperties(floats);
    Color main = color();
    v("color", main);
    if (main != color()) SetColor(main);
  }

 private:
  std::string shader_;
  std::vector<std::string> keywords_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace Engine
