/*
 * Fills the rows for a character's abilities and skills, pages between the panels that hold them,
 * and shows one skill in a detail popup. The panel looks up abilities in the project database by
 * character id, while skills are passed in by the caller. A click on a skill row sends that
 * skill's data to the popup, which unpacks it from a std::any in Setup. The popup loads its video
 * under a named resource profile in Setup and gives that profile back in AfterDismiss.
 */
#include "Programme/ViewController/Character/CharacterSkillViews.h"

#include <algorithm>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterResourceData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/Log.h"


namespace Game {

namespace {
// Both row types are made from a numeric template id through this helper. Callers test the pointer
// before using it, so a row that could not be created is skipped.
template <class T>
T* CreateById(int id, Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<T>(RavikCommon::ResourceIdentifier(id), parent, true);
}

// Text made up of blanks gives an empty string, which BuffEntries relies on to skip empty keys.
std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// The buff entries of a comma-separated key list, groups expanded.
std::vector<Data::BuffTextEntry> BuffEntries(std::string_view keys) {
  std::vector<Data::BuffTextEntry> out;
  const Data::BuffTextSource& source = Data::DataExtension::GetBuffTextSource();
  size_t start = 0;
  // The bound is inclusive so that the last key, which has no comma after it, is still read. For
  // "a,b" start goes 0, 2, 4 and the loop ends at 4 > 3. An empty list makes one pass with an
  // empty key and adds nothing.
  while (start <= keys.size()) {
    size_t comma = keys.find(',', start);
    if (comma == std::string_view::npos) comma = keys.size();
    const std::string key = Trim(keys.substr(start, comma - start));
    start = comma + 1;
    if (key.empty()) continue;
    // A key is tried as a group first. If there is no such group, or it is empty, the key is taken
    // as a single buff. Entries are appended in place, so the order of the list is kept.
    if (auto group = source.GetBuffEntryListInGroup(key); group && !group->empty())
      out.insert(out.end(), group->begin(), group->end());
    else
      out.push_back(source.CreateBuffEntry(key));
  }
  return out;
}
}  // namespace

// ---------------------------------------------------------------- rows

CharacterAbilityPanelUnit* CharacterAbilityPanelUnit::CreateInstance(Engine::Transform* parent) {
  return CreateById<CharacterAbilityPanelUnit>(11044, parent);
}

void CharacterAbilityPanelUnit::Setup(const Data::RuntimeAbilityData& data) {
  if (nameLabel) nameLabel->SetText(Translate::T(data.NameKey()));
  std::string desc;
  for (const Data::BuffTextEntry& entry : BuffEntries(data.buffKey)) {
    std::string line = Data::DataExtension::GetTranslatedDescription(&entry, "000000", -1, -1, 1);
    // An entry with no text is dropped here so that it does not leave a blank line in the
    // description.
    if (line.empty()) continue;
    desc += line + "\n";
  }
  // Each line was added with a newline after it, so the last one is removed. The check matters
  // because pop_back on an empty string is undefined.
  if (!desc.empty()) desc.pop_back();
  if (descLabel) descLabel->SetText(desc);
  if (iconImage && !data.iconPath.empty()) iconImage->SetSprite(data.iconPath);
}

CharacterSkillPanelUnit* CharacterSkillPanelUnit::CreateInstance(Engine::Transform* parent) {
  return CreateById<CharacterSkillPanelUnit>(11042, parent);
}

void CharacterSkillPanelUnit::Setup(const Data::CharacterSkillDescData& data, std::function<void()> onClick) {
  // As an unsigned index, a negative type would become a huge number, so the single upper-bound
  // checks below cover both ends. A type outside the lists keeps the current sprite and gets a
  // blank type label.
  const auto type = static_cast<size_t>(data.skillType);
  if (nameLabel) nameLabel->SetText(data.GetTranslatedName());
  if (descLabel) descLabel->SetText(data.GetTranslatedShortDesc());
  if (typeImage && type < typeSprites.size()) typeImage->SetSprite(typeSprites[type]);
  if (typeLabel) typeLabel->SetText(type < typeStrings.size() ? typeStrings[type] : std::string());
  if (selfButton) selfButton->Setup(std::move(onClick));
}

// ---------------------------------------------------------------- paged panel

void CharacterSkillPanel::Setup(const Data::CharacterResourceData& data, const std::vector<Data::CharacterSkillDescData>& skills) {
  std::vector<std::shared_ptr<Data::RuntimeAbilityData>> abilities;
  if (auto db = RuntimeData::GetDatabase<RuntimeDB_Project>())
    for (const auto& [id, row] : db->RuntimeAbilityDataDict())
      if (row && row->restrictCharacterID == data.id) abilities.push_back(row);
  // Higher ids come first: abilities 3, 12 and 7 are listed as 12, 7, 3.
  std::stable_sort(abilities.begin(), abilities.end(), [](const auto& a, const auto& b) { return a->id > b->id; });
  if (abilityUnitRoot) {
    for (const auto& row : abilities)
      if (auto* unit = CharacterAbilityPanelUnit::CreateInstance(abilityUnitRoot.get())) unit->Setup(*row);
  }
  if (skillUnitRoot) {
    Engine::Ref<CharacterSkillPanel> self(this);
    for (const Data::CharacterSkillDescData& skill : skills)
      if (auto* unit = CharacterSkillPanelUnit::CreateInstance(skillUnitRoot.get()))
        unit->Setup(skill, [self, skill] {
          if (self) self->SkillUnitOnClick(skill);
        });
  }
  ShowSubPage();
  Engine::Ref<CharacterSkillPanel> self(this);
  if (pageButton_L)
    pageButton_L->Setup([self] {
      if (self) self->SwitchSubPageButtonOnClick(false);
    });
  if (pageButton_R)
    pageButton_R->Setup([self] {
      if (self) self->SwitchSubPageButtonOnClick(true);
    });
}

void CharacterSkillPanel::SwitchSubPageButtonOnClick(bool toRight) {
  const int pages = static_cast<int>(panelObjects.size());
  // Without this return the modulo below would divide by zero.
  if (pages == 0) return;
  // Paging wraps at both ends. With 3 pages, left from 0 gives (0 + 2) % 3 = 2 and right from 2
  // gives 3 % 3 = 0. Adding pages - 1 avoids a negative operand, whose remainder would be negative
  // in C++.
  currSubPageIndex = toRight ? (currSubPageIndex + 1) % pages : (currSubPageIndex + pages - 1) % pages;
  ShowSubPage();
}

void CharacterSkillPanel::ShowSubPage() {
  for (size_t i = 0; i < panelObjects.size(); ++i)
    if (panelObjects[i]) panelObjects[i]->SetActive(static_cast<int>(i) == currSubPageIndex);
  // The title list may be shorter than the page list; a page without a term leaves the previous
  // title in place.
  if (subPageTitleLabel && currSubPageIndex >= 0 && currSubPageIndex < static_cast<int>(subPageTitleTerms.size()))
    subPageTitleLabel->SetText(Translate::T(subPageTitleTerms[static_cast<size_t>(currSubPageIndex)]));
}

void CharacterSkillPanel::SkillUnitOnClick(const Data::CharacterSkillDescData& data) {
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier::CharacterSkillDetail_View, data, true);
}

