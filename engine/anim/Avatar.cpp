/*
 * Keeps one child path per body point and, on request, looks that path up under a given root.
 * FromJson fills the table by bone name; FindBone searches anew on each call, so no transform is
 * held.
 */
#include "engine/anim/Avatar.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/json/JSONNode.h"

namespace Engine {

namespace {
size_t Slot(HumanBodyBones bone) { return static_cast<size_t>(bone); }
// LastBone is the number of bones, not a bone, so it is refused along with negative values.
bool Valid(HumanBodyBones bone) {
  return static_cast<int>(bone) >= 0 && bone < HumanBodyBones::LastBone;
}
}  // namespace

bool Avatar::isHuman() const {
  for (auto& p : paths_)
    if (!p.empty()) return true;
  return false;
}

// Returns a reference, so the empty answer needs a string that outlives the call.
const std::string& Avatar::BonePath(HumanBodyBones bone) const {
  static const std::string none;
  return Valid(bone) ? paths_[Slot(bone)] : none;
}

void Avatar::SetBonePath(HumanBodyBones bone, std::string path) {
  if (Valid(bone)) paths_[Slot(bone)] = std::move(path);
}

Transform* Avatar::FindBone(const Transform& root, HumanBodyBones bone) const {
  const std::string& path = BonePath(bone);
  if (path.empty()) return nullptr;
  return root.Find(path);
}

std::shared_ptr<Avatar> Avatar::FromJson(const JSONNode& node) {
  auto avatar = std::make_shared<Avatar>();
  for (auto [key, value] : node["humanBones"].AsObject()) {
    auto bone = EnumFromName<HumanBodyBones>(key);
    if (!bone) {
      Log::Warning("Avatar: unknown bone \"" + key + "\" skipped");
      continue;
    }
    avatar->SetBonePath(*bone, value.AsString());
  }
  return avatar;
}

}  // namespace Engine
