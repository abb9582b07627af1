#pragma once
#include <type_traits>

namespace Engine {

// A class's one declaration of its base, at the class's opening; the class registry walks these
// declarations to a class's whole chain of bases:
//   class Image : public Graphic {
//    public:
//     using Extends = Engine::Extends<Image, Graphic>;
// The top of a family (Component, Bt::Task, ...) declares that it has no base:
//     using Extends = Engine::Root<Component>;
// The class names itself so that one which forgot the line is stopped at its registration,
// rather than inheriting its base's declaration and silently losing a link of its chain.
template <class Self, class Base = void>
struct Extends {
  using SelfType = Self;
  using BaseType = Base;
};
template <class Self>
using Root = Extends<Self, void>;

namespace ClassChain {

template <class... Ts>
struct List {};

template <class T>
concept DeclaresItsBase = requires { typename T::Extends::SelfType; } &&
                          std::is_same_v<typename T::Extends::SelfType, T>;

template <class T, class L>
struct Prepend;
template <class T, class... Ts>
struct Prepend<T, List<Ts...>> {
  using type = List<T, Ts...>;
};

template <class T>
struct Of;

template <class T, class Base>
struct Walk {
  static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>,
                "the base a class declares in `using Extends` must be one of its bases");
  using type = typename Prepend<Base, typename Of<Base>::type>::type;
};
template <class T>
struct Walk<T, void> {
  using type = List<>;
};

// T's declared bases, nearest first, up to the top of its family.
template <class T>
struct Of {
  static_assert(DeclaresItsBase<T>,
                "a registered class, and each class on its chain, declares its own base: "
                "`using Extends = Engine::Extends<Class, Base>;` (Engine::Root<Class> at the top)");
  using type = typename Walk<T, typename T::Extends::BaseType>::type;
};

}  // namespace ClassChain
}  // namespace Engine
