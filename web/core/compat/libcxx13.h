#pragma once
// The C++20 library pieces that libc++ 13 (Debian 12's emscripten) lacks and
// the cores use, supplied for that build alone: the emscripten toolchain file
// force-includes this header into every C++ file it compiles, and no other
// build sees it.
//   std::bit_cast                          <bit>
//   std::to_chars / std::from_chars        <charconv>, binary64 (exact_charconv.h)
//   operator<=> on std::pair               <utility>
// A newer libc++ has some or all of them; this stops the build there, so that
// what is still missing is looked at again rather than defined twice.

#if defined(__cplusplus)

#include <version>

#if !defined(_LIBCPP_VERSION) || _LIBCPP_VERSION < 13000 || _LIBCPP_VERSION >= 14000
#error "compat/libcxx13.h is written for libc++ 13 only"
#endif

#include <bit>
#include <compare>
#include <cstring>
#include <type_traits>
#include <utility>

#include "exact_charconv.h"

namespace std {

// <bit>
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
To bit_cast(const From& from) noexcept {
    static_assert(is_trivially_constructible_v<To>);
    To to;
    memcpy(&to, &from, sizeof to);
    return to;
}

// <charconv>, for double.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    return calc_compat::ToChars(first, last, value, format, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    return calc_compat::FromChars(first, last, value, format);
}

// <utility>: the three-way comparison of pairs, member by member, each by
// its own <=> (synth-three-way where only < is there).
namespace calc_compat_detail {
template <class T, class U>
constexpr auto SynthThreeWay(const T& t, const U& u) {
    if constexpr (requires { t <=> u; }) {
        return t <=> u;
    } else {
        if (t < u) return weak_ordering::less;
        if (u < t) return weak_ordering::greater;
        return weak_ordering::equivalent;
    }
}
template <class T, class U>
using SynthThreeWayResult = decltype(SynthThreeWay(declval<const T&>(), declval<const U&>()));
}  // namespace calc_compat_detail

template <class T1, class T2>
constexpr common_comparison_category_t<calc_compat_detail::SynthThreeWayResult<T1, T1>,
                                       calc_compat_detail::SynthThreeWayResult<T2, T2>>
operator<=>(const pair<T1, T2>& x, const pair<T1, T2>& y) {
    if (auto c = calc_compat_detail::SynthThreeWay(x.first, y.first); c != 0) return c;
    return calc_compat_detail::SynthThreeWay(x.second, y.second);
}

}  // namespace std

#endif
