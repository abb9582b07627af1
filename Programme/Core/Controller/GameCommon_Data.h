#pragma once
#include "Programme/Core/Scripts/GameCommon.h"

namespace Game {

// The rules that read the signed-in session are GameCommon's own (defined in
// GameCommon_Data.cpp); this name stays for callers that still use it.
using GameCommonData = GameCommon;

}  // namespace Game
