// Whether the tests run under AddressSanitizer, which makes memory figures and huge runs
// meaningless or slow.
#pragma once

namespace zumbrel::test {

constexpr bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

} // namespace zumbrel::test
