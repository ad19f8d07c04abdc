// The provider's operations that write its tables and its event log, run with each of their
// allocations failing in turn: the failure reaches the caller as std::bad_alloc and the
// provider is left exactly as it was, its columns even and its log in step with its counters.
#include "nevrane/host/native_ui_host_provider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/tests/provider_fixture.h"
#include "runtime/testing/allocation_failure.h"

namespace nevrane {
namespace {

using host_test::owner;

display_info display(const std::string& id, bool primary) {
    display_info d;
    d.id = id;
    d.boundsWidth = 1920;
    d.boundsHeight = 1080;
    d.workWidth = 1920;
    d.workHeight = 1040;
    d.scale = 100;
    d.primary = primary;
    return d;
}

// Ready, with node "n1" and display "d1" (primary) and an accessibility batch open.
native_ui_host_provider populated_provider() {
    auto provider = host_test::ready_provider();
    provider.display_publish(display("d1", true), owner);
    provider.accessibility_batch_begin(owner, 2, 2);
    provider.accessibility_update("n1", 1, "button", "OK", owner);
    return provider;
}

void expect_consistent(const native_ui_host_provider& p, const std::string& context) {
    for (std::size_t i = 0; i < p.node_count(); ++i) {
        EXPECT_NO_THROW((void)p.node_generation(i)) << context;
        EXPECT_NO_THROW((void)p.node_role(i)) << context;
        EXPECT_NO_THROW((void)p.node_name(i)) << context;
    }
    for (std::size_t i = 0; i < p.display_count(); ++i) EXPECT_NO_THROW((void)p.display_at(i)) << context;
    EXPECT_EQ(static_cast<std::int64_t>(p.event_count()), p.next_sequence() - 1) << context;
}

struct provider_case {
    const char* name;
    std::function<bool(native_ui_host_provider&)> operation;
};

class ProviderOutOfMemory : public ::testing::TestWithParam<provider_case> {};

TEST_P(ProviderOutOfMemory, EveryFailedAllocationLeavesTheProviderAsItWas) {
    native_ui_host_provider reference = populated_provider();
    const bool answer = GetParam().operation(reference);

    native_ui_host_provider subject = populated_provider();
    native_ui_host_provider before = subject;
    const std::size_t runs = testing::fail_each_allocation_in_turn(
        [&](std::size_t) {
            subject = populated_provider();
            before = subject;
        },
        [&] { GetParam().operation(subject); },
        [&](std::size_t n, bool swallowed) {
            const std::string context = "allocation " + std::to_string(n);
            ASSERT_FALSE(swallowed) << context << " failed without std::bad_alloc reaching the caller";
            EXPECT_TRUE(subject == before) << context << "\n" << subject.diagnostics() << "\n" << before.diagnostics();
            expect_consistent(subject, context);
            // With memory back, the same call has the same effect as on a provider that never failed.
            EXPECT_EQ(GetParam().operation(subject), answer) << context;
            EXPECT_TRUE(subject == reference) << context;
        });
    EXPECT_GT(runs, 1u);  // the operation allocates: the loop above did fail it
    EXPECT_TRUE(subject == reference);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ProviderOutOfMemory,
    ::testing::Values(
        // Texts longer than a string keeps inline, so that copying them allocates.
        provider_case{"NewNode",
                      [](auto& p) {
                          return p.accessibility_update("volume-slider-node", 1, "slider-control",
                                                        "Volume of the main output", owner);
                      }},
        provider_case{"UpdatedNode",
                      [](auto& p) {
                          return p.accessibility_update("n1", 2, "push-button-control", "Cancel the download", owner);
                      }},
        provider_case{"BatchCommit", [](auto& p) { return p.accessibility_batch_commit(owner, 5, 5); }},
        provider_case{"Action", [](auto& p) { return p.accessibility_action("n1", 1, "press", false, owner, 6, 6); }},
        provider_case{"NewDisplay", [](auto& p) { return p.display_publish(display("d2", false), owner); }},
        provider_case{"UpdatedDisplay", [](auto& p) { return p.display_publish(display("d1", true), owner); }},
        provider_case{"Topology", [](auto& p) { return p.display_topology(owner, 5, 5); }},
        provider_case{"WindowEvent", [](auto& p) { return p.window_event("w1", "resized", 5, 5, owner); }},
        provider_case{"Refusal", [](auto& p) { return p.accessibility_update("", 1, "button", "OK", owner); }}),
    [](const ::testing::TestParamInfo<provider_case>& operation) { return std::string(operation.param.name); });

}  // namespace
}  // namespace nevrane
