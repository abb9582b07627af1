/*
 * Fills and animates the entries of the stage list: folders, the top-level left and right entries,
 * stage cards and the rating lines inside a card. An entry is created from its resource, given its
 * path or stage data by Setup, and then brought in by Show, which slides the content from outside
 * the screen to x = 0. Setup comes first because Show and the later refreshes rely on the stored
 * path or data. Rank, clear records and daily counts are read from the shared user data, and
 * widget fields are mostly optional and checked before use.
 */
#include "Programme/UI/Stage/StageCatalogUnits.h"

#include <algorithm>
#include <cctype>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/DailyMissionRecord.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/TheaterFullRatingData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/World.h"

namespace Game {

namespace {

template <class T>
T* CreateWidget(int resourceID, Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<T>(resourceID, parent, true);
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative char values, which
  // non-ASCII bytes can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// substr shortens itself to the text's length, so a text shorter than the prefix gives false and
// an empty prefix matches everything.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Used as the sliding distance; 1080 stands in when there is no UI root.
float UIWidth() {
  Engine::RectTransform* root = GameBase::GetUIRoot_T();
  return root ? root->rect().width : 1080.0f;
}

void SetText(const Engine::Ref<Engine::Text>& label, const std::string& text) {
  if (label) label->SetText(text);
}

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool on) {
  if (object) object->SetActive(on);
}

// "#RRGGBB" or "RRGGBB[AA]"; false for anything else.
bool ParseColor(std::string_view hex, Engine::Color& out) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Alpha starts at 1, so a six-digit colour is opaque.
  float parts[4] = {1, 1, 1, 1};
  // Two digits make one channel: "80" gives 8 * 16 + 0 = 128, then 128 / 255, about 0.5.
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    int value = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i * 2 + k])));
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    parts[i] = static_cast<float>(value) / 255.0f;
  }
  // Written only after the whole string has parsed, so a failed call leaves the caller's colour as
  // it was.
  out = Engine::Color{parts[0], parts[1], parts[2], parts[3]};
  return true;
}

// Gives joined runs over the daily limit, such as "2/5"; a part whose data is not loaded reads 0.
std::string DailyCount() {
  auto user = RuntimeData::UserData();
  auto setting = RuntimeData::Setting();
  return std::to_string(user ? user->dailyMissionJoinCount : 0) + "/" +
         std::to_string(setting ? setting->dailyMissionCount : 0);
}

void Slide(Engine::Tweener& tween, const Engine::Ref<Engine::RectTransform>& content, float from, float time, float delay) {
  // The running tween goes first, or two tweens would move the same content when an entry is shown
  // again quickly.
  tween.Kill();
  if (!content) return;
  Engine::Vector2 at = content->anchoredPosition();
  // Placed at the start at once, so the content waits there during the delay instead of being
  // visible at its old position.
  content->SetAnchoredPosition({from, at.y});
  tween = Engine::Tween::AnchorPosX(content.get(), 0.0f, time).SetDelay(delay);
}

}  // namespace

// ---- RatingRequirementUnit

RatingRequirementUnit* RatingRequirementUnit::CreateInstance(Engine::Transform* parent) {
  return CreateWidget<RatingRequirementUnit>(RavikCommon::ResourceIdentifier::RatingRequirementUnit, parent);
}

void RatingRequirementUnit::Setup(const std::string& description, const std::vector<Data::ItemDataPtr>& itemList,
                                  Data::TheaterRatingData::Status status) {
  // Kept because StageCatalogUnit::SetupDropItems later takes the first reward from it. The list
  // is stored even when empty, while the icon then keeps what it showed before.
  itemDataList = itemList;
  if (itemIcon && !itemList.empty()) itemIcon->Setup(itemList);
  SetText(contentLabel, description);
  SetupTick(status);
}

void RatingRequirementUnit::Setup(const Data::TheaterRatingData& ratingData, Data::TheaterRatingData::Status status) {
  Setup(ratingData.GetRatingString(), ratingData.rewardItem, status);
}

