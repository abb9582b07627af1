/*
 * Gives a single buff its value, availability, stacking, action and effects, and ties the buffs of
 * a group together. GetValue and MaxLifeTime take a plain number directly or evaluate a formula
 * over the stats of the control and of the entry, with flags that stop a formula from running into
 * itself. RunBuffAction checks cool-down, run count and conditions, plays the effects and passes
 * the decoded action to a registered object or to RunVerb. The control must be set before formulas
 * can read its stats, and SetupFormulaEntry must run before SetGiver.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/FormulaParser.h"
#include "combat/GamePlay/Scripts/ActionEvent/ActionEventLibrary.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffVFX.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include "combat/GamePlay/Scripts/Character/Animation/CharacterAnimationControl.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Singletons.h"

namespace Ravik::GamePlay::BuffSystem {

using RavikCommon::EditorDebug;

// While this is null no new effects are spawned; PlayVFX can then just replay those already
// listed.
IBuffVFXCenter* BuffVFX::center = nullptr;

namespace {

// Names already warned about; cleared with the other singletons, so a new battle (or test)
// warns again.
std::set<std::string, std::less<>> warnedConditions, warnedActions;
const bool g_warnedReset = [] {
  Engine::Singletons::Register([] {
    warnedConditions.clear();
    warnedActions.clear();
  });
  return true;
}();

// An unknown condition or action name from the table: one warning per name.
void WarnUnknownOnce(const char* what, const std::string& name) {
  // Any text other than "condition" is counted as an action, with its own list of names.
  const bool isCondition = std::string_view(what) == "condition";
  auto& warned = isCondition ? warnedConditions : warnedActions;
  // Looked up first: the repeat calls of a battle frame allocate nothing.
  if (warned.find(name) != warned.end()) return;
  warned.insert(name);
  EditorDebug::LogWarning(std::string("Buff ") + what + " " + name + " is unknown; " +
                          (isCondition ? "it passes" : "nothing runs"));
}

// Lower-case names that RunVerb handles. The list is consulted when a call has no parameters, to
// tell a known verb from an unknown one, so a verb added to RunVerb has to be added here as well.
constexpr std::string_view kVerbs[] = {"addbuff",          "addbuffplural",       "addbuff_ifbuffcount",
                                       "addbuff_ally",     "addbuff_allynoself",  "addbuff_giver",
                                       "givebuff",         "removevictimbuff",    "removebuff",
                                       "removebuffgroup",  "modifybufflifetime",  "interruptcondition",
                                       "interruptconditionend", "accumulatestatus", "giveaccumulatestatus",
                                       "playskill",        "playskill_animkey",   "playanim",
                                       "lib"};

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal parameter; infinite and undefined values do not count as numbers here.
bool ReadNumber(std::string_view text, float& value) {
  return RavikCommon::FormulaParser::TryReadNumber(text, value) && std::isfinite(value);
}

// A whole-number parameter: optional sign and digits, blanks around allowed, inside the int range.
bool ReadWhole(std::string_view text, int& value) {
  text = Trim(text);
  // from_chars accepts a minus sign but no plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "12" passes, while "12.5" stops at the point and fails.
  // value may already hold 12 by then, so callers must look at the result first.
  return ec == std::errc() && end == text.data() + text.size();
}

BuffControlBase* ControlOf(CharacterBase* c) { return c ? c->BuffControl() : nullptr; }

}  // namespace

// ---- BuffGroup

void BuffGroup::Setup(std::string groupKey, const std::vector<std::shared_ptr<BuffEntry>>& buffList,
                      const std::shared_ptr<BuffGroup>& self) {
  key = std::move(groupKey);
  // The group refers to its entries weakly while each entry owns the group, so there is no
  // ownership cycle and the group lives as long as an entry or a caller holds it. self must be the
  // shared pointer to this very group.
  buffEntryList.assign(buffList.begin(), buffList.end());
  for (const auto& e : buffList)
    if (e) e->group = self;
}

std::map<std::string, std::shared_ptr<BuffEntry>> BuffGroup::GetBuffDict() const {
  std::map<std::string, std::shared_ptr<BuffEntry>> dict;
  // Released members are left out, and of two members with the same key the first is kept.
  for (const auto& weak : buffEntryList)
    if (auto e = weak.lock()) dict.emplace(e->key, e);
  return dict;
}

void BuffGroup::GroupSync(const BuffEntry& buff) {
  for (const auto& weak : buffEntryList)
    if (auto e = weak.lock()) {
      // Copies the pending flag and the remaining life to the living members, so that they expire
      // together. Stack counts stay separate.
      e->isPending = buff.isPending;
      e->remainLifeTime = buff.remainLifeTime;
    }
}

// ---- BuffEntry

BuffEntry::BuffEntry() = default;

BuffEntry::BuffEntry(std::string buffKey) {
  key = std::move(buffKey);
  // Defaults for a buff without a table row: one stack at most, no formula and so a value of 0,
  // and a life of -1, which the control treats as endless.
  stackType = StackType::Refresh;
  maxStackCount = 1;
  actionCD = 0;
  actionMaxCount = 1;
  formula.clear();
  tickRate = 0;
  lifeTimeFormula = "-1";
}

BuffEntry::BuffEntry(const Data::BuffData& row) : Data::BuffData(row) {}

BuffEntry::~BuffEntry() = default;

CharacterBase* BuffEntry::Character() const { return buffControl ? buffControl->character.get() : nullptr; }

bool BuffEntry::HasTrigger(int trigger) const {
  return std::find(triggerEvent.begin(), triggerEvent.end(), trigger) != triggerEvent.end();
}

const std::string& BuffEntry::ObjectName() const {
  // Static, because the function returns a reference that has to outlive the call.
  static const std::string none = "None";
  CharacterBase* c = Character();
  return c && c->gameObject() ? c->gameObject()->name() : none;
}

void BuffEntry::Setup(BuffControlBase* buffCon) {
  // Set before MaxLifeTime, whose formula may read the control's stats. Unlike AddBuff on the
  // control, this neither stores the entry nor sets a giver.
  buffControl = buffCon;
  stackCount = 1;
  remainLifeTime = MaxLifeTime();
  tickCD = 0;
  SetupFormulaEntry();
}

float BuffEntry::MaxLifeTime() {
  // Just a plain number is cached, and for good. A formula is evaluated on each call, so its
  // result follows the stats it reads.
  if (maxLifeTimeCache) return *maxLifeTimeCache;
  float value = 0;
  if (RavikCommon::FormulaParser::TryReadNumber(lifeTimeFormula, value) && std::isfinite(value)) {
    maxLifeTimeCache = value;
    return value;
  }
  // The entry's stats "LifeTime" and "LifeTimeT" call this method, so a life-time formula that
  // reads them would recurse without end. The inner call answers 0 instead.
  if (lifeEvaluating_) {
    EditorDebug::LogWarning("Buff " + key + ": its life-time formula reads its own life time; taken as 0");
    return 0;
  }
  lifeEvaluating_ = true;
  const bool ok = EvaluateFormula(lifeTimeFormula, value) && std::isfinite(value);
  lifeEvaluating_ = false;
  if (ok) return value;
  EditorDebug::LogError("Life Time Formula Error in: " + key + " @" + ObjectName());
  // A formula that fails gives a life of 0, not an endless one, so the buff expires at the
  // control's next update.
  return 0;
}

bool BuffEntry::EvaluateFormula(std::string_view text, float& result) {
  result = 0;
  if (text.empty()) return false;
  BuffControlBase* control = buffControl.get();
  // Without a control just the entry's own stats can be found.
  return BuffFormulaParser::Parse(control ? &control->formulaEntryDict : nullptr, &formulaEntryDict, text, result);
}

FormulaEntryDict BuffEntry::GetMergedFormulaEntryDict() const {
  FormulaEntryDict merged;
  if (BuffControlBase* control = buffControl.get()) merged = control->formulaEntryDict;
  // try_emplace does not overwrite, so where both sides have a stat of the same name the control's
  // entry wins.
  for (const auto& [k, v] : formulaEntryDict) merged.try_emplace(k, v);
  return merged;
}

void BuffEntry::AddFormulaEntry(std::shared_ptr<FormulaEntry> entry) {
  if (entry) formulaEntryDict[entry->key] = std::move(entry);
}

float BuffEntry::GetValue() {
  if (formula.empty()) return 0;
  // The formula is tested for being a plain number once per text; the source is kept so that a
  // changed formula is read again.
  if (!valueNumberRead_ || valueNumberSource_ != formula) {
    valueNumberRead_ = true;
    valueNumberSource_ = formula;
    float n = 0;
    valueNumber_.reset();
    if (RavikCommon::FormulaParser::TryReadNumber(formula, n)) valueNumber_ = n;
  }
  float value = 0;
  if (valueNumber_) {
    value = *valueNumber_;
  } else {
    // A buff linked to "AttackSpeed" whose formula reads "AttackSpeed" comes back here through the
    // control's sum. The inner call counts as 0, so the formula sees the stat without this buff.
    if (evaluating_) {
      EditorDebug::LogWarning("Buff " + key + ": its formula reads its own stat; taken as 0");
      return 0;
    }
    evaluating_ = true;
    EvaluateFormula(formula, value);
    evaluating_ = false;
  }
  // One infinite or undefined value would spoil the whole sum it is added to, so it is replaced by
  // 0.
  if (!std::isfinite(value)) {
    EditorDebug::LogWarning("Buff " + key + ": value formula " + formula + " is not finite; taken as 0");
    return 0;
  }
  return value;
}

bool BuffEntry::GetIsBuffAvailable() {
  // All conditions have to hold, and an empty list means available. An unknown name is passed over
  // with a warning. There is no early exit, so each known condition is invoked on every call, even
  // after one has failed.
  bool available = true;
  for (const KeyParamInfo& info : conditionDataList) {
    BuffConditionBase* condition = nullptr;
    if (!BuffControlBase::TryGetCondition(info.key, condition)) {
      WarnUnknownOnce("condition", info.key);
      continue;
    }
    if (!condition->Invoke(this, info.TypedParameters())) available = false;
  }
  return available;
}

// These functions capture this, so they must not outlive the entry. Running the method again
// replaces them under the same names.
void BuffEntry::SetupFormulaEntry() {
  auto add = [this](const char* k, FormulaEntry::GetValueFunc f) {
    AddFormulaEntry(std::make_shared<FormulaEntry>(k, std::move(f)));
  };
  add("Stack", [this] { return float(stackCount); });
  // Time already passed: with a life of 10 and 4 left this is 6. An endless buff with -1 in both
  // gives 0.
  add("LifeTime", [this] { return MaxLifeTime() - remainLifeTime; });
  add("LifeTimeT", [this] {
    const float max = MaxLifeTime();
    // The share of life that is left: 4 of 10 gives 0.4. Endless buffs read as full, and a life of
    // 0 is caught before the division. A life extended to 12 of 10 is held at 1.
    if (max < 0) return 1.0f;
    if (max == 0) return 0.0f;
    return std::clamp(remainLifeTime / max, 0.0f, 1.0f);
  });
  add("AttackDamage", [this] { return buffControl ? float(buffControl->AttackDamage()) : 0.0f; });
  add("CurrentMPPercent", [this] {
    CharacterBase* c = Character();
    const float max = c ? c->MaxMPValue() : 0;
    return max != 0 ? c->CurrentMPValue() / max : 0.0f;
  });
  // Follows the giver's current stat and drops to 0 when the giver is gone, whereas
  // "GiverLockedATK" keeps the value read in SetGiver.
  add("GiverATK", [this] {
    BuffControlBase* g = ControlOf(Giver.get());
    return g ? g->StatOf("ATK") : 0.0f;
  });
  add("GiverMaxHP", [this] {
    BuffControlBase* g = ControlOf(Giver.get());
    return g ? g->StatOf("MaxHP") : 0.0f;
  });
  add("GiverLockedATK", [this] { return giverLockedATK; });
}

void BuffEntry::SetGiver(CharacterBase* giver) {
  Giver = giver;
  // Without a giver the value locked earlier is kept. The giver is assigned above first, because
  // the "GiverATK" function reads it.
  if (!giver) return;
  auto it = formulaEntryDict.find("GiverATK");
  giverLockedATK = it != formulaEntryDict.end() && it->second ? it->second->GetValue() : 0.0f;
}

void BuffEntry::SetupSourceSkill(SkillControlBase* skill) { sourceSkill = skill; }

void BuffEntry::Stack(BuffEntry* newBuff, int addCount) {
  // Called on the held entry. Refresh and Ignore do not use addCount, so their stack count stays
  // as it is.
  switch (stackType) {
    case StackType::Refresh: RefreshLifeTime(); break;
    case StackType::Ignore: break;
    case StackType::StackAndRefresh:
      AddStackCount(addCount);
      RefreshLifeTime();
      break;
    case StackType::StackOnly: AddStackCount(addCount); break;
  }
}

void BuffEntry::AddStackCount(int addCount) {
  // Added in a wider type so that the sum cannot overflow. A negative addCount never goes below
  // one stack: 3 and -5 give 1.
  const long long count = std::clamp<long long>((long long)stackCount + addCount, 1, INT_MAX);
  stackCount = int(count);
  // A maximum below 1 means no limit. The hook runs while the count is still uncapped: 4 plus 3
  // with a maximum of 5 shows it 7, and then 5 is stored. It runs again with each stacking that
  // reaches the maximum.
  if (maxStackCount >= 1 && stackCount >= maxStackCount) {
    OnStackCountReachMax();
    stackCount = maxStackCount;
  }
  buffActionCount = actionMaxCount;
}

void BuffEntry::UnStack() {
  if (stackCount > INT_MIN) --stackCount;
  // Losing a stack starts a full new life for the remaining ones, so stacks expire one after
  // another.
  remainLifeTime = MaxLifeTime();
  buffActionCount = actionMaxCount;
}

void BuffEntry::ModifyLifeTime(float delta) {
  // Endless buffs have a negative life and stay untouched, as do those at 0.
  if (!(remainLifeTime > 0) || !std::isfinite(delta)) return;
  // Stops at 0, because a negative result would read as endless: 2 with a delta of -5 gives 0, and
  // the control's next update expires the buff.
  remainLifeTime = std::max(0.0f, remainLifeTime + delta);
}

void BuffEntry::RunBuffAction(CharacterBase* me, CharacterBase* victim) {
  // Conditions are tested last, so a buff that is cooling down or used up does not invoke them. A
  // call refused at any of these tests spends neither cool-down nor count.
  if (actionCD > 0 && buffActionCD > 0) return;
  if (actionMaxCount >= 1 && buffActionCount >= actionMaxCount) return;
  if (!GetIsBuffAvailable()) return;
  // Spent before the action runs, so an action that leads back to this buff meets the new
  // cool-down and the raised count.
  buffActionCD = actionCD;
  if (buffActionCount < INT_MAX) ++buffActionCount;
  // Effects play even when the buff names no action.
  PlayVFX();
  if (actionCallbackKey.empty()) return;

  // The action text is decoded once and again just when it changes, which spares the repeated work
  // for buffs that tick.
  if (!actionDecoded_ || decodedActionSource_ != actionCallbackKey) {
    actionDecoded_ = true;
    decodedActionSource_ = actionCallbackKey;
    BuffSystemUtility::DecodeKeyParamString_WithRawParameter(actionCallbackKey, actionName_, actionParams_);
    actionHasParams_ = actionCallbackKey.find('(') != std::string::npos;
    actionVerb_ = actionName_;
    // tolower needs a non-negative value, hence the cast. Lower-casing applies to the built-in
    // verbs; the registry is searched with the name as written.
    for (char& c : actionVerb_) c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  if (!actionHasParams_) return;
  BuffActionBase* action = nullptr;
  // A registered action goes first, so it takes the place of a built-in verb with the same name.
  if (BuffControlBase::TryGetAction(actionName_, action)) {
    action->Invoke(buffControl.get(), this, actionParams_);
    return;
  }
  RunVerb(me, victim);
}

void BuffEntry::RunVerb(CharacterBase* me, CharacterBase* victim) {
  const std::string& verb = actionVerb_;
  const std::vector<std::string>& p = actionParams_;
  BuffControlBase* own = buffControl.get();
  if (p.empty()) {
    // A known verb without parameters does nothing in silence; an unknown name is warned about
    // once.
    if (std::find(std::begin(kVerbs), std::end(kVerbs), verb) == std::end(kVerbs)) WarnUnknownOnce("action", actionName_);
    return;
  }
  const std::string& p0 = p[0];
  float number = 0;
  int whole = 0;

  if (verb == "addbuff") {
    // No giver is passed here, so the new buff's "GiverATK" reads 0, while addbuffplural names
    // this character as the giver.
    if (own) own->AddBuff(p0, nullptr, 1);
  } else if (verb == "addbuffplural") {
    if (own && p.size() >= 2 && ReadWhole(p[1], whole)) own->AddBuff(p0, me, whole);
  } else if (verb == "addbuff_ifbuffcount") {
    BuffEntry* counted = own && p.size() >= 3 ? own->GetBuffEntry(p[1]) : nullptr;
    // With a third parameter of 3, the buff is added while the counted one has 3 or more stacks.
    // If that one is not held, nothing is added.
    if (counted && ReadNumber(p[2], number) && number <= float(counted->stackCount)) own->AddBuff(p0, nullptr, 1);
  } else if (verb == "addbuff_ally" || verb == "addbuff_allynoself") {
    GamePlaySystem* gp = me ? me->gpSystem.get() : nullptr;
    // Falls back to the global system when the character has none of its own.
    if (!gp) gp = GamePlaySystem::GetInstance();
    if (!me || !gp) return;
    const bool skipSelf = verb == "addbuff_allynoself";
    for (const auto& ref : gp->GetEntityList(me->GetAllyIFF())) {
      // The list can hold entities that are not characters; the cast leaves them out.
      auto* ally = dynamic_cast<CharacterBase*>(ref.get());
      if (!ally || (skipSelf && ally->instanceID == me->instanceID)) continue;
      if (BuffControlBase* con = ally->BuffControl()) con->AddBuff(p0, me, 1);
    }
  } else if (verb == "addbuff_giver") {
    if (BuffControlBase* con = ControlOf(Giver.get())) con->AddBuff(p0, nullptr, 1);
  } else if (verb == "givebuff") {
    if (BuffControlBase* con = ControlOf(victim)) con->AddBuff(p0, me, 1);
  } else if (verb == "removevictimbuff") {
    if (BuffControlBase* con = ControlOf(victim)) con->PopOrPendBuffByKey(p0);
  } else if (verb == "removebuff") {
    // Takes one stack, or the whole entry at the last stack or under the RemoveAll type.
    // removebuffgroup below skips the stack count and removes or pends each held buff the key
    // resolves to.
    if (own) own->UnStackBuff(p0);
  } else if (verb == "removebuffgroup") {
    if (own) own->PopOrPendBuffByKey(p0);
  } else if (verb == "modifybufflifetime") {
    if (own && p.size() >= 2 && ReadNumber(p[1], number)) own->ModifyBuffLifeTimeByKey(p0, number);
  } else if (verb == "interruptcondition") {
    if (me) me->AddInterrupt(p0, {});
  } else if (verb == "interruptconditionend") {
    if (me) me->RemoveInterrupt(p0);
  } else if (verb == "accumulatestatus") {
    if (me && p.size() >= 2 && ReadNumber(p[1], number)) me->IncreaseAccumulateStatus(p0, number, {});
  } else if (verb == "giveaccumulatestatus") {
    if (victim && p.size() >= 2 && ReadNumber(p[1], number))
      victim->IncreaseAccumulateStatus(p0, number, {ObjectParam(Engine::Ref<Engine::Object>(me))});
  } else if (verb == "playskill") {
    // Unlike playskill_animkey and playanim, this verb runs even while control is disabled.
    if (me && ReadWhole(p0, whole)) me->ForceSkillAttack(whole, true);
  } else if (verb == "playskill_animkey") {
    if (me && !me->currentControlCondition.disableControl)
      me->ForceSkillAttack(me->GetSkillIDByAnimatorKey(p0), true);
  } else if (verb == "playanim") {
    if (me && !me->currentControlCondition.disableControl)
      if (CharacterAnimationControl* anim = me->AnimControl()) anim->Play(std::string_view(p0));
  } else if (verb == "lib") {
    float killTime = 0;
    // Set back to 0 on failure, because ReadNumber may already have written a value it then
    // rejects.
    if (p.size() < 2 || !ReadNumber(p[1], killTime)) killTime = 0;
    ActionEventLibrary::PlayPreset(me, p0, killTime);
  } else {
    WarnUnknownOnce("action", actionName_);
  }
}

void BuffEntry::PlayVFX() {
  for (const std::string& rawKey : vfxKey) {
    const std::string_view vfx = Trim(rawKey);
    bool replayed = false;
    for (const auto& ref : vfxList) {
      Engine::GameObject* go = ref.get();
      // Inactive objects are not replayed, so a new one is spawned for the key if no active one
      // matches.
      if (!go || !go->activeInHierarchy()) continue;
      for (const auto& component : go->components()) {
        auto* entity = dynamic_cast<IBuffVFXEntity*>(component.get());
        if (!entity || entity->VFXKey() != vfx) continue;
        entity->Replay();
        EditorDebug::Log("[BuffVFX Reuse] " + key + " -> Replay " + go->name());
        replayed = true;
        break;
      }
      if (replayed) break;
    }
    // One replay per key is enough. A spawned object joins vfxList, so the next run can find it
    // and ResetAllVFX can return it.
    if (replayed || !BuffVFX::center) continue;
    if (Engine::GameObject* spawned = BuffVFX::center->PlayVFX(vfx, Character())) {
      vfxList.emplace_back(spawned);
      std::string keys;
      for (const std::string& k : vfxKey) keys += (keys.empty() ? "" : ", ") + k;
      EditorDebug::Log("[BuffVFX Spawn] " + spawned->name() + " | " + keys);
    }
  }
}

void BuffEntry::ResetAllVFX() {
  ObjectPool::ObjectInstancePool* pool = vfxList.empty() ? nullptr : ObjectPool::ObjectInstancePool::GetInstance();
  // Just objects that still exist and are active go back to the pool; the list is emptied in any
  // case, so a second call finds nothing to return.
  for (const auto& ref : vfxList)
    if (Engine::GameObject* go = ref.get(); go && go->activeSelf() && pool) pool->AddItemToPool(go);
  vfxList.clear();
}

}  // namespace Ravik::GamePlay::BuffSystem
