#include "canvas/platform/atspi/atspi_bridge.h"

#include "canvas/platform/atspi/atspi_module_api.h"
#include "canvas/platform/atspi/module_lookup.h"
#include "canvas/platform/platform.h"
#include "canvas/window/callback_failure.h"
#include "nevrane/runtime/unicode_text.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace nevrane {

namespace {

constexpr const char* kModuleFile = "libnevrane_canvas_atspi.so";

struct atspi_bridge {
    bool tried = false;
    const atspi_module_api* api = nullptr;  // null: no module, or no bus
    std::chrono::steady_clock::time_point last_service{};
};

atspi_bridge& Bridge() {
    static atspi_bridge bridge;
    return bridge;
}

// Called by the module while the accessibility libraries serve a client. Where the system does
// not tell a client where its windows are (Wayland), screen coordinates are the client area's.
int ClientOrigin(std::uint64_t window, std::int32_t* x, std::int32_t* y) noexcept {
    int known = 0;
    GuardCallback([&] {
        screen_point point{0, 0};
        if (!Platform().screen_to_client(static_cast<native_window>(window), point)) return;
        *x = -point.x;
        *y = -point.y;
        known = 1;
    });
    return known;
}

// What failed inside the module since the last call reaches the program like any other
// callback failure: at its next canvas call.
void TakeModuleFailure(const atspi_module_api& api) {
    char text[256];
    if (api.take_failure(text, sizeof(text)) == 0) return;
    const std::string what = std::string("accessibility module: ") + text;
    RecordCallbackFailure(what.c_str());
}

std::string ProgramName() {
    const std::string path = program_path();
    if (path.empty()) return "canvas program";
    return path.substr(path.rfind('/') + 1);
}

// The loaded and started module, or null. Tried once per process.
const atspi_module_api* StartedModule() {
    atspi_bridge& bridge = Bridge();
    if (bridge.tried) return bridge.api;
    bridge.tried = true;
    for (const std::string& path :
         module_candidates(kModuleFile, canvas_library_path(), program_path(), NEVRANE_ATSPI_MODULE_INSTALL_DIR)) {
        if (path.empty() || access(path.c_str(), R_OK) != 0) continue;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) continue;
        const auto entry = reinterpret_cast<atspi_module_entry_fn>(dlsym(library, kAtspiModuleEntry));
        const atspi_module_api* api = entry == nullptr ? nullptr : entry();
        if (api == nullptr || api->version != kAtspiModuleVersion) {
            dlclose(library);
            continue;
        }
        // Kept loaded for the rest of the process: its types stay registered with GLib.
        if (api->start(ProgramName().c_str(), ClientOrigin) != 0) bridge.api = api;
        TakeModuleFailure(*api);
        break;
    }
    return bridge.api;
}

struct node_texts {
    std::string name;
    std::string description;
};

atspi_node_data NodeData(native_window window, const accessible_description& what, const node_texts& texts) {
    atspi_node_data data{};
    data.window_id = what.window_id;
    data.element = what.element;
    data.role = what.element == 0 ? kAtspiRoleFrame : static_cast<std::int32_t>(what.role);
    data.name = texts.name.c_str();
    data.description = texts.description.c_str();
    data.x = what.bounds.x;
    data.y = what.bounds.y;
    data.width = what.bounds.width;
    data.height = what.bounds.height;
    data.native_window = static_cast<std::uint64_t>(window);
    return data;
}

node_texts TextsOf(const accessible_description& what) {
    return {utf16_to_utf8(what.name).value_or(std::string()), utf16_to_utf8(what.description).value_or(std::string())};
}

}  // namespace

native_accessible atspi_create_accessible(native_window window, const accessible_description& what) {
    const atspi_module_api* api = StartedModule();
    if (api == nullptr) return native_accessible::none;
    const node_texts texts = TextsOf(what);
    const atspi_node_data data = NodeData(window, what, texts);
    void* node = api->create(&data);
    TakeModuleFailure(*api);
    return static_cast<native_accessible>(reinterpret_cast<std::uintptr_t>(node));
}

void atspi_update_accessible(native_accessible object, const accessible_description& what) {
    const atspi_module_api* api = Bridge().api;
    if (api == nullptr || object == native_accessible::none) return;
    const node_texts texts = TextsOf(what);
    const atspi_node_data data = NodeData(native_window::none, what, texts);
    api->update(reinterpret_cast<void*>(static_cast<std::uintptr_t>(object)), &data);
    TakeModuleFailure(*api);
}

void atspi_release_accessible(native_accessible object) {
    const atspi_module_api* api = Bridge().api;
    if (api == nullptr) return;
    api->release(reinterpret_cast<void*>(static_cast<std::uintptr_t>(object)));
    TakeModuleFailure(*api);
}

bool atspi_take_accessible_invocation(accessible_invocation& invocation) {
    const atspi_module_api* api = Bridge().api;
    if (api == nullptr) return false;
    atspi_service_accessibility();
    return api->take_invocation(&invocation.window_id, &invocation.element) != 0;
}

void atspi_service_accessibility() {
    atspi_bridge& bridge = Bridge();
    if (bridge.api == nullptr) return;
    // Every canvas call pumps; clients are served at most once a millisecond, which costs one
    // poll of the bus connection.
    const auto now = std::chrono::steady_clock::now();
    if (now - bridge.last_service < std::chrono::milliseconds(1)) return;
    bridge.last_service = now;
    bridge.api->iterate();
    TakeModuleFailure(*bridge.api);
}

}  // namespace nevrane