void RatingRequirementUnit::SetupTick(Data::TheaterRatingData::Status status) {
  if (!star) return;
  // Any status but NotComplete lights the star; NewComplete also plays the animation.
  star->Switch(status != Data::TheaterRatingData::Status::NotComplete);
  if (status == Data::TheaterRatingData::Status::NewComplete) star->PlayAnimation(0);
}

// ---- StageCatalogUnit_Folder

StageCatalogUnit_Folder* StageCatalogUnit_Folder::CreateInstance(Engine::Transform* parent) {
  return CreateWidget<StageCatalogUnit_Folder>(RavikCommon::ResourceIdentifier::StageCatalogUnit_Folder, parent);
}

void StageCatalogUnit_Folder::Setup(const std::string& name, std::function<void()> onSelect) {
  if (button) button->Setup(std::move(onSelect));
  path = name;
  SetText(titleLabel, Translate::T("UI/Stage"));
  std::string key = path;
  // The trailing slash is dropped for the translation key alone: "Normal/1/" looks up
  // "Stage/Normal/1". The path itself keeps it for the prefix test in SetupNewIcon.
  if (!key.empty() && key.back() == '/') key.pop_back();
  SetText(nameLabel, Translate::T("Stage/" + key));
  SetActive(extraInfoRoot, false);
  // Ignores case but needs the slash, so "Daily/Fire" counts and a plain "Daily" does not. Show
  // uses the result to decide whether to refresh the daily information.
  isDailyFolder = Lower(path).find("daily/") != std::string::npos;
  SetupAddOnImage();
  SetActive(newIconObject, false);
}

// Chooses an extra picture from the last part of the path and needs path to be set. Both images
// are hidden first, so a reused entry does not keep an old one.
void StageCatalogUnit_Folder::SetupAddOnImage() {
  if (addOnImage_Item) addOnImage_Item->gameObject()->SetActive(false);
  if (addOnImage_Banner) addOnImage_Banner->gameObject()->SetActive(false);
  addOnSprite.clear();
  addOnTarget = nullptr;
  std::vector<std::string> pieces;
  size_t start = 0;
  // Splits at slashes and skips empty parts: "Daily/Fire_1/" becomes "Daily" and "Fire_1". The min
  // turns npos into the path's length, which lets the last part end there and the loop stop.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (end > start) pieces.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  // A top-level folder has one part and gets no extra picture.
  if (pieces.size() < 2) return;
  const std::string& last = pieces.back();
  // Prefixes are matched with their case, unlike the daily test. Each one points at a sprite field
  // of this object, so the names come from its data; banners are tried when no item picture was
  // found.
  const std::pair<const char*, std::string*> items[] = {
      {"Fire", &banner_Fire},   {"Water", &banner_Water}, {"Wind", &banner_Wind},
      {"Earth", &banner_Earth}, {"Light", &banner_Light}, {"Chaos", &banner_Chaos},
      {"Chara", &banner_CharacterExp}, {"Forge", &banner_Forge}, {"Money", &banner_Gold}};
  const std::pair<const char*, std::string*> banners[] = {
      {"Sewer", &banner_Sewer}, {"Factory", &banner_Factory}, {"IceLand", &banner_IceLand}};
  for (const auto& [prefix, sprite] : items)
    if (StartsWith(last, prefix)) {
      addOnSprite = *sprite;
      addOnTarget = addOnImage_Item.get();
      break;
    }
  if (!addOnTarget)
    for (const auto& [prefix, sprite] : banners)
      if (StartsWith(last, prefix)) {
        addOnSprite = *sprite;
        addOnTarget = addOnImage_Banner.get();
        break;
      }
  if (!addOnTarget) return;
  addOnTarget->gameObject()->SetActive(true);
  // With no sprite name the image is still shown, with the picture it already has.
  if (!addOnSprite.empty()) addOnTarget->SetSprite(addOnSprite);
}

