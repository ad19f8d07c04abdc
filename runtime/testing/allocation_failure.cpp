#include "runtime/testing/allocation_failure.h"

#include <cstdlib>
#include <new>

namespace nevrane::testing {
namespace {

// Allocations still to go before the failing one; 0 when none is armed. Per thread, so that
// threads a test does not drive never fail.
thread_local std::size_t countdown = 0;
thread_local bool failed = false;

// True when this allocation is the one chosen to fail.
bool this_one_fails() noexcept {
    if (countdown == 0) return false;
    if (--countdown != 0) return false;
    failed = true;
    return true;
}

void* allocate(std::size_t size) noexcept {
    if (this_one_fails()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void fail_nth_allocation(std::size_t n) {
    failed = false;
    countdown = n;
}

void stop_failing_allocations() { countdown = 0; }

bool allocation_failed() { return failed; }

}  // namespace nevrane::testing

// Every form goes through malloc and free, so that a sanitizer sees matching pairs.
void* operator new(std::size_t size) {
    if (void* p = nevrane::testing::allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return nevrane::testing::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return nevrane::testing::allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
