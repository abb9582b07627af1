#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

// Sizes an element reports to the layout groups above it; -1 means "no opinion".
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 0; }
};

// Places children (groups) or sizes itself (fitters), first along x, then along y.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
  virtual bool isSelfController() const { return false; }
};

namespace LayoutUtility {
// Axis 0 horizontal, 1 vertical. A value that is not finite reads 0.
float GetMinSize(RectTransform* rt, int axis);
float GetPreferredSize(RectTransform* rt, int axis);
float GetFlexibleSize(RectTransform* rt, int axis);
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Lays out the tree under `root` at once: inputs bottom-up, placements top-down, x then y.
void ForceRebuildLayoutImmediate(RectTransform* root);
// The part of the tree a change to the layout components of `changed` lays out again: up from
// it while the parent has an enabled layout group (whose placing reads its children's sizes),
// and never above `top`.
Transform* LayoutRootOf(Transform* changed, Transform* top);
// A hash of everything a layout pass reads under `root`: the active objects and their order,
// rect anchors, pivots and sizes, and the fields of every layout element and controller (read
// through the registered field lists, so fields set directly count too). Equal hashes before
// and after a frame's changes mean the pass would change nothing.
std::uint64_t LayoutInputHash(Transform* root);
}

class Graphic;
class FieldSink;

// What a layout pass under a root reads, kept between frames. While no object is made,
// destroyed or moved in the hierarchy and no rect input changes anywhere, the check looks
// only at the activity of the objects last walked and at the layout components' own state
// (enabled, fields, a graphic's version), not at the whole tree; otherwise it hashes the tree.
class LayoutInputs {
 public:
  enum class Change {
    None,   // a pass would change nothing
    Parts,  // only the state of some layout components: their objects are changedObjects()
    Tree,   // anything else
  };
  Change Check(Transform* root);
  // The objects of the layout components whose state changed (after a Parts answer).
  const std::vector<Transform*>& changedObjects() const { return changed_; }
  // Takes what a pass under `root` reads now as the state to compare against.
  void Record(Transform* root);

  // A layout component walked, with what its state is read through.
  struct Part {
    Component* component;
    void* object;                            // the component as its registered class
    void (*visitFields)(void*, FieldSink&);  // null: a graphic, read by its version
    Graphic* graphic;
    std::uint64_t state = 0;  // the hash of its state when recorded
  };

 private:
  std::uint64_t Walk(Transform* root);  // the full hash, refilling the lists
  static std::uint64_t StateOf(const Part& p);
  void RecordStates();
  bool recorded_ = false;
  std::uint64_t treeHash_ = 0;
  unsigned hierarchySeen_ = 0, rectsSeen_ = 0;
  std::vector<std::pair<GameObject*, bool>> walked_;  // each object walked, active or not
  std::vector<Part> parts_;
  std::vector<Transform*> changed_;
};

// Overrides the sizes of its object for the groups above, or takes it out of the layout.
class LayoutElement : public Component, public ILayoutElement {
 public:
  using Extends = Engine::Extends<LayoutElement, Component>;
  bool ignoreLayout = false;
  float minWidthValue = -1, minHeightValue = -1, preferredWidthValue = -1, preferredHeightValue = -1;
  float flexibleWidthValue = -1, flexibleHeightValue = -1;
  int priority = 1;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("ignoreLayout", ignoreLayout);
    v("minWidth", minWidthValue);
    v("minHeight", minHeightValue);
    v("preferredWidth", preferredWidthValue);
    v("preferredHeight", preferredHeightValue);
    v("flexibleWidth", flexibleWidthValue);
    v("flexibleHeight", flexibleHeightValue);
    v("layoutPriority", priority);
  }
  float minWidth() const override { return minWidthValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return priority; }

 protected:
  bool ReceivesUpdates() const override { return false; }
};


struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  template <class V>
  void VisitFields(V& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
  }
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