void StageCatalogUnit_Folder::SetupNewIcon(const std::vector<std::string>& newStagePaths) {
  // The folder is new if one of the stages lies under its path. The trailing slash matters:
  // "Normal/1/" does not match "Normal/10/2", while "Normal/1" would.
  const bool any = std::any_of(newStagePaths.begin(), newStagePaths.end(),
                               [&](const std::string& p) { return StartsWith(p, path); });
  SetActive(newIconObject, any);
}

void StageCatalogUnit_Folder::SetupExtraInfo(const std::string& text) {
  SetActive(extraInfoRoot, true);
  SetText(extraInfoLabel, text);
}

// Call it after Setup, which writes the normal title that this replaces.
void StageCatalogUnit_Folder::SetupEvent(const Data::EventData& eventData) {
  const Engine::Color zero{0, 0, 0, 0};
  // An all-zero colour means nothing has been stored yet. This keeps a second call from storing
  // the event colour as the original one.
  if (nameLabel && nameLabelOriginalColor == zero) nameLabelOriginalColor = nameLabel->color();
  if (titleLabel && titleLabelOriginalColor == zero) titleLabelOriginalColor = titleLabel->color();
  SetText(titleLabel, Translate::T("UI/Event"));
  Engine::Color color;
  // An empty or unreadable colour leaves both labels as they are.
  if (!eventData.folderTextColor.empty() && ParseColor(eventData.folderTextColor, color)) {
    if (nameLabel) nameLabel->SetColor(color);
    if (titleLabel) titleLabel->SetColor(color);
  }
  if (!eventData.folderSpritePath.empty() && baseImage) baseImage->SetSprite(eventData.folderSpritePath);
}

void StageCatalogUnit_Folder::Show(float delay) {
  // The counts are read again on showing, as they may have changed since Setup.
  if (isDailyFolder) SetupDailyInfo();
  gameObject()->SetActive(true);
  Slide(slide_, contentRoot, UIWidth(), 0.1f, delay);
}

// Ignores the delay and hides at once; the tween is stopped so that it does not go on moving
// hidden content.
void StageCatalogUnit_Folder::Hide(float) {
  slide_.Kill();
  gameObject()->SetActive(false);
}

// ---- StageCatalogUnit_Root

StageCatalogUnit_Root* StageCatalogUnit_Root::CreateInstance(bool isLeft, Engine::Transform* parent) {
  // The argument just picks the resource. Setup and Show take the side from the field of the same
  // name, which is not set here, so the two have to agree.
  return CreateWidget<StageCatalogUnit_Root>(
      isLeft ? RavikCommon::ResourceIdentifier::StageCatalogUnit_Root_L : RavikCommon::ResourceIdentifier::StageCatalogUnit_Root_R, parent);
}

void StageCatalogUnit_Root::Setup(const std::string& name, std::function<void()> onSelect) {
  path = name;
  SetText(titleLabel, Translate::T("UI/Stage"));
  if (button) button->Setup(std::move(onSelect));
  SetActive(extraInfoRoot, false);
  SetActive(eventInfoRoot, false);
  const std::string lower = Lower(path);
  std::string picture;
  // The first match wins, so a path with both "event/" and "daily/" is treated as daily.
  if (lower.find("daily/") != std::string::npos) {
    SetText(nameLabel, Translate::T("UI/DailyStage"));
    picture = dailyPicture;
    isDailyFolder = true;
    rootType = RootType::Daily;
  } else if (lower.find("event/") != std::string::npos) {
    SetText(nameLabel, Translate::T("UI/EventStage"));
    picture = eventPicture;
    rootType = RootType::Event;
    SetActive(eventInfoRoot, true);
  } else if (lower.find("normal/") != std::string::npos) {
    SetText(nameLabel, Translate::T("UI/NormalStage"));
    picture = normalPicture;
    rootType = RootType::Normal;
  } else {
    // For other paths the whole path is the translation key, and the raw path is shown if the
    // translation is empty.
    const std::string text = Translate::T(path);
    SetText(nameLabel, text.empty() ? path : text);
    picture = eventPicture;
  }
  if (pictureImage && !picture.empty()) pictureImage->SetSprite(picture);
  SetActive(newIconObject, false);
  // Parks the content outside the screen on its own side, the same place from which Show starts
  // the slide.
  if (contentRoot) contentRoot->SetAnchoredPosition({isLeft ? -UIWidth() : UIWidth(), contentRoot->anchoredPosition().y});
}

