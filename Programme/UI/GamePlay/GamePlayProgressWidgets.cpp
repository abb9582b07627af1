/*
 * Builds and animates the battle's progress strip and keeps the wave counter's texts up to date.
 * StageProgress::Setup makes one icon per stage when there are several, or one per wave of a lone
 * stage, and has to run before the other calls can find icons to act on. Show then marks or
 * animates the current stage, while in wave mode OnWaveStart lights the new wave and MoveNext
 * fills the line leading to it. Show counts stages from 1, but MoveNext and OnWaveStart take
 * indices from 0. WaveProgress works apart from the strip and formats the numbers it is given.
 */
#include "Programme/UI/GamePlay/GamePlayProgressWidgets.h"

#include <cmath>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

namespace {
void SetShown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
void SetShown(Engine::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
// Element `index` of a list of objects shown, every other hidden.
void ShowOnly(std::vector<Engine::Ref<Engine::GameObject>>& list, int index) {
  // An index outside the list hides every element, and an empty list does nothing.
  for (int i = 0; i < static_cast<int>(list.size()); ++i) SetShown(list[i].get(), i == index);
}
Engine::Color BossColor(float alpha) {
  Engine::Color c = Common::HexToColor(GamePlayProgressIcon::BossRoomColor);
  c.a = alpha;
  return c;
}
}  // namespace

// ------------------------------------------------------------------ icon

GamePlayProgressIcon* GamePlayProgressIcon::CreateInstace(Engine::Transform* parent) {
  auto* icon = RavikCommon::ResourcesController::Create<GamePlayProgressIcon>(ResourceInfoAttributes()[0].ResourceID(),
                                                                              parent, true);
  if (!icon) return nullptr;
  // Position and scale are reset after parenting, so the icon starts at its anchor and at full
  // size whatever the loaded object carried.
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(icon->transform())) rt->SetAnchoredPosition3D({0, 0, 0});
  icon->transform()->SetLocalScale({1, 1, 1});
  return icon;
}

// Picks the stage picture and the chest kind. The last entry has showRight false and counts as a
// boss room even without a boss. Chests go to boss rooms and odd indices: of five stages with no
// earlier boss, indices 1 and 3 get the normal chest, 4 the epic one, 0 and 2 none.
void GamePlayProgressIcon::Setup(const Data::StageData& stage, bool showRight, int stageIndex) {
  // Battlefield 100 has its own picture and returns before isBossRoom is set, so the flag stays
  // false on a new icon.
  if (stage.battleFieldID == 100) {
    ShowOnly(stageIcon, 2);
    return;
  }
  isBossRoom = !showRight || stage.HasBoss();
  bool hasChest = isBossRoom || stageIndex % 2 == 1;
  if (isBossRoom && iconBG) iconBG->SetColor(BossColor(0.8f));
  // Tutorial steps up to 5 take the chest away even from a boss room, whose background colour was
  // already set above.
  if (TutorialManager::IsInTutorial() && static_cast<int>(TutorialManager::CurrentStep()) <= 5) hasChest = false;
  ShowOnly(stageIcon, hasChest ? 1 : 0);
  if (!hasChest) return;
  for (auto& go : normalChestObjs) SetShown(go.get(), !isBossRoom);
  for (auto& go : epicChestObjs) SetShown(go.get(), isBossRoom);
  ShowOnly(chestIcon, 0);
}

// Hiding only dims the background and leaves the chest pictures alone, while showing also switches
// to chest element 1. A boss room's colour is rebuilt from its constant; other rooms keep their
// colour and change alpha.
void GamePlayProgressIcon::MakeIconVisible(bool visible) {
  if (!visible) {
    if (isBossRoom) {
      if (iconBG) iconBG->SetColor(BossColor(0.8f));
    } else if (iconBG) {
      iconBG->SetAlpha(0.2f);
    }
    return;
  }
  ShowOnly(chestIcon, 1);
  if (iconBG) iconBG->SetColor(isBossRoom ? BossColor(1) : Engine::Color{iconBG->color().r, iconBG->color().g, iconBG->color().b, 1});
}

void GamePlayProgressIcon::SetLeftLineVisible(bool visible) { SetShown(leftLine.get(), visible); }

// Swaps between chest element 0, which Setup leaves showing, and element 1. The size checks allow
// for icons with fewer than two pictures.
void GamePlayProgressIcon::SetChestIconVisible(bool visible) {
  if (chestIcon.size() > 0) SetShown(chestIcon[0].get(), !visible);
  if (chestIcon.size() > 1) SetShown(chestIcon[1].get(), visible);
}

void GamePlayProgressIcon::SetCurrentChestIcon(bool isCurrentStage) { SetShown(chestLight.get(), isCurrentStage); }

