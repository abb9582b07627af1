/*
 * Supplies shorthand for editing transforms, finding renderers and copying text settings on engine
 * objects. The single-axis setters read the whole vector, change one component and write it back,
 * so the other axes keep their values. Null handling differs by group: the transform setters and
 * initializers dereference their arguments unchecked, while FitToParent, the component lookups,
 * the text helpers and SetAlpha accept null.
 */
#include "GeneralModule/Scripts/EngineExtension.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace RavikCommon {
using Engine::Vector3;

namespace {
// Getter and setter are passed in as callables so one body serves position, rotation and scale, in
// world or local space. The index is 0 for x, 1 for y and 2 for z.
template <class Get, class Set>
void SetComponent(Get get, Set set, int i, float v) {
  Vector3 x = get();
  x[i] = v;
  set(x);
}
}  // namespace

// Each use defines one setter. SetWorldY with 5 on an object at (1, 2, 3) reads the position,
// replaces index 1 and writes (1, 5, 3).
#define KV_SET_ONE(NAME, GET, SET, I)                                                       \
  void EngineExtension::NAME(Engine::Transform* t, float v) {                              \
    SetComponent([t] { return t->GET(); }, [t](const Vector3& x) { t->SET(x); }, I, v); \
  }
KV_SET_ONE(SetWorldX, position, SetPosition, 0)
KV_SET_ONE(SetWorldY, position, SetPosition, 1)
KV_SET_ONE(SetWorldZ, position, SetPosition, 2)
KV_SET_ONE(SetLocalX, localPosition, SetLocalPosition, 0)
KV_SET_ONE(SetLocalY, localPosition, SetLocalPosition, 1)
KV_SET_ONE(SetLocalZ, localPosition, SetLocalPosition, 2)
KV_SET_ONE(SetLocalEulerAngleX, localEulerAngles, SetLocalEulerAngles, 0)
KV_SET_ONE(SetLocalEulerAngleY, localEulerAngles, SetLocalEulerAngles, 1)
KV_SET_ONE(SetLocalEulerAngleZ, localEulerAngles, SetLocalEulerAngles, 2)
KV_SET_ONE(SetLocalScaleX, localScale, SetLocalScale, 0)
KV_SET_ONE(SetLocalScaleY, localScale, SetLocalScale, 1)
KV_SET_ONE(SetLocalScaleZ, localScale, SetLocalScale, 2)
#undef KV_SET_ONE

void EngineExtension::SetSizeDeltaX(Engine::RectTransform* r, float v) {
  // Only the width entry changes. sizeDelta is relative to the anchors, so on a stretched
  // rectangle this value is not the final width.
  auto s = r->sizeDelta();
  s.x = v;
  r->SetSizeDelta(s);
}
void EngineExtension::SetSizeDeltaY(Engine::RectTransform* r, float v) {
  auto s = r->sizeDelta();
  s.y = v;
  r->SetSizeDelta(s);
}
void EngineExtension::SetAnchoredLocalX(Engine::RectTransform* r, float v) {
  // The 3D form is used so that z survives the round trip together with the other axis.
  Vector3 p = r->anchoredPosition3D();
  p.x = v;
  r->SetAnchoredPosition3D(p);
}
void EngineExtension::SetAnchoredLocalY(Engine::RectTransform* r, float v) {
  Vector3 p = r->anchoredPosition3D();
  p.y = v;
  r->SetAnchoredPosition3D(p);
}
void EngineExtension::SetAnchoredLocalZ(Engine::RectTransform* r, float v) {
  Vector3 p = r->anchoredPosition3D();
  p.z = v;
  r->SetAnchoredPosition3D(p);
}

void EngineExtension::ResetTransform(Engine::Transform* t) {
  // These are local values, so the object ends up aligned with its parent, not with the world
  // origin.
  t->SetLocalPosition(Vector3::zero());
  t->SetLocalEulerAngles(Vector3::zero());
  t->SetLocalScale(Vector3::one());
}

void EngineExtension::InitializeTransform(Engine::GameObject* go) { InitializeTransform(go->transform()); }

void EngineExtension::InitializeTransform(Engine::Transform* t) {
  t->SetLocalPosition(Vector3::zero());
  t->SetLocalScale(Vector3::one());
  t->SetLocalEulerAngles(Vector3::zero());
}

// Position and rotation are matched in world space, but the target's world scale is written as a
// local scale. The sizes therefore agree when t's own ancestors have unit scale: a target of local
// scale 3 under a parent of scale 2 gives t a local scale of 6.
void EngineExtension::InitializeTransform(Engine::Transform* t, const Engine::Transform* targetT) {
  t->SetPosition(targetT->position());
  t->SetRotation(targetT->rotation());
  t->SetLocalScale(targetT->lossyScale());
}

