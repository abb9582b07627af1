/*
 * Declares a character card pop-up that shows a character without changing it. The caller passes
 * its data to Setup, which fills the widget references through SetupCharacterInfo; Show then
 * animates the panel and CloseView ends it.
 */
#pragma once
#include <any>
#include <memory>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/Text.h"

namespace Data {
class CharacterData;
}

namespace Game {

// A character offered somewhere, without upgrades (view 32): icon, name, level-1 ATK and HP,
// base abilities.
class CharacterDetailInfoOnly_View_Korvane : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<CharacterDetailInfoOnly_View_Korvane, RavikCommon::View>;
  struct Param {
    std::shared_ptr<Data::CharacterData> characterData;
    // Setup overwrites this from characterData when that is set, so a caller needs to fill in only
    // characterData.
    Data::CharacterSettingDataPtr characterSettingData;
  };
  Engine::Ref<Engine::Image> blockBGImage;
  Engine::Ref<RavikCommon::ButtonEx> blockButton, closeButton;
  Engine::Ref<Engine::RectTransform> panelRoot;
  // Disabled by Show until the panel has finished scaling in.
  std::vector<Engine::Ref<Engine::ScrollRect>> scrollRects;
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  Engine::Ref<Engine::Text> characterNameLabel;
  Engine::Ref<RavikCommon::ButtonEx> confirmButton;
  Engine::Ref<Engine::Text> statHPLabel, statATKLabel;
  Engine::Ref<Engine::RectTransform> abilityIconRoot;
  template <class V>
  void VisitFields(V& v) {
    // The base class fields go first; a new widget reference must be added here too, or the
    // visitor will not see it.
    View::VisitFields(v);
    v("blockBGImage", blockBGImage);
    v("blockButton", blockButton);
    v("closeButton", closeButton);
    v("panelRoot", panelRoot);
    v("scrollRects", scrollRects);
    v("itemIcon", itemIcon);
    v("characterNameLabel", characterNameLabel);
    v("confirmButton", confirmButton);
    v("statHPLabel", statHPLabel);
    v("statATKLabel", statATKLabel);
    v("abilityIconRoot", abilityIconRoot);
  }
  Param param;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void SetupCharacterInfo();
  void CloseView();
};

}  // namespace Game