// The two lines share what the circle leaves of selfWidth, so the icon's total width stays
// constant: at size 56 of 120 each line is 32 wide, at size 36 it is 42. The alpha is applied on
// the immediate path only.
void GamePlayProgressIcon::Zoom(float size, bool immediate, float alpha) {
  const float lineWidth = (selfWidth - size) * 0.5f;
  auto lineSize = [lineWidth](Engine::RectTransform* line) { return Engine::Vector2{lineWidth, line->sizeDelta().y}; };
  if (immediate) {
    if (innerCircleRectTrans) innerCircleRectTrans->SetSizeDelta({size, size});
    for (auto* line : {leftLine.get(), rightLine.get()})
      if (line) line->SetSizeDelta(lineSize(line));
    if (iconBG) iconBG->SetAlpha(alpha);
    return;
  }
  Engine::Sequence s = Engine::Sequence::Create();
  if (innerCircleRectTrans) s.Insert(0, Engine::Tween::SizeDelta(innerCircleRectTrans.get(), {size, size}, animDuration));
  for (auto* line : {leftLine.get(), rightLine.get()})
    if (line) s.Insert(0, Engine::Tween::SizeDelta(line, lineSize(line), animDuration));
  s.SetUpdate(true).SetTarget(gameObject());
}

void GamePlayProgressIcon::ZoomInIcon(bool immediate) { Zoom(iconMaxSize, immediate, 1.0f); }
void GamePlayProgressIcon::ZoomOutIcon(bool immediate) { Zoom(iconMinSize, immediate, 0.2f); }

// ------------------------------------------------------------------ strip

void StageProgress::Setup(const std::vector<std::shared_ptr<const Data::StageData>>& stages) {
  // Null stages and icons that cannot be created are skipped, so an icon's index can be lower than
  // its stage's. Icons are appended to the list without clearing it, which makes this a one-time
  // call per strip.
  Engine::Transform* root = progressIconRoot ? static_cast<Engine::Transform*>(progressIconRoot.get()) : transform();
  const int count = static_cast<int>(stages.size());
  if (count > 1) {
    for (int i = 0; i < count; ++i) {
      GamePlayProgressIcon* icon = stages[i] ? GamePlayProgressIcon::CreateInstace(root) : nullptr;
      if (!icon) continue;
      icon->Setup(*stages[i], i < count - 1, i);
      progressIcons.emplace_back(icon);
    }
    // A right line leads to the next icon, so the last one made must not show it.
    if (!progressIcons.empty() && progressIcons.back()) SetShown(progressIcons.back()->rightLine.get(), false);
    return;
  }
  // These pointers refer into the caller's stage and become the keys of waveIndexDict, so later
  // lookups depend on that same stage object staying alive.
  std::vector<const Data::WaveData*> waves;
  if (count == 1 && stages[0])
    for (const auto& spot : stages[0]->spotList)
      for (const auto& wave : spot.waveList) waves.push_back(&wave);
  if (waves.empty()) {
    if (canvasGP) canvasGP->alpha = 0;
    return;
  }
  const Data::StageData& stage = *stages[0];
  const int n = static_cast<int>(waves.size());
  for (int i = 0; i < n; ++i) {
    // Each wave is wrapped in a stage of its own, so the icon's Setup judges it alone. The wave is
    // copied here, while the dictionary below is keyed by the original's address.
    auto single = std::make_shared<Data::StageData>();
    single->id = stage.id;
    single->battleFieldID = stage.battleFieldID;
    single->key = stage.key + "_W" + std::to_string(i);
    Data::SpotData spot;
    spot.waveList.push_back(*waves[i]);
    single->spotList.push_back(std::move(spot));
    waveStages_.push_back(single);
    GamePlayProgressIcon* icon = GamePlayProgressIcon::CreateInstace(root);
    if (!icon) continue;
    icon->Setup(*single, i < n - 1, i);
    icon->MakeIconVisible(false);
    progressIcons.emplace_back(icon);
    // Taken after the append, so the index stays right even when an earlier icon could not be
    // made.
    waveIndexDict[waves[i]] = static_cast<int>(progressIcons.size()) - 1;
  }
  singleStageWaveMode = true;
  if (!progressIcons.empty() && progressIcons.back()) SetShown(progressIcons.back()->rightLine.get(), false);
}

void StageProgress::Show() {
  // Stopping a running sequence keeps its closing callback from hiding the strip that is being
  // shown.
  seq.Kill();
  gameObject()->SetActive(true);
}

