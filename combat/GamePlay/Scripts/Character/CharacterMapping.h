#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Ravik::GamePlay {

// Base of the bone maps of a character model.
class CharacterMappingBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterMappingBase, Engine::Component>;
 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The body points that effects, cameras and aiming attach to, each with a fallback.
class GeneralCharacterMapping : public CharacterMappingBase {
 public:
  using Extends = Engine::Extends<GeneralCharacterMapping, CharacterMappingBase>;
  Engine::Ref<Engine::Transform> center, body, head, hand_L, hand_R, foot_L, foot_R, back;

  // The field when set, else the map's own transform (the back falls back to the centre).
  Engine::Transform* CenterOrFallback() const { return Or(center); }
  Engine::Transform* BodyOrFallback() const { return Or(body); }
  Engine::Transform* HeadOrFallback() const { return Or(head); }
  Engine::Transform* Hand_LOrFallback() const { return Or(hand_L); }
  Engine::Transform* Hand_ROrFallback() const { return Or(hand_R); }
  Engine::Transform* Foot_LOrFallback() const { return Or(foot_L); }
  Engine::Transform* Foot_ROrFallback() const { return Or(foot_R); }
  Engine::Transform* Back_OrFallback() const { return back ? back.get() : CenterOrFallback(); }

  // Authoring tool only: fills the points from the humanoid avatar below, then by common names.
  virtual void EditorReset();

  // Depth first from `parent` (tested first), the last child searched first. Exact: the name
  // equals `name` ignoring case; otherwise the lower-cased name contains the lower-cased `name`.
  static Engine::Transform* FindDeepChild(Engine::Transform* parent, std::string_view name, bool exact);
  // Every candidate by exact name, then every candidate by substring; null when both fail.
  Engine::Transform* FindByCommonNames(const std::vector<std::string>& candidates) const;

  template <class V>
  void VisitFields(V& v) {
    CharacterMappingBase::VisitFields(v);
    v("center", center);
    v("body", body);
    v("head", head);
    v("hand_L", hand_L);
    v("hand_R", hand_R);
    v("foot_L", foot_L);
    v("foot_R", foot_R);
    v("back", back);
  }

 private:
  Engine::Transform* Or(const Engine::Ref<Engine::Transform>& t) const { return t ? t.get() : transform(); }
};

}  // namespace Ravik::GamePlay
