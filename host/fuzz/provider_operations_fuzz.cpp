// Random operation sequences from several threads against one provider. After every step:
// a refusal changed nothing but the last diagnostic and the failure count (initialize may also
// end the lifecycle, as its state table says); the log's timestamps strictly increase and its
// sequence numbers run from 1 without gaps; the diagnostics line parses back into the getters.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

#include "nevrane/host/native_ui_host_provider.h"
#include "host/tests/provider_fixture.h"
#include "nevrane/runtime/value_text.h"

namespace {

using nevrane::display_info;
using nevrane::native_ui_host_provider;

constexpr std::int32_t owner = nevrane::host_test::owner;
// Each step copies the whole provider, log included, so the cost grows faster than the number of
// steps and needs a bound.
constexpr std::size_t max_steps = 160;

// Prints the snapshot and aborts, which libFuzzer reports as a crash and saves the input for.
// Unlike assert, the check stays active in builds that define NDEBUG.
void require(bool condition, const char* what, const native_ui_host_provider& provider) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, provider.diagnostics().c_str());
    std::abort();
}

// Small vocabularies so that ids, windows, owners and formats meet each other often.
std::string pick(FuzzedDataProvider& input, std::initializer_list<const char*> words) {
    // The range runs one past the last word on purpose. With three words the index is 0 to 3, and
    // 3 selects a random string of up to 12 characters. Once the input is used up, the draw gives
    // 0 and so the first word.
    const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, words.size());
    if (index == words.size()) return input.ConsumeRandomLengthString(12);
    return *(words.begin() + static_cast<std::ptrdiff_t>(index));
}

std::int32_t pick_thread(FuzzedDataProvider& input) {
    // The owner fills three of the seven places so that enough calls get past the thread check to
    // build up state, while the rest exercise refusals with other, zero and negative thread ids.
    static constexpr std::int32_t threads[] = {owner, owner, owner, 8, 0, -7, std::numeric_limits<std::int32_t>::min()};
    return input.PickValueInArray(threads);
}

std::int32_t pick_number(FuzzedDataProvider& input) {
    // Small values let generations, positions and sizes fit together often enough for calls to be
    // accepted. The extremes aim at overflow and range checks. Two of the four choices, 2 and 3,
    // fall to the default and take any 32-bit value.
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            return input.ConsumeIntegralInRange<std::int32_t>(-2, 8);
        case 1:
            return input.PickValueInArray(
                {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 0, 1, -1});
        default:
            return input.ConsumeIntegral<std::int32_t>();
    }
}

std::string pick_window(FuzzedDataProvider& input) { return pick(input, {"", "a", "b"}); }
std::string pick_format(FuzzedDataProvider& input) {
    // The last word differs from a supported format only in case, so it must be refused by the
    // exact comparison in is_supported_clipboard_format.
    return pick(input, {"text/plain;charset=utf-8", "image/rgba8", "application/ovra-value-v1", "", "IMAGE/RGBA8"});
}
std::string pick_owner(FuzzedDataProvider& input) { return pick(input, {"", "app", "other"}); }
std::string pick_node(FuzzedDataProvider& input) { return pick(input, {"", "n1", "n2"}); }

display_info pick_display(FuzzedDataProvider& input) {
    display_info display;
    display.id = pick(input, {"", "d1", "d2"});
    // The pointers let one loop fill all nine numbers. Their order decides which input bytes reach
    // which field, so reordering them changes what a saved input does.
    std::int32_t* fields[] = {&display.boundsX,      &display.boundsY,    &display.boundsWidth,
                              &display.boundsHeight, &display.workX,      &display.workY,
                              &display.workWidth,    &display.workHeight, &display.scale};
    for (std::int32_t* field : fields) *field = pick_number(input);
    display.primary = input.ConsumeBool();
    return display;
}

// Tells the main loop which rules apply to a step: a refused initialize may still change the
// lifecycle state and an accepted one may replace the diagnostic, while a lookup must leave the
// provider equal to its copy.
enum class operation_kind { acting, initialize, lookup };

