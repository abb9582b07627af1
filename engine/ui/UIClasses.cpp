#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/ShadowEffects.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIParticleSystem.h"
#include "engine/ui/Layout.h"

namespace Engine {

const UIClassTraits& UIClassTraits::Of(const Component& c) {
  struct Known {
    const std::type_info* type;
    UIClassTraits traits;
  };
  static std::vector<Known> known;
  const std::type_info* t = &typeid(c);
  for (Known& k : known)
    if (k.type == t) {
      // A class registered after its first sighting gets its field list now.
      if ((k.traits.kinds & kLayout) && !k.traits.visitFields)
        if (const ClassInfo* info = ClassRegistry::Find(std::type_index(*t))) k.traits.visitFields = info->visitFields;
      return k.traits;
    }
  UIClassTraits u;
  auto* p = const_cast<Component*>(&c);
  if (dynamic_cast<Canvas*>(p)) u.kinds |= kCanvas;
  if (dynamic_cast<CanvasGroup*>(p)) u.kinds |= kCanvasGroup;
  if (dynamic_cast<RectMask2D*>(p)) u.kinds |= kRectMask;
  if (dynamic_cast<Mask*>(p)) u.kinds |= kMask;
  if (dynamic_cast<Graphic*>(p)) u.kinds |= kGraphic;
  if (dynamic_cast<ILayoutElement*>(p) || dynamic_cast<ILayoutController*>(p)) u.kinds |= kLayout;
  if (const ClassInfo* info = ClassRegistry::Find(std::type_index(*t))) u.visitFields = info->visitFields;
  known.push_back({t, u});
  return known.back().traits;
}

void RegisterUIClasses() {
  ClassRegistry::Register<Canvas>("Engine.Canvas");
  ClassRegistry::Register<CanvasScaler>("Engine.CanvasScaler");
  ClassRegistry::Register<CanvasGroup>("Engine.CanvasGroup");
  ClassRegistry::Register<RectMask2D>("Engine.RectMask2D");
  ClassRegistry::Register<Mask>("Engine.Mask");
  ClassRegistry::Register<Graphic>("Engine.Graphic");
  ClassRegistry::Register<Image>("Engine.Image");
  ClassRegistry::Register<RawImage>("Engine.RawImage");
  ClassRegistry::Register<UIParticleSystem>("Engine.UIParticleSystem");
  ClassRegistry::Register<UIGradient>("Engine.UIGradient");
  RegisterShadowEffectClasses();
  ClassRegistry::Register<EventSystem>("Engine.EventSystem");
  ClassRegistry::Register<LayoutElement>("Engine.LayoutElement");
  ClassRegistry::Register<HorizontalLayoutGroup>("Engine.HorizontalLayoutGroup");
  ClassRegistry::Register<VerticalLayoutGroup>("Engine.VerticalLayoutGroup");
  ClassRegistry::Register<GridLayoutGroup>("Engine.GridLayoutGroup");
  ClassRegistry::Register<ContentSizeFitter>("Engine.ContentSizeFitter");
  ClassRegistry::Register<AspectRatioFitter>("Engine.AspectRatioFitter");
  RegisterUIWidgetClasses();
}

}  // namespace Engine
