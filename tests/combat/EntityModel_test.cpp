/*
 * Checks how the sides of a battle are told apart: first the bit test of one party against a mask,
 * then the target and ally lists a character gives for its own `entityParty`. The mask test needs
 * no world; the list tests make characters in a test world through one helper. Lists are compared
 * as vectors, so the order of the parties counts as much as their presence.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Entity/GamePlayEnum.h"
#include "tests/support/TestWorld.h"

using namespace Ravik::GamePlay;
using Korvane::Testing::WorldTest;

namespace {

using P = EntityParty;
using M = EntityPartyMask;

constexpr P kParties[] = {P::Player, P::Ally, P::Enemy, P::Neutral, P::SceneObject};

TEST(EntityPartyMaskTest, IsAvailableReadsThePartysBit) {
  struct Case {
    M mask;
    P party;
    bool expected;
  };
  // 1024 is 1 << 10 and 512 is 1 << 9, so these rows also fix `SceneObject` at 10 and `Neutral` at
  // 9. Renumbering either party fails here.
  const Case cases[] = {
      {M::Player | M::Enemy, P::Ally, false},
      {M::Player | M::Enemy, P::Enemy, true},
      {static_cast<M>(1024), P::SceneObject, true},
      {static_cast<M>(512), P::Neutral, true},
      {static_cast<M>(512), P::SceneObject, false},
      // Values outside the enumeration have no bit, even in a mask with every bit set.
      {static_cast<M>(-1), static_cast<P>(3), false},
      {static_cast<M>(-1), static_cast<P>(31), false},
      {static_cast<M>(-1), static_cast<P>(-1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EnumExtension::IsAvailable(c.mask, c.party), c.expected)
        << "mask " << static_cast<int>(c.mask) << " party " << static_cast<int>(c.party);

  // Nothing selects nobody; the single bit 1 << value selects that party and no other.
  for (P party : kParties) {
    EXPECT_FALSE(EnumExtension::IsAvailable(M::Nothing, party));
    const auto bit = static_cast<M>(1 << static_cast<int>(party));
    for (P other : kParties) EXPECT_EQ(EnumExtension::IsAvailable(bit, other), other == party);
  }
}

class FriendOrFoeTest : public WorldTest {
 protected:
  // The party is written after the component exists, so the lists have to read `entityParty` when
  // they are asked for.
  CharacterBase* Character(P party) {
    auto* c = world().CreateGameObject("Character")->AddComponent<CharacterBase>();
    c->entityParty = party;
    return c;
  }
};

TEST_F(FriendOrFoeTest, TargetAndAllyListsFollowTheOwnParty) {
  struct Case {
    P own;
    std::vector<P> targets;
    std::vector<P> targetsWithFriendlyFire;
    std::vector<P> allies;
  };
  // Friendly fire adds to the end of the plain list: `Ally` goes from {Enemy} to {Enemy, Player,
  // Ally}. `Player` gains `Ally` but not its own party. Parties without a rule, such as the value
  // 5, get empty lists.
  const Case cases[] = {
      {P::Player, {P::Enemy, P::SceneObject}, {P::Enemy, P::SceneObject, P::Ally}, {P::Player, P::Ally}},
      {P::Ally, {P::Enemy}, {P::Enemy, P::Player, P::Ally}, {P::Ally, P::Player}},
      {P::Enemy, {P::Player, P::Ally}, {P::Player, P::Ally, P::Enemy}, {P::Enemy}},
      {P::Neutral, {}, {}, {}},
      {P::SceneObject, {}, {}, {}},
      {static_cast<P>(5), {}, {}, {}},
  };
  for (const Case& c : cases) {
    CharacterBase* character = Character(c.own);
    EXPECT_EQ(character->GetTargetIFF(false), c.targets) << static_cast<int>(c.own);
    EXPECT_EQ(character->GetTargetIFF(true), c.targetsWithFriendlyFire) << static_cast<int>(c.own);
    EXPECT_EQ(character->GetAllyIFF(), c.allies) << static_cast<int>(c.own);
  }
}

TEST_F(FriendOrFoeTest, EveryCallReturnsAListOfItsOwn) {
  CharacterBase* player = Character(P::Player);
  std::vector<P> first = player->GetTargetIFF(false);
  std::vector<P> second = player->GetTargetIFF(false);
  // One change alters the length and the other an existing element; neither may show in `second`
  // or in a later call.
  first.push_back(P::Neutral);
  first.front() = P::Ally;
  EXPECT_EQ(second, (std::vector<P>{P::Enemy, P::SceneObject}));
  EXPECT_EQ(player->GetTargetIFF(false), second);

  std::vector<P> allies = player->GetAllyIFF();
  allies.clear();
  EXPECT_EQ(player->GetAllyIFF(), (std::vector<P>{P::Player, P::Ally}));

  // The lists follow the party as it is now.
  player->entityParty = P::Enemy;
  EXPECT_EQ(player->GetTargetIFF(false), (std::vector<P>{P::Player, P::Ally}));
}

}  // namespace
