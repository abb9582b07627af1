#include "Programme/Database/TableAssets_Project.h"

#include "GoogleSheetTool/Scripts/DatabaseUtility.h"
#include "engine/core/EnumNames.h"
#include "engine/templates/Fields.h"

namespace Data {

std::string CharacterDataDB::DataToJson(const GoogleSheetConnectTool::RowObject& obj) {
  std::shared_ptr<CharacterData> row = obj.As<CharacterData>();
  if (!row) return {};
  Engine::JSONNode json = Engine::Fields::ToJson(*row);
  // The element under the key the reader takes, so an exported row reads back the same.
  json["element"] = Engine::JSONNode(std::string(Engine::EnumName(row->elementType)));
  json["baseAbilityList"] = Engine::JSONNode(RavikCommon::DatabaseUtility::EncodeJsonString_List(row->baseAbilityList));
  return json.ToString();
}

}  // namespace Data
