#pragma once
// The C++20 library pieces that the libc++ of Debian's emscripten lacks and
// the cores use, supplied for that build alone: the emscripten toolchain file
// force-includes this header into every C++ file it compiles, and no other
// build sees it. What each libc++ met so far lacks:
//                                          libc++ 13       libc++ 18
//                                          (Debian 12's    (Debian 13's
//                                          emscripten      emscripten
//                                          3.1.6)          3.1.69)
//   std::bit_cast            <bit>         supplied        its own
//   operator<=> on std::pair <utility>     supplied        its own
//   std::from_chars, binary64 <charconv>   supplied        supplied
//   std::to_chars, binary64  <charconv>    supplied        see below
// Both conversions are the exact ones of exact_charconv.h. libc++ 18 has a
// to_chars of its own, exact as well, but with its tables it doubles the web
// module; the project's is kept, defined inline in every file (libc++ 18
// declares its own, not inline, and never gets linked then).
// Another libc++ stops the build here, so that what it lacks is looked at
// again rather than defined twice.

#if defined(__cplusplus)

#include <version>

// _LIBCPP_VERSION: major * 1000 + minor up to libc++ 15 (13000), major *
// 10000 + minor * 100 + patch from libc++ 16 on (18.1.x: 180100).
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 13000 && _LIBCPP_VERSION < 14000
#define CALC_COMPAT_LIBCXX 13
#elif defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 180000 && _LIBCPP_VERSION < 190000
#define CALC_COMPAT_LIBCXX 18
#else
#error "compat/libcxx.h knows libc++ 13 and 18 only: see what this one lacks"
#endif

#include <bit>
#include <compare>
#include <cstring>
#include <type_traits>
#include <utility>

#include "exact_charconv.h"

namespace std {

#if CALC_COMPAT_LIBCXX == 13
// <bit>
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
To bit_cast(const From& from) noexcept {
    static_assert(is_trivially_constructible_v<To>);
    To to;
    memcpy(&to, &from, sizeof to);
    return to;
}
#endif

// <charconv>, for double. libc++ 18 declares this to_chars in its inner
// namespace (std::__2 in emscripten), where it is defined here, inline;
// libc++ 13 has none.
#if CALC_COMPAT_LIBCXX == 18
}  // namespace std
_LIBCPP_BEGIN_NAMESPACE_STD
#endif
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    return calc_compat::ToChars(first, last, value, format, precision);
}
#if CALC_COMPAT_LIBCXX == 18
_LIBCPP_END_NAMESPACE_STD
namespace std {
#endif
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    return calc_compat::FromChars(first, last, value, format);
}

#if CALC_COMPAT_LIBCXX == 13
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
#endif

}  // namespace std

#endif
