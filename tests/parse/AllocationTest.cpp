// A successful conversion allocates nothing. This program replaces the global
// allocation functions with counting ones, except under ThreadSanitizer, whose
// runtime brings its own (the other builds run the check).

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "parse/ParseSupport.h"

#if defined(__SANITIZE_THREAD__)
#define SIMPS_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SIMPS_OWN_ALLOCATOR 0
#endif
#endif
#ifndef SIMPS_OWN_ALLOCATOR
#define SIMPS_OWN_ALLOCATOR 1
#endif

#if SIMPS_OWN_ALLOCATOR
namespace {
// A plain running total that also counts what the test framework and the standard library
// allocate, so only the difference between two readings means anything.
std::size_t g_allocations = 0;

void* CountedAllocate(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
// The nothrow forms cannot share CountedAllocate: its bad_alloc would leave a noexcept function
// and end the program. They hand the null back instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
// Replaced together with the operators above, because their memory comes from malloc and has to go
// back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

#if SIMPS_OWN_ALLOCATOR
namespace simps::test {
namespace {

// 6003 characters, too long for a small-string buffer, so a conversion that copied its text would
// have to allocate and be counted.
std::string LongFraction() {
    std::string text = "0.";
    text.append(6000, '0');
    text += '1';
    return text;
}

TEST(Allocation, SuccessfulConversionsAllocateNothingFailuresBuildTheirMessage) {
    const std::string texts[] = {"0", "1e-14", "-12.5", "0.69314718055995", "732122330792440268599",
                                 "  +1.18973149535723176502e4932  ", LongFraction()};
    for (const std::string& text : texts) {
        SCOPED_TRACE(Show(text));
        // Read after SCOPED_TRACE and Show, which may allocate themselves, so that only the
        // conversion lies between the two readings.
        const std::size_t before = g_allocations;
        const Extended value = TextToNumber(text);
        EXPECT_EQ(before, g_allocations);
        (void)value;
    }

    // The counter does see allocations: a failure builds its message.
    const std::size_t before = g_allocations;
    try {
        (void)TextToNumber("1.2.3");
    } catch (const EConvertError&) {
    }
    EXPECT_LT(before, g_allocations);
}

}  // namespace
}  // namespace simps::test
#endif
