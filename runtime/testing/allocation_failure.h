#pragma once
// Test support: makes one chosen allocation fail, to drive code through its out-of-memory paths.
// Linking this library replaces the program's global operator new and operator delete.
#include <cstddef>
#include <new>

namespace nevrane::testing {

// From now on, the n-th allocation (counting from 1) made through operator new on the calling
// thread throws std::bad_alloc (or gives nullptr for the nothrow forms); later ones succeed.
void fail_nth_allocation(std::size_t n);

// Stops counting; no allocation fails until the next fail_nth_allocation.
void stop_failing_allocations();

// Whether the allocation chosen by the last fail_nth_allocation has failed.
bool allocation_failed();

// Runs operation() with its 1st, 2nd, ... allocation failing in turn, calling
// after_failure(n) each time the operation let std::bad_alloc escape; stops at the first run
// in which no allocation failed and answers that run's n. The setup(n) call before each run
// is not counted. A run whose chosen allocation failed but that returned normally has
// swallowed the failure: after_failure is then called with swallowed = true.
template <typename Setup, typename Operation, typename AfterFailure>
std::size_t fail_each_allocation_in_turn(Setup&& setup, Operation&& operation, AfterFailure&& after_failure) {
    for (std::size_t n = 1;; ++n) {
        setup(n);
        bool threw = false;
        fail_nth_allocation(n);
        try {
            operation();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        const bool failed = allocation_failed();
        stop_failing_allocations();
        if (!failed) return n;
        after_failure(n, !threw);
    }
}

}  // namespace nevrane::testing
