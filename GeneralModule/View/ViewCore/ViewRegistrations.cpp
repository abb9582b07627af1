/*
 * Holds the fixed list of screens and turns it, on the first call, into the vector that later
 * calls share. Rows stand in ascending id order and no id repeats, but class names and paths may:
 * LoginEvent_View serves ids 70 and 71, and ids 72 and 73 share the path MonthlyPassReward_View.
 * The id is therefore the only column that picks out a single row.
 */
#include "GeneralModule/View/ViewCore/ViewIdentifier.h"

namespace RavikCommon {

const std::vector<ViewRegistration>& ViewRegistrations() {
  // The lambda runs once, when control first gets here, and C++ makes other threads wait until it
  // is done. Building on demand also lets static initialisers elsewhere call this without
  // depending on initialisation order.
  static const std::vector<ViewRegistration> table = [] {
    // Plain views, ints and pointers keep the rows constexpr; ViewInfoAttribute owns a std::string
    // and has no constexpr constructor.
    struct Row {
      std::string_view cls;
      int id;
      const char* path;
    };
    // Neither name nor path can be worked out from the other: Shop_View uses the path
    // Shop_View_Older, while Shop_View_Korvane uses Shop_View. Nothing below checks for
    // duplicates, so a repeated id would simply produce two entries. An id constant does not imply
    // a row either: 97 has none, so a search by id must cope with finding nothing.
    static constexpr Row rows[] = {
        {"Landing_View", 1, "Landing_View"},
        {"Home_View", 2, "Home_View"},
        {"Inventory_View", 3, "Inventory_View"},
        {"Equip_View", 4, "Equip_View"},
        {"Register_View", 11, "Register_View"},
        {"BindEmail_View", 12, "BindEmail_View"},
        {"LoginEmail_View", 13, "LoginEmail_View"},
        {"GiftBox_View", 14, "GiftBox_View"},
        {"MissionPanel_View", 15, "MissionPanel_View"},
        {"MissionPassPanel_View", 16, "MissionPassPanel_View"},
        {"Character_View", 17, "Character_View"},
        {"CharacterLevelUp_View", 18, "CharacterLevelUp_View"},
        {"Character_View", 20, "Character_PopupView"},
        {"StageCatalog_View", 21, "StageCatalog_View"},
        {"StartGamePlay_View", 22, "StartGamePlay_View"},
        {"EquipmentDetail_View_Korvane", 30, "EquipmentDetail_View_Korvane"},
        {"EquipmentAwake_View_Korvane", 31, "EquipmentAwake_View_Korvane"},
        {"CharacterDetailInfoOnly_View_Korvane", 32, "CharacterDetailInfoOnly_View_Korvane"},
        {"EquipmentLevelUp_View", 33, "EquipmentLevelUp_View"},
        {"GetItemResult_View", 40, "GetItemResult_View"},
        {"ItemInfo_View", 41, "ItemInfo_View"},
        {"ItemBundleContent_View", 42, "ItemBundleContent_View"},
        {"Shop_View", 50, "Shop_View_Older"},
        {"ProductDetail_View", 51, "ProductDetail_View"},
        {"LoginEvent_View", 70, "LoginEvent_View"},
        {"LoginEvent_View", 71, "NewbieLoginEvent_View"},
        {"MonthlyPassReward_View", 72, "MonthlyPassReward_View"},
        {"ForeverPassReward_View", 73, "MonthlyPassReward_View"},
        {"HomeSetting_View", 80, "HomeSetting_View"},
        {"DeleteAccountConfirm_View", 81, "DeleteAccountConfirm_View"},
        {"GachaPool_View", 98, "GachaPool_View"},
        {"Gacha_View", 99, "Gacha_View"},
        {"PlayerInfo_View", 101, "PlayerInfo_View"},
        {"NavigationBar_View", 102, "NavigationBar_View"},
        {"QuickMessage_View", 201, "QuickMessage_View"},
        {"PlayerRankUp_View", 202, "PlayerRankUp_View"},
        {"GachaControl_View", 203, "GachaControl_View"},
        {"GachaSummary_View", 204, "GachaSummary_View"},
        {"Narrative_View", 205, "Narrative_View"},
        {"DLC_View", 206, "DLC_View"},
        {"UpgradeSuccess_View", 207, "UpgradeSuccess_View"},
        {"CharacterSkillDetail_View", 208, "CharacterSkillDetail_View"},
        {"CharacterFullImage_View", 209, "CharacterFullImage_View"},
        {"BreakLimitSelectItem_View", 210, "BreakLimitSelectItem_View"},
        {"AskForRating_View", 211, "AskForRating_View"},
        {"ThankYouMessage_View", 212, "ThankYouMessage_View"},
        {"EventStoryline_View", 213, "EventStoryline_View"},
        {"BreakLimitCharacterConfirm_View", 214, "BreakLimitCharacterConfirm_View"},
        {"TeamSkillTree_View", 215, "TeamSkillTree_View"},
        {"SelectRedeemItem_View", 216, "SelectRedeemItem_View"},
        {"AwakeSelectItem_View", 220, "AwakeSelectItem_View"},
        {"EquipmentDetailInfoOnly_View_Korvane", 221, "EquipmentDetailInfoOnly_View_Korvane"},
        {"ConsumeEquipmentRefundConfirm_View", 222, "ConsumeEquipmentRefundConfirm_View"},
        {"AwakeSuccess_View", 223, "AwakeSuccess_View"},
        {"EquippedConfirm_View", 224, "EquippedConfirm_View"},
        {"EquipViewBuffDetail_View", 225, "EquipViewBuffDetail_View"},
        {"PopUp_View_ForeverPassInfo", 226, "PopUp_View_ForeverPassInfo"},
        {"PassRewardDailyPopUp_View", 227, "PassRewardDailyPopUp_View"},
        {"GamePlay_View", 1001, "GamePlay_View"},
        {"SkillSetup_View", 1002, "SkillSetup_View"},
        {"BuffDebug_View", 1003, "BuffDebug_View"},
        {"PickAbility_View", 1004, "PickAbility_View"},
        {"GamePlayPause_View", 1005, "GamePlayPause_View"},
        {"GameVictory_View", 1006, "GameVictory_View"},
        {"GameDefeat_View", 1007, "GameDefeat_View"},
        {"TutorialVideo_View", 1009, "TutorialVideo_View"},
        {"GamePlayScoreResult_View", 1010, "GamePlayScoreResult_View"},
        {"TestBuildGameEnd_View", 1011, "TestBuildGameEnd_View"},
        {"GameDefeatRevive_View", 1012, "GameDefeatRevive_View"},
        {"ScreenCover_View", 10001, "ScreenCover_View"},
        {"Shop_View_Korvane", 10002, "Shop_View"},
        {"LuckyDrawController", 10003, "LuckyDraw_View"},
        {"AchievementPanel_View", 10012, "AchievementPanel_View"},
    };
    std::vector<ViewRegistration> out;
    // The class name still points at the literal, which lives as long as the program, while the
    // path is copied into a std::string. The row for id 50 becomes className Shop_View with info
    // that prints as "50: Shop_View_Older". Row order is kept.
    for (const Row& r : rows) out.push_back({r.cls, ViewInfoAttribute(r.id, r.path)});
    return out;
  }();
  // The vector is const and never grows after this, so pointers to its entries stay valid until
  // static objects are destroyed at exit.
  return table;
}

}  // namespace RavikCommon
