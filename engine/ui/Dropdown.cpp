/*
 * Drives a dropdown by cloning a hidden template row for each option and storing the option's
 * index in the row's click listener. A picked row goes through SetValue, which clamps, refreshes
 * the caption and raises both change events, and then through Hide. Clicks on the dropdown itself
 * switch between Show and Hide.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/templates/Templates.h"

namespace Engine {

void Dropdown::Awake() {
  if (itemTemplate) itemTemplate->SetActive(false);
  if (listRoot) listRoot->gameObject()->SetActive(false);
  RefreshShownValue();
}

void Dropdown::SetOptions(std::vector<std::string> list) {
  options = std::move(list);
  // The old index survives if it still fits: value 4 with three new options becomes 2, and no
  // change event runs.
  value_ = options.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options.size()) - 1);
  if (expanded_) Show();
  RefreshShownValue();
}

void Dropdown::SetValue(int index, bool notify) {
  const int clamped = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
  // Compared after clamping, so with three options SetValue(9) at value 2 raises nothing.
  const bool changed = clamped != value_;
  value_ = clamped;
  RefreshShownValue();
  if (changed && notify) {
    onValueChanged.Invoke(value_);
    OnValueChanged.Invoke(value_);
  }
}

void Dropdown::RefreshShownValue() {
  if (!captionText) return;
  captionText->SetText(value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : std::string());
}

void Dropdown::Show() {
  if (!listRoot || !itemTemplate) return;
  // Hide only deactivates the list and keeps its rows, so each Show destroys the earlier ones
  // before building new ones.
  for (auto& row : rows_)
    if (row) Destroy(row.get());
  rows_.clear();
  // The listeners test this Ref before using the dropdown, since a row could outlive it.
  Ref<Dropdown> self(this);
  for (size_t i = 0; i < options.size(); ++i) {
    GameObject* row = Instantiate(itemTemplate.get(), listRoot.get());
    if (!row) continue;
    row->SetActive(true);
    if (auto* label = row->GetComponentInChildren<Text>()) label->SetText(options[i]);
    if (auto* button = row->GetComponent<Button>()) {
      const int index = static_cast<int>(i);
      button->onClick.AddListener([self, index] {
        if (!self) return;
        self->SetValue(index);
        self->Hide();
      });
    }
    rows_.emplace_back(row);
  }
  listRoot->gameObject()->SetActive(true);
  expanded_ = true;
}

void Dropdown::Hide() {
  if (listRoot) listRoot->gameObject()->SetActive(false);
  expanded_ = false;
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  if (expanded_) Hide();
  else Show();
}

void RegisterDropdownClasses() { ClassRegistry::Register<Dropdown>("Engine.Dropdown"); }

}  // namespace Engine
