// Construction, the capability contract, the lifecycle (initialize, provider loss, teardown),
// the common guard of every service operation and the one rejection path.
#include "nevrane/host/native_ui_host_provider.h"

#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {
namespace {

// Each name's position must match its flag in capabilities, which the constructor fills in the
// same order, because has_capability pairs the two by index. Swapping "clipboard" and "text-input"
// here alone would make each answer with the other's flag.
const char* const capability_names[] = {
    "accessibility",     "text-input",       "clipboard",         "display-topology",
    "session-lifecycle", "virtual-keyboard", "delayed-clipboard",
};

// "new" and "initializing" are left out, so a provider that was never initialized refuses
// teardown; "torn-down" is answered by teardown itself before this test.
bool can_be_torn_down(const std::string& state) {
    return state == "ready" || state == "lost" || state == "failed" || state == "unavailable";
}

}  // namespace

// Nothing in the configuration is checked here; initialize judges the contract later. With
// lastTimestamp at 0, a first event stamped 0 or below is logged at time 1.
native_ui_host_provider::native_ui_host_provider(const provider_configuration& configuration,
                                                 std::int32_t ownerThreadId)
    : schema("ovra.native-ui-host-provider.v1"),
      schemaVersion(1),
      providerName(configuration.providerName),
      contractName(configuration.contractName),
      contractVersion(configuration.contractVersion),
      state("new"),
      ownerThread(ownerThreadId),
      lastDiagnostic("ok"),
      nextSequence(1),
      lastTimestamp(0),
      lastCorrelation(0),
      failures(0),
      allocations(0),
      maxLatencyUs(0),
      actionInProgress(false),
      capabilities{configuration.accessibility,   configuration.textInput,        configuration.clipboard,
                   configuration.displayTopology, configuration.sessionLifecycle, configuration.virtualKeyboard,
                   configuration.delayedClipboard},
      batchState(0),
      selectionStart(0),
      selectionEnd(0),
      replacementFirst(0),
      replacementSecond(0),
      caretX(0),
      caretY(0),
      caretWidth(0),
      caretHeight(0),
      candidateX(0),
      candidateY(0),
      purpose("text"),
      hints("none"),
      composing(false),
      keyboardRequested(false),
      keyboardVisible(false),
      clipboardDelayed(false),
      topologyRevision(0),
      sessionState("active") {}

native_ui_host_provider::~native_ui_host_provider() = default;

// A refusal adds to failures but writes no event, so sequence numbers in the log stay contiguous.
// Returning false lets callers refuse in a single return statement.
bool native_ui_host_provider::reject(const std::string& operation, const std::string& reason) {
    lastDiagnostic = format_message("host.ui_services {0} rejected: {1}", {operation, reason});
    ++failures;
    return false;
}

// The match is exact, and a name outside the table counts as not granted.
bool native_ui_host_provider::has_capability(const std::string& name) const {
    for (std::size_t i = 0; i < capabilities.size(); ++i) {
        if (name == capability_names[i]) return capabilities[i];
    }
    return false;
}

// The checks run in the order state, thread, capability, and the first that fails gives the
// reason, so one refused call counts one failure. The capability name doubles as the operation:
// asking for "clipboard" on a new provider leaves "host.ui_services clipboard rejected:
// provider-state=new".
bool native_ui_host_provider::guard(std::int32_t thread, const std::string& capability) {
    if (state != "ready") return reject(capability, format_message("provider-state={0}", {state}));
    if (thread != ownerThread) {
        return reject(capability, format_message("wrong-thread expected={0} actual={1}",
                                                 {decimal_text(ownerThread), decimal_text(thread)}));
    }
    if (!has_capability(capability)) return reject(capability, "capability-unavailable-before-effect");
    return true;
}

bool native_ui_host_provider::initialize(bool hostAvailable, bool publishFails, std::int32_t thread,
                                         std::int32_t timestamp, std::int32_t correlation) {
    // A call from the wrong thread leaves the state "new", so the owner can still initialize. Past
    // this check each path leaves "new" for good, which makes initialization a single attempt.
    if (state != "new" || thread != ownerThread) return reject("initialize", "invalid-state-or-thread");
    if (contractName != "ovra.native-ui-host-capabilities.v1" || contractVersion != 1 || providerName.empty()) {
        state = "unavailable";
        return reject("initialize", "incompatible-capability-contract");
    }
    if (!hostAvailable) {
        state = "unavailable";
        return reject("initialize", "provider-unavailable");
    }
    state = "initializing";
    // The failure is logged first and rejected afterwards, so this path both adds an event and
    // counts a failure, unlike the two "unavailable" exits above, which log nothing.
    if (publishFails) {
        state = "failed";
        record_host_event("provider", providerName, "partial-initialization-cleaned",
                          "capabilities-created-services-not-published", timestamp, correlation, 0);
        return reject("initialize", "partial-initialization");
    }
    // The state changes before the event, so an overridden event hook already sees a ready
    // provider. The diagnostic is reset after it, replacing whatever the hook left there.
    state = "ready";
    record_host_event("provider", providerName, "ready", "owner-thread-bound", timestamp, correlation, 0);
    lastDiagnostic = "ok";
    return true;
}

bool native_ui_host_provider::provider_loss(const std::string& reason, std::int32_t thread, std::int32_t timestamp,
                                            std::int32_t correlation) {
    if (state != "ready" || thread != ownerThread) return reject("provider-loss", "invalid-state-or-thread");
    // Only what cannot outlive the host connection is dropped; the requested keyboard, the
    // clipboard format, the tree, the displays and the session stay.
    composing = false;
    keyboardVisible = false;
    clipboardOwner.clear();
    clipboardData.clear();
    clipboardDelayed = false;
    // Here the event comes before the state change, so a hook still sees "ready" while the loss is
    // logged. A second loss is refused because the state is then "lost".
    record_host_event("provider", providerName, "lost", reason, timestamp, correlation, 1);
    state = "lost";
    return true;
}

bool native_ui_host_provider::teardown(std::int32_t thread, std::int32_t timestamp, std::int32_t correlation) {
    if (thread != ownerThread) return reject("teardown", "wrong-thread");
    // Repeating teardown on the owner thread succeeds without a second event; the thread check
    // above still applies.
    if (state == "torn-down") return true;
    if (!can_be_torn_down(state)) return reject("teardown", format_message("invalid-state={0}", {state}));
    // If recording throws, the state has not moved and teardown can be called again. Afterwards
    // the nodes, displays and log remain readable, since only the in-progress markers are reset.
    record_host_event("provider", providerName, "torn-down", "queues-quiesced-identities-invalidated", timestamp,
                      correlation, 1);
    state = "torn-down";
    actionInProgress = false;
    composing = false;
    batchState = 0;
    return true;
}

}  // namespace nevrane
