/*
 * Finds the body points of a character model and stores them in the mapping's fields. EditorReset
 * asks the humanoid avatar first, then searches the transform tree by common names for what is
 * still empty. The name search runs on lower-cased copies, so letter case in a rig does not
 * matter.
 */
#include "combat/GamePlay/Scripts/Character/CharacterMapping.h"

#include <cctype>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace Ravik::GamePlay {

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void FillIfEmpty(Engine::Ref<Engine::Transform>& field, Engine::Transform* value) {
  if (!field && value) field = value;
}
}  // namespace

Engine::Transform* GeneralCharacterMapping::FindDeepChild(Engine::Transform* parent, std::string_view name,
                                                          bool exact) {
  // An empty name is refused because, as a substring, it would match the first transform tested.
  if (!parent || name.empty()) return nullptr;
  const std::string wanted = Lower(name);
  std::vector<Engine::Transform*> stack{parent};
  while (!stack.empty()) {
    Engine::Transform* t = stack.back();
    stack.pop_back();
    const std::string own = Lower(t->gameObject()->name());
    if (exact ? own == wanted : own.find(wanted) != std::string::npos) return t;
    for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
  }
  return nullptr;
}

Engine::Transform* GeneralCharacterMapping::FindByCommonNames(const std::vector<std::string>& candidates) const {
  // Exactness outranks list order: with bones "Rig_LeftHand" and "Weapon_L", the hand list picks
  // "Weapon_L", since the substring pass comes later.
  for (bool exact : {true, false})
    for (const std::string& name : candidates)
      if (Engine::Transform* t = FindDeepChild(transform(), name, exact)) return t;
  return nullptr;
}

void GeneralCharacterMapping::EditorReset() {
  using B = Engine::HumanBodyBones;
  if (auto* animator = gameObject()->GetComponentInChildren<Engine::Animator>(true); animator && animator->isHuman()) {
    auto bone = [&](B b) { return animator->GetBoneTransform(b); };
    // Unlike the points below, a centre already set is kept from the avatar step, which tries the
    // highest torso bone first.
    if (!center) {
      Engine::Transform* c = bone(B::UpperChest);
      if (!c) c = bone(B::Chest);
      if (!c) c = bone(B::Spine);
      FillIfEmpty(center, c);
    }
    // A bone the avatar lacks leaves the field as it was.
    auto assign = [](Engine::Ref<Engine::Transform>& field, Engine::Transform* t) {
      if (t) field = t;
    };
    assign(body, bone(B::Hips));
    assign(head, bone(B::Head));
    assign(hand_L, bone(B::LeftHand));
    assign(hand_R, bone(B::RightHand));
    assign(foot_L, bone(B::LeftFoot));
    assign(foot_R, bone(B::RightFoot));
  }
  // A named point replaces any centre, even one set before. The substring pass counts too, so a
  // name that merely contains "aim" can win.
  if (Engine::Transform* named = FindByCommonNames({"Center", "LookAt", "Aim", "CameraLook", "CenterPoint"}))
    center = named;
  // From here on only empty fields are searched for, so avatar bones and earlier values stay. The
  // field back is not filled.
  if (!center) FillIfEmpty(center, FindByCommonNames({"spine_03", "UpperChest", "Chest", "Spine2", "Spine3"}));
  if (!body) FillIfEmpty(body, FindByCommonNames({"Hips", "Pelvis", "Root", "hip", "pelvis"}));
  if (!head) FillIfEmpty(head, FindByCommonNames({"Head", "head"}));
  if (!hand_L)
    FillIfEmpty(hand_L, FindByCommonNames({"LeftHand", "L_Hand", "Hand_L", "Hand.L", "EnemyWeapon_L", "Weapon_L",
                                           "LWeapon", "L_Weapon"}));
  if (!hand_R)
    FillIfEmpty(hand_R, FindByCommonNames({"RightHand", "R_Hand", "Hand_R", "Hand.R", "EnemyWeapon_R", "Weapon_R",
                                           "RWeapon", "R_Weapon"}));
  if (!foot_L) FillIfEmpty(foot_L, FindByCommonNames({"LeftFoot", "L_Foot", "Foot_L", "Foot.L"}));
  if (!foot_R) FillIfEmpty(foot_R, FindByCommonNames({"RightFoot", "R_Foot", "Foot_R", "Foot.R"}));
}

}  // namespace Ravik::GamePlay
