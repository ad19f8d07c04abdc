#pragma once
// Shared set-up for the provider's tests: configurations, a ready provider, and the check that
// a refusal touched nothing but the last diagnostic and the failure count.
#include <cstdint>
#include <string>

#include "nevrane/host/native_ui_host_provider.h"

namespace nevrane::host_test {

inline constexpr std::int32_t owner = 7;
inline constexpr std::int32_t stranger = 8;

inline provider_configuration full_configuration(const std::string& providerName = "main") {
    provider_configuration configuration;
    configuration.contractName = "ovra.native-ui-host-capabilities.v1";
    configuration.contractVersion = 1;
    configuration.providerName = providerName;
    configuration.accessibility = true;
    configuration.textInput = true;
    configuration.clipboard = true;
    configuration.displayTopology = true;
    configuration.sessionLifecycle = true;
    configuration.virtualKeyboard = true;
    configuration.delayedClipboard = true;
    return configuration;
}

// Initialized at time 1 with correlation 1, so its log holds one "ready" event.
template <typename Provider = native_ui_host_provider>
Provider ready_provider(const provider_configuration& configuration = full_configuration()) {
    Provider provider(configuration, owner);
    provider.initialize(true, false, owner, 1, 1);
    return provider;
}

// Sees the protected state of a copy, to compare two providers apart from the refusal fields.
class refusal_probe : public native_ui_host_provider {
public:
    explicit refusal_probe(const native_ui_host_provider& provider) : native_ui_host_provider(provider) {}

    // True when `after` equals `before` in every field but the last diagnostic and the failure count.
    static bool same_apart_from_refusal(const native_ui_host_provider& before, const native_ui_host_provider& after) {
        refusal_probe expected(before);
        expected.lastDiagnostic = after.last_diagnostic();
        expected.failures = after.failure_count();
        return static_cast<const native_ui_host_provider&>(expected) == after;
    }
};

inline std::string last_event(const native_ui_host_provider& provider) {
    return provider.event_at(static_cast<std::int32_t>(provider.event_count()) - 1);
}

inline std::string rejection(const std::string& operation, const std::string& reason) {
    return "host.ui_services " + operation + " rejected: " + reason;
}

}  // namespace nevrane::host_test
