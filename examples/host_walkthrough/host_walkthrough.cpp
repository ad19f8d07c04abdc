// host_walkthrough: the native UI host provider step by step. The embedding code reports what the
// host does; the provider checks each request against its capability contract, keeps the state
// and logs every effect. Each step prints its answer; the event log and diagnostics come last.
#include <nevrane/host/native_ui_host_provider.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace nevrane;

// Requests carry the caller's thread id; the provider serves only its owner thread.
constexpr std::int32_t ui_thread = 1;
constexpr std::int32_t other_thread = 2;

void report(const char* step, bool accepted, const native_ui_host_provider& provider) {
    std::printf("%-40s %s\n", step, accepted ? "accepted" : provider.last_diagnostic().c_str());
}

}  // namespace

int main() {
    provider_configuration configuration;
    configuration.contractName = "ovra.native-ui-host-capabilities.v1";
    configuration.contractVersion = 1;
    configuration.providerName = "walkthrough";
    configuration.accessibility = true;
    configuration.textInput = true;
    configuration.clipboard = true;
    configuration.displayTopology = true;
    configuration.sessionLifecycle = true;
    configuration.virtualKeyboard = true;
    configuration.delayedClipboard = true;

    native_ui_host_provider provider(configuration, ui_thread);
    // Every request has a timestamp (strictly increasing) and a correlation id of the caller's.
    std::int32_t time = 1;
    report("initialize", provider.initialize(true, false, ui_thread, time, time), provider);
    ++time;

    // Text input: a composition starts in window "editor", then commits its text.
    report("text_input_begin",
           provider.text_input_begin("editor", "nih", 1, 3, 0, 2, 40, 12, 1, 16, 40, 30, "text", "none", false, false,
                                     ui_thread, time, time),
           provider);
    ++time;
    report("text_input_commit", provider.text_input_commit("editor", "nihao", 0, 2, ui_thread, time, time), provider);
    ++time;

    // Clipboard: the application offers text, then reads it back.
    report("clipboard_set",
           provider.clipboard_set("editor", "text/plain;charset=utf-8", "hello", false, true, ui_thread, time, time),
           provider);
    ++time;
    const std::string pasted = provider.clipboard_read("text/plain;charset=utf-8", true, ui_thread, time, time);
    std::printf("%-40s \"%s\"\n", "clipboard_read", pasted.c_str());
    ++time;

    // Accessibility: one batch publishes a window and its button.
    report("accessibility_batch_begin", provider.accessibility_batch_begin(ui_thread, time, time), provider);
    ++time;
    report("accessibility_update root", provider.accessibility_update("root", 1, "window", "Main", ui_thread),
           provider);
    report("accessibility_update ok", provider.accessibility_update("ok", 1, "button", "OK", ui_thread), provider);
    report("accessibility_batch_commit", provider.accessibility_batch_commit(ui_thread, time, time), provider);
    ++time;

    // Display topology: the host reports one display, then the topology is published.
    const display_info screen{"main", 0, 0, 1920, 1080, 0, 0, 1920, 1040, 1, true};
    report("display_publish", provider.display_publish(screen, ui_thread), provider);
    report("display_topology", provider.display_topology(ui_thread, time, time), provider);
    ++time;

    // Session: the screen locks.
    report("session_transition suspend", provider.session_transition(true, "screen-locked", ui_thread, time, time),
           provider);
    ++time;

    // A refusal: another thread asks. Nothing changes but the last diagnostic and the failure count.
    report("clipboard_set from another thread",
           provider.clipboard_set("editor", "text/plain;charset=utf-8", "x", false, true, other_thread, time, time),
           provider);

    std::printf("event log:\n");
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(provider.event_count()); ++i) {
        std::printf("  %s\n", provider.event_at(i).c_str());
    }
    std::printf("%s\n", provider.diagnostics().c_str());
    return 0;
}