// Runs one operation; answers whether it was accepted.
bool run_operation(FuzzedDataProvider& input, native_ui_host_provider& provider, operation_kind& kind) {
    // These three are drawn before the operation is chosen, even for operations that do not use
    // them all, so the bytes that select the operation come after them in each step.
    const std::int32_t thread = pick_thread(input);
    const std::int32_t time = pick_number(input);
    const std::int32_t correlation = pick_number(input);
    kind = operation_kind::acting;
    // Cases 0 to 19 are single operations; 20 to 23 fall to the default, so lookups take four of
    // the 24 values. A new operation needs its own case number below the default's share, or a
    // wider range.
    switch (input.ConsumeIntegralInRange<int>(0, 23)) {
        case 0:
            kind = operation_kind::initialize;
            // The second flag is true for one value in four, so most initialize calls run with it
            // false.
            return provider.initialize(input.ConsumeBool(), input.ConsumeIntegralInRange<int>(0, 3) == 0, thread, time,
                                       correlation);
        case 1:
            return provider.provider_loss(pick(input, {"gone", ""}), thread, time, correlation);
        case 2:
            return provider.teardown(thread, time, correlation);
        case 3:
            return provider.window_event(pick_window(input), pick(input, {"focus", "resize"}), time, correlation,
                                         thread);
        case 4:
            return provider.accessibility_batch_begin(thread, time, correlation);
        case 5:
            return provider.accessibility_update(pick_node(input), pick_number(input), pick(input, {"", "button"}),
                                                 pick(input, {"", "OK"}), thread);
        case 6:
            return provider.accessibility_batch_commit(thread, time, correlation);
        case 7:
            return provider.accessibility_action(pick_node(input), pick_number(input), "invoke", input.ConsumeBool(),
                                                 thread, time, correlation);
        case 8: {
            std::int32_t numbers[10];
            for (std::int32_t& number : numbers) number = pick_number(input);
            return provider.text_input_begin(pick_window(input), pick(input, {"", "ka"}), numbers[0], numbers[1],
                                             numbers[2], numbers[3], numbers[4], numbers[5], numbers[6], numbers[7],
                                             numbers[8], numbers[9], "text", "none", input.ConsumeBool(),
                                             input.ConsumeBool(), thread, time, correlation);
        }
        case 9:
            return provider.surrounding_text(pick_window(input), "around", pick_number(input), pick_number(input),
                                             pick_number(input), pick_number(input), thread, time, correlation);
        case 10:
            return provider.text_input_commit(pick_window(input), "text", pick_number(input), pick_number(input),
                                              thread, time, correlation);
        case 11:
            return provider.text_input_cancel(pick_window(input), "escape", thread, time, correlation);
        case 12:
            return provider.text_focus_transfer(pick_window(input), pick_window(input), thread, time, correlation);
        case 13:
            return provider.virtual_keyboard(input.ConsumeBool(), input.ConsumeBool(), "shown", thread, time,
                                             correlation);
        case 14:
            return provider.clipboard_set(pick_owner(input), pick_format(input), pick(input, {"", "data"}),
                                          input.ConsumeBool(), input.ConsumeBool(), thread, time, correlation);
        case 15:
            return provider.clipboard_materialize(pick_owner(input), "rendered", input.ConsumeBool(), thread, time,
                                                  correlation);
        case 16: {
            // A read answers text, so its refusal shows only in the failure count.
            const std::int64_t failuresBefore = provider.failure_count();
            provider.clipboard_read(pick_format(input), input.ConsumeBool(), thread, time, correlation);
            // The returned text cannot serve as the answer, because an accepted read of empty data
            // looks the same as a refusal. An unchanged count means the read was accepted.
            return provider.failure_count() == failuresBefore;
        }
        case 17:
            return provider.display_publish(pick_display(input), thread);
        case 18:
            return provider.display_topology(thread, time, correlation);
        case 19:
            return provider.session_transition(input.ConsumeBool(), "reason", thread, time, correlation);
        default: {
            // The lookups take no thread and must change nothing.
            kind = operation_kind::lookup;
            // The words name a capability, a node, a display and a format. Each one goes to all
            // four lookups, so both hits and misses occur.
            const std::string name = pick(input, {"clipboard", "n1", "d1", "image/rgba8"});
            // The results are dropped on purpose: the main loop compares the provider with its
            // copy from before the step, which shows any change a lookup makes.
            provider.has_capability(name);
            provider.find_node_index(name);
            provider.find_display_index(name);
            provider.is_supported_clipboard_format(name);
            const std::int32_t index = pick_number(input);
            const std::string event = provider.event_at(index);
            // With three events stored, indexes 0 to 2 must give text, while -1 and 3 must give an
            // empty string.
            require(event.empty() == (index < 0 || static_cast<std::size_t>(index) >= provider.event_count()),
                    "event_at answers exactly the stored events", provider);
            provider.diagnostics();
            // A lookup counts as accepted, so the main loop also requires that it left the failure
            // count alone.
            return true;
        }
    }
}

