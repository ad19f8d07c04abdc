#pragma once
// The in-process model of the host's UI services: text input, clipboard, accessibility tree,
// display topology and session state, held under one owner thread. It never calls the operating
// system: the embedding code reports host facts, the provider accepts or refuses each request
// against its capability contract, keeps the resulting state and logs every effect.
//
// Refusals never throw: they answer false and leave "host.ui_services {0} rejected: {1}" as the
// last diagnostic. Every call between operations goes through the virtual interface, so a
// derived provider that replaces one operation (the event hook, the rejection) sees every call
// the others make.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nevrane/host/display_info.h"
#include "nevrane/host/provider_configuration.h"

namespace nevrane {

class native_ui_host_provider {
public:
    native_ui_host_provider(const provider_configuration& configuration, std::int32_t ownerThread);
    native_ui_host_provider(const native_ui_host_provider&) = default;
    native_ui_host_provider& operator=(const native_ui_host_provider&) = default;

    // The virtual operations, in the interface's fixed order. A service operation takes the
    // caller's thread id (only the owner thread is served), a timestamp and a correlation id that
    // its host event carries; it answers true when it took effect, and false, with
    // "host.ui_services <service> rejected: <reason>" as last_diagnostic(), when it changed
    // nothing. Services are refused until initialize() has made the provider "ready", and those
    // whose capability the configuration does not grant are always refused.
    virtual ~native_ui_host_provider();
    virtual bool reject(const std::string& operation, const std::string& reason);
    virtual bool has_capability(const std::string& name) const;
    virtual bool guard(std::int32_t thread, const std::string& capability);
    virtual bool initialize(bool hostAvailable, bool publishFails, std::int32_t thread, std::int32_t timestamp,
                            std::int32_t correlation);
    virtual void record_host_event(const std::string& category, const std::string& subject, const std::string& state,
                                   const std::string& detail, std::int32_t timestamp, std::int32_t correlation,
                                   std::int32_t latency);
    virtual bool window_event(const std::string& window, const std::string& event, std::int32_t timestamp,
                              std::int32_t correlation, std::int32_t thread);
    virtual std::int32_t find_node_index(const std::string& nodeId) const;
    virtual bool accessibility_batch_begin(std::int32_t thread, std::int32_t timestamp, std::int32_t correlation);
    virtual bool accessibility_update(const std::string& nodeId, std::int32_t generation, const std::string& role,
                                      const std::string& name, std::int32_t thread);
    virtual bool accessibility_batch_commit(std::int32_t thread, std::int32_t timestamp, std::int32_t correlation);
    virtual bool accessibility_action(const std::string& nodeId, std::int32_t generation, const std::string& action,
                                      bool reentrant, std::int32_t thread, std::int32_t timestamp,
                                      std::int32_t correlation);
    virtual bool text_input_begin(const std::string& window, const std::string& preedit, std::int32_t selectionStart,
                                  std::int32_t selectionEnd, std::int32_t replacementFirst,
                                  std::int32_t replacementSecond, std::int32_t caretX, std::int32_t caretY,
                                  std::int32_t caretWidth, std::int32_t caretHeight, std::int32_t candidateX,
                                  std::int32_t candidateY, const std::string& purpose, const std::string& hints,
                                  bool deadKey, bool virtualKeyboard, std::int32_t thread, std::int32_t timestamp,
                                  std::int32_t correlation);
    virtual bool surrounding_text(const std::string& window, const std::string& text, std::int32_t selectionStart,
                                  std::int32_t selectionEnd, std::int32_t deleteFirst, std::int32_t deleteSecond,
                                  std::int32_t thread, std::int32_t timestamp, std::int32_t correlation);
    virtual bool text_input_commit(const std::string& window, const std::string& text, std::int32_t replacementFirst,
                                   std::int32_t replacementSecond, std::int32_t thread, std::int32_t timestamp,
                                   std::int32_t correlation);
    virtual bool text_input_cancel(const std::string& window, const std::string& reason, std::int32_t thread,
                                   std::int32_t timestamp, std::int32_t correlation);
    virtual bool text_focus_transfer(const std::string& fromWindow, const std::string& toWindow, std::int32_t thread,
                                     std::int32_t timestamp, std::int32_t correlation);
    virtual bool virtual_keyboard(bool requested, bool visible, const std::string& keyboardState, std::int32_t thread,
                                  std::int32_t timestamp, std::int32_t correlation);
    virtual bool is_supported_clipboard_format(const std::string& format) const;
    virtual bool clipboard_set(const std::string& owner, const std::string& format, const std::string& data,
                               bool delayed, bool permitted, std::int32_t thread, std::int32_t timestamp,
                               std::int32_t correlation);
    virtual bool clipboard_materialize(const std::string& owner, const std::string& data, bool permitted,
                                       std::int32_t thread, std::int32_t timestamp, std::int32_t correlation);
    virtual std::string clipboard_read(const std::string& format, bool permitted, std::int32_t thread,
                                       std::int32_t timestamp, std::int32_t correlation);
    virtual std::int32_t find_display_index(const std::string& id) const;
    virtual bool display_publish(const display_info& display, std::int32_t thread);
    virtual bool display_topology(std::int32_t thread, std::int32_t timestamp, std::int32_t correlation);
    virtual bool session_transition(bool suspend, const std::string& reason, std::int32_t thread,
                                    std::int32_t timestamp, std::int32_t correlation);
    virtual bool provider_loss(const std::string& reason, std::int32_t thread, std::int32_t timestamp,
                               std::int32_t correlation);
    virtual bool teardown(std::int32_t thread, std::int32_t timestamp, std::int32_t correlation);
    virtual std::string event_at(std::int32_t index) const;
    virtual std::string diagnostics() const;

