/*
 * Drives the markers that point at enemies and goals. Position updates turn an active marker to
 * the tracked angle, while separate switches change a pie's colour, material, width and size.
 * TargetPie stores its starting angle and material in Awake, and the later switches return to
 * those values. Pies are created from templates through the resource controller, which needs the
 * classes declared by the registration function at the end.
 */
#include "combat/GamePlay/Scripts/Presentation/TargetIndicators.h"

#include <cmath>
#include <string>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace Ravik::GamePlay {

// ---- TargetPieBase

void TargetPieBase::Show() { gameObject()->SetActive(true); }
void TargetPieBase::Hide() { gameObject()->SetActive(false); }

void TargetPieBase::OnPositionUpdate(const TrackInfo& trackInfo) {
  // A hidden marker keeps its old rotation, and Show does not turn it; the next update after it is
  // shown does.
  if (!gameObject()->activeInHierarchy()) return;
  transform()->SetRotation(Engine::Quaternion::Euler({0, trackInfo.angle, 0}));
}

// ---- TargetPie

std::shared_ptr<const Engine::ObjectTemplate> TargetPie::GetPrefab() {
  auto asset = RavikCommon::ResourcesController::Load<Engine::TemplateAsset, TargetPie>(
      RavikCommon::ResourceIdentifier::TargetPie, true);
  // Null when the asset could not be loaded.
  return asset ? asset->objectTemplate : nullptr;
}

TargetPie* TargetPie::CreateInstance(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<TargetPie>(RavikCommon::ResourceIdentifier::TargetPie, parent, true);
}

void TargetPie::Awake() {
  if (!fillMesh) return;
  // Must run before the switches, which use both values to undo their changes.
  meshStartAngle = fillMesh->angle;
  if (Engine::MeshRenderer* renderer = fillMesh->MeshRenderer()) sharedMaterial = renderer->sharedMaterial();
}

namespace {
void Paint(ProcedureFillMesh* fill, const Engine::Color& color) {
  fill->vertexColor = color;
  fill->SetVertexColor(color);
}
}  // namespace

void TargetPie::SwitchLocked(bool toOn) {
  if (!fillMesh) return;
  // Painted before the renderer check, so the colour changes even when there is no renderer to
  // give a material.
  Paint(fillMesh.get(), toOn ? LockColor : NormalColor);
  Engine::MeshRenderer* renderer = fillMesh->MeshRenderer();
  if (!renderer) return;
  if (!toOn) {
    renderer->SetSharedMaterial(sharedMaterial);
  } else if (targetOn_Mat) {  // unset: the pie keeps its material rather than drawing nothing
    renderer->SetMaterial(targetOn_Mat);
  }
}

void TargetPie::UpdateColor(bool isLocked) {
  // Changes the colour alone, leaving the material, angle and size to the two switches.
  if (fillMesh) Paint(fillMesh.get(), isLocked ? LockColor : NormalColor);
}

void TargetPie::SwitchAttackPhase(bool toOn) {
  // isOn starts empty, so the first call goes through for either value. Repeated calls with the
  // same value stop here and do not restart the scale tween.
  if (isOn && *isOn == toOn) return;
  isOn = toOn;
  if (!fillMesh) return;
  Engine::Transform* slice = fillMesh->transform();
  Engine::Vector3 target{1, 1, 1};
  if (toOn) {
    Paint(fillMesh.get(), DangerColor);
    fillMesh->angle = 15;
    // The slice is turned by half its angle, here 15 / 2 = 7.5; the branch below keeps the same
    // rule with the starting angle.
    slice->SetLocalEulerAngles({0, 7.5f, 0});
    fillMesh->UpdateMesh();
    target = {1.4f, 1, 1.4f};
  } else if (fillMesh->angle != meshStartAngle) {
    fillMesh->angle = meshStartAngle;
    slice->SetLocalEulerAngles({0, meshStartAngle / 2, 0});
    fillMesh->UpdateMesh();
  }
  // A quick change of phase can come within the 1 s tween, so the old one is killed before a new
  // one drives the same scale.
  scaleTweener.Kill();
  scaleTweener = Engine::Tween::Scale(slice, target, 1).SetEase(Engine::Ease::EaseOutElastic).SetTarget(this);
}

// ---- TargetMark

void TargetMark::Setup(float diameter) {
  // The diameter is used directly as the scale on all three axes: 3 gives (3, 3, 3).
  if (scaleRoot) scaleRoot->SetLocalScale({diameter, diameter, diameter});
}

// ---- MapNavigatePie

MapNavigatePie* MapNavigatePie::CreateInstance(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<MapNavigatePie>(RavikCommon::ResourceIdentifier::MapNavigatePie,
                                                                  parent, true);
}

void MapNavigatePie::OnPositionUpdate(const PositioningSystem::TrackInfo& trackInfo) {
  if (!gameObject()->activeInHierarchy()) return;
  transform()->SetRotation(Engine::Quaternion::Euler({0, trackInfo.angle, 0}));
  if (!distanceLabel) return;
  // Whole units, truncated; a distance beyond the int range (or not a number) shows as such.
  const double distance = std::sqrt(static_cast<double>(trackInfo.distanceSqr));
  // The range is tested before the cast, as converting an out-of-range double to int is undefined.
  // A squared distance of 20 gives 4.47 and shows 4; NaN fails the first comparison and shows a
  // dash.
  distanceLabel->text = distance >= 0 && distance < 2147483647.0 ? std::to_string(static_cast<int>(distance)) : "-";
}

void RegisterTargetIndicatorClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<TargetPieBase>("Ravik.GamePlay.TargetPieBase");
  ClassRegistry::Register<TargetPie>("Ravik.GamePlay.TargetPie");
  ClassRegistry::Register<TargetMark>("Ravik.GamePlay.TargetMark");
  ClassRegistry::Register<MapNavigatePie>("Ravik.GamePlay.MapNavigatePie");
  // Declares the three classes that carry RESOURCE_INFO; TargetPieBase has none and is only
  // registered.
  RavikCommon::ResourcesController::DeclareResourceClass<TargetPie>();
  RavikCommon::ResourcesController::DeclareResourceClass<TargetMark>();
  RavikCommon::ResourcesController::DeclareResourceClass<MapNavigatePie>();
}

}  // namespace Ravik::GamePlay
