/*
 * Declares the three widgets that show how far a battle has come: a single icon, the strip that
 * owns a row of them, and a separate wave counter. The strip creates and configures its icons in
 * Setup and later drives them through their visibility and zoom methods. All three change only
 * when their methods are called, and hold optional references that the code tests before use.
 */
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "combat/GamePlay/Data/StageData.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// One stage (or, in a single-stage run, one wave) of the progress strip.
class GamePlayProgressIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<GamePlayProgressIcon, Engine::Component>;
  // CreateInstace loads the icon by the ID of this entry.
  RESOURCE_INFO(GamePlayProgressIcon, {9004, "UI/GamePlayProgressIcon"})
  static constexpr const char* BossRoomColor = "#9B1A1A";
  Engine::Ref<Engine::Image> iconBG;
  // Both lines are resized with the circle; rightLineImage is the one that MoveNext fills.
  Engine::Ref<Engine::RectTransform> innerCircleRectTrans, leftLine, rightLine;
  Engine::Ref<Engine::Image> rightLineImage;
  // Decided in Setup and read again by MakeIconVisible to choose the background colour.
  bool isBossRoom = false;
  // In the first two lists one element shows at a time: stageIcon has 0 for plain, 1 for chest and
  // 2 for battlefield 100, chestIcon has 0 before and 1 after the stage is reached. The other two
  // lists are switched as whole groups.
  std::vector<Engine::Ref<Engine::GameObject>> stageIcon, chestIcon, normalChestObjs, epicChestObjs;
  Engine::Ref<Engine::GameObject> chestLight;
  // The sizes must stay below selfWidth, since the lines get half of the difference each.
  float iconMaxSize = 56, iconMinSize = 36, selfWidth = 120;
  float animDuration = 0.5f;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("iconBG", iconBG);
    v("innerCircleRectTrans", innerCircleRectTrans);
    v("leftLine", leftLine);
    v("rightLine", rightLine);
    v("rightLineImage", rightLineImage);
    v("stageIcon", stageIcon);
    v("chestIcon", chestIcon);
    v("normalChestObjs", normalChestObjs);
    v("epicChestObjs", epicChestObjs);
    v("chestLight", chestLight);
    v("iconMaxSize", iconMaxSize);
    v("iconMinSize", iconMinSize);
    v("selfWidth", selfWidth);
    v("animDuration", animDuration);
  }

  static GamePlayProgressIcon* CreateInstace(Engine::Transform* parent);
  void Setup(const Data::StageData& stage, bool showRight, int stageIndex);
  void MakeIconVisible(bool visible);
  void SetLeftLineVisible(bool visible);
  void SetChestIconVisible(bool visible);
  void SetCurrentChestIcon(bool isCurrentStage);
  void ZoomOutIcon(bool immediate);
  void ZoomInIcon(bool immediate);

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  void Zoom(float size, bool immediate, float alpha);
};

// The run's stage strip: one icon per stage, or per wave of a single-stage run, with a label.
class StageProgress : public Engine::Component {
 public:
  using Extends = Engine::Extends<StageProgress, Engine::Component>;
  // Seconds; together they make the 5 seconds an animated Show stays on screen.
  static constexpr float FadeInTime = 1.5f, OnScreenWait = 2.0f, FadeOutTime = 1.5f;
  Engine::Ref<Engine::CanvasGroup> canvasGP;
  Engine::Ref<Engine::Text> label;
  Engine::Ref<Engine::RectTransform> progressIconRoot;
  // Distance the strip scrolls per stage, so it should match the width the icons take up in the
  // row.
  float iconWidth = 120;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("canvasGP", canvasGP);
    v("label", label);
    v("progressIconRoot", progressIconRoot);
    v("iconWidth", iconWidth);
  }
  // In stage or wave order, with entries that could not be made left out.
  std::vector<Engine::Ref<GamePlayProgressIcon>> progressIcons;
  // The running Show animation; each new Show and ForceHide kills it first.
  Engine::Sequence seq;
  // Set once Setup has built wave icons; OnWaveStart does nothing without it.
  bool singleStageWaveMode = false;
  // Maps the address of a wave in the original stage to its position in progressIcons.
  std::map<const Data::WaveData*, int> waveIndexDict;

  void Setup(const std::vector<std::shared_ptr<const Data::StageData>>& stages);
  void Show();
  // currentStage counts from 1 here, whereas MoveNext counts from 0.
  void Show(int currentStage, int maxStage, bool skipAnimation);
  void ForceHide();
  void MoveNext(int currentStage);
  void OnWaveStart(int waveIndex);
  bool TryGetWaveIndex(const Data::WaveData* waveData, int& index) const;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  // The stand-alone stages of the wave icons (the icons read them at set-up only).
  std::vector<std::shared_ptr<Data::StageData>> waveStages_;
};

// The current spot's wave counter and the current wave's kills as a percentage.
class WaveProgress : public Engine::Component {
 public:
  using Extends = Engine::Extends<WaveProgress, Engine::Component>;
  Engine::Ref<Engine::Text> waveCompletenessText, waveText2;
  Engine::Ref<Engine::RectTransform> root;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("waveCompletenessText", waveCompletenessText);
    v("waveText2", waveText2);
    v("root", root);
  }
  // The values last passed to the two update methods.
  int currentCount = 0, maxCount = 0, currentWave = 0, maxWave = 0;

  void Setup();
  void UpdateProgress(int currentCount, int maxCount);
  void UpdateWaveText(int currentWave, int maxWave);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game
