#include "Programme/Data/GamePlayBalancingData.h"

namespace Data {

namespace {

// Every field from its key by the node reading rules: absent or unreadable values read 0 or "".
struct NodeReader {
  const Engine::JSONNode& row;
  void operator()(std::string_view key, int& field) const { field = row[key].AsInt(); }
  void operator()(std::string_view key, float& field) const { field = row[key].AsFloat(); }
  void operator()(std::string_view key, std::string& field) const { field = row[key].Value(); }
};

}  // namespace

std::shared_ptr<GamePlayBalancingData> GamePlayBalancingData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<GamePlayBalancingData>();
  const Engine::JSONNode row = RecordText::Nested(json);
  NodeReader reader{row};
  data->VisitFields(reader);
  return data;
}

std::shared_ptr<GamePlayBalancingData> GamePlayBalancingData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "GamePlayBalancingData"));
}

Engine::JSONNode GamePlayBalancingData::EncodeToJsonNode(const GamePlayBalancingData& targetData) {
  Engine::JSONNode out = Engine::JSONNode::Object();
  RecordText::FieldWriter writer(out);
  const_cast<GamePlayBalancingData&>(targetData).VisitFields(writer);
  return out;
}

std::string GamePlayBalancingData::EncodeToJson(const GamePlayBalancingData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