// "key=value" pairs of the snapshot; the last diagnostic is taken whole, since it may hold spaces.
std::map<std::string, std::string> parse_diagnostics(const std::string& line, const native_ui_host_provider& provider) {
    const std::string prefix = "native-ui-host-provider: ";
    const std::string marker = "; diagnostic=";
    require(line.rfind(prefix, 0) == 0, "diagnostics prefix", provider);
    // The first marker is the right one: the diagnostic comes last, so a marker inside its own
    // text would lie further on and stay part of the value.
    const std::size_t tail = line.find(marker);
    require(tail != std::string::npos, "diagnostics tail", provider);
    std::map<std::string, std::string> fields;
    fields["diagnostic"] = line.substr(tail + marker.size());
    const std::string head = line.substr(prefix.size(), tail - prefix.size());
    std::size_t start = 0;
    while (start <= head.size()) {
        std::size_t end = head.find("; ", start);
        // The last pair has no separator after it and ends with the head. For "schema=x;
        // version=1", the first pair ends at 8 and start becomes 10; the second ends at 19, start
        // becomes 21, and the loop stops.
        if (end == std::string::npos) end = head.size();
        const std::string pair = head.substr(start, end - start);
        // Splitting at the first equals sign leaves any later one inside the value.
        const std::size_t equals = pair.find('=');
        require(equals != std::string::npos, "diagnostics pair", provider);
        // emplace does not overwrite, so a repeated key fails here rather than hiding the earlier
        // value. The diagnostic was stored first, so a second field of that name is caught too.
        require(fields.emplace(pair.substr(0, equals), pair.substr(equals + 1)).second, "repeated key", provider);
        start = end + 2;
    }
    return fields;
}

void check_diagnostics(const native_ui_host_provider& provider) {
    using nevrane::bool_text;
    using nevrane::decimal_text;
    auto count = [](std::size_t n) { return decimal_text(static_cast<std::int64_t>(n)); };
    // The maps are compared whole, so a field missing on either side fails as surely as a wrong
    // value. A field added to diagnostics() therefore needs an entry here.
    const std::map<std::string, std::string> expected = {
        {"schema", provider.schema_name()},
        {"version", decimal_text(provider.schema_version())},
        {"provider", provider.provider_name()},
        {"state", provider.lifecycle_state()},
        {"owner-thread", decimal_text(provider.owner_thread())},
        {"sequence", decimal_text(provider.next_sequence() - 1)},
        {"timestamp", decimal_text(provider.last_timestamp())},
        {"correlation", decimal_text(provider.last_correlation())},
        {"events", count(provider.event_count())},
        {"nodes", count(provider.node_count())},
        {"displays", count(provider.display_count())},
        {"topology", decimal_text(provider.topology_revision())},
        {"session", provider.session_state()},
        {"composition", bool_text(provider.is_composing())},
        {"keyboard-requested", bool_text(provider.keyboard_requested())},
        {"keyboard-visible", bool_text(provider.keyboard_visible())},
        {"clipboard-format", provider.clipboard_format()},
        {"failures", decimal_text(provider.failure_count())},
        {"allocations", decimal_text(provider.allocation_count())},
        {"max-latency-us", decimal_text(provider.max_latency_us())},
        {"diagnostic", provider.last_diagnostic()},
    };
    require(parse_diagnostics(provider.diagnostics(), provider) == expected, "diagnostics match the getters", provider);
    // An event counts one, a node four for its columns and a display eleven. With 5 events, 2
    // nodes and 1 display the count must be 5 + 8 + 11 = 24. Updating a known node or display must
    // not raise it.
    const std::int64_t stored =
        static_cast<std::int64_t>(provider.event_count() + 4 * provider.node_count() + 11 * provider.display_count());
    require(provider.allocation_count() == stored, "allocations count stored elements", provider);
    // An empty log goes with next sequence 1, which the snapshot shows as 0 because it prints the
    // last number used.
    require(provider.next_sequence() == static_cast<std::int64_t>(provider.event_count()) + 1,
            "sequence follows the log", provider);
}