    // Whole-state equality: every field, the event log included.
    bool operator==(const native_ui_host_provider& other) const = default;

    // Read access for the embedding code; none of these changes anything.
    const std::string& schema_name() const { return schema; }
    std::int32_t schema_version() const { return schemaVersion; }
    const std::string& provider_name() const { return providerName; }
    const std::string& contract_name() const { return contractName; }
    std::int32_t contract_version() const { return contractVersion; }
    const std::string& lifecycle_state() const { return state; }
    std::int32_t owner_thread() const { return ownerThread; }
    const std::string& last_diagnostic() const { return lastDiagnostic; }
    std::int64_t next_sequence() const { return nextSequence; }
    std::int64_t last_timestamp() const { return lastTimestamp; }
    std::int64_t last_correlation() const { return lastCorrelation; }
    std::int64_t failure_count() const { return failures; }
    std::int64_t allocation_count() const { return allocations; }
    std::int32_t max_latency_us() const { return maxLatencyUs; }
    bool action_in_progress() const { return actionInProgress; }

    std::int32_t batch_state() const { return batchState; }
    std::size_t node_count() const { return nodeIds.size(); }
    const std::string& node_id(std::size_t index) const { return nodeIds.at(index); }
    std::int32_t node_generation(std::size_t index) const { return nodeGenerations.at(index); }
    const std::string& node_role(std::size_t index) const { return nodeRoles.at(index); }
    const std::string& node_name(std::size_t index) const { return nodeNames.at(index); }

    const std::string& text_window() const { return textWindow; }
    const std::string& preedit_text() const { return preeditText; }
    const std::string& current_surrounding_text() const { return surroundingText; }
    std::int32_t selection_start() const { return selectionStart; }
    std::int32_t selection_end() const { return selectionEnd; }
    std::int32_t replacement_first() const { return replacementFirst; }
    std::int32_t replacement_second() const { return replacementSecond; }
    std::int32_t caret_x() const { return caretX; }
    std::int32_t caret_y() const { return caretY; }
    std::int32_t caret_width() const { return caretWidth; }
    std::int32_t caret_height() const { return caretHeight; }
    std::int32_t candidate_x() const { return candidateX; }
    std::int32_t candidate_y() const { return candidateY; }
    const std::string& input_purpose() const { return purpose; }
    const std::string& input_hints() const { return hints; }
    bool is_composing() const { return composing; }
    bool keyboard_requested() const { return keyboardRequested; }
    bool keyboard_visible() const { return keyboardVisible; }

    const std::string& clipboard_owner() const { return clipboardOwner; }
    const std::string& clipboard_format() const { return clipboardFormat; }
    const std::string& clipboard_data() const { return clipboardData; }
    bool clipboard_delayed() const { return clipboardDelayed; }

    std::size_t display_count() const { return displayIds.size(); }
    display_info display_at(std::size_t index) const;
    std::int64_t topology_revision() const { return topologyRevision; }

    const std::string& session_state() const { return sessionState; }
    std::size_t event_count() const { return events.size(); }

protected:
    // Identity.
    std::string schema;
    std::int32_t schemaVersion;
    std::string providerName;
    std::string contractName;
    std::int32_t contractVersion;
    // Lifecycle.
    std::string state;
    std::int32_t ownerThread;
    std::string lastDiagnostic;
    // Event counters. They only grow, so they are 64-bit: failures are not bounded by the log's
    // memory, and a timestamp or correlation one past the 32-bit limit must still increase.
    std::int64_t nextSequence;
    std::int64_t lastTimestamp;
    std::int64_t lastCorrelation;
    std::int64_t failures;
    std::int64_t allocations;
    std::int32_t maxLatencyUs;
    // Flags.
    bool actionInProgress;
    std::array<bool, 7> capabilities;  // the configuration's order
    // Accessibility tree: parallel columns, one row per node in order of first appearance.
    std::int32_t batchState;
    std::vector<std::string> nodeIds;
    std::vector<std::int32_t> nodeGenerations;
    std::vector<std::string> nodeRoles;
    std::vector<std::string> nodeNames;
    // Text input session.
    std::string textWindow;
    std::string preeditText;
    std::string surroundingText;
    std::int32_t selectionStart;
    std::int32_t selectionEnd;
    std::int32_t replacementFirst;
    std::int32_t replacementSecond;
    std::int32_t caretX;
    std::int32_t caretY;
    std::int32_t caretWidth;
    std::int32_t caretHeight;
    std::int32_t candidateX;
    std::int32_t candidateY;
    std::string purpose;
    std::string hints;
    bool composing;
    bool keyboardRequested;
    bool keyboardVisible;
    // Clipboard entry.
    std::string clipboardOwner;
    std::string clipboardFormat;
    std::string clipboardData;
    bool clipboardDelayed;
    // Displays: parallel columns, one row per display in order of first publication.
    std::vector<std::string> displayIds;
    std::vector<std::int32_t> boundsX;
    std::vector<std::int32_t> boundsY;
    std::vector<std::int32_t> boundsWidth;
    std::vector<std::int32_t> boundsHeight;
    std::vector<std::int32_t> workX;
    std::vector<std::int32_t> workY;
    std::vector<std::int32_t> workWidth;
    std::vector<std::int32_t> workHeight;
    std::vector<std::int32_t> scale;
    std::vector<bool> displayPrimary;
    std::int64_t topologyRevision;
    // Session.
    std::string sessionState;
    // Event log, append-only.
    std::vector<std::string> events;
};

}  // namespace nevrane
