/*
 * Fills a read-only character card from design data and animates it open. Setup takes either of
 * two parameter types, looks up the setting data and has SetupCharacterInfo write the icon, name,
 * stats and ability cells; both close buttons lead to CloseView. Show handles only the animation
 * and scrolling, so the content has to be in place by then.
 */
#include "Programme/ViewController/Character/CharacterDetailInfoOnly_View_Korvane.h"

#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/ViewController/Character/CharacterSkillViews.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/World.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

void CharacterDetailInfoOnly_View_Korvane::Setup(const std::any& obj) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing, so an unknown
  // payload leaves param as it was.
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  else if (const auto* card = std::any_cast<CharacterDetailInfoOnlyPopUpParam>(&obj)) param = Param{card->characterData, nullptr};
  if (param.characterData) {
    param.characterSettingData = param.characterData->GetSettingData();
    SetupCharacterInfo();
  }
  Engine::Ref<CharacterDetailInfoOnly_View_Korvane> self(this);
  auto close = [self] {
    if (self) self->CloseView();
  };
  if (blockButton) blockButton->Setup(close);
  if (closeButton) closeButton->Setup(close);
  // The ability cells were added just above; rebuilding now places them without waiting for the
  // next layout pass.
  if (abilityIconRoot) Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(abilityIconRoot.get());
}

void CharacterDetailInfoOnly_View_Korvane::SetupCharacterInfo() {
  const auto& design = param.characterData;
  if (!design) return;
  if (itemIcon) itemIcon->Setup(GameEnum::ItemType::Character, design->id, 1, 0);
  const std::string term = "Character/Name_" + std::to_string(design->id);
  std::string name;
  // A missing translation shows the term itself, such as Character/Name_7 for id 7.
  if (characterNameLabel) characterNameLabel->SetText(Translate::TryT(term, name) ? name : term);
  auto setting = RuntimeData::Setting();
  const auto status = design->GetLevelStatus_Simple(1, setting ? setting->characterGrowStatus_HP : 0.0f,
                                                    setting ? setting->characterGrowStatus_ATK : 0.0f,
                                                    setting ? setting->characterGrowStatus_DEF : 0.0f);
  if (statATKLabel) statATKLabel->SetText(std::to_string(status.ATK));
  if (statHPLabel) statHPLabel->SetText(std::to_string(status.HP));
  if (!abilityIconRoot) return;
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  for (const std::string& entry : design->baseAbilityList) {
    int id = 0;
    // stoi throws on text with no leading number or one too large for int; such an entry is
    // skipped and the rest of the list still gets its cells.
    try {
      id = std::stoi(entry);
    } catch (...) {
      continue;
    }
    auto* cell = CharacterAbilityPanelUnit::CreateInstance(abilityIconRoot.get());
    std::shared_ptr<Data::RuntimeAbilityData> row;
    if (cell && db && db->RuntimeAbilityDataDict().TryGetValue(id, row) && row) cell->Setup(*row);
  }
}

void CharacterDetailInfoOnly_View_Korvane::Show(std::function<void()> onComplete) {
  // Scrolling stays off while the panel scales, and the ScaleIn callback turns it back on.
  for (auto& s : scrollRects)
    if (s) s->SetEnabled(false);
  Engine::Ref<CharacterDetailInfoOnly_View_Korvane> self(this);
  if (panelRoot)
    RavikCommon::GameAnimation::ScaleIn(panelRoot.get(), [self] {
      if (!self) return;
      for (auto& s : self->scrollRects)
        if (s) s->SetEnabled(true);
    });
  if (blockBGImage) Engine::UITween::Fade(blockBGImage.get(), 0.7f, 0.2f);
  View::Show(std::move(onComplete));
}

void CharacterDetailInfoOnly_View_Korvane::CloseView() { RavikCommon::ViewController::ClosePopupView(viewIdentifier); }

}  // namespace Game
