#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>

namespace object_cast {

// Whether a From* can be turned into a To* by static_cast: To derives from
// From, and not through a virtual base.
template <class To, class From, class = void> struct StaticDown : std::false_type {
};
template <class To, class From>
struct StaticDown<To, From, std::void_t<decltype(static_cast<To*>(std::declval<From*>()))>>
    : std::bool_constant<std::is_base_of<std::remove_cv_t<From>, std::remove_cv_t<To>>::value &&
                         !std::is_same<std::remove_cv_t<From>, std::remove_cv_t<To>>::value> {
};

} // namespace object_cast

// The same answer as dynamic_cast<To*>(from) for a pointer to an object of
// a polymorphic class. Casts sit in per-frame loops all over the engine, and
// most ask whether an object is of exactly the class named (the player, a
// race car): that answer is one comparison of the object's class with it,
// where the runtime's cast would walk the class tree comparing names. Every
// other answer is the runtime's. Nothing is remembered between calls.
template <class To, class From> inline To* ObjectCast(From* from)
{
    static_assert(std::is_polymorphic<From>::value, "ObjectCast needs a polymorphic class to cast from");
    if (!from)
        return nullptr;
    if constexpr (object_cast::StaticDown<To, From>::value) {
        if (typeid(*from) == typeid(To))
            return static_cast<To*>(from);
    }
    return dynamic_cast<To*>(from);
}
