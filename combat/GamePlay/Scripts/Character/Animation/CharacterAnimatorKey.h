/*
 * Keeps the names as compile-time string views, so a misspelt constant fails to build instead of
 * silently addressing nothing. The text is what counts at run time: parameter names are hashed
 * from it and event keys are compared with it, so it must match the authored data exactly,
 * including case.
 */
#pragma once
#include <string_view>

namespace Ravik::GamePlay {

// Names of the animator parameters and animation-event keys the battle code uses.
struct CharacterAnimatorKey {
  static constexpr std::string_view Animator_PostureBreakStart = "PostureBreakStart";  // trigger
  static constexpr std::string_view Animator_PostureBreakEnd = "PostureBreakEnd";      // trigger
  // Pass a float such as 1.0f to CharacterAnimationControl::Play: an int 1 would go to SetInteger,
  // and a double 1.0 sets nothing.
  static constexpr std::string_view Animator_MovementSpeed = "MovementSpeed";          // float
  // One Play call sets one float, so a direction takes two calls, one per axis.
  static constexpr std::string_view Animator_MoveDirectionX = "MoveDirectionX";        // float
  static constexpr std::string_view Animator_MoveDirectionY = "MoveDirectionY";        // float
  static constexpr std::string_view Animator_SwipeDirectionX = "SwipeDirectionX";      // float
  static constexpr std::string_view Animator_SwipeDirectionY = "SwipeDirectionY";      // float
  static constexpr std::string_view Animator_Swipe = "Swipe";                          // trigger
  static constexpr std::string_view Animator_AimMove = "AimMove";                      // float
  // Needs a real bool, because an int 1 would select the Int setter.
  static constexpr std::string_view Animator_IsInBattle = "IsInBattle";                // bool
  static constexpr std::string_view Animator_MovementAnimSpeed = "MovementAnimSpeed";  // float
  static constexpr std::string_view Animator_AttackAnimSpeed = "AttackAnimSpeed";      // float
  // Being a state, it suits DirectPlay with its hash; Play would address a parameter of that name.
  static constexpr std::string_view Animator_BlowOffStart = "BlowOffStart";            // state
  static constexpr std::string_view Animator_BlowOffEnd = "BlowOffEnd";                // trigger
  static constexpr std::string_view Animator_BlowOffCancel = "BlowOffCancel";          // trigger
  static constexpr std::string_view Animator_CanBlowOffCancel = "CanBlowOffCancel";    // bool
  static constexpr std::string_view Animator_BlowOffInvertSide = "BlowOffInvertSide";  // bool
  static constexpr std::string_view EventKey_BlowOffRise = "blowRise";                 // animation event
  static constexpr std::string_view EventKey_BlowCancelReady = "blowCancelReady";      // animation event
  static constexpr std::string_view Animator_StaggerStart = "StaggerStart";            // trigger
  static constexpr std::string_view Animator_StaggerEnd = "StaggerEnd";                // trigger
  static constexpr std::string_view Animator_Die = "Die";                              // trigger
};

}  // namespace Ravik::GamePlay
