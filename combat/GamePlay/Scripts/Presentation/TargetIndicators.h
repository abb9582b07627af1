#pragma once
#include <memory>
#include <optional>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/ResourceInfo/ResourceIdentifier.h"
#include "combat/GamePlay/Scripts/Positioning/PositioningSystem.h"
#include "combat/GamePlay/Scripts/Utils/Render/ProcedureFillMesh.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/Tween.h"

namespace Engine {
class ObjectTemplate;
}

namespace Ravik::GamePlay {

// A ground marker turned by the player's positioning system toward its target.
class TargetPieBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<TargetPieBase, Engine::Component>;
  using TrackInfo = PositioningSystem::TrackInfo;

  virtual void Show();
  virtual void Hide();
  virtual void SwitchLocked(bool toOn) {}
  virtual void SwitchAttackPhase(bool toOn) {}
  virtual void UpdateColor(bool isLocked) {}
  // An active marker turns to (0, angle, 0).
  virtual void OnPositionUpdate(const TrackInfo& trackInfo);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The pie slice under the player toward one enemy: its colour tells locked and danger, and it
// narrows and grows while the enemy attacks.
class TargetPie : public TargetPieBase {
 public:
  using Extends = Engine::Extends<TargetPie, TargetPieBase>;
  RESOURCE_INFO(TargetPie, {RavikCommon::ResourceIdentifier::TargetPie, "GamePlay/TargetPie"})
  static constexpr Engine::Color DangerColor{185 / 255.f, 0, 0, 1};
  static constexpr Engine::Color LockColor{185 / 255.f, 60 / 255.f, 0, 1};
  static constexpr Engine::Color NormalColor{225 / 255.f, 100 / 255.f, 40 / 255.f, 80 / 255.f};

  Engine::Ref<ProcedureFillMesh> fillMesh;
  Engine::MaterialPtr targetOn_Mat;
  Engine::Tweener scaleTweener;
  float meshStartAngle = 0;
  Engine::MaterialPtr sharedMaterial;
  std::optional<bool> isOn;

  // The template of resource 7, and a new instance of it under parent.
  static std::shared_ptr<const Engine::ObjectTemplate> GetPrefab();
  static TargetPie* CreateInstance(Engine::Transform* parent);

  void Awake() override;
  void SwitchLocked(bool toOn) override;
  void UpdateColor(bool isLocked) override;
  void SwitchAttackPhase(bool toOn) override;

  template <class V>
  void VisitFields(V& v) {
    TargetPieBase::VisitFields(v);
    v("fillMesh", fillMesh);
    v("targetOn_Mat", targetOn_Mat);
  }
};

// The mark on the targeted enemy's ground, scaled to a diameter.
class TargetMark : public Engine::Component {
 public:
  using Extends = Engine::Extends<TargetMark, Engine::Component>;
  RESOURCE_INFO(TargetMark, {RavikCommon::ResourceIdentifier::TargetMark, "GamePlay/TargetMark"})
  Engine::Ref<Engine::Transform> scaleRoot;

  void Setup(float diameter);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("scaleRoot", scaleRoot);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The arrow under the player toward a goal, labelled with the whole distance.
class MapNavigatePie : public Engine::Component {
 public:
  using Extends = Engine::Extends<MapNavigatePie, Engine::Component>;
  RESOURCE_INFO(MapNavigatePie, {RavikCommon::ResourceIdentifier::MapNavigatePie, "GamePlay/MapNavigatePie"})
  Engine::Ref<Engine::TextMesh> distanceLabel;

  static MapNavigatePie* CreateInstance(Engine::Transform* parent);
  virtual void OnPositionUpdate(const PositioningSystem::TrackInfo& trackInfo);

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("distanceLabel", distanceLabel);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

void RegisterTargetIndicatorClasses();

}  // namespace Ravik::GamePlay
