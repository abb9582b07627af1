#pragma once
#include <string_view>
#include <vector>

// The game's named resource identifiers. ResourceIdentifier (GeneralModule/ResourceInfo) expands
// this list into its static constants, so code reads ResourceIdentifier::GamePlaySystem.
#define KORVANE_RESOURCE_IDENTIFIERS(X) \
  X(NONE, 0) \
  X(Character, 1) \
  X(GamePlaySystem, 2) \
  X(EnemyDummy, 4) \
  X(TargetMark, 6) \
  X(TargetPie, 7) \
  X(MapNavigatePie, 8) \
  X(BattlePortal, 9) \
  X(Bullet_1, 101) \
  X(Explosion, 102) \
  X(Bullet_Homing, 103) \
  X(SkillControlButton, 9002) \
  X(EnemyStatusPanel, 9003) \
  X(GamePlayProgressIcon, 9004) \
  X(CharacterIcon, 10000) \
  X(ItemIcon, 10001) \
  X(SwitchCharacterButton, 10002) \
  X(SelectableItemIcon, 10003) \
  X(ProductDataCell, 10004) \
  X(StarUnit, 10005) \
  X(StarPanel, 10006) \
  X(IconButton, 10007) \
  X(AdOrStoneButton, 10008) \
  X(LargeView_Dummy, 10009) \
  X(MonthlyPassProductCell, 10010) \
  X(BundleProductCell, 10011) \
  X(ItemListCell, 10012) \
  X(ItemListCell_Dynamic, 10013) \
  X(ItemSourceUnit, 10014) \
  X(ExchangeProductCell, 10015) \
  X(ExchangeEventTab, 10016) \
  X(ForeverPassProductCell, 10017) \
  X(ItemAmountSlider, 10050) \
  X(ScrollableTextField, 10051) \
  X(DialogCheckBox, 10052) \
  X(DialogContent, 10053) \
  X(PickAbilityIcon, 10100) \
  X(PickAbilityUnit, 10101) \
  X(AbilityDisplayIcon, 10200) \
  X(AbilityDisplayIconDetail, 10201) \
  X(StageCatalogUnit_Folder, 11000) \
  X(StageCatalogUnit, 11001) \
  X(StageCatalogUnit_Root_L, 11002) \
  X(StageCatalogUnit_Root_R, 11003) \
  X(GiftBoxUnit, 11011) \
  X(MissionTaskUnit, 11021) \
  X(ScoreRewardIcon, 11022) \
  X(HomeRewardIcon, 11023) \
  X(MissionPassRewardUnit, 11031) \
  X(CharacterViewUnit, 11041) \
  X(CharacterSkillPanelUnit, 11042) \
  X(BreakLimitInfoUnit, 11043) \
  X(CharacterAbilityPanelUnit, 11044) \
  X(UpgradeResourceUnit, 11051) \
  X(GachaPoolUnit, 11061) \
  X(ScrollRectBannerUnit, 11062) \
  X(GachaPoolHighlightUnit, 11063) \
  X(RatingRequirementUnit, 12000) \
  X(LoginEventItemUnit, 13000) \
  X(MonthlyPassRewardUnit, 13001) \
  X(SelectableInventoryEquipIcon, 20001) \
  X(SubAttributeDescriptionCell, 20002) \
  X(BuffDetailDescriptionCell, 20003) \
  X(SelectableInventoryEquipIcon_Awake, 20004) \
  X(ItemIcon_Korvane, 20005) \
  X(ItemIcon_BundleReward, 20006) \
  X(ProductDataCell_Currency, 20007)

namespace RavikCommon {
class ResourceInfoAttribute;
}

namespace Game::ResourceID {

// One (id, path) declaration of a template component class, by the class's short name.
struct Declaration {
  std::string_view className;
  int id;
  std::string_view path;
};

// Every declaration of the game's template classes, in declaration order per class. Ids
// without a template (1, 4, 101, 102, 103, 11051) have none; 10001 and 20005 share a path.
const std::vector<Declaration>& Declarations();

// The declarations of one class, in order (empty for a class that declares none).
std::vector<RavikCommon::ResourceInfoAttribute> DeclaredInfos(std::string_view className);

}  // namespace Game::ResourceID

// In a template component class of the game: declares its (id, path) pairs from the list above.
//   class ItemIcon : public Engine::Component { public: GAME_RESOURCE_INFO(ItemIcon) ... };
#define GAME_RESOURCE_INFO(Class) RESOURCE_INFO_LIST(Class, ::Game::ResourceID::DeclaredInfos(#Class))
