/*
 * Defines the integer id that names a screen, the hash that lets it key unordered containers, and
 * the record that ties an id to a template path. Ids convert freely to and from int, so the named
 * constants, plain numbers and ViewIdentifier values can be mixed in calls and comparisons.
 * ViewRegistrations() supplies the records, each paired with a class name.
 */
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace RavikCommon {

// The id of a screen; converts from and to int.
struct ViewIdentifier {
  std::int32_t id = 0;
  constexpr ViewIdentifier() = default;
  constexpr ViewIdentifier(int v) : id(v) {}  // NOLINT: implicit, both ways
  // Comparisons and switch statements work through this conversion, as the struct defines no
  // operators of its own.
  constexpr operator int() const { return id; }
  std::string ToString() const { return std::to_string(id); }

  // Distinct from NONE: a default-constructed id is 0 and so equals NONE, not NULL_. The constants
  // are ints because a struct is still incomplete inside its own body and cannot hold constexpr
  // members of its own type.
  static constexpr int NULL_ = -1;  // the next-view id of a closed pop-up or static view
  static constexpr int NONE = 0;    // no page
  static constexpr int Landing_View = 1, Home_View = 2, Inventory_View = 3, Equip_View = 4;
  static constexpr int Register_View = 11, BindEmail_View = 12, LoginEmail_View = 13, GiftBox_View = 14;
  static constexpr int MissionPanel_View = 15, MissionPassPanel_View = 16, Character_View = 17;
  static constexpr int CharacterLevelUp_View = 18, Character_PopupView = 20, StageCatalog_View = 21;
  static constexpr int StartGamePlay_View = 22, EquipmentDetail_View_Korvane = 30, EquipmentAwake_View_Korvane = 31;
  static constexpr int CharacterDetailInfoOnly_View_Korvane = 32, EquipmentLevelUp_View = 33;
  static constexpr int GetItemResult_View = 40, ItemInfo_View = 41;
  static constexpr int ItemBundleContent_View = 42, Shop_View = 50, ProductDetail_View = 51, LoginEvent_View = 70;
  static constexpr int NewbieLoginEvent_View = 71, MonthlyPassReward_View = 72, ForeverPassReward_View = 73;
  static constexpr int HomeSetting_View = 80, DeleteAccountConfirm_View = 81, GachaRecord_View = 97;
  static constexpr int GachaPool_View = 98, Gacha_View = 99, PlayerInfo_View = 101, NavigationBar_View = 102;
  static constexpr int QuickMessage_View = 201, PlayerRankUp_View = 202, GachaControl_View = 203;
  static constexpr int GachaSummary_View = 204, Narrative_View = 205, DLC_View = 206, UpgradeSuccess_View = 207;
  static constexpr int CharacterSkillDetail_View = 208, CharacterFullImage_View = 209;
  static constexpr int BreakLimitSelectItem_View = 210, AskForRating_View = 211, ThankYouMessage_View = 212;
  static constexpr int EventStoryline_View = 213, BreakLimitCharacterConfirm_View = 214, TeamSkillTree_View = 215;
  static constexpr int SelectRedeemItem_View = 216, AwakeSelectItem_View = 220;
  static constexpr int EquipmentDetailInfoOnly_View_Korvane = 221, ConsumeEquipmentRefundConfirm_View = 222;
  static constexpr int AwakeSuccess_View = 223, EquippedConfirm_View = 224, EquipViewBuffDetail_View = 225;
  static constexpr int PopUp_View_ForeverPassInfo = 226, PassRewardDailyPopUp_View = 227, GamePlay_View = 1001;
  static constexpr int SkillSetup_View = 1002, BuffDebug_View = 1003, PickAbility_View = 1004;
  static constexpr int GamePlayPause_View = 1005, GameVictory_View = 1006, GameDefeat_View = 1007;
  static constexpr int TutorialVideo_View = 1009, GamePlayScoreResult_View = 1010, TestBuildGameEnd_View = 1011;
  static constexpr int GameDefeatRevive_View = 1012, ScreenCover_View = 10001, Shop_View_Korvane = 10002;
  static constexpr int LuckyDraw_View = 10003, AchievementPanel_View = 10012;
};

}  // namespace RavikCommon

// Must be visible before an unordered container keyed by ViewIdentifier is used. Hashing the bare
// number agrees with equality, which also compares the number, so equal ids land in the same
// bucket.
template <>
struct std::hash<RavikCommon::ViewIdentifier> {
  size_t operator()(RavikCommon::ViewIdentifier v) const noexcept { return std::hash<std::int32_t>()(v.id); }
};

namespace RavikCommon {

// One registration of a screen class: the id it opens under and its template's path.
class ViewInfoAttribute {
 public:
  ViewInfoAttribute(ViewIdentifier id, std::string path) : viewID_(id), viewAssetPath_(std::move(path)) {}
  // An int argument matches this overload exactly, without first becoming a ViewIdentifier. The
  // path is taken by value and moved, so a temporary string is not copied.
  ViewInfoAttribute(int id, std::string path) : viewID_(id), viewAssetPath_(std::move(path)) {}
  ViewIdentifier ViewID() const { return viewID_; }
  const std::string& ViewAssetPath() const { return viewAssetPath_; }
  // Id 73 with path MonthlyPassReward_View gives "73: MonthlyPassReward_View".
  std::string ToString() const { return viewID_.ToString() + ": " + viewAssetPath_; }

 private:
  ViewIdentifier viewID_;
  std::string viewAssetPath_;
};

// The game's screen registrations: class name and its registration, one line each.
struct ViewRegistration {
  // Does not own its text, so the characters must outlive the record; string literals do.
  std::string_view className;
  ViewInfoAttribute info;
};
// Returns a reference to one shared table, so binding it to a reference avoids copying the
// strings.
const std::vector<ViewRegistration>& ViewRegistrations();

}  // namespace RavikCommon
