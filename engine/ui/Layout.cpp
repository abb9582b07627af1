/*
 * Sizes and places UI elements, and detects when that has to be done again. A rebuild gathers size
 * wishes from the children up and applies sizes from the parents down, first for widths and then
 * for heights. Groups and fitters read those wishes through LayoutUtility, which merges the
 * answers of the components on one object. LayoutInputs keeps a hash of what a pass reads, plus a
 * state per component, and compares them later, with a shorter check while the hierarchy and rect
 * versions stand still. LayoutRootOf tells how far up a change reaches.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include <cstring>
#include <string>
#include <typeindex>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"

namespace Engine {

namespace {

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// A disabled LayoutElement does not take its object out of the layout, whatever its flag says.
bool Ignored(RectTransform* rt) {
  auto* le = rt->gameObject()->GetComponent<LayoutElement>();
  return le && le->enabled() && le->ignoreLayout;
}

// Layout elements and controllers; the class lookup spares most components the casts below.
bool IsLayoutClass(const Component& c) { return UIClassTraits::Of(c).kinds & UIClassTraits::kLayout; }

// The value of the highest-priority element with an opinion (ties: the largest).
float Property(RectTransform* rt, float (ILayoutElement::*get)() const, float fallback) {
  if (!rt) return 0;
  float best = fallback;
  int bestPriority = -1000000;
  for (auto& c : rt->gameObject()->components()) {
    auto* e = IsLayoutClass(*c) ? dynamic_cast<ILayoutElement*>(c.get()) : nullptr;
    if (!e || !c->enabled()) continue;
    if (auto* le = dynamic_cast<LayoutElement*>(c.get()); le && le->ignoreLayout) continue;
    float v = (e->*get)();
    // Negative and non-finite values count as no opinion at any priority. With 50 at priority 0,
    // 30 and 40 at priority 1 and -1 at priority 5, the result is 40.
    if (!std::isfinite(v) || v < 0) continue;
    int p = e->layoutPriority();
    if (p > bestPriority) {
      bestPriority = p;
      best = v;
    } else if (p == bestPriority && v > best) {
      best = v;
    }
  }
  return Finite(best);
}

void CalcInputs(Transform* t, int axis) {
  if (!t->gameObject()->activeInHierarchy()) return;
  // Children come first because a group's own input is computed from its children's.
  for (int i = 0; i < t->childCount(); ++i) CalcInputs(t->GetChild(i), axis);
  for (auto& c : t->gameObject()->components())
    if (auto* e = IsLayoutClass(*c) ? dynamic_cast<ILayoutElement*>(c.get()) : nullptr; e && c->enabled()) {
      if (axis == 0)
        e->CalculateLayoutInputHorizontal();
      else
        e->CalculateLayoutInputVertical();
    }
}

void SetLayouts(Transform* t, int axis) {
  if (!t->gameObject()->activeInHierarchy()) return;
  // Fitters size the rect first, then groups place the children inside it.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& c : t->gameObject()->components())
      if (auto* l = IsLayoutClass(*c) ? dynamic_cast<ILayoutController*>(c.get()) : nullptr;
          l && c->enabled() && l->isSelfController() == (pass == 0)) {
        if (axis == 0)
          l->SetLayoutHorizontal();
        else
          l->SetLayoutVertical();
      }
  // Descends after this object's controllers have run, so nested groups read rects that their
  // parent has already sized.
  for (int i = 0; i < t->childCount(); ++i) SetLayouts(t->GetChild(i), axis);
}

// A 64-bit hash over the bytes of what a layout pass reads, eight bytes at a step.
struct Hasher final : FieldSink {
  std::uint64_t h = 1469598103934665603ull;
  void Word(std::uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    // The multiply carries a change only towards higher bits; the shift brings it back down to the
    // low ones.
    h ^= h >> 29;
  }
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (; n >= 8; n -= 8, b += 8) {
      // Copied rather than read through a cast pointer, as the bytes need not be aligned for a
      // 64-bit load.
      std::uint64_t w;
      std::memcpy(&w, b, 8);
      Word(w);
    }
    if (n) {
      std::uint64_t w = 0;
      std::memcpy(&w, b, n);
      // At most 7 bytes are left, so on a little-endian machine the top byte is free for the
      // count. It keeps one zero byte and two zero bytes from hashing alike.
      Word(w ^ (static_cast<std::uint64_t>(n) << 56));
    }
  }
  template <class T>
  void Mix(const T& v) {
    // Hashes the raw bytes, so T must be a plain value without padding. 0.0 and -0.0 differ here,
    // which costs at most a needless rebuild.
    Bytes(&v, sizeof v);
  }
  void Value(void* field, const FieldType& type) {
    switch (type.kind) {
      case FieldKind::Bool: return Mix(*static_cast<bool*>(field));
      case FieldKind::Int:
      case FieldKind::Enum: return Bytes(field, type.intSize);
      case FieldKind::Float: return Mix(*static_cast<float*>(field));
      case FieldKind::Double: return Mix(*static_cast<double*>(field));
      case FieldKind::String: {
        const auto& str = *static_cast<std::string*>(field);
        // The length goes first so that neighbouring strings cannot run together: "ab","c" and
        // "a","bc" hash differently.
        Mix(str.size());
        return Bytes(str.data(), str.size());
      }
      case FieldKind::Vector2: return Mix(*static_cast<Vector2*>(field));
      case FieldKind::Vector3: return Mix(*static_cast<Vector3*>(field));
      case FieldKind::Vector4: return Mix(*static_cast<Vector4*>(field));
      case FieldKind::Vector2Int: return Mix(*static_cast<Vector2Int*>(field));
      case FieldKind::Vector3Int: return Mix(*static_cast<Vector3Int*>(field));
      case FieldKind::Quaternion: return Mix(*static_cast<Quaternion*>(field));
      case FieldKind::Color: return Mix(*static_cast<Color*>(field));
      case FieldKind::Rect: return Mix(*static_cast<Rect*>(field));
      case FieldKind::Bounds: return Mix(*static_cast<Bounds*>(field));
      case FieldKind::List: {
        size_t n = type.listSize(field);
        Mix(n);
        // The callback below captures nothing and finds the element type in element_. A list
        // inside a list overwrites it, so the outer type is put back before the outer walk goes
        // on.
        const FieldType* saved = element_;
        element_ = type.element;
        for (size_t i = 0; i < n; ++i)
          type.listElement(field, i, this, [](void* ctx, void* e) {
            auto* self = static_cast<Hasher*>(ctx);
            self->Value(e, *self->element_);
          });
        element_ = saved;
        return;
      }
      case FieldKind::Struct:
        if (type.isNull && type.isNull(field)) return Mix(0);
        if (type.visit) type.visit(field, *this);
        return;
      case FieldKind::ObjectRef:
      case FieldKind::ComponentRef: {
        Object* o = type.refGet ? type.refGet(field) : nullptr;
        // References count by identity: pointing at another object changes the hash, a change
        // inside the same object does not.
        return Mix(o ? o->GetInstanceID() : 0);
      }
      // Event lists add nothing to the hash, so a new listener does not ask for a layout.
      case FieldKind::EventList: return;
    }
  }
  void Field(std::string_view, void* field, const FieldType& type) override { Value(field, type); }
  const FieldType* element_ = nullptr;  // of the list being walked
};

// Optional outputs of HashTree. With both left null the tree is hashed without recording anything,
// as LayoutInputHash does.
struct WalkLists {
  std::vector<std::pair<GameObject*, bool>>* walked = nullptr;
  std::vector<LayoutInputs::Part>* parts = nullptr;
};

void HashTree(Transform* t, Hasher& h, const WalkLists& lists = {}) {
  GameObject* go = t->gameObject();
  h.Mix(go->GetInstanceID());
  h.Mix(go->activeInHierarchy());
  // Recorded before the return below, so an inactive object is still watched for being switched
  // on, although nothing beneath it is.
  if (lists.walked) lists.walked->emplace_back(go, go->activeInHierarchy());
  if (!go->activeInHierarchy()) return;
  if (t->IsRectTransform()) {
    auto* rt = static_cast<RectTransform*>(t);
    // Position is left out: merely moving an object keeps the hash, while resizing or re-anchoring
    // it changes it.
    h.Mix(rt->anchorMin());
    h.Mix(rt->anchorMax());
    h.Mix(rt->pivot());
    h.Mix(rt->sizeDelta());
  }
  for (auto& c : go->components()) {
    const UIClassTraits& k = UIClassTraits::Of(*c);
    if (!(k.kinds & UIClassTraits::kLayout)) continue;
    h.Mix(c->GetInstanceID());
    h.Mix(c->enabled());
    void* object = nullptr;
    Graphic* g = nullptr;
    // Classes with a registered field list are hashed field by field, starting from the address of
    // the complete object. A graphic without one is represented by its version, which
    // SetVerticesDirty raises.
    if (k.visitFields)
      k.visitFields(object = dynamic_cast<void*>(c.get()), h);
    else if ((g = dynamic_cast<Graphic*>(c.get())))
      h.Mix(g->version());
    if (lists.parts) lists.parts->push_back({c.get(), object, k.visitFields, g});
  }
  // The count makes the shape of the tree part of the hash: a chain of three objects and a parent
  // with two children visit the same ids but mix different counts.
  h.Mix(t->childCount());
  for (int i = 0; i < t->childCount(); ++i) HashTree(t->GetChild(i), h, lists);
}

}  // namespace

std::uint64_t LayoutRebuilder::LayoutInputHash(Transform* root) {
  Hasher h;
  if (root) HashTree(root, h);
  return h.h;
}

// ---- LayoutInputs

std::uint64_t LayoutInputs::Walk(Transform* root) {
  walked_.clear();
  parts_.clear();
  // Both versions are stored with the lists, so that Check can tell whether the raw pointers in
  // them still describe the tree.
  hierarchySeen_ = root->gameObject()->world().hierarchyVersion();
  rectsSeen_ = RectTransform::inputsVersion();
  Hasher h;
  HashTree(root, h, {&walked_, &parts_});
  return h.h;
}

// Must read the same things as HashTree does for a component; a value hashed only there would go
// unnoticed while the versions stand still.
std::uint64_t LayoutInputs::StateOf(const Part& p) {
  Hasher h;
  h.Mix(p.component->enabled());
  if (p.visitFields)
    p.visitFields(p.object, h);
  else if (p.graphic)
    h.Mix(p.graphic->version());
  return h.h;
}

void LayoutInputs::RecordStates() {
  for (Part& p : parts_) p.state = StateOf(p);
}

// Answers on three levels: None, Parts with the affected transforms in changed_, or Tree when the
// whole tree has to be laid out. An object with two changed components is listed twice.
LayoutInputs::Change LayoutInputs::Check(Transform* root) {
  changed_.clear();
  if (!recorded_) return Change::Tree;
  // Objects and components live while the hierarchy version stands, so the lists hold.
  if (root->gameObject()->world().hierarchyVersion() == hierarchySeen_ && RectTransform::inputsVersion() == rectsSeen_) {
    // An object switched on or off changes which children take part, so this is a change of the
    // tree and not of a part.
    for (const auto& [go, active] : walked_)
      if (go->activeInHierarchy() != active) return Change::Tree;
    for (const Part& p : parts_)
      if (StateOf(p) != p.state) changed_.push_back(p.component->transform());
    return changed_.empty() ? Change::None : Change::Parts;
  }
  // Walk has replaced the lists and versions by now, but on a mismatch the new parts carry no
  // states yet, so Record must follow before the next Check.
  if (Walk(root) != treeHash_) return Change::Tree;
  // The versions moved for a reason that layout does not read. Fresh states let the next call take
  // the short path again.
  RecordStates();
  return Change::None;
}

// Belongs after a layout pass: the pass writes anchors and size deltas that the hash covers, so
// recording earlier would make its own output look like a change.
void LayoutInputs::Record(Transform* root) {
  treeHash_ = Walk(root);
  RecordStates();
  recorded_ = true;
}

namespace LayoutUtility {
float GetMinSize(RectTransform* rt, int axis) {
  return Property(rt, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}
float GetPreferredSize(RectTransform* rt, int axis) {
  float pref = Property(rt, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
  // An element that states only a minimum of 80 thus also prefers 80, which keeps preferred from
  // falling below minimum for the groups.
  return std::max(GetMinSize(rt, axis), pref);
}
float GetFlexibleSize(RectTransform* rt, int axis) {
  return Property(rt, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}
}  // namespace LayoutUtility

// Climbs while the parent has an enabled LayoutGroup, since such a parent sizes and places itself
// by its children. For a label in a row in a column on a plain panel, the column is returned. The
// climb goes no higher than `top`.
Transform* LayoutRebuilder::LayoutRootOf(Transform* changed, Transform* top) {
  Transform* at = changed;
  while (at != top) {
    Transform* parent = at->parent();
    if (!parent) break;
    bool grouped = false;
    for (auto& c : parent->gameObject()->components())
      if (IsLayoutClass(*c) && c->enabled() && dynamic_cast<LayoutGroup*>(c.get())) grouped = true;
    if (!grouped) break;
    at = parent;
  }
  return at;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root) return;
  root->ApplyAnchors();
  CalcInputs(root, 0);
  SetLayouts(root, 0);
  // Heights wait until the widths are applied, because some depend on them: a grid counts its
  // columns from its rect's width, and its rows follow from that.
  CalcInputs(root, 1);
  SetLayouts(root, 1);
  root->ApplyAnchors();
}

// ---- LayoutGroup

RectTransform* LayoutGroup::rectTransform() const {
  return transform()->IsRectTransform() ? static_cast<RectTransform*>(transform()) : nullptr;
}

// Returns a member that each call refills, so the reference shows the latest call's result.
// GridLayoutGroup::Place holds it while Columns calls this again, which works because the children
// stay the same in between.
const std::vector<RectTransform*>& LayoutGroup::Children() {
  children_.clear();
  for (int i = 0; i < transform()->childCount(); ++i) {
    Transform* c = transform()->GetChild(i);
    if (!c->IsRectTransform() || !c->gameObject()->activeInHierarchy()) continue;
    auto* rt = static_cast<RectTransform*>(c);
    if (!Ignored(rt)) children_.push_back(rt);
  }
  return children_;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
  // The nine alignments run row by row: 5 is column 2 and row 1, giving 1.0 across (right) and 0.5
  // down (middle).
  int a = std::clamp(childAlignment, 0, 8);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) {
  float required = requiredWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  RectTransform* rt = rectTransform();
  float available = rt ? rt->rect().size()[axis] : 0;
  // With 200 available, padding of 10 on both sides and content of 100, the surplus is 80, so
  // centred content starts at 50. Content that is too large makes the surplus negative, and
  // centring then spreads the overflow over both sides.
  float surplus = available - required;
  return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  // The vertical axis is measured from the top edge, so growing positions run downwards.
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                       child->rect().size()[axis]);
}

// ---- horizontal and vertical

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, bool control, bool expand, float& min,
                                                 float& pref, float& flex) {
  // A child the group does not control keeps its own size: minimum and preferred are equal, so it
  // neither shrinks nor stretches.
  if (!control) {
    min = child->sizeDelta()[axis];
    pref = min;
    flex = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    pref = LayoutUtility::GetPreferredSize(child, axis);
    flex = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Forced expansion gives a share of the spare room even to an uncontrolled child; its slot grows
  // while the child keeps its size and is aligned inside.
  if (expand) flex = std::max(flex, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float sp = Finite(spacing);
  float totalMin = pad, totalPref = pad, totalFlex = 0;
  bool along = isVertical ^ (axis == 1);  // across the group's direction
  const auto& children = Children();
  for (RectTransform* c : children) {
    float min, pref, flex;
    ChildSizes(c, axis, control, expand, min, pref, flex);
    // Across the direction the largest child decides, along it the sizes add up. Children of 30
    // and 50 with spacing 10 and padding 20 in total need 70 across and 110 along.
    if (along) {
      totalMin = std::max(min + pad, totalMin);
      totalPref = std::max(pref + pad, totalPref);
      totalFlex = std::max(flex, totalFlex);
    } else {
      totalMin += min + sp;
      totalPref += pref + sp;
      totalFlex += flex;
    }
  }
  // The loop added a gap after each child, and the last one has no neighbour. With no children
  // there is none to take back.
  if (!along && !children.empty()) {
    totalMin -= sp;
    totalPref -= sp;
  }
  totalPref = std::max(totalMin, totalPref);
  SetInput(totalMin, totalPref, totalFlex, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  float size = rt->rect().size()[axis];
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float align = AlignmentOnAxis(axis);
  float sp = Finite(spacing);
  bool along = isVertical ^ (axis == 1);
  const auto& children = Children();
  if (along) {
    float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    for (RectTransform* c : children) {
      float min, pref, flex;
      ChildSizes(c, axis, control, expand, min, pref, flex);
      // A flexible child may fill the inner space, another stops at its preferred size: with 180
      // inside, a minimum of 40 and a preferred size of 100 it gets 180 or 100. The inner max
      // calls keep the upper bound from dropping below the lower, which std::clamp requires.
      float required = std::clamp(inner, min, flex > 0 ? std::max(min, size) : std::max(min, pref));
      float start = StartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(c, axis, start, required);
      } else {
        float offset = (required - c->sizeDelta()[axis]) * align;
        SetChildAlongAxis(c, axis, start + offset);
      }
    }
    return;
  }
  float pos = axis == 0 ? padding.left : padding.top;
  float flexMult = 0;
  // Uses the totals stored by CalcAlongAxis, so the inputs for this axis must be gathered before
  // this runs.
  float surplus = size - total_[axis][1];
  if (surplus > 0) {
    // With no flexible child the whole block is aligned within the rect; otherwise the surplus is
    // shared out by flexible weight. StartOffset adds the padding itself, hence the subtraction.
    if (total_[axis][2] == 0)
      pos = StartOffset(axis, total_[axis][1] - (axis == 0 ? padding.horizontal() : padding.vertical()));
    else
      flexMult = surplus / total_[axis][2];
  }
  // How far the children grow from minimum to preferred. With totals of 100 and 200 in a size of
  // 150 it is 0.5, so a child between 40 and 80 gets 60. Equal totals are skipped, as they would
  // divide by zero.
  float lerp = 0;
  if (total_[axis][0] != total_[axis][1])
    lerp = std::clamp((size - total_[axis][0]) / (total_[axis][1] - total_[axis][0]), 0.0f, 1.0f);
  for (RectTransform* c : children) {
    float min, pref, flex;
    ChildSizes(c, axis, control, expand, min, pref, flex);
    // The flexible part counts only once preferred sizes fit: a surplus of 60 over a total weight
    // of 3 gives a child of weight 2 another 40.
    float childSize = min + (pref - min) * lerp + flex * flexMult;
    if (control) {
      SetChildAlongAxis(c, axis, pos, childSize);
    } else {
      float offset = (childSize - c->sizeDelta()[axis]) * align;
      SetChildAlongAxis(c, axis, pos + offset);
    }
    pos += childSize + sp;
  }
}

// ---- grid

Vector2 GridLayoutGroup::Cell() const {
  // A cell size that is zero, negative or not finite becomes 1, so a cell has some extent on both
  // axes.
  auto good = [](float v) { return std::isfinite(v) && v > 0 ? v : 1.0f; };
  return {good(cellSize.x), good(cellSize.y)};
}

int GridLayoutGroup::Columns() {
  int n = static_cast<int>(Children().size());
  int count = std::max(1, constraintCount);
  if (constraint == GridConstraint::FixedColumnCount) return count;
  // Division rounded up: 7 children in 3 rows need 3 columns.
  if (constraint == GridConstraint::FixedRowCount) return std::max(1, (n + count - 1) / count);
  RectTransform* rt = rectTransform();
  float width = rt ? rt->rect().width : 0;
  float sx = Finite(spacing.x);
  // n cells have only n - 1 gaps, so one gap is added to the width before dividing: 320 wide with
  // cells of 100 and gaps of 10 gives 330 / 110 = 3. The small addition keeps rounding from losing
  // a column that fits exactly.
  int fit = static_cast<int>(std::floor((width - padding.horizontal() + sx + 0.001f) / (Cell().x + sx)));
  // No more columns than children, so a short single row is aligned by its real width, and at
  // least one for an empty grid.
  return std::max(1, std::min(fit, std::max(1, n)));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  int cols = Columns();
  float w = padding.horizontal() + (Cell().x + Finite(spacing.x)) * cols - Finite(spacing.x);
  SetInput(w, w, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int n = static_cast<int>(Children().size());
  int cols = Columns();
  int rows = std::max(1, (n + cols - 1) / cols);
  float h = padding.vertical() + (Cell().y + Finite(spacing.y)) * rows - Finite(spacing.y);
  SetInput(h, h, -1, 1);
}

void GridLayoutGroup::Place(int axis) {
  const auto& children = Children();
  int cols = Columns();
  int rows = std::max(1, (static_cast<int>(children.size()) + cols - 1) / cols);
  Vector2 cell = Cell();
  Vector2 sp{Finite(spacing.x), Finite(spacing.y)};
  float required = axis == 0 ? cols * cell.x + (cols - 1) * sp.x : rows * cell.y + (rows - 1) * sp.y;
  float start = StartOffset(axis, required);
  for (size_t i = 0; i < children.size(); ++i) {
    // Fills row by row: with 3 columns, child 4 goes to column 1 of row 1. Each pass writes only
    // its own axis.
    int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
    if (axis == 0)
      SetChildAlongAxis(children[i], 0, start + col * (cell.x + sp.x), cell.x);
    else
      SetChildAlongAxis(children[i], 1, start + row * (cell.y + sp.y), cell.y);
  }
}

// ---- fitters

void ContentSizeFitter::Fit(int axis) {
  FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == FitMode::Unconstrained || !transform()->IsRectTransform()) return;
  auto* rt = static_cast<RectTransform*>(transform());
  // The sizes come from the components on this same object, such as a layout group next to the
  // fitter, so CalcInputs must have run for this axis.
  float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  if (rt->rect().size()[axis] != size)
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

void AspectRatioFitter::Fit() {
  if (aspectMode == AspectMode::None || !transform()->IsRectTransform()) return;
  auto* rt = static_cast<RectTransform*>(transform());
  float ratio = std::isfinite(aspectRatio) && aspectRatio > 0 ? aspectRatio : 1.0f;
  Rect r = rt->rect();
  auto setSize = [&](int axis, float v) {
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, v);
  };
  switch (aspectMode) {
    case AspectMode::WidthControlsHeight:
      setSize(1, r.width / ratio);
      break;
    case AspectMode::HeightControlsWidth:
      setSize(0, r.height * ratio);
      break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      Transform* p = rt->parent();
      if (!p || !p->IsRectTransform()) break;
      Vector2 ps = static_cast<RectTransform*>(p)->rect().size();
      // Both modes compare the parent's shape with the ratio and choose opposite sides. In a 200
      // by 100 parent with ratio 1, EnvelopeParent takes the width and becomes 200 by 200,
      // covering it; FitInParent takes the height and becomes 100 by 100, staying inside.
      bool fitWidth = (ps.y * ratio < ps.x) == (aspectMode == AspectMode::EnvelopeParent);
      rt->SetAnchorMin(Vector2::zero());
      rt->SetAnchorMax(Vector2::one());
      rt->SetAnchoredPosition(Vector2::zero());
      Vector2 size = fitWidth ? Vector2(ps.x, ps.x / ratio) : Vector2(ps.y * ratio, ps.y);
      // With the anchors stretched over the parent, the size delta is the difference from the
      // parent's size: 100 wide in a parent of 200 is -100.
      rt->SetSizeDelta(size - ps);
      break;
    }
    default:
      break;
  }
}

}  // namespace Engine
