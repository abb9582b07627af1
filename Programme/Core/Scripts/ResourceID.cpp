/*
 * Ties each template class's short name to numeric ids and resource paths through one constant
 * table, and answers lookups by class name from it. GAME_RESOURCE_INFO turns a class's name into
 * text and passes it to DeclaredInfos, which filters the table owned by Declarations and builds
 * fresh attributes from the matching rows. The ids are written out again in
 * KORVANE_RESOURCE_IDENTIFIERS, and nothing here compares the two lists, so a renumbered id has to
 * change in both.
 */
#include "Programme/Core/Scripts/ResourceID.h"

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"

namespace Game::ResourceID {

// The table is built on the first call and lives until the program ends, so the returned reference
// can be kept. Its string views point at literals, which need no owner; a row made from a
// temporary string would dangle.
const std::vector<Declaration>& Declarations() {
  // The first column is the text given to GAME_RESOURCE_INFO, which may differ from the
  // identifier's name: id 10013 is ItemListCell_Dynamic in the header but belongs to class
  // ItemListCell here. An id is not a unique key either, since 10010 appears under two class
  // names. Rows of one class keep their relative order in the result, so moving them changes what
  // callers get first.
  static const std::vector<Declaration> list = {
      {"GamePlaySystem_Project", 2, "GamePlay/GamePlaySystem"},
      {"TargetMark", 6, "GamePlay/TargetMark"},
      {"TargetPie", 7, "GamePlay/TargetPie"},
      {"MapNavigatePie", 8, "GamePlay/MapNavigatePie"},
      {"BattlePortal", 9, "GamePlay/BattlePortal"},
      {"SkillControlButton", 9002, "UI/SkillControlButton_New"},
      {"EnemyStatusPanel", 9003, "UI/EnemyStatusPanel"},
      {"GamePlayProgressIcon", 9004, "UI/GamePlayProgressIcon"},
      {"CharacterIcon", 10000, "UI/CharacterIcon"},
      {"ItemIcon", 10001, "UI/ItemIcon"},
      {"SwitchCharacterButton", 10002, "UI/SwitchCharacterButton"},
      {"SelectableItemIcon", 10003, "UI/SelectableItemIcon"},
      {"ProductDataCell", 10004, "UI/ProductDataCell"},
      {"StarUnit", 10005, "UI/StarUnit"},
      {"StarPanel", 10006, "UI/StarPanel"},
      {"IconButton", 10007, "UI/IconButton"},
      {"AdOrStoneButton", 10008, "UI/AdOrStoneButton"},
      {"LargeView", 10009, "UI/LargeView_Dummy"},
      {"MonthlyPassProductCell", 10010, "UI/MonthlyPassProductCell"},
      {"MonthlyPassProductCell_Korvane", 10010, "UI/MonthlyPassProductCell"},
      {"BundleProductCell", 10011, "UI/Shop/ShopBundleBase"},
      {"ItemListCell", 10012, "UI/ItemListCell"},
      {"ItemListCell", 10013, "UI/ItemListCell_Dynamic"},
      {"ItemSourceUnit", 10014, "UI/ItemSourceUnit"},
      {"ExchangeProductCell", 10015, "UI/ExchangeProductCell"},
      {"ExchangeEventTab", 10016, "UI/ExchangeEventTab"},
      {"ForeverPassProductCell", 10017, "UI/Shop/ShopBundleBase_ForeverPass_WithCode"},
      {"ItemAmountSlider", 10050, "ItemAmountSlider"},
      {"ScrollableTextField", 10051, "UI/ScrollableTextField"},
      {"DialogCheckBox", 10052, "DialogCheckBox"},
      {"DialogContent", 10053, "DialogContent"},
      {"PickAbilityIcon", 10100, "UI/PickAbility/PickAbilityIcon"},
      {"PickAbilityUnit", 10101, "UI/PickAbility/PickAbilityUnit"},
      {"AbilityDisplayIcon", 10200, "UI/AbilityDisplayIcon"},
      {"AbilityDisplayIconDetail", 10201, "UI/AbilityDisplayIconDetail"},
      {"StageCatalogUnit_Folder", 11000, "UI/StageCatalog/StageCatalogUnit_Folder"},
      {"StageCatalogUnit", 11001, "UI/StageCatalog/StageCatalogUnit"},
      {"StageCatalogUnit_Root", 11002, "UI/StageCatalog/StageCatalogUnit_Root_L"},
      {"StageCatalogUnit_Root", 11003, "UI/StageCatalog/StageCatalogUnit_Root_R"},
      {"GiftBoxUnit", 11011, "UI/GiftBox/GiftBoxUnit"},
      {"MissionTaskUnit", 11021, "UI/Mission/MissionTaskUnit"},
      {"ScoreRewardIcon", 11022, "UI/Mission/ScoreRewardIcon"},
      {"HomeRewardIcon", 11023, "UI/Mission/HomeRewardIcon"},
      {"MissionPassRewardUnit", 11031, "UI/MissionPass/MissionPassRewardUnit"},
      {"CharacterViewUnit", 11041, "UI/CharacterViewUnit"},
      {"CharacterSkillPanelUnit", 11042, "UI/CharacterSkillPanelUnit"},
      {"BreakLimitInfoUnit", 11043, "UI/BreakLimitInfoUnit"},
      {"CharacterAbilityPanelUnit", 11044, "UI/CharacterAbilityPanelUnit"},
      {"GachaPoolUnit", 11061, "UI/GachaPoolUnit"},
      {"ScrollRectBannerUnit", 11062, "UI/ScrollRectBannerUnit"},
      {"GachaPoolHighlightUnit", 11063, "UI/GachaPoolHighlightUnit"},
      {"RatingRequirementUnit", 12000, "UI/GamePlayVictory/RatingRequirementUnit"},
      {"LoginEventItemUnit", 13000, "UI/LoginEventItemUnit"},
      {"MonthlyPassRewardUnit", 13001, "UI/MonthlyPass/MonthlyPassRewardUnit"},
      {"SelectableInventoryEquipIcon", 20001, "UI/KorvaneProject/ItemCard_Equip_Inventory"},
      {"SubAttributeDescriptionCell", 20002, "UI/KorvaneProject/SubAttributeDescription"},
      {"BuffDetailDescriptionCell", 20003, "UI/KorvaneProject/BuffDetailDescriptionCell"},
      {"SelectableInventoryEquipIcon_Awake", 20004, "UI/KorvaneProject/ItemCard_Equip_Inventory_Awake"},
      {"ItemIcon_Korvane", 20005, "UI/ItemIcon"},
      {"ItemIcon_BundleReward", 20006, "UI/Shop/ShopRewardItemCard"},
      {"CurrencyProductCell", 20007, "UI/Shop/ShopItem_Gems"},
      {"AudioResources", 90001, "Audio/SFX/OnClick"},
      {"AudioResources", 90002, "Audio/SFX/OnConfirm"},
      {"AudioResources", 90003, "Audio/SFX/OnCancel"},
  };
  return list;
}

// Compares whole names, case included: "StageCatalogUnit_Root" yields 11002 and then 11003, while
// "StageCatalogUnit" yields 11001 alone. A misspelled name gives an empty list and no error.
std::vector<RavikCommon::ResourceInfoAttribute> DeclaredInfos(std::string_view className) {
  std::vector<RavikCommon::ResourceInfoAttribute> out;
  // The scan runs through the whole table, so rows of one class need not be neighbours. The path
  // is converted explicitly because a string_view does not turn into a std::string by itself.
  for (const Declaration& d : Declarations())
    if (d.className == className) out.emplace_back(d.id, std::string(d.path));
  return out;
}

}  // namespace Game::ResourceID
