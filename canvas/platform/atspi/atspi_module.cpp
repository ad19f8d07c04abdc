// The accessibility module of the Linux backends: a toolkit-less ATK tree (application, one frame
// per window with a root, the frame's elements) that ATK's AT-SPI bridge publishes on the
// accessibility bus. Everything runs on the program's main thread: clients are served when the
// backend iterates GLib's default main context from its message pump.
#include "canvas/platform/atspi/atspi_module_api.h"

#include <atk-bridge.h>
#include <atk/atk.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

struct node_info {
    std::int32_t window_id = 0;
    std::int32_t element = 0;
    std::int32_t role = kAtspiRoleFrame;
    AtkRectangle bounds{0, 0, 0, 0};
    std::uint64_t native_window = 0;
    AtkObject* parent = nullptr;
    std::vector<AtkObject*> children;  // each holds a reference
    bool defunct = false;
};

struct module_state {
    AtkObject* application = nullptr;
    atspi_client_origin_fn client_origin = nullptr;
    std::vector<std::pair<std::int32_t, std::int32_t>> invocations;  // oldest first; a few at most
    // The first failure not yet taken; a fixed buffer, so recording works without memory.
    bool failed = false;
    char failure[256] = {};
};

module_state& State() {
    static module_state state;
    return state;
}

void CopyText(const char* from, char* to, std::size_t capacity) noexcept {
    if (capacity == 0) return;
    std::size_t i = 0;
    for (; from != nullptr && from[i] != '\0' && i + 1 < capacity; ++i) to[i] = from[i];
    to[i] = '\0';
}

// Call inside a catch block: keeps the exception's text unless an earlier failure waits.
void RecordFailure() noexcept {
    module_state& state = State();
    if (state.failed) return;
    state.failed = true;
    try {
        throw;
    } catch (const std::exception& failure) {
        CopyText(failure.what(), state.failure, sizeof(state.failure));
    } catch (...) {
        CopyText("unknown failure in the accessibility module", state.failure, sizeof(state.failure));
    }
}

// Every entry into the module (the backend's calls, the accessibility libraries' callbacks) runs
// its body through this: C frames sit between them and the program, so nothing may unwind.
template <typename Result, typename Body>
Result Guarded(Result fallback, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        RecordFailure();
        return fallback;
    }
}

template <typename Body>
void Guarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        RecordFailure();
    }
}

}  // namespace

extern "C" {
struct NevraneAccessible {
    AtkObject parent_instance;
    node_info* info;
};
struct NevraneAccessibleClass {
    AtkObjectClass parent_class;
};
}

namespace {

GType nevrane_accessible_get_type();
void ComponentInit(gpointer iface, gpointer) noexcept;
void ActionInit(gpointer iface, gpointer) noexcept;

// Every node has its info: NewNode discards an object whose info could not be made.
node_info& Info(gpointer object) { return *reinterpret_cast<NevraneAccessible*>(object)->info; }

// The element roles of the canvas (button, text, image, group) as ATK roles.
AtkRole AtkRoleOf(std::int32_t role) {
    switch (role) {
        case kAtspiRoleFrame:
            return ATK_ROLE_FRAME;
        case 1:
            return ATK_ROLE_PUSH_BUTTON;
        case 2:
            return ATK_ROLE_LABEL;
        case 3:
            return ATK_ROLE_IMAGE;
        default:
            return ATK_ROLE_PANEL;
    }
}

constexpr std::int32_t kButtonRole = 1;

gint GetNChildren(AtkObject* object) noexcept { return static_cast<gint>(Info(object).children.size()); }

AtkObject* RefChild(AtkObject* object, gint index) noexcept {
    const auto& children = Info(object).children;
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(children[static_cast<std::size_t>(index)]));
}

gint IndexOf(AtkObject* parent, AtkObject* child) noexcept {
    if (parent == nullptr) return -1;
    const auto& children = Info(parent).children;
    const auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? -1 : static_cast<gint>(found - children.begin());
}

