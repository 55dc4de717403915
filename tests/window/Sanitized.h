#pragma once
// Whether the tests run under the address sanitizer, which makes every step
// of the machine and every present of the window several times dearer: tests
// that pace themselves to the wall clock allow wider bounds there, and only
// there.

namespace window_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
inline constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace window_test
