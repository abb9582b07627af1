#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/CharacterPreview.h"
#include "Programme/ViewController/Character/Character_View.h"
#include "Programme/ViewController/Equipment/Equip_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureRegistry.h"
#include "tests/ui/items/ItemsFixture.h"

using namespace Game;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

namespace {

class CharacterPreviewTest : public Korvane::Testing::SampleAccountTest {
 protected:
  void SetUp() override {
    SampleAccountTest::SetUp();
    auto set = std::make_shared<TeamSetData>();
    set->SetSlotID("0");
    set->memberDict["0"] = "11_1001";
    RuntimeData::UserData()->teamSetDict["0"] = set;
  }
  Character_View* Open() {
    auto* v = dynamic_cast<Character_View*>(ViewController::ShowPopupView(ViewIdentifier::Character_View, Character_View::Param{}, false));
    EXPECT_TRUE(v);
    Frames(1);
    return v;
  }
  void Close() {
    ViewController::CloseAllPopUpView();
    Wait(0.6f);
    Frames(2);
  }
  static std::vector<std::string> ModelNames(const Character_View& v) {
    std::vector<std::string> out;
    if (!v.view3dRoot) return out;
    for (int i = 0; i < v.view3dRoot->childCount(); ++i) out.push_back(v.view3dRoot->GetChild(i)->gameObject()->name());
    return out;
  }
  // Cameras that draw into a texture, anywhere in the world.
  static int TargetCameras() {
    int n = 0;
    for (Engine::Camera* c : Engine::Camera::allCameras()) n += c->targetTexture ? 1 : 0;
    return n;
  }
};

// The selected character's model stands on the preview stage, on the preview layer, far from
// the scene, seen only by the preview camera whose texture the raw image shows; selecting an
// owned, then a locked character swaps the model for theirs and leaves one model.
TEST_F(CharacterPreviewTest, TheSelectedCharactersModelIsDrawnIntoTheRawImageAndSwapsOnSelection) {
  auto* v = Open();
  ASSERT_TRUE(v && v->preview && v->view3dRoot);
  CharacterPreview& preview = *v->preview;
  ASSERT_TRUE(preview.texture() && preview.camera());
  EXPECT_EQ(preview.rawImage->texture, preview.texture()->name);
  EXPECT_EQ(preview.camera()->targetTexture, preview.texture());
  EXPECT_EQ(preview.camera()->cullingMask, 1 << CharacterPreview::kPreviewLayer);
  EXPECT_EQ(preview.camera()->clearFlags, Engine::CameraClearFlags::SolidColor);
  // The texture has the raw image's size (the template's 520 x 760 panel less its 8-unit frame).
  EXPECT_EQ(preview.texture()->width, 512);
  EXPECT_EQ(preview.texture()->height, 752);
  EXPECT_FLOAT_EQ(preview.camera()->aspect(), 512.0f / 752.0f);
  const int handle = Engine::TextureRegistry::Find(preview.texture()->name);
  ASSERT_GT(handle, 0);
  EXPECT_TRUE(Engine::TextureRegistry::Get(handle)->renderTarget);

  struct Step {
    const char* what;
    std::string cell;  // key in the roster
    std::string model;
  } steps[] = {
      {"the lead on opening", "", "KaedePreview"},
      {"an owned character tapped", "11_1002", "RowanPreview"},
      {"a locked character tapped", "1011", "HuskPreview"},
      {"another locked one", "1021", "WardenPreview"},
      {"back to the lead", "11_1001", "KaedePreview"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (!s.cell.empty()) {
      ASSERT_TRUE(v->characterIconDict.count(s.cell));
      v->characterIconDict.at(s.cell)->button->InvokeClick();
      Wait(0.5f);
    }
    EXPECT_EQ(ModelNames(*v), std::vector<std::string>{s.model});
    Engine::GameObject* model = preview.model();
    ASSERT_TRUE(model);
    EXPECT_LT(model->transform()->position().y, -9000.0f) << "far below any scene";
    const auto renderers = model->GetComponentsInChildren<Engine::MeshRenderer>();
    ASSERT_GE(renderers.size(), 10u);
    std::vector<Engine::Renderer*> seen;
    preview.camera()->VisibleRenderers(seen);
    for (Engine::MeshRenderer* r : renderers) {
      EXPECT_EQ(r->gameObject()->layer(), CharacterPreview::kPreviewLayer) << r->gameObject()->name();
      EXPECT_TRUE(std::find(seen.begin(), seen.end(), r) != seen.end()) << r->gameObject()->name() << " out of frame";
    }
    // No other camera of the screen's world sees the stage.
    for (Engine::Camera* c : Engine::Camera::allCameras())
      if (c != preview.camera())
        for (Engine::MeshRenderer* r : renderers) {
          std::vector<Engine::Renderer*> other;
          c->VisibleRenderers(other);
          EXPECT_TRUE(std::find(other.begin(), other.end(), r) == other.end()) << c->name();
        }
  }
}

// The model's animator plays its idle state, whose clip loops: past the clip's length the state
// is still the idle one and its time runs on past 1.
TEST_F(CharacterPreviewTest, ThePreviewClipLoopsOnTheModelsAnimator) {
  auto* v = Open();
  ASSERT_TRUE(v && v->preview && v->preview->model());
  auto* animator = v->preview->model()->GetComponentInChildren<Engine::Animator>();
  ASSERT_TRUE(animator);
  auto info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName(CharacterPreview::kPreviewState));
  EXPECT_TRUE(info.loop);
  ASSERT_GT(info.length, 0.0f);
  Wait(info.length * 1.5f);
  info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName(CharacterPreview::kPreviewState));
  EXPECT_GT(info.normalizedTime, 1.2f);
  Wait(info.length * 1.0f);
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.2f);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(CharacterPreview::kPreviewState));
}