void StageCatalogUnit_Root::SetupDailyInfo() { SetupExtraInfo(Translate::T("UI/BattleCount") + " " + DailyCount()); }

void StageCatalogUnit_Root::Show(float delay) {
  // Tests rootType, which Setup derives from the path, so Setup has to run before this.
  if (rootType == RootType::Daily) SetupDailyInfo();
  gameObject()->SetActive(true);
  Slide(slide_, contentRoot, isLeft ? -UIWidth() : UIWidth(), 0.15f, delay);
}

// ---- StageCatalogUnit

StageCatalogUnit* StageCatalogUnit::CreateInstance(Engine::Transform* parent) {
  return CreateWidget<StageCatalogUnit>(RavikCommon::ResourceIdentifier::StageCatalogUnit, parent);
}

void StageCatalogUnit::BindSelect() {
  // The handler reads OnSelect and data when pressed, so it passes on whatever the card holds
  // then, not what it held when bound.
  if (button) button->Setup([this] {
      if (OnSelect) OnSelect(data, this);
    });
}

// Fills the card in an order that matters: data comes before the helpers that read it, and the
// rating lines before the drop icons. A null stage is stored and the rest is skipped, leaving the
// card's look unchanged.
void StageCatalogUnit::Setup(const Data::TheaterDataPtr& theater,
                             std::function<void(const Data::TheaterDataPtr&, StageCatalogUnit*)> onSelect) {
  data = theater;
  OnSelect = std::move(onSelect);
  if (!data) return;
  SetText(nameLabel, Translate::T("Stage/" + data->nameKey));
  auto user = RuntimeData::UserData();
  const int rank = user ? user->rank : 0;
  if (rank < data->rankRequire) {
    SetActive(rankBlockT, true);
    if (rareStarPanel) rareStarPanel->gameObject()->SetActive(false);
    SetText(rankBlockLabel, Translate::T("UI/RankRequirement", data->rankRequire));
    // An empty handler replaces the previous one, so a locked card does not open its stage;
    // RefreshRankBlock binds it again later.
    if (button) button->Setup(std::function<void()>{});
  } else {
    SetActive(rankBlockT, false);
    if (rareStarPanel) rareStarPanel->gameObject()->SetActive(true);
    BindSelect();
  }
  SetActive(ratingInfoPanelRoot, false);
  if (data->isDaily)
    SetupDaily();
  else
    SetupStamina(data->stamina);
  if (recommendedLevelObject && recommendedLevelLabel) {
    SetActive(recommendedLevelObject, !data->recommendedLv.empty());
    if (!data->recommendedLv.empty()) SetText(recommendedLevelLabel, "Lv." + data->recommendedLv);
  }
  // Reset first, so a card used again does not keep the record of its previous stage.
  recordData = nullptr;
  if (user) {
    auto it = user->theaterClearRecordDict.find(data->id);
    if (it != user->theaterClearRecordDict.end()) recordData = it->second;
  }
  const bool cleared = recordData != nullptr;
  // An empty record stands in for an uncleared stage, so the code below can read ratingRecord
  // without a null check and finds no goals reached.
  if (!recordData) recordData = std::make_shared<Data::TheaterClearRecordData>();
  Data::TheaterFullRatingDataPtr rating = data->Rating();
  for (auto& line : ratingUnitList)
    if (line) line->gameObject()->SetActive(false);
  if (rating && !data->isDaily) {
    const int entries = static_cast<int>(rating->ratingDict.Count());
    const int completed = static_cast<int>(recordData->ratingRecord.size());
    // Capped in case the record lists more goals than the stage has: 4 recorded of 3 shows 3 of 3.
    if (rareStarPanel) rareStarPanel->Setup(entries, std::min(completed, entries));
    if (ratingInfoButton) ratingInfoButton->Setup([this] { SetActive(ratingInfoPanelRoot, true); });
    if (ratingInfoBackButton) ratingInfoBackButton->Setup([this] { SetActive(ratingInfoPanelRoot, false); });
    if (!rating->allClearRewardItem.empty() && !ratingUnitList.empty() && ratingUnitList[0]) {
      ratingUnitList[0]->gameObject()->SetActive(true);
      ratingUnitList[0]->Setup(rating->GetAllClearRequipmentString(), rating->allClearRewardItem,
                               completed >= entries ? Data::TheaterRatingData::Status::Completed
                                                    : Data::TheaterRatingData::Status::NotComplete);
    }
    for (size_t k = 1; k < ratingUnitList.size(); ++k) {
      if (!ratingUnitList[k]) continue;
      const Data::TheaterRatingDataPtr* goal = rating->ratingDict.Find(std::to_string(k));
      ratingUnitList[k]->gameObject()->SetActive(goal && *goal);
      if (!goal || !*goal) continue;
      const auto& done = recordData->ratingRecord;
      // Completion is looked up by the goal's own ratingSlot, not by the line number.
      const bool got = std::find(done.begin(), done.end(), std::to_string((*goal)->ratingSlot)) != done.end();
      ratingUnitList[k]->Setup(**goal, got ? Data::TheaterRatingData::Status::Completed
                                            : Data::TheaterRatingData::Status::NotComplete);
    }
  } else if (rareStarPanel) {
    rareStarPanel->gameObject()->SetActive(false);
  }
  // An endTime of 0 means the stage has no time limit; StartRemainTime follows the same rule.
  SetActive(remainTimePanel, data->endTime != 0);
  StartRemainTime();
  SetActive(newIconObject, data->IsNewMainStage());
  (void)cleared;
  SetupDropItems(data->GetPossibleDropList());
}

