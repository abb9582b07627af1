/*
 * Works out which UI roles a component's class plays, caches the answer per class, and registers
 * the UI classes by name. Both halves meet in ClassRegistry: the traits lookup takes its field
 * visitor from the entry that registration creates. A class looked up before it is registered
 * therefore starts without a visitor.
 */
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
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
  // By the dynamic type's identity: the canvas walks ask for every component of every frame.
  static std::unordered_map<const std::type_info*, UIClassTraits> known;
  // typeid on a reference gives the most derived type, so a Component& that is really an Image is
  // cached as Image.
  const std::type_info* t = &typeid(c);
  if (auto it = known.find(t); it != known.end()) {
    // References into an unordered_map survive rehashing, so callers can hold the result while
    // other types are added.
    UIClassTraits& k = it->second;
    // A class registered after its first sighting gets its field list now.
    if ((k.kinds & kLayout) && !k.visitFields)
      if (const ClassInfo* info = ClassRegistry::Find(std::type_index(*t))) k.visitFields = info->visitFields;
    return k;
  }
  UIClassTraits u;
  // The const_cast only lets the casts below use non-const pointer types; nothing is written
  // through p.
  auto* p = const_cast<Component*>(&c);
  // The tests are independent and the bits add up, so a class deriving from several of these types
  // gets several bits. These casts run once per type, on its first sighting.
  if (dynamic_cast<Canvas*>(p)) u.kinds |= kCanvas;
  if (dynamic_cast<CanvasGroup*>(p)) u.kinds |= kCanvasGroup;
  if (dynamic_cast<RectMask2D*>(p)) u.kinds |= kRectMask;
  if (dynamic_cast<Mask*>(p)) u.kinds |= kMask;
  if (dynamic_cast<Graphic*>(p)) u.kinds |= kGraphic;
  if (dynamic_cast<ILayoutElement*>(p) || dynamic_cast<ILayoutController*>(p)) u.kinds |= kLayout;
  if (const ClassInfo* info = ClassRegistry::Find(std::type_index(*t))) u.visitFields = info->visitFields;
  return known.emplace(t, u).first->second;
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