void EngineExtension::InitializeRectTransform(Engine::RectTransform* t) {
  // Zero here places the pivot at the anchor reference point, which need not be the parent's
  // origin.
  t->SetAnchoredPosition3D(Vector3::zero());
  t->SetLocalScale(Vector3::one());
  t->SetLocalEulerAngles(Vector3::zero());
}

void EngineExtension::ParentToOrigin(Engine::RectTransform* t, Engine::Transform* parentT) {
  t->SetParent(parentT, true);
  // Must follow SetParent, because an anchored position is measured against the current parent.
  // Rotation and scale are not reset here.
  t->SetAnchoredPosition3D(Vector3::zero());
}

Engine::RectTransform* EngineExtension::GetRectTransform(const Engine::Component* c) {
  if (!c || !c->gameObject()) return nullptr;
  Engine::Transform* t = c->transform();
  // The type check is what makes the static_cast valid; a plain transform yields null.
  return t->IsRectTransform() ? static_cast<Engine::RectTransform*>(t) : nullptr;
}

void EngineExtension::FitToParent(Engine::RectTransform* rectT) {
  if (!rectT) return;
  Engine::Transform* p = rectT->parent();
  if (!p || !p->IsRectTransform()) return;
  // The parent's resolved rect is read instead of its sizeDelta, which can be 0 on a stretched
  // parent that is really 800 by 600. Without a rectangular parent nothing changes.
  auto size = static_cast<Engine::RectTransform*>(p)->rect().size();
  rectT->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, size.x);
  rectT->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, size.y);
}

Engine::Renderer* EngineExtension::GetRenderer(const Engine::GameObject* go) {
  return go ? go->GetComponent<Engine::Renderer>() : nullptr;
}

Engine::Renderer* EngineExtension::GetRenderer(const Engine::Transform* t) {
  return t ? GetRenderer(t->gameObject()) : nullptr;
}

Engine::Renderer* EngineExtension::GetRenderer(const Engine::Component* c) {
  return c ? GetRenderer(c->gameObject()) : nullptr;
}

std::shared_ptr<Engine::Texture2D> EngineExtension::ToTexture2D(const Engine::Texture& texture) {
  // Hands over the source's native texture pointer instead of reading its pixels, and declares
  // RGB24 whatever format the source has.
  return Engine::Texture2D::CreateExternalTexture(texture.width, texture.height, Engine::TextureFormat::RGB24, false,
                                                  false, texture.GetNativeTexturePtr());
}

void EngineExtension::CopySetting(Engine::TextMesh* me, const Engine::TextMesh* target) {
  if (!me || !target) return;
  me->color = target->color;
  me->text = target->text;
  me->alignment = target->alignment;
  me->anchor = target->anchor;
  me->characterSize = target->characterSize;
  me->font = target->font;
  me->fontSize = target->fontSize;
  me->fontStyle = target->fontStyle;
  me->richText = target->richText;
  me->tabSize = target->tabSize;
  me->lineSpacing = target->lineSpacing;
  me->offsetZ = target->offsetZ;
  // The material lives on the renderer, not the text mesh, so it needs its own step. It is
  // assigned as the shared material, and skipped if either side has no renderer.
  Engine::Renderer* mine = GetRenderer(me);
  const Engine::Renderer* theirs = GetRenderer(target);
  if (mine && theirs) mine->SetSharedMaterial(theirs->sharedMaterial());
}

bool EngineExtension::isSameSetting(const Engine::TextMesh* me, const Engine::TextMesh* target) {
  // Two nulls count as equal, one null as different.
  if (!me || !target) return me == target;
  // Compares the fields that CopySetting assigns on the mesh, text included, so a new setting
  // belongs in both lists. Materials are not compared: meshes that differ only there still count
  // as the same.
  return me->color == target->color && me->text == target->text && me->alignment == target->alignment &&
         me->anchor == target->anchor && me->characterSize == target->characterSize && me->font == target->font &&
         me->fontSize == target->fontSize && me->fontStyle == target->fontStyle && me->richText == target->richText &&
         me->tabSize == target->tabSize && me->lineSpacing == target->lineSpacing && me->offsetZ == target->offsetZ;
}

void EngineExtension::SetAlpha(Engine::Image* image, float value) {
  if (image) image->SetAlpha(value);
}

void EngineExtension::SetAlpha(Engine::Text* label, float value) {
  if (label) label->SetAlpha(value);
}

}  // namespace RavikCommon
