/*
 * Puts the built-in clip ids into the registry that AudioController::FindClip searches.
 */
#include "Programme/Core/Controller/AudioResources.h"

#include "GeneralModule/Scripts/ResourcesController.h"

namespace Game {

void AudioResources::Register() { RavikCommon::ResourcesController::RegisterResourceInfo<AudioResources>(); }

}  // namespace Game
