// The accessibility module catches what fails inside it (here: memory running out while a client
// is served or while the backend adds a node) and reports it through its table, instead of
// unwinding through the accessibility libraries' C frames. Runs inside its own session bus.
#include "canvas/platform/atspi/atspi_module_api.h"

#include <atk/atk.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<bool> allocations_fail{false};

}  // namespace

// Every allocation of the process, the module's included, fails while armed. Allocation and
// release are replaced as a pair, as a sanitizer checks they match.
void* operator new(std::size_t size) {
    if (allocations_fail.load()) throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (allocations_fail.load()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // malloc's memory, given back to free
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

class starved_allocations {
public:
    starved_allocations() { allocations_fail.store(true); }
    ~starved_allocations() { allocations_fail.store(false); }
    starved_allocations(const starved_allocations&) = delete;
    starved_allocations& operator=(const starved_allocations&) = delete;
};

int NoOrigin(std::uint64_t, std::int32_t*, std::int32_t*) noexcept { return 0; }

const atspi_module_api& StartedModule() {
    static const atspi_module_api* api = [] {
        void* library = dlopen(NEVRANE_ATSPI_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return static_cast<const atspi_module_api*>(nullptr);
        const auto entry = reinterpret_cast<atspi_module_entry_fn>(dlsym(library, kAtspiModuleEntry));
        const atspi_module_api* loaded = entry == nullptr ? nullptr : entry();
        if (loaded == nullptr || loaded->version != kAtspiModuleVersion) return static_cast<const atspi_module_api*>(nullptr);
        return loaded->start("atspi module failure test", NoOrigin) != 0 ? loaded : nullptr;
    }();
    if (api == nullptr) throw std::runtime_error("the accessibility module did not load or start");
    return *api;
}

atspi_node_data Node(std::int32_t element, std::int32_t role) {
    atspi_node_data data{};
    data.window_id = 1;
    data.element = element;
    data.role = role;
    data.name = element == 0 ? "Frame" : "Button";
    data.description = "";
    data.width = 100;
    data.height = 40;
    return data;
}

std::string TakenFailure(const atspi_module_api& api) {
    char text[256] = "untouched";
    return api.take_failure(text, sizeof(text)) != 0 ? text : "";
}

TEST(AtspiModuleFailure, AFailedAdditionAddsNothingAndIsReportedOnce) {
    const atspi_module_api& api = StartedModule();
    const atspi_node_data frame = Node(0, kAtspiRoleFrame);
    void* node = nullptr;
    {
        const starved_allocations starved;
        node = api.create(&frame);
    }
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(TakenFailure(api), "std::bad_alloc");
    EXPECT_EQ(TakenFailure(api), "") << "a failure is reported once";

    // The module keeps working once memory is back.
    node = api.create(&frame);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(atk_object_get_n_accessible_children(atk_get_root()), 1);
    api.release(node);
    EXPECT_EQ(TakenFailure(api), "");
}

TEST(AtspiModuleFailure, AClientsInvocationThatCannotBeKeptFailsQuietlyForTheClient) {
    const atspi_module_api& api = StartedModule();
    const atspi_node_data frame_data = Node(0, kAtspiRoleFrame);
    const atspi_node_data button_data = Node(7, 1);
    void* frame = api.create(&frame_data);
    void* button = api.create(&button_data);
    ASSERT_NE(button, nullptr);

    gboolean done = TRUE;
    {
        const starved_allocations starved;
        done = atk_action_do_action(ATK_ACTION(button), 0);
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(TakenFailure(api), "std::bad_alloc");
    std::int32_t window = 0;
    std::int32_t element = 0;
    EXPECT_EQ(api.take_invocation(&window, &element), 0) << "nothing half-kept";

    EXPECT_TRUE(atk_action_do_action(ATK_ACTION(button), 0));
    ASSERT_EQ(api.take_invocation(&window, &element), 1);
    EXPECT_EQ(element, 7);
    api.release(frame);
}

}  // namespace
