#pragma once
#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"

namespace Game {

// The sample player's built-in clips by resource id.
class AudioResources {
 public:
  static constexpr int OnClick = 90001;
  static constexpr int OnConfirm = 90002;
  static constexpr int OnCancel = 90003;

  RESOURCE_INFO(AudioResources, {OnClick, "Audio/SFX/OnClick"}, {OnConfirm, "Audio/SFX/OnConfirm"},
                {OnCancel, "Audio/SFX/OnCancel"})

  // Adds the ids above to the resource registry (an id already known keeps its path).
  static void Register();
};

}  // namespace Game
