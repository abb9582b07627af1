#pragma once
#include "engine/math/Vector.h"

namespace Engine {

class Component;

// The centre of a widget on the screen, in pixels from the bottom left (overlay canvases draw
// in screen pixels; a camera's canvas through its camera). Not a rect: the screen's centre.
Vector2 WidgetScreenCentre(const Component& widget);
// True when a finger at the widget's centre would land on it (or on a child of it) first.
bool WidgetIsTopHit(const Component& widget);

}  // namespace Engine
