#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"

namespace Engine {

void RegisterUIClasses() {
  ClassRegistry::Register<Canvas, Component>("Engine.Canvas");
  ClassRegistry::Register<CanvasScaler, Component>("Engine.CanvasScaler");
  ClassRegistry::Register<CanvasGroup, Component>("Engine.CanvasGroup");
  ClassRegistry::Register<RectMask2D, Component>("Engine.RectMask2D");
  ClassRegistry::Register<Mask, Component>("Engine.Mask");
  ClassRegistry::Register<Graphic, Component>("Engine.Graphic");
  ClassRegistry::Register<Image, Graphic, Component>("Engine.Image");
  ClassRegistry::Register<RawImage, Graphic, Component>("Engine.RawImage");
  ClassRegistry::Register<UIGradient, MeshEffect, Component>("Engine.UIGradient");
  ClassRegistry::Register<EventSystem, Component>("Engine.EventSystem");
  ClassRegistry::Register<LayoutElement, Component>("Engine.LayoutElement");
  ClassRegistry::Register<HorizontalLayoutGroup, LayoutGroup, Component>("Engine.HorizontalLayoutGroup");
  ClassRegistry::Register<VerticalLayoutGroup, LayoutGroup, Component>("Engine.VerticalLayoutGroup");
  ClassRegistry::Register<GridLayoutGroup, LayoutGroup, Component>("Engine.GridLayoutGroup");
  ClassRegistry::Register<ContentSizeFitter, Component>("Engine.ContentSizeFitter");
  ClassRegistry::Register<AspectRatioFitter, Component>("Engine.AspectRatioFitter");
  RegisterUIWidgetClasses();
}

}  // namespace Engine
