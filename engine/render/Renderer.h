#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class Transform;

// Base of everything drawn. Records its materials, sorting and bounds; a drawing front end
// reads them. Enabled is the component's own flag.
//
// Materials follow the shared/instance split: sharedMaterial() is the asset the renderer
// points at (changing it changes every renderer that shares it); material() gives this
// renderer its own copy on first access and returns that copy from then on.
class Renderer : public Component {
 public:
  using Extends = Engine::Extends<Renderer, Component>;
  // World-space box: the bounds override when set, otherwise the local bounds carried
  // through the transform.
  Bounds bounds() const;
  void SetBoundsOverride(const Bounds& worldBounds) { worldOverride_ = worldBounds; }
  void ResetBounds() { worldOverride_.reset(); }
  bool hasBoundsOverride() const { return worldOverride_.has_value(); }

  // Box in the object's own space: the local override when set, otherwise what the renderer
  // derives from its geometry.
  Bounds localBounds() const { return localOverride_ ? *localOverride_ : ComputeLocalBounds(); }
  void SetLocalBounds(const Bounds& local) { localOverride_ = local; }
  void ResetLocalBounds() { localOverride_.reset(); }
  bool hasLocalBoundsOverride() const { return localOverride_.has_value(); }

  // First slot. Null when the renderer has no material.
  MaterialPtr sharedMaterial() const { return slots_.empty() ? nullptr : slots_[0].material; }
  void SetSharedMaterial(MaterialPtr material);
  MaterialPtr material();
  // Takes the given material as this renderer's own (no further copy on access).
  void SetMaterial(MaterialPtr material);

  std::vector<MaterialPtr> sharedMaterials() const;
  void SetSharedMaterials(std::vector<MaterialPtr> materials);
  // Instances of every slot (made on first access, as material() does).
  std::vector<MaterialPtr> materials();
  void SetMaterials(std::vector<MaterialPtr> materials);
  int materialCount() const { return static_cast<int>(slots_.size()); }
  // True when slot `index` holds this renderer's own copy.
  bool HasMaterialInstance(int index = 0) const;

  void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = propertyBlock_; }
  bool HasPropertyBlock() const { return !propertyBlock_.isEmpty(); }

  int sortingOrder = 0;
  std::string sortingLayerName = "Default";
  std::uint32_t renderingLayerMask = 1;
  bool receiveShadows = true;
  bool castShadows = true;

  // Enabled and on an active object.
  bool isVisible() const { return isActiveAndEnabled(); }

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("sortingOrder", sortingOrder);
    v("sortingLayerName", sortingLayerName);
    v("receiveShadows", receiveShadows);
    v("castShadows", castShadows);
    // Authored materials are the shared ones; reading a list that differs takes it.
    std::vector<MaterialPtr> shared = sharedMaterials();
    v("sharedMaterials", shared);
    if (shared != sharedMaterials()) SetSharedMaterials(std::move(shared));
  }

 protected:
  // Local box from the renderer's own geometry; an empty box at the origin in the base.
  virtual Bounds ComputeLocalBounds() const { return {}; }

 private:
  struct Slot {
    MaterialPtr material;
    bool instance = false;
  };
  MaterialPtr InstanceOf(Slot& slot);
  std::vector<Slot> slots_;
  std::optional<Bounds> worldOverride_;
  std::optional<Bounds> localOverride_;
  MaterialPropertyBlock propertyBlock_;
};

// World-space AABB of a local box under a transform.
Bounds TransformBounds(const Bounds& local, const Transform& transform);

// Holds the mesh a MeshRenderer on the same object draws. mesh() copies the shared mesh on
// first access, like Renderer::material(). Templates pick a built-in shape ("primitive").
class MeshFilter : public Component {
 public:
  using Extends = Engine::Extends<MeshFilter, Component>;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    PrimitiveType shape = primitive_;
    v("primitive", shape);
    if (shape != primitive_) SetPrimitive(shape);
  }
  PrimitiveType primitive() const { return primitive_; }
  // The shared built-in mesh of the shape (none for None).
  void SetPrimitive(PrimitiveType shape) {
    primitive_ = shape;
    SetSharedMesh(Mesh::Primitive(shape));
  }
  MeshPtr sharedMesh() const { return mesh_; }
  void SetSharedMesh(MeshPtr mesh) {
    mesh_ = std::move(mesh);
    owned_ = false;
  }
  MeshPtr mesh();
  void SetMesh(MeshPtr mesh) {
    mesh_ = std::move(mesh);
    owned_ = true;
  }

 private:
  MeshPtr mesh_;
  bool owned_ = false;
  PrimitiveType primitive_ = PrimitiveType::None;
};

class MeshRenderer : public Renderer {
 public:
  using Extends = Engine::Extends<MeshRenderer, Renderer>;
 protected:
  Bounds ComputeLocalBounds() const override;  // the filter's mesh bounds
};

// Skinned stand-in: no skinning, but the mesh, bones and blend-shape weights are kept.
class SkinnedMeshRenderer : public Renderer {
 public:
  using Extends = Engine::Extends<SkinnedMeshRenderer, Renderer>;
  MeshPtr sharedMesh() const { return mesh_; }
  void SetSharedMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }

  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;
  bool updateWhenOffscreen = false;

  // Weights 0..100 by blend-shape index. A negative index, or one past the shared mesh's
  // shapes, is refused with an error line; without a mesh any index is kept.
  void SetBlendShapeWeight(int index, float weight);
  float GetBlendShapeWeight(int index) const;  // 0 when never set

  // Freezes the current pose into `out` (here: a copy of the shared mesh's geometry).
  void BakeMesh(Mesh& out) const;

 protected:
  Bounds ComputeLocalBounds() const override;

 private:
  MeshPtr mesh_;
  std::vector<float> weights_;
};

}  // namespace Engine