// Checks the events appended since `checked` and advances it.
void check_new_events(const native_ui_host_provider& provider, std::size_t& checked, std::int64_t& lastTime) {
    // Both references keep their values between steps, so each event is parsed once instead of the
    // whole log being read again after every operation.
    for (; checked < provider.event_count(); ++checked) {
        const std::string event = provider.event_at(static_cast<std::int32_t>(checked));
        // Event index 0 must start with "host-event 1: time=", so a gap or a repeated sequence
        // number breaks the prefix.
        const std::string head =
            "host-event " + nevrane::decimal_text(static_cast<std::int64_t>(checked) + 1) + ": time=";
        require(event.rfind(head, 0) == 0, "sequence numbers consecutive from 1", provider);
        // Parsing starts right after the prefix and stops at the first character that is not part
        // of the number.
        const std::int64_t time = std::strtoll(event.c_str() + head.size(), nullptr, 10);
        require(time > lastTime, "timestamps strictly increase", provider);
        lastTime = time;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Starts from a full configuration and spoils parts of it, so that most runs can get past
    // initialize and reach the services.
    nevrane::provider_configuration configuration = nevrane::host_test::full_configuration();
    // One value in eight gives contract version 2, the mismatch case, and the next line empties
    // the name equally rarely. Exhausted input draws 0, so an empty input gives version 2, no name
    // and, through the loop below, every capability off.
    configuration.contractVersion = input.ConsumeIntegralInRange<int>(0, 7) == 0 ? 2 : 1;
    configuration.providerName = input.ConsumeIntegralInRange<int>(0, 7) == 0 ? "" : "main";
    bool* flags[] = {&configuration.accessibility,   &configuration.textInput,        &configuration.clipboard,
                     &configuration.displayTopology, &configuration.sessionLifecycle, &configuration.virtualKeyboard,
                     &configuration.delayedClipboard};
    // Each capability is off for one value in six, independently of the others, so services are
    // also tried without the capability they depend on.
    for (bool* flag : flags) *flag = input.ConsumeIntegralInRange<int>(0, 5) != 0;
    native_ui_host_provider provider(configuration, owner);

    std::size_t checked = 0;
    // The lowest 64-bit value lies below any 32-bit timestamp, so the first event passes the
    // strict comparison whatever its time is.
    std::int64_t lastTime = std::numeric_limits<std::int64_t>::min();
    // The snapshot must already match the getters before any operation has run.
    check_diagnostics(provider);
    // Without the check for remaining bytes, each further step would draw only the lowest choices
    // and repeat the same initialize call.
    for (std::size_t step = 0; step < max_steps && input.remaining_bytes() > 0; ++step) {
        // A full copy, because the checks below compare the state, the log and the diagnostic with
        // what they were before the operation.
        const native_ui_host_provider before = provider;
        operation_kind kind = operation_kind::acting;
        const bool accepted = run_operation(input, provider, kind);
        const bool wasInitialize = kind == operation_kind::initialize;
        // Exactly one failure per refusal. A false answer with the count up by 0 or by 2 leaves
        // both flags false and fails the next check; a true answer with the count up by 2 gets
        // past it and is caught in the accepted branch.
        const bool refused = provider.failure_count() == before.failure_count() + 1;
        require(accepted != refused, "the answer matches the failure count", provider);
        if (refused) {
            // Thread, state and argument refusals must all have this form, since the check does
            // not depend on which operation ran.
            require(provider.last_diagnostic().rfind("host.ui_services ", 0) == 0 &&
                        provider.last_diagnostic().find(" rejected: ") != std::string::npos,
                    "refusal text", provider);
            // Only a refused initialize may change the state. If it was refused without changing
            // it, as when the provider is no longer new, the stricter comparison below applies.
            const bool endedLifecycle = wasInitialize && provider.lifecycle_state() != before.lifecycle_state();
            if (endedLifecycle) {
                // A contract mismatch, an absent host or a failed publication ends in a state that
                // only teardown leaves; only the failed publication logs its cleanup.
                const bool failed = provider.lifecycle_state() == "failed";
                // A failed publication adds exactly one event and the unavailable state adds none,
                // so a cleanup event that is missing or logged twice is caught.
                require(before.lifecycle_state() == "new" && (failed || provider.lifecycle_state() == "unavailable") &&
                            provider.event_count() == before.event_count() + (failed ? 1 : 0),
                        "initialize ends in unavailable or failed", provider);
            } else {
                require(nevrane::host_test::refusal_probe::same_apart_from_refusal(before, provider),
                        "a refusal changes nothing else", provider);
            }
        } else {
            require(provider.failure_count() == before.failure_count(), "no failure counted", provider);
            // An accepted initialize is exempt because it may set a new diagnostic; other
            // operations must leave the last refusal's text readable.
            require(wasInitialize || provider.last_diagnostic() == before.last_diagnostic(),
                    "acceptance keeps the diagnostic", provider);
            require(provider.event_count() >= before.event_count(), "the log only grows", provider);
            // Compares the newest event from before the step, so with 5 events logged it looks at
            // index 4 in both. The test for an empty log comes first because there is no such
            // event then.
            require(
                before.event_count() == 0 || provider.event_at(static_cast<std::int32_t>(before.event_count()) - 1) ==
                                                 before.event_at(static_cast<std::int32_t>(before.event_count()) - 1),
                "logged events stay as they were", provider);
            require(kind != operation_kind::lookup || provider == before, "a lookup changes nothing", provider);
        }
        // Runs after refusals too, because a failed initialize can add an event.
        check_new_events(provider, checked, lastTime);
        check_diagnostics(provider);
    }
    // A broken rule aborts inside require, so reaching this line means that the whole sequence
    // held.
    return 0;
}