// With skipAnimation the icons are marked directly: for currentStage 3, indices 0 to 2 light up, 0
// and 1 get the passed chest and 2 the current-stage light. Otherwise the strip fades in, waits,
// fades out and deactivates itself, 5 seconds in all.
void StageProgress::Show(int currentStage, int maxStage, bool skipAnimation) {
  if (label) label->SetText(Translate::Get("UI/Stage") + " " + std::to_string(currentStage) + "/" + std::to_string(maxStage));
  seq.Kill();
  gameObject()->SetActive(true);
  const int icons = static_cast<int>(progressIcons.size());
  if (skipAnimation) {
    for (int i = 0; i < currentStage && i < icons; ++i) {
      GamePlayProgressIcon* icon = progressIcons[i].get();
      if (!icon) continue;
      if (i > 0) icon->SetLeftLineVisible(true);
      icon->MakeIconVisible(true);
      // Has to follow MakeIconVisible, which shows chest element 1; this puts the current stage's
      // chest back to element 0.
      icon->SetChestIconVisible(i < currentStage - 1);
      icon->SetCurrentChestIcon(i == currentStage - 1);
    }
    return;
  }
  // The callbacks run later, so they test this reference before touching the strip.
  Engine::Ref<StageProgress> self(this);
  seq = Engine::Sequence::Create();
  if (canvasGP) seq.Append(Engine::UITween::Fade(canvasGP.get(), 1.0f, FadeInTime).SetEase(Engine::Ease::EaseOutCirc));
  seq.AppendInterval(OnScreenWait);
  if (canvasGP) seq.Append(Engine::UITween::Fade(canvasGP.get(), 0.0f, FadeOutTime).SetEase(Engine::Ease::EaseOutCirc));
  seq.AppendCallback([self] {
    if (self) self->gameObject()->SetActive(false);
  });
  if (icons > 0)
    seq.InsertCallback(0.5f, [self, currentStage, icons] {
      if (!self) return;
      // Gives null outside the list, so a stage number with no icon zooms nothing.
      auto icon = [&](int i) { return i >= 0 && i < icons ? self->progressIcons[i].get() : nullptr; };
      if (currentStage > 1) {
        if (auto* out = icon(currentStage - 2)) out->ZoomOutIcon(false);
        if (auto* in = icon(currentStage - 1)) in->ZoomInIcon(false);
        // Moves the root left until the current icon's centre reaches its origin: stage 3 at width
        // 120 gives 60 - 360 = -300.
        if (self->progressIconRoot)
          Engine::Tween::AnchorPosX(self->progressIconRoot.get(),
                                    self->iconWidth * 0.5f - self->iconWidth * currentStage, 0.5f);
      } else if (auto* first = icon(0)) {
        first->ZoomInIcon(false);
      }
    });
  seq.SetTarget(gameObject());
}

void StageProgress::ForceHide() {
  seq.Kill();
  gameObject()->SetActive(false);
}

// Fills the right line of the icon at this index over one second, then switches that icon to chest
// element 1. An index outside the list is ignored.
void StageProgress::MoveNext(int currentStage) {
  if (currentStage < 0 || currentStage >= static_cast<int>(progressIcons.size())) return;
  GamePlayProgressIcon* icon = progressIcons[currentStage].get();
  if (!icon) return;
  Engine::Ref<GamePlayProgressIcon> ref(icon);
  auto done = [ref] {
    if (ref) ref->SetChestIconVisible(true);
  };
  if (Engine::Image* line = icon->rightLineImage.get()) {
    line->SetFillAmount(0);
    Engine::UITween::FillAmount(line, 1.0f, 1.0f).SetTarget(line).OnComplete(done);
  } else {
    // Without a line to fill, the chest still changes after the same second.
    Engine::Tween::DelayedCall(1.0f, done, false);
  }
}

// Acts in wave mode only. Index 2 of 5 icons writes "3/5", lights icon 2 and fills the line from
// icon 1. The first wave has no line before it, so its own chest is switched at once.
void StageProgress::OnWaveStart(int waveIndex) {
  const int n = static_cast<int>(progressIcons.size());
  if (!singleStageWaveMode || waveIndex < 0 || waveIndex >= n) return;
  if (label) label->SetText(Translate::Get("UI/Wave") + " " + std::to_string(waveIndex + 1) + "/" + std::to_string(n));
  if (auto* icon = progressIcons[waveIndex].get()) icon->MakeIconVisible(true);
  if (waveIndex == 0) {
    if (auto* icon = progressIcons[0].get()) icon->SetChestIconVisible(true);
  } else {
    MoveNext(waveIndex - 1);
  }
}

// Matches by address, so an equal copy of a wave is not found. On failure index keeps its value.
bool StageProgress::TryGetWaveIndex(const Data::WaveData* waveData, int& index) const {
  auto it = waveIndexDict.find(waveData);
  if (it == waveIndexDict.end()) return false;
  index = it->second;
  return true;
}

// ------------------------------------------------------------------ wave counter

void WaveProgress::Setup() {
  if (waveCompletenessText) waveCompletenessText->SetText("0%");
}

// Rounds to whole percent: 7 of 20 gives "(35%)". A zero on either side gives a plain "0%", which
// also avoids dividing by zero.
void WaveProgress::UpdateProgress(int current, int max) {
  currentCount = current;
  maxCount = max;
  if (waveCompletenessText) {
    if (current == 0 || max == 0)
      waveCompletenessText->SetText("0%");
    else
      waveCompletenessText->SetText(
          "(" + std::to_string(std::lround(static_cast<double>(current) / max * 100.0)) + "%)");
  }
  // The new text can differ in width, so the layout is rebuilt at once.
  if (root) Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(root.get());
}

void WaveProgress::UpdateWaveText(int wave, int waves) {
  currentWave = wave;
  maxWave = waves;
  if (waveText2) waveText2->SetText(std::to_string(wave) + "/" + std::to_string(waves));
  if (root) Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(root.get());
}

}  // namespace Game
