#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/templates/ObjectTemplate.h"

namespace Ravik::GamePlay {

void VFXEntity::Setup(Engine::Object* effectOwner) {
  owner = effectOwner;
  ++setupCount;
  if (auto* ps = GetComponent<Engine::ParticleSystem>()) ps->Play(true);
}

std::string_view GamePlayVFXCenter::PathOf(const VFXEntityInfo& info) const {
  if (!info.path.empty()) return info.path;
  if (info.key.empty()) return {};
  for (const VFXEntityInfo& entry : vfxList)
    if (entry.key == info.key) return entry.path;
  return {};
}

VFXEntity* GamePlayVFXCenter::GetVFX(const VFXEntityInfo& info) {
  const std::string_view path = PathOf(info);
  if (path.empty()) return nullptr;
  auto it = loaded_.find(path);
  if (it == loaded_.end()) {
    auto loadedTemplate = Engine::Resources::LoadTemplate(path);
    if (!loadedTemplate)
      RavikCommon::EditorDebug::LogWarning("GamePlayVFXCenter: no effect template at \"" + std::string(path) + "\"");
    it = loaded_.emplace(std::string(path), std::move(loadedTemplate)).first;
  }
  if (!it->second) return nullptr;
  Engine::GameObject* go = ObjectPool::ObjectInstancePool::GetInstance()->GetItem(it->second, true);
  if (!go) return nullptr;
  VFXEntity* entity = go->GetComponent<VFXEntity>();
  return entity ? entity : go->AddComponent<VFXEntity>();
}

}  // namespace Ravik::GamePlay