gint GetIndexInParent(AtkObject* object) noexcept { return IndexOf(Info(object).parent, object); }

AtkObject* GetParent(AtkObject* object) noexcept { return Info(object).parent; }

AtkStateSet* RefStateSet(AtkObject* object) noexcept {
    AtkStateSet* states = atk_state_set_new();
    const node_info& info = Info(object);
    if (info.defunct) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    for (const AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING}) {
        atk_state_set_add_state(states, state);
    }
    if (info.role == kButtonRole) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    return states;
}

void Finalize(GObject* object) noexcept {
    delete reinterpret_cast<NevraneAccessible*>(object)->info;
    reinterpret_cast<NevraneAccessible*>(object)->info = nullptr;
    G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void ClassInit(gpointer klass, gpointer) noexcept {
    AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
    atk_class->get_n_children = GetNChildren;
    atk_class->ref_child = RefChild;
    atk_class->get_index_in_parent = GetIndexInParent;
    atk_class->get_parent = GetParent;
    atk_class->ref_state_set = RefStateSet;
    G_OBJECT_CLASS(klass)->finalize = Finalize;
}

void InstanceInit(GTypeInstance* instance, gpointer) noexcept {
    reinterpret_cast<NevraneAccessible*>(instance)->info = new (std::nothrow) node_info;
}

GType nevrane_accessible_get_type() {
    static GType type = 0;
    if (type != 0) return type;
    const GTypeInfo info = {sizeof(NevraneAccessibleClass), nullptr, nullptr,      ClassInit, nullptr, nullptr,
                            sizeof(NevraneAccessible),      0,       InstanceInit, nullptr};
    type = g_type_register_static(ATK_TYPE_OBJECT, "NevraneAccessible", &info, GTypeFlags(0));
    const GInterfaceInfo component = {ComponentInit, nullptr, nullptr};
    const GInterfaceInfo action = {ActionInit, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
    g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
    return type;
}

// The frame above a node (the node itself for a frame), or null.
AtkObject* FrameOf(AtkObject* object) noexcept {
    while (object != nullptr && Info(object).role != kAtspiRoleFrame) object = Info(object).parent;
    return object;
}

// A coordinate plus the window's origin, held to what a gint can hold: a program may place an
// element anywhere, and the sum must not wrap.
gint OffsetCoordinate(gint coordinate, std::int32_t origin) noexcept {
    const std::int64_t sum = static_cast<std::int64_t>(coordinate) + origin;
    return static_cast<gint>(std::clamp<std::int64_t>(sum, G_MININT, G_MAXINT));
}

// The program's origin callback is noexcept: it records its own failures.
void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) noexcept {
    const node_info& info = Info(component);
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;
    AtkObject* frame = FrameOf(ATK_OBJECT(component));
    // Window and parent coordinates are client-area pixels: the frame is the client area.
    if (coords == ATK_XY_SCREEN && frame != nullptr && State().client_origin != nullptr) {
        State().client_origin(Info(frame).native_window, &origin_x, &origin_y);
    }
    if (x != nullptr) *x = OffsetCoordinate(info.bounds.x, origin_x);
    if (y != nullptr) *y = OffsetCoordinate(info.bounds.y, origin_y);
    if (width != nullptr) *width = info.bounds.width;
    if (height != nullptr) *height = info.bounds.height;
}

AtkLayer GetLayer(AtkComponent*) noexcept { return ATK_LAYER_WINDOW; }

void ComponentInit(gpointer interface, gpointer) noexcept {
    auto* iface = static_cast<AtkComponentIface*>(interface);
    iface->get_extents = GetExtents;
    iface->get_layer = GetLayer;
}

gint GetNActions(AtkAction* action) noexcept { return Info(action).role == kButtonRole && !Info(action).defunct ? 1 : 0; }

gboolean DoAction(AtkAction* action, gint index) noexcept {
    const node_info& info = Info(action);
    if (index != 0 || info.role != kButtonRole || info.defunct) return FALSE;
    return Guarded(FALSE, [&] {
        State().invocations.emplace_back(info.window_id, info.element);
        return TRUE;
    });
}

const gchar* ActionName(AtkAction* action, gint index) noexcept {
    return index == 0 && Info(action).role == kButtonRole ? "click" : nullptr;
}

const gchar* ActionDescription(AtkAction* action, gint index) noexcept {
    return index == 0 && Info(action).role == kButtonRole ? "Presses the button" : nullptr;
}

void ActionInit(gpointer interface, gpointer) noexcept {
    auto* iface = static_cast<AtkActionIface*>(interface);
    iface->get_n_actions = GetNActions;
    iface->do_action = DoAction;
    iface->get_name = ActionName;
    iface->get_localized_name = ActionName;
    iface->get_description = ActionDescription;
}

// The toolkit hooks ATK asks for the tree's root.
AtkObject* GetRoot() noexcept { return State().application; }
const gchar* ToolkitName() noexcept { return "nevrane-canvas"; }
const gchar* ToolkitVersion() noexcept { return "1"; }

// Library chatter (a missing bus, a registry that went away) is not the program's output.
void QuietLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) noexcept {}

