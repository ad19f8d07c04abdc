// The event log (one text line per accepted effect), window runtime events, indexed access to
// the log and the one-line diagnostics snapshot.
#include "nevrane/host/native_ui_host_provider.h"

#include <utility>

#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/value_text.h"

namespace nevrane {

void native_ui_host_provider::record_host_event(const std::string& category, const std::string& subject,
                                                const std::string& eventState, const std::string& detail,
                                                std::int32_t timestamp, std::int32_t correlation,
                                                std::int32_t latency) {
    // The log's times strictly increase and every event is correlated, whatever callers pass.
    const std::int64_t time = timestamp > lastTimestamp ? timestamp : lastTimestamp + 1;
    const std::int64_t correlationUsed = correlation > 0 ? correlation : lastCorrelation + 1;
    // The head "host-event {0}: time={1}; correlation={2}; category={3}" and the body
    // "subject={0}; state={1}; detail={2}" joined by "; ", filled in one pass: arguments are
    // never rescanned, so the line is the same as formatting the parts and joining them.
    static const std::string event_template =
        "host-event {0}: time={1}; correlation={2}; category={3}; subject={4}; state={5}; detail={6}";
    std::string line =
        format_message(event_template, {decimal_text(nextSequence), decimal_text(time), decimal_text(correlationUsed),
                                        category, subject, eventState, detail});
    // Append first: if memory runs out, no counter has moved.
    events.push_back(std::move(line));
    if (latency > maxLatencyUs) maxLatencyUs = latency;
    ++allocations;
    ++nextSequence;
    lastTimestamp = time;
    lastCorrelation = correlationUsed;
}

bool native_ui_host_provider::window_event(const std::string& window, const std::string& event, std::int32_t timestamp,
                                           std::int32_t correlation, std::int32_t thread) {
    if (state != "ready" || thread != ownerThread || window.empty()) {
        return reject("window-event", "invalid-state-thread-or-window");
    }
    record_host_event("window", window, event, "correlated-window-runtime-event", timestamp, correlation, 0);
    return true;
}

std::string native_ui_host_provider::event_at(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= events.size()) return std::string();
    return events[static_cast<std::size_t>(index)];
}

std::string native_ui_host_provider::diagnostics() const {
    const std::string identity =
        format_message("native-ui-host-provider: schema={0}; version={1}; provider={2}; state={3}",
                       {schema, decimal_text(schemaVersion), providerName, state});
    const std::string ordering = format_message("owner-thread={0}; sequence={1}; timestamp={2}; correlation={3}",
                                                {decimal_text(ownerThread), decimal_text(nextSequence - 1),
                                                 decimal_text(lastTimestamp), decimal_text(lastCorrelation)});
    const std::string sizes =
        format_message("events={0}; nodes={1}; displays={2}; topology={3}",
                       {decimal_text(static_cast<std::int64_t>(events.size())),
                        decimal_text(static_cast<std::int64_t>(nodeIds.size())),
                        decimal_text(static_cast<std::int64_t>(displayIds.size())), decimal_text(topologyRevision)});
    const std::string session =
        format_message("session={0}; composition={1}; keyboard-requested={2}; keyboard-visible={3}",
                       {sessionState, bool_text(composing), bool_text(keyboardRequested), bool_text(keyboardVisible)});
    const std::string counters = format_message(
        "clipboard-format={0}; failures={1}; allocations={2}; max-latency-us={3}",
        {clipboardFormat, decimal_text(failures), decimal_text(allocations), decimal_text(maxLatencyUs)});
    return format_message("{0}; {1}; {2}; {3}", {format_message("{0}; {1}", {identity, ordering}), sizes, session,
                                                 format_message("{0}; diagnostic={1}", {counters, lastDiagnostic})});
}

}  // namespace nevrane
