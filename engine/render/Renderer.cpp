/*
 * Implements how renderers and mesh filters hand out materials, meshes and bounds. Materials and
 * meshes are copied on first private access: a flag beside the pointer tells whether it is already
 * the owner's, and the setters set or clear that flag. Bounds come from the mesh in local space
 * and are carried into world space on each request, unless an override replaces them.
 */
#include "engine/render/Renderer.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Engine {

Bounds TransformBounds(const Bounds& local, const Transform& transform) {
  // Centre goes through the full transform; extents through the absolute linear part.
  const Matrix4x4 m = transform.localToWorldMatrix();
  Bounds out;
  out.center = m.MultiplyPoint3x4(local.center);
  Vector3 e = local.extents;
  for (int row = 0; row < 3; ++row) {
    // Absolute values keep opposite signs from cancelling, so the box encloses every rotated
    // corner. Extents (1, 2, 3) turned 90 degrees about Z become (2, 1, 3).
    out.extents[row] = std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
  }
  return out;
}

Bounds Renderer::bounds() const {
  // The override is already in world space, so it ignores the transform and any local override.
  if (worldOverride_) return *worldOverride_;
  return TransformBounds(localBounds(), *transform());
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
  // Only the first slot is made or replaced; further slots keep their materials.
  if (slots_.empty()) slots_.resize(1);
  slots_[0] = {std::move(material), false};
}

MaterialPtr Renderer::InstanceOf(Slot& slot) {
  // An empty slot stays unmarked, so a material put there later as shared is still copied on first
  // access.
  if (!slot.material || slot.instance) return slot.material;
  auto copy = std::make_shared<Material>(*slot.material);
  copy->name = slot.material->name + " (Instance)";
  // The copy replaces the shared pointer in the slot, so sharedMaterial() returns the copy from
  // here on.
  slot.material = std::move(copy);
  slot.instance = true;
  return slot.material;
}

MaterialPtr Renderer::material() {
  if (slots_.empty()) return nullptr;
  return InstanceOf(slots_[0]);
}

void Renderer::SetMaterial(MaterialPtr material) {
  if (slots_.empty()) slots_.resize(1);
  slots_[0] = {std::move(material), true};
}

std::vector<MaterialPtr> Renderer::sharedMaterials() const {
  std::vector<MaterialPtr> out;
  out.reserve(slots_.size());
  for (auto& s : slots_) out.push_back(s.material);
  return out;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
  slots_.clear();
  for (auto& m : materials) slots_.push_back({std::move(m), false});
}

std::vector<MaterialPtr> Renderer::materials() {
  std::vector<MaterialPtr> out;
  out.reserve(slots_.size());
  for (auto& s : slots_) out.push_back(InstanceOf(s));
  return out;
}

void Renderer::SetMaterials(std::vector<MaterialPtr> materials) {
  slots_.clear();
  for (auto& m : materials) slots_.push_back({std::move(m), true});
}

bool Renderer::HasMaterialInstance(int index) const {
  return index >= 0 && index < materialCount() && slots_[static_cast<size_t>(index)].instance;
}

MeshPtr MeshFilter::mesh() {
  if (mesh_ && !owned_) {
    auto copy = std::make_shared<Mesh>(*mesh_);
    copy->name = mesh_->name + " Instance";
    mesh_ = std::move(copy);
  }
  // Set even without a mesh; SetSharedMesh clears it again, so the next shared mesh is copied as
  // usual.
  owned_ = true;
  return mesh_;
}

Bounds MeshRenderer::ComputeLocalBounds() const {
  if (auto* filter = GetComponent<MeshFilter>())
    if (auto mesh = filter->sharedMesh()) return mesh->bounds();
  // Without a filter or a mesh the box is the default one.
  return {};
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || (mesh_ && index >= mesh_->blendShapeCount())) {
    Log::Error("SkinnedMeshRenderer '" + name() + "': blend shape index " + std::to_string(index) +
               " out of range (" + std::to_string(mesh_ ? mesh_->blendShapeCount() : 0) + " shapes)");
    return;
  }
  // Weights grow on demand and gaps are zero: setting index 3 first makes four entries, with 0 to
  // 2 at 0.
  if (index >= static_cast<int>(weights_.size())) weights_.resize(static_cast<size_t>(index) + 1, 0.0f);
  weights_[static_cast<size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || index >= static_cast<int>(weights_.size())) return 0.0f;
  return weights_[static_cast<size_t>(index)];
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  // Assigning the mesh overwrites the name as well, so the target's own is saved and put back.
  // Without a shared mesh the target is emptied and its sub-mesh layout is not kept.
  std::string keepName = out.name;
  if (mesh_) {
    out = *mesh_;
  } else {
    out.Clear(false);
  }
  out.name = keepName;
}

Bounds SkinnedMeshRenderer::ComputeLocalBounds() const { return mesh_ ? mesh_->bounds() : Bounds(); }

}  // namespace Engine