// The bridge logs without a domain of its own, so its chatter is told from the program's only by
// when it comes: while the module runs the bridge's code. A handler of the domain-less messages
// is added for that time and removed after it; the program's own handlers, default one included,
// stay as they are. Errors still end the process as GLib has them do.
class quiet_bridge_log {
public:
    quiet_bridge_log()
        : id_(g_log_set_handler(nullptr,
                                static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                                            G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO |
                                                            G_LOG_LEVEL_DEBUG),
                                QuietLog, nullptr)) {}
    ~quiet_bridge_log() { g_log_remove_handler(nullptr, id_); }
    quiet_bridge_log(const quiet_bridge_log&) = delete;
    quiet_bridge_log& operator=(const quiet_bridge_log&) = delete;

private:
    guint id_;
};

// Connecting starts no bus: only one the session already has is used.
bool SessionBusKnown() {
    if (std::getenv("AT_SPI_BUS_ADDRESS") != nullptr || std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    if (runtime_dir == nullptr) return false;
    struct stat status {};
    const std::string socket = std::string(runtime_dir) + "/bus";
    return stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

AtkObject* NewNode(AtkRole role, const char* name) {
    auto* object = ATK_OBJECT(g_object_new(nevrane_accessible_get_type(), nullptr));
    if (reinterpret_cast<NevraneAccessible*>(object)->info == nullptr) {
        g_object_unref(object);
        throw std::bad_alloc();
    }
    atk_object_initialize(object, nullptr);
    atk_object_set_role(object, role);
    atk_object_set_name(object, name);
    return object;
}

int StartUnguarded(const char* application_name, atspi_client_origin_fn client_origin) {
    module_state& state = State();
    if (state.application != nullptr) return 1;
    if (!SessionBusKnown()) return 0;
    const quiet_bridge_log quiet;
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = GetRoot;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    state.client_origin = client_origin;
    state.application = NewNode(ATK_ROLE_APPLICATION, application_name);
    Info(state.application).role = -1;
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        g_object_unref(state.application);
        state.application = nullptr;
        return 0;
    }
    return 1;
}

void Apply(AtkObject* object, const atspi_node_data& data) {
    node_info& info = Info(object);
    const AtkRectangle bounds{data.x, data.y, data.width, data.height};
    const bool moved = bounds.x != info.bounds.x || bounds.y != info.bounds.y || bounds.width != info.bounds.width ||
                       bounds.height != info.bounds.height;
    info.bounds = bounds;
    if (info.role != data.role) {
        info.role = data.role;
        atk_object_set_role(object, AtkRoleOf(data.role));
    }
    if (g_strcmp0(atk_object_get_name(object), data.name) != 0) atk_object_set_name(object, data.name);
    if (g_strcmp0(atk_object_get_description(object), data.description) != 0) {
        atk_object_set_description(object, data.description);
    }
    if (moved) {
        AtkRectangle announced = bounds;
        g_signal_emit_by_name(object, "bounds-changed", &announced);
    }
}

// The frame of a window, or null.
AtkObject* FindFrame(std::int32_t window_id) {
    for (AtkObject* frame : Info(State().application).children) {
        if (Info(frame).window_id == window_id) return frame;
    }
    return nullptr;
}

void* CreateUnguarded(const atspi_node_data* data) {
    module_state& state = State();
    if (state.application == nullptr) return nullptr;
    const quiet_bridge_log quiet;
    AtkObject* parent = data->role == kAtspiRoleFrame ? state.application : FindFrame(data->window_id);
    if (parent == nullptr) return nullptr;
    // The one allocation that could fail after the node exists is made first.
    auto& room = Info(parent).children;
    if (room.size() == room.capacity()) room.reserve(std::max<std::size_t>(8, room.size() * 2));
    AtkObject* object = NewNode(AtkRoleOf(data->role), data->name);
    node_info& info = Info(object);
    info.window_id = data->window_id;
    info.element = data->element;
    info.role = data->role;
    info.native_window = data->native_window;
    info.parent = parent;
    Apply(object, *data);
    atk_object_set_parent(object, parent);
    auto& siblings = Info(parent).children;
    siblings.push_back(object);
    g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(siblings.size() - 1), object);
    return object;
}