// Base of the layout groups: the children it lays out and its own input sizes.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
 public:
  using Extends = Engine::Extends<LayoutGroup, Component>;
  RectOffset padding;
  int childAlignment = 0;  // TextAnchor: 0 upper left .. 8 lower right

  float minWidth() const override { return total_[0][0]; }
  float preferredWidth() const override { return total_[0][1]; }
  float flexibleWidth() const override { return total_[0][2]; }
  float minHeight() const override { return total_[1][0]; }
  float preferredHeight() const override { return total_[1][1]; }
  float flexibleHeight() const override { return total_[1][2]; }

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("padding", padding);
    v("childAlignment", childAlignment);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
  RectTransform* rectTransform() const;
  const std::vector<RectTransform*>& Children();
  float AlignmentOnAxis(int axis) const;
  float StartOffset(int axis, float requiredWithoutPadding);
  void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  void SetChildAlongAxis(RectTransform* child, int axis, float pos);
  void SetInput(float min, float pref, float flex, int axis) {
    total_[axis][0] = min;
    total_[axis][1] = pref;
    total_[axis][2] = flex;
  }
  float total_[2][3] = {{0, 0, 0}, {0, 0, 0}};

 private:
  std::vector<RectTransform*> children_;
};

// Children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  using Extends = Engine::Extends<HorizontalOrVerticalLayoutGroup, LayoutGroup>;
  float spacing = 0;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool childControlWidth = true, childControlHeight = true;
  template <class V>
  void VisitFields(V& v) {
    LayoutGroup::VisitFields(v);
    v("spacing", spacing);
    v("childForceExpandWidth", childForceExpandWidth);
    v("childForceExpandHeight", childForceExpandHeight);
    v("childControlWidth", childControlWidth);
    v("childControlHeight", childControlHeight);
  }

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);
  void ChildSizes(RectTransform* child, int axis, bool control, bool expand, float& min, float& pref, float& flex);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  using Extends = Engine::Extends<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup>;
  void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0, false); }
  void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  using Extends = Engine::Extends<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup>;
  void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0, true); }
  void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
template <>
struct EnumNames<GridConstraint> {
  static constexpr std::pair<GridConstraint, std::string_view> entries[] = {
      {GridConstraint::Flexible, "Flexible"},
      {GridConstraint::FixedColumnCount, "FixedColumnCount"},
      {GridConstraint::FixedRowCount, "FixedRowCount"}};
};

// Children in cells of one size, rows from the upper left. A cell size of 0 (or bad) reads 1.
class GridLayoutGroup : public LayoutGroup {
 public:
  using Extends = Engine::Extends<GridLayoutGroup, LayoutGroup>;
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
  template <class V>
  void VisitFields(V& v) {
    LayoutGroup::VisitFields(v);
    v("cellSize", cellSize);
    v("spacing", spacing);
    v("constraint", constraint);
    v("constraintCount", constraintCount);
  }
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override { Place(0); }
  void SetLayoutVertical() override { Place(1); }

 private:
  Vector2 Cell() const;
  int Columns();
  void Place(int axis);
};

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
template <>
struct EnumNames<FitMode> {
  static constexpr std::pair<FitMode, std::string_view> entries[] = {
      {FitMode::Unconstrained, "Unconstrained"}, {FitMode::MinSize, "MinSize"}, {FitMode::PreferredSize, "PreferredSize"}};
};

// Sizes its own rect to its content's minimum or preferred size.
class ContentSizeFitter : public Component, public ILayoutController {
 public:
  using Extends = Engine::Extends<ContentSizeFitter, Component>;
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("horizontalFit", horizontalFit);
    v("verticalFit", verticalFit);
  }
  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  bool isSelfController() const override { return true; }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void Fit(int axis);
};

enum class AspectMode { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3, EnvelopeParent = 4 };
template <>
struct EnumNames<AspectMode> {
  static constexpr std::pair<AspectMode, std::string_view> entries[] = {
      {AspectMode::None, "None"},
      {AspectMode::WidthControlsHeight, "WidthControlsHeight"},
      {AspectMode::HeightControlsWidth, "HeightControlsWidth"},
      {AspectMode::FitInParent, "FitInParent"},
      {AspectMode::EnvelopeParent, "EnvelopeParent"}};
};

// Keeps its rect at an aspect ratio (width / height; a bad ratio reads 1).
class AspectRatioFitter : public Component, public ILayoutController {
 public:
  using Extends = Engine::Extends<AspectRatioFitter, Component>;
  AspectMode aspectMode = AspectMode::None;
  float aspectRatio = 1;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("aspectMode", aspectMode);
    v("aspectRatio", aspectRatio);
  }
  void SetLayoutHorizontal() override {}
  void SetLayoutVertical() override { Fit(); }
  bool isSelfController() const override { return true; }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void Fit();
};

}  // namespace Engine