// Leaving the screen takes the model, the stage's camera and the render texture with it, and
// opening and closing it again and again leaves nothing behind.
TEST_F(CharacterPreviewTest, ClosingReleasesModelCameraAndTextureOverManyCycles) {
  const int liveBefore = Engine::RenderTexture::liveCount();
  const int targetsBefore = Engine::TextureRegistry::renderTargetCount();
  const int camerasBefore = TargetCameras();
  int entriesAfterFirst = -1;
  for (int cycle = 0; cycle < 6; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    auto* v = Open();
    ASSERT_TRUE(v && v->preview && v->preview->model());
    Engine::Ref<Engine::GameObject> model(v->preview->model());
    Engine::Ref<Engine::Camera> camera(v->preview->camera());
    v->characterIconDict.at("11_1002")->button->InvokeClick();
    Wait(0.5f);
    EXPECT_FALSE(model) << "the swapped-out model is gone";
    EXPECT_EQ(Engine::RenderTexture::liveCount(), liveBefore + 1);
    EXPECT_EQ(Engine::TextureRegistry::renderTargetCount(), targetsBefore + 1);
    EXPECT_EQ(TargetCameras(), camerasBefore + 1);
    model = Engine::Ref<Engine::GameObject>(v->preview->model());
    Close();
    EXPECT_FALSE(model);
    EXPECT_FALSE(camera);
    EXPECT_EQ(Engine::RenderTexture::liveCount(), liveBefore);
    EXPECT_EQ(Engine::TextureRegistry::renderTargetCount(), targetsBefore);
    EXPECT_EQ(TargetCameras(), camerasBefore);
    if (cycle == 0) entriesAfterFirst = Engine::TextureRegistry::count();
    EXPECT_EQ(Engine::TextureRegistry::count(), entriesAfterFirst) << "texture names are reused";
  }
}

// A character whose preview address holds no template: the preview stays empty with an error
// and the rest of the screen works.
TEST_F(CharacterPreviewTest, AMissingPreviewTemplateLeavesThePreviewEmpty) {
  auto kaede = std::dynamic_pointer_cast<Data::CharacterServerData>(Owned("11_1001"));
  ASSERT_TRUE(kaede && kaede->GetSettingData());
  auto resource = kaede->GetSettingData()->ResourceData();
  ASSERT_TRUE(resource);
  const std::string kept = resource->preview3dPath;
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {{"an address nobody ships", "Preview/Character/Nobody"},
               {"an empty path", ""},
               {"a path outside the content", "../Preview/Character/Kaede"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resource->preview3dPath = c.path;
    Engine::LogCapture log;
    auto* v = Open();
    ASSERT_TRUE(v && v->preview);
    EXPECT_TRUE(ModelNames(*v).empty());
    EXPECT_TRUE(log.Contains("Character_View: "));
    EXPECT_GE(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_EQ(v->characterLevelLabel->text(), "Lv. " + std::to_string(kaede->Level()) + "/" + std::to_string(kaede->MaxLevelClamped()));
    // Rowan's preview is still found.
    v->characterIconDict.at("11_1002")->button->InvokeClick();
    Wait(0.5f);
    EXPECT_EQ(ModelNames(*v), std::vector<std::string>{"RowanPreview"});
    Close();
  }
  resource->preview3dPath = kept;
}

// The equipment page shows the selected character's model the same way: the lead by default,
// the given character otherwise; none for a character not owned (an error, the page works);
// leaving the page lets its texture go.
TEST_F(CharacterPreviewTest, TheEquipmentPageShowsTheSelectedCharactersModel) {
  const int liveBefore = Engine::RenderTexture::liveCount();
  struct Case {
    const char* what;
    std::string selected;
    std::vector<std::string> models;
  } cases[] = {{"the lead of team 0", "", {"KaedePreview"}},
               {"a chosen character", "11_1002", {"RowanPreview"}},
               {"a character not owned", "11_1011", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::LogCapture log;
    Equip_View::Param p;
    p.selectedCharacterID = c.selected;
    ViewController::Show(ViewIdentifier::Equip_View, p, true, false);
    Frames(2);
    auto* v = ViewController::GetCurrentView<Equip_View>();
    ASSERT_TRUE(v && v->preview && v->view3dRoot);
    std::vector<std::string> models;
    for (int i = 0; i < v->view3dRoot->childCount(); ++i) models.push_back(v->view3dRoot->GetChild(i)->gameObject()->name());
    EXPECT_EQ(models, c.models);
    EXPECT_EQ(log.Contains("Equip_View: no character"), c.models.empty());
    EXPECT_EQ(v->preview->rawImage->texture, v->preview->texture()->name);
    EXPECT_EQ(Engine::RenderTexture::liveCount(), liveBefore + 1);
    ViewController::ForceClearAllView();
    Frames(3);
    EXPECT_EQ(Engine::RenderTexture::liveCount(), liveBefore);
  }
}

}  // namespace
