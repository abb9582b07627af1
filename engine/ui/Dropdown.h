#pragma once
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/templates/EventList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Engine {

// A choice among text options: the caption shows the chosen one; a click opens the list (a
// row per option, copied from `itemTemplate` under `listRoot`), and picking a row sets the
// value and closes it. `onValueChanged` (templates, the index as an int) and `OnValueChanged`
// (code) run when the value changes.
class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  using Extends = Engine::Extends<Dropdown, Selectable>;
  std::vector<std::string> options;
  Ref<Text> captionText;
  Ref<RectTransform> listRoot;
  Ref<GameObject> itemTemplate;  // a row: a Button with a Text in it
  EventList onValueChanged;
  template <class V>
  void VisitFields(V& v) {
    Selectable::VisitFields(v);
    v("options", options);
    v("captionText", captionText);
    v("listRoot", listRoot);
    v("itemTemplate", itemTemplate);
    v("value", value_);
    v("onValueChanged", onValueChanged);
  }
  Event<int> OnValueChanged;

  int value() const { return value_; }
  // Out-of-range values are clamped into the options (0 without options).
  void SetValue(int index, bool notify = true);
  void SetOptions(std::vector<std::string> list);
  void Show();
  void Hide();
  bool IsExpanded() const { return expanded_; }
  void OnPointerClick(PointerEventData& e) override;
  void Awake() override;
  void RefreshShownValue();

 private:
  int value_ = 0;
  bool expanded_ = false;
  std::vector<Ref<GameObject>> rows_;
};

void RegisterDropdownClasses();

}  // namespace Engine
