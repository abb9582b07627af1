#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Programme/Data/GiftData.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionPassData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/ViewController/Mission/AchievementPanel_View.h"
#include "Programme/ViewController/Mission/GiftBox_View.h"
#include "Programme/ViewController/Mission/MissionPanel_View.h"
#include "Programme/ViewController/Mission/MissionPassPanel_View.h"
#include "Programme/ViewController/Stage/StageCatalog_View.h"
#include "Programme/ViewController/Stage/TeamSkillTree_View.h"
#include "combat/Core/Scripts/OrderedDictionary.h"

namespace Game {

// The screens the home page, the navigation bar and the hint open, by view id, with the
// parameters they are given.
namespace HomeLinks {
constexpr int Landing = 1, Home = 2, Inventory = 3, Equipment = 4, GiftBox = 14, MissionPanel = 15, MissionPass = 16,
              StageCatalog = 21, Settings = 80, Gacha = 99, PlayerInfo = 101, NavigationBar = 102, QuickMessage = 201,
              PlayerRankUp = 202, AskForRating = 211, ThankYouMessage = 212, EventStoryline = 213, TeamSkillTree = 215,
              GamePlay = 1001, Shop = 10002, Achievement = 10012;
}  // namespace HomeLinks

// View 21: the catalog's own parameter (the theaters, the folder it opens; empty for its root).
using StageCatalogViewParam = StageCatalog_View::Param;

using MissionTable = Game::OrderedDictionary<std::string, Data::MissionDataPtr>;

// Each screen's own parameter: a screen takes only its own type.
using MissionPanelViewParam = MissionPanel_View::Param;            // view 15
using AchievementPanelViewParam = AchievementPanel_View::Param;    // view 10012
using MissionPassPanelViewParam = MissionPassPanel_View::Param;    // view 16
using GiftBoxViewParam = GiftBox_View::Param;                      // view 14
using TeamSkillTreeViewParam = TeamSkillTree_View::Param;          // view 215

}  // namespace Game
