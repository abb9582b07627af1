/*
 * Hands its own object to the world's DontDestroyOnLoad when Start runs.
 */
#include "GeneralModule/Scripts/AutoDontDestroyOnLoad.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace RavikCommon {

void AutoDontDestroyOnLoad::Start() { gameObject()->world().DontDestroyOnLoad(gameObject()); }

}  // namespace RavikCommon