void StageCatalogUnit::SetupStamina(int stamina) {
  SetActive(dailyBattleRoot, false);
  SetActive(staminaRoot, true);
  SetText(staminaLabel, std::to_string(stamina));
}

void StageCatalogUnit::SetupDaily() {
  SetActive(staminaRoot, false);
  SetActive(dailyBattleRoot, true);
  SetText(battleCountLabel, DailyCount());
  auto user = RuntimeData::UserData();
  Data::DailyMissionRecordPtr record;
  if (user && data) {
    auto it = user->dailyMissionRecordDict.find(data->id);
    if (it != user->dailyMissionRecordDict.end()) record = it->second;
  }
  // A record with a negative grade counts as no record, so the label is shown in place of the
  // grade.
  const bool has = record && record->grade >= 0;
  if (noRecordLabel) noRecordLabel->gameObject()->SetActive(!has);
  SetActive(gradeRoot, has);
  if (!has) return;
  if (gradeImage)
    if (auto sprite = GameCommon::GetGradeSprite(record->grade)) gradeImage->SetSprite(sprite->name);
  if (gradeFrame) gradeFrame->SetColor(GameCommon::GetGradeColor(record->grade));
}

void StageCatalogUnit::SetupDropItems(const std::vector<Data::ItemDataPtr>& dropList) {
  // The old icons are destroyed before the list is cleared, since the list is how this card finds
  // them again. This happens even without a rewardRoot.
  for (ItemIcon_Korvane* icon : rewardIcons)
    if (icon) Engine::Destroy(icon->gameObject());
  rewardIcons.clear();
  if (!rewardRoot) return;
  // Square icons 20 units lower than the row: a height of 140 gives 120, and a height under 20
  // gives 0 rather than a negative size.
  const float side = std::max(rewardRoot->rect().height - 20.0f, 0.0f);
  auto add = [&](const Data::ItemDataPtr& item, bool quantity) {
    ItemIcon_Korvane* icon = ItemIcon_Korvane::CreateInstance(rewardRoot.get());
    if (!icon) return;
    icon->Setup(item);
    if (!quantity && icon->quantityRoot) icon->quantityRoot->gameObject()->SetActive(false);
    icon->SetSize({side, side});
    rewardIcons.push_back(icon);
  };
  auto user = RuntimeData::UserData();
  // Asks the user data directly, because recordData is non-null after Setup even for a stage not
  // yet cleared.
  const bool cleared = user && data && user->theaterClearRecordDict.count(data->id);
  // Until the stage has a clear record, the first all-goals reward leads the row without its
  // quantity; the possible drops follow with theirs.
  if (!cleared && !ratingUnitList.empty() && ratingUnitList[0] && !ratingUnitList[0]->itemDataList.empty())
    add(ratingUnitList[0]->itemDataList.front(), false);
  for (const auto& item : dropList)
    if (item) add(item, true);
}