// ---------------------------------------------------------------- skill detail

std::string CharacterSkillDetail_View::DetailStringApplyFormat(const std::string& detail) {
  std::string out;
  size_t start = 0;
  // "A\nB" becomes two bulleted lines joined by one newline. The body runs before the end test, so
  // text without a newline, even empty text, still gives one bullet.
  while (true) {
    const size_t lf = detail.find('\n', start);
    const std::string line = detail.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    out += "<sprite name=\"diamond_on\"><indent=10%>" + line + "</indent>";
    if (lf == std::string::npos) break;
    out += '\n';
    start = lf + 1;
  }
  return out;
}

void CharacterSkillDetail_View::Setup(const std::any& param) {
  // The pointer form of any_cast gives null for a different type instead of throwing, so the popup
  // must be opened with exactly a CharacterSkillDescData.
  const auto* data = std::any_cast<Data::CharacterSkillDescData>(&param);
  if (!data) return;
  if (titleLabel) titleLabel->SetText(data->GetTranslatedName());
  if (detailLabel) detailLabel->SetText(DetailStringApplyFormat(data->GetTranslatedDesc()));
  Engine::Ref<CharacterSkillDetail_View> self(this);
  for (auto& button : closeButtons)
    if (button)
      button->Setup([self] {
        if (self) RavikCommon::ViewController::ClosePopupView(self.get());
      });
  if (!data->videoPath.empty()) {
    auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::BinaryAsset>(data->videoPath, ResourceProfile);
    if (asset) videoClip = Engine::VideoClip::FromAsset(asset);
    // A missing video is not fatal: the popup logs it and uses the shorter layout without a video.
    if (!videoClip) Engine::Log::Warning("CharacterSkillDetail_View: no video at \"" + data->videoPath + "\"");
  }
  // The clip and the player are both required, and this one flag decides the video area, the popup
  // height and the playback, so the three stay in step.
  const bool withVideo = videoClip && videoPlayer;
  if (videoRoot) videoRoot->SetActive(withVideo);
  if (popUpRectTrans) {
    popUpRectTrans->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical,
                                              withVideo ? kHeightWithVideo : kHeightWithoutVideo);
  }
  if (withVideo) {
    videoPlayer->playOnAwake = false;
    videoPlayer->isLooping = true;
    videoPlayer->SetClip(videoClip);
    videoPlayer->Play();
  }
}

void CharacterSkillDetail_View::AfterShow() {
  View::AfterShow();
  if (videoClip && videoPlayer) videoPlayer->Play();
}

void CharacterSkillDetail_View::AfterDismiss() {
  View::AfterDismiss();
  if (!videoClip) return;
  // The clip is taken off the player before its profile is released, so the player does not keep
  // using a resource that is being let go.
  if (videoPlayer) videoPlayer->SetClip(nullptr);
  RavikCommon::ResourcesController::AddressableManager::ReleaseProfile(ResourceProfile);
  videoClip.reset();
}

}  // namespace Game
