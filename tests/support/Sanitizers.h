#pragma once
// OC_TEST_ADDRESS_SANITIZER: the test program runs under the address
// sanitizer, which aborts on a failed allocation and keeps its own reserve, so
// tests that exhaust memory on purpose step aside. GCC says so with
// __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define OC_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OC_TEST_ADDRESS_SANITIZER 1
#endif
#endif