void UpdateUnguarded(void* node, const atspi_node_data* data) {
    if (node == nullptr) return;
    const quiet_bridge_log quiet;
    Apply(ATK_OBJECT(node), *data);
}

void ReleaseUnguarded(void* node) {
    if (node == nullptr) return;
    const quiet_bridge_log quiet;
    AtkObject* object = ATK_OBJECT(node);
    node_info& info = Info(object);
    // A frame whose window went away takes any elements still below it along.
    while (!info.children.empty()) ReleaseUnguarded(info.children.back());
    if (AtkObject* parent = info.parent; parent != nullptr) {
        auto& siblings = Info(parent).children;
        const gint index = IndexOf(parent, object);
        if (index >= 0) siblings.erase(siblings.begin() + index);
        g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(std::max(index, 0)), object);
    }
    info.defunct = true;
    info.parent = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    std::erase_if(State().invocations, [&](const auto& invocation) {
        return invocation.first == info.window_id && invocation.second == info.element;
    });
    g_object_unref(object);
}

void IterateUnguarded() {
    if (State().application == nullptr) return;
    const quiet_bridge_log quiet;
    // Bounded, so a chatty client cannot hold up the frame.
    for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) {}
}

int TakeInvocation(std::int32_t* window_id, std::int32_t* element) noexcept {
    auto& invocations = State().invocations;
    if (invocations.empty()) return 0;
    *window_id = invocations.front().first;
    *element = invocations.front().second;
    invocations.erase(invocations.begin());
    return 1;
}

int Start(const char* application_name, atspi_client_origin_fn client_origin) noexcept {
    return Guarded(0, [&] { return StartUnguarded(application_name, client_origin); });
}

void* Create(const atspi_node_data* data) noexcept {
    return Guarded(static_cast<void*>(nullptr), [&] { return CreateUnguarded(data); });
}

void Update(void* node, const atspi_node_data* data) noexcept {
    Guarded([&] { UpdateUnguarded(node, data); });
}

void Release(void* node) noexcept {
    Guarded([&] { ReleaseUnguarded(node); });
}

void Iterate() noexcept {
    Guarded([] { IterateUnguarded(); });
}

int TakeFailure(char* text, std::size_t capacity) noexcept {
    module_state& state = State();
    if (!state.failed) return 0;
    CopyText(state.failure, text, capacity);
    state.failed = false;
    return 1;
}

const atspi_module_api kApi = {kAtspiModuleVersion, Start, Create, Update, Release, Iterate, TakeInvocation,
                               TakeFailure};

}  // namespace

extern "C" __attribute__((visibility("default"))) const atspi_module_api* nevrane_atspi_module() { return &kApi; }