// Lifts the lock on a card whose rank requirement has been met since Setup, without filling it
// again. It works one way: it does not lock a card.
void StageCatalogUnit::RefreshRankBlock() {
  if (!data || !RankLocked()) return;
  auto user = RuntimeData::UserData();
  if (!user || user->rank < data->rankRequire) return;
  SetActive(rankBlockT, false);
  if (rareStarPanel) rareStarPanel->gameObject()->SetActive(true);
  BindSelect();
}

void StageCatalogUnit::RefreshRemainTime() {
  if (!data || !remainTimeLabel) return;
  remainTimeLabel->SetText(Translate::T(
      "UI/RemainTime", Common::RemainTime_Short(data->endTime, Translate::T("UI/time_day"), Translate::T("UI/time_hour"),
                                                Translate::T("UI/time_minute"), Translate::T("UI/time_second"))));
}

void StageCatalogUnit::StartRemainTime() {
  // The earlier routine is stopped first, since both Setup and Show come here and two routines
  // would otherwise update the same label.
  if (remainTime_) StopCoroutine(remainTime_);
  remainTime_ = {};
  if (!data || data->endTime == 0) return;
  // Written once directly, so the label is right even when no routine is started, as for a hidden
  // card or a time already past.
  RefreshRemainTime();
  // Routines stop with the object: a hidden card starts again when it is shown.
  if (gameObject()->activeInHierarchy() && Common::timestamp() < data->endTime) remainTime_ = StartCoroutine(RemainTimeRoutine());
}

Engine::Routine StageCatalogUnit::RemainTimeRoutine() {
  while (data && Common::timestamp() < data->endTime) {
    // Waits before refreshing because StartRemainTime has just written the label. The refresh
    // after the wait also means that the pass in which the time runs out still updates the text.
    co_await Engine::Seconds{1.0f};
    RefreshRemainTime();
  }
}

void StageCatalogUnit::Show(float delay) {
  // Activation comes first: StartRemainTime starts its routine only on an object active in the
  // hierarchy.
  gameObject()->SetActive(true);
  StartRemainTime();
  Slide(slide_, contentRoot, UIWidth(), 0.1f, delay);
  // Covers a rank gained while the card was hidden.
  RefreshRankBlock();
}

void StageCatalogUnit::Hide(float) {
  slide_.Kill();
  gameObject()->SetActive(false);
}

void RegisterStageCatalogUnitClasses() {
  using Engine::ClassRegistry;
  // The strings are the registered names and stay as they are when a C++ class is renamed.
  ClassRegistry::Register<RatingRequirementUnit>("Game.RatingRequirementUnit");
  ClassRegistry::Register<StageCatalogUnit_Folder>("Game.StageCatalogUnit_Folder");
  ClassRegistry::Register<StageCatalogUnit_Root>("Game.StageCatalogUnit_Root");
  ClassRegistry::Register<StageCatalogUnit>("Game.StageCatalogUnit");
}

}  // namespace Game
