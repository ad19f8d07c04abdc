// The accessibility bridge through the platform double: a client's request for a window's root,
// the clean-up when a window is destroyed, the table limits and the public operations' checks.
#include "canvas/services/accessibility_bridge.h"
#include "canvas/platform/platform_events.h"
#include "canvas/tests/chrome_fake_platform.h"

#include <deque>
#include <map>
#include <set>

namespace nevrane {
namespace {

// Records what the bridge asks of the backend and hands back invocations the test queues.
class accessibility_fake_platform : public chrome_fake_platform {
public:
    bool entry_points = true;
    int loads = 0;
    std::map<native_accessible, accessible_description> live;
    // Objects in the order they were released; together with live it shows what the bridge gave
    // back and what it still holds.
    std::vector<native_accessible> released;
    std::vector<accessible_description> updates;
    std::deque<accessible_invocation> invocations;

    // Handles count up and are not reused, so a released object cannot be mistaken for one made
    // later.
    native_accessible create_accessible(native_window, const accessible_description& what) override {
        const auto object = static_cast<native_accessible>(next_object_++);
        live[object] = what;
        return object;
    }
    // at() throws for an object that was never made or is already released, so an update of a dead
    // object fails the test. live keeps only the latest description, updates keeps every one in
    // order, which lets a test prove that nothing was sent.
    void update_accessible(native_accessible object, const accessible_description& what) override {
        live.at(object) = what;
        updates.push_back(what);
    }
    // erase returns 0 for a handle that is not in live, which is how a double release shows. Every
    // release must take its object out of live, because the tests count live to find leaks.
    void release_accessible(native_accessible object) override {
        EXPECT_EQ(live.erase(object), 1u) << "released twice or never made";
        released.push_back(object);
    }
    bool load_accessibility_entry_points() override {
        ++loads;
        return entry_points;
    }
    // Hands out the oldest invocation and removes it. False means the queue is empty and leaves
    // the argument untouched, so a caller can loop until false to drain it.
    bool take_accessible_invocation(accessible_invocation& invocation) override {
        if (invocations.empty()) return false;
        invocation = invocations.front();
        invocations.pop_front();
        return true;
    }

private:
    // Starts well above the element numbers 1 to 256, so a handle mistaken for an element number,
    // or the other way round, cannot pass a comparison by chance.
    std::uintptr_t next_object_ = 900;
};

class AccessibilityBridgeTest : public ::testing::Test {
protected:
    // Has to be declared before platform, whose initialiser reads it: members are initialised in
    // the order of their declaration.
    platform_scope<accessibility_fake_platform> scope;
    accessibility_fake_platform& platform = scope.platform();

    // Opens another window (the registry hands back an open current window) and makes it the
    // one the operations act on.
    canvas_window& Open() {
        Runtime().current_window_id = 0;
        OpenWindow("t", 0);
        // Relies on OpenWindow leaving the new window's id in current_window_id. Tests keep the
        // returned reference while they open further windows, so they also rely on the registry
        // not moving its windows.
        canvas_window& window = *FindWindow(Runtime().current_window_id);
        Target(window);
        return window;
    }
    // The accessibility operations take no window argument and act on the active one, so a test
    // with several windows has to call this before each switch.
    static void Target(const canvas_window& window) { Runtime().active_window_id = window.id; }
    // Needs a registered root in the active window. The number returned counts from 1, so its
    // table entry is elements[number - 1]. A refused add fails the expectation but does not stop
    // the test.
    static std::int32_t AddButton(const std::string& name, accessible_bounds bounds = {10, 20, 30, 40}) {
        const accessible_element_added added = AddAccessibleElement(name, accessible_role::button, bounds);
        EXPECT_EQ(added.result, accessibility_result::accepted) << name;
        return added.element;
    }
};

// Covers the two ways to have no answer: a window without a root and a handle that belongs to no
// window. Both still count as requests, so request_count runs 1, 2, 3.
TEST_F(AccessibilityBridgeTest, AWindowWithoutAnActiveRootAnswersNoObject) {
    canvas_window& without_root = Open();
    canvas_window& with_root = Open();
    // Goes to the second window, since Open made it the active one. The first stays without a root
    // although the bridge now holds one, so an answer taken from the wrong window would show.
    ASSERT_EQ(RegisterAccessibleRoot("served", ""), accessibility_result::accepted);
    const native_window unknown = static_cast<native_window>(4242);
    std::uint64_t requests = 0;
    for (const native_window handle : {without_root.window, unknown, without_root.window}) {
        EXPECT_EQ(AccessibilityRootRequested(handle), native_accessible::none);
        EXPECT_EQ(Bridge().request_count, ++requests);
    }
    EXPECT_FALSE(Bridge().served);
    // The entry points are looked up only once there is a root to serve; these requests end before
    // that.
    EXPECT_EQ(platform.loads, 0);
    static_cast<void>(with_root);
}

TEST_F(AccessibilityBridgeTest, AnActiveRootIsReturnedAndTheEntryPointsAreLoadedOnce) {
    canvas_window& window = Open();
    ASSERT_EQ(RegisterAccessibleRoot("Root", "what it shows"), accessibility_result::accepted);
    // Window ids count from 1 and the root table from 0, hence the subtraction, here and in the
    // later tests.
    const native_accessible root = Bridge().roots[static_cast<std::size_t>(window.id - 1)].provider;
    ASSERT_NE(root, native_accessible::none);
    // Names go in as UTF-8 and reach the backend as UTF-16.
    EXPECT_EQ(platform.live.at(root).name, u"Root");
    EXPECT_EQ(platform.live.at(root).description, u"what it shows");
    // Registration takes no bounds for a root: its size comes from the window's client area.
    EXPECT_EQ(platform.live.at(root).bounds.width, window.client_width);

    EXPECT_EQ(AccessibilityRootRequested(window.window), root);
    EXPECT_EQ(AccessibilityRootRequested(window.window), root);
    EXPECT_EQ(platform.loads, 1);
    EXPECT_TRUE(Bridge().served);
    EXPECT_EQ(Bridge().last_answer, root);
    EXPECT_EQ(Bridge().request_count, 2u);
}

// A failed lookup is remembered like a successful one, so the second request does not try again.
// served still turns true: it tells that a request found an active root, not that the client
// received an object, which is what last_answer is for.
TEST_F(AccessibilityBridgeTest, WithoutTheEntryPointsAServedRootAnswersNoObject) {
    platform.entry_points = false;
    canvas_window& window = Open();
    RegisterAccessibleRoot("Root", "");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(AccessibilityRootRequested(window.window), native_accessible::none);
    EXPECT_EQ(platform.loads, 1);  // looked up on the first request only
    EXPECT_TRUE(Bridge().served);
    EXPECT_EQ(Bridge().last_answer, native_accessible::none);
}

TEST_F(AccessibilityBridgeTest, DestroyClearsThatWindowsEntriesAndNoOtherWindows) {
    canvas_window& first = Open();
    RegisterAccessibleRoot("first", "one");
    const std::int32_t first_a = AddButton("a");
    const std::int32_t first_b = AddButton("b");
    canvas_window& second = Open();
    RegisterAccessibleRoot("second", "two");
    const std::int32_t second_a = AddButton("a");
    Target(first);
    // Added after the second window's button, so the first window owns elements 1, 2 and 4 while 3
    // is the other's. The clean-up therefore has to go by owner; clearing a contiguous range would
    // miss one or take a foreign one.
    const std::int32_t first_c = AddButton("c");
    platform.invocations.push_back({first.id, first_a});
    platform.invocations.push_back({second.id, second_a});
    Target(second);
    // The call drains the backend's whole queue and files each invocation under its window. That
    // leaves first_a waiting in the first window's list, without which the check for an empty list
    // after the destroy would prove nothing.
    EXPECT_EQ(NextInvokedElement(), second_a);  // collects the first window's too
    // Raises request_count above 0, so that the 0 expected after the destroy shows a reset.
    AccessibilityRootRequested(first.window);
    // Gathered before the destroy, because the clean-up sets the provider fields back to none.
    const std::set<native_accessible> first_objects = {
        Bridge().roots[0].provider, Bridge().elements[static_cast<std::size_t>(first_a - 1)].provider,
        Bridge().elements[static_cast<std::size_t>(first_b - 1)].provider,
        Bridge().elements[static_cast<std::size_t>(first_c - 1)].provider};

    // Copied because the window's record must not be read through first once the window is
    // destroyed.
    const std::int32_t first_id = first.id;
    OnWindowDestroyed(first.window);

    const accessibility_bridge& bridge = Bridge();
    const accessibility_entry& root = bridge.roots[static_cast<std::size_t>(first_id - 1)];
    EXPECT_FALSE(root.active);
    EXPECT_TRUE(root.name.empty());
    EXPECT_TRUE(root.description.empty());
    EXPECT_EQ(root.provider, native_accessible::none);
    EXPECT_FALSE(root.announced);
    EXPECT_EQ(bridge.slots[static_cast<std::size_t>(first_id - 1)].element_count, 0);
    EXPECT_TRUE(bridge.slots[static_cast<std::size_t>(first_id - 1)].invoked.empty());
    EXPECT_EQ(bridge.request_count, 0u);
    for (const std::int32_t element : {first_a, first_b, first_c}) {
        const accessibility_entry& entry = bridge.elements[static_cast<std::size_t>(element - 1)];
        EXPECT_FALSE(entry.active) << element;
        EXPECT_FALSE(entry.announced) << element;
    }
    // Compared as sets, since the order of release does not matter. A set would hide a double
    // release, but release_accessible reports that itself.
    EXPECT_EQ(std::set<native_accessible>(platform.released.begin(), platform.released.end()), first_objects);

    // The other window keeps its root, element and its count.
    EXPECT_TRUE(bridge.roots[static_cast<std::size_t>(second.id - 1)].active);
    EXPECT_EQ(bridge.roots[static_cast<std::size_t>(second.id - 1)].name, u"second");
    EXPECT_TRUE(bridge.elements[static_cast<std::size_t>(second_a - 1)].active);
    EXPECT_EQ(bridge.slots[static_cast<std::size_t>(second.id - 1)].element_count, 1);
    // Six objects were made, two roots and four buttons; four went with the first window, and the
    // second keeps its root and one button.
    EXPECT_EQ(platform.live.size(), 2u);
    // Chosen again so that the update does not depend on which window the destroy left active.
    Target(second);
    EXPECT_EQ(UpdateAccessibleElement(second_a, "A", accessible_role::button, {1, 2, 3, 4}),
              accessibility_result::accepted);
}

// The limit belongs to one table shared by all windows, not to each window.
TEST_F(AccessibilityBridgeTest, TheElementTableHoldsTwoHundredFiftySixEntriesAcrossWindows) {
    canvas_window& first = Open();
    RegisterAccessibleRoot("first", "");
    canvas_window& second = Open();
    RegisterAccessibleRoot("second", "");
    std::set<std::int32_t> ids;
    for (int i = 0; i < kAccessibleElementEntries; ++i) {
        // Even turns go to the first window and odd ones to the second, 128 each, so element 1 is
        // the first window's and element 2 the second's.
        Target(i % 2 == 0 ? first : second);
        ids.insert(AddButton("e" + std::to_string(i)));
    }
    // 256 different numbers with 1 as the smallest and 256 as the largest can only be every number
    // from 1 to 256, with no gap and no repeat.
    EXPECT_EQ(ids.size(), 256u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 256);
    const std::size_t objects = platform.live.size();
    // Both windows are refused although each holds only 128 elements. A refusal gives element 0,
    // which is no valid number, and makes no backend object.
    for (const canvas_window* window : {&first, &second}) {
        Target(*window);
        const accessible_element_added refused = AddAccessibleElement("more", accessible_role::text, {});
        EXPECT_EQ(refused.result, accessibility_result::elements_full);
        EXPECT_EQ(refused.element, 0);
    }
    EXPECT_EQ(platform.live.size(), objects);
    EXPECT_EQ(Bridge().slots[static_cast<std::size_t>(first.id - 1)].element_count, 128);

    // Element 2 was added on an odd turn, so only the second window may remove it. Its number is
    // then the only free one and is handed out again.
    Target(second);
    EXPECT_EQ(RemoveAccessibleElement(2), accessibility_result::accepted);
    EXPECT_EQ(AddButton("again"), 2);
}

TEST_F(AccessibilityBridgeTest, RefusedOperationsChangeNothing) {
    canvas_window& other = Open();
    EXPECT_EQ(AddAccessibleElement("early", accessible_role::button, {}).result, accessibility_result::no_root);
    RegisterAccessibleRoot("other", "");
    const std::int32_t others = AddButton("theirs");
    Open();
    // The other window's root does not count: an element needs a root in its own window.
    EXPECT_EQ(AddAccessibleElement("before root", accessible_role::button, {}).result, accessibility_result::no_root);
    RegisterAccessibleRoot("mine", "");
    const std::int32_t mine = AddButton("mine");
    // Removed again at once to have a number that was valid and no longer is.
    const std::int32_t removed = AddButton("removed");
    ASSERT_EQ(RemoveAccessibleElement(removed), accessibility_result::accepted);
    const std::size_t objects = platform.live.size();

    // The first byte of a two-byte UTF-8 sequence without its second byte, so it cannot be
    // converted.
    const std::string bad_utf8 = "\xC3";
    struct add_case {
        const char* what;
        std::string name;
        accessible_role role;
        accessible_bounds bounds;
        std::string description;
        accessibility_result expected;
    };
    // Each row has a single bad field, so the expected result does not depend on the order in
    // which the bridge checks its arguments. A new row should keep to that.
    const add_case adds[] = {
        {"role 0", "x", static_cast<accessible_role>(0), {}, "", accessibility_result::invalid_role},
        {"role 5", "x", static_cast<accessible_role>(5), {}, "", accessibility_result::invalid_role},
        {"negative width", "x", accessible_role::image, {0, 0, -1, 5}, "", accessibility_result::invalid_bounds},
        {"negative height", "x", accessible_role::image, {0, 0, 5, -1}, "", accessibility_result::invalid_bounds},
        {"bad name", bad_utf8, accessible_role::text, {}, "", accessibility_result::invalid_text},
        {"bad description", "x", accessible_role::text, {}, bad_utf8, accessibility_result::invalid_text},
    };
    for (const add_case& c : adds) {
        EXPECT_EQ(AddAccessibleElement(c.name, c.role, c.bounds, c.description).result, c.expected) << c.what;
        // An update runs the same checks as an add. It names a valid element, so the refusal can
        // only come from the bad field.
        EXPECT_EQ(UpdateAccessibleElement(mine, c.name, c.role, c.bounds, c.description), c.expected) << c.what;
    }
    EXPECT_EQ(RegisterAccessibleRoot(bad_utf8, ""), accessibility_result::invalid_text);
    // In turn: the value that means no element, a negative one, one past the table's 256 entries,
    // a freed entry, and a live element of another window. The last shows that ownership is
    // checked and not just that the entry is in use.
    for (const std::int32_t element : {0, -1, 257, removed, others}) {
        EXPECT_EQ(UpdateAccessibleElement(element, "x", accessible_role::button, {}),
                  accessibility_result::unknown_element)
            << element;
        EXPECT_EQ(RemoveAccessibleElement(element), accessibility_result::unknown_element) << element;
    }
    EXPECT_EQ(platform.live.size(), objects);
    // No update of any kind went out, although mine was named in each refused row: the checks come
    // before the backend is told.
    EXPECT_TRUE(platform.updates.empty());
    EXPECT_EQ(Bridge().elements[static_cast<std::size_t>(mine - 1)].name, u"mine");
    EXPECT_EQ(Bridge().roots[static_cast<std::size_t>(CurrentWindow()->id - 1)].name, u"mine");
    static_cast<void>(other);
}

TEST_F(AccessibilityBridgeTest, TheRootFollowsTheWindowsSize) {
    canvas_window& window = Open();
    ASSERT_EQ(RegisterAccessibleRoot("Root", ""), accessibility_result::accepted);
    const native_accessible root = Bridge().roots[static_cast<std::size_t>(window.id - 1)].provider;
    OnWindowResized(window.window, 321, 123, window_size_state::restored);
    EXPECT_EQ(platform.live.at(root).bounds.width, 321);
    EXPECT_EQ(platform.live.at(root).bounds.height, 123);
    // Counted after the first resize, so only the repeated one is measured.
    const std::size_t updates = platform.updates.size();
    // The same size again tells the backend nothing.
    OnWindowResized(window.window, 321, 123, window_size_state::restored);
    EXPECT_EQ(platform.updates.size(), updates);
}

TEST_F(AccessibilityBridgeTest, ChangesReachTheBackend) {
    Open();
    RegisterAccessibleRoot("Root", "");
    const std::int32_t element = AddButton("Start", {1, 2, 3, 4});
    const native_accessible object = Bridge().elements[static_cast<std::size_t>(element - 1)].provider;
    EXPECT_EQ(platform.live.at(object).role, accessible_role::button);
    // The description carries the element number, which is what an invocation coming back from the
    // backend names. A root carries 0 instead.
    EXPECT_EQ(platform.live.at(object).element, element);

    // The three bytes after "Stop " are the UTF-8 form of the single character U+270B, so this
    // also covers text beyond ASCII.
    ASSERT_EQ(UpdateAccessibleElement(element, "Stop \xE2\x9C\x8B", accessible_role::image, {5, 6, 7, 8}, "help"),
              accessibility_result::accepted);
    // Refers into the live map, so it must not be read after the removal below erases the entry.
    const accessible_description& now = platform.live.at(object);
    EXPECT_EQ(now.name, u"Stop \u270B");
    EXPECT_EQ(now.description, u"help");
    EXPECT_EQ(now.role, accessible_role::image);
    EXPECT_EQ(now.bounds.x, 5);
    EXPECT_EQ(now.bounds.height, 8);

    // Registering again in a window that has a root renames that root through an update instead of
    // making a second object.
    RegisterAccessibleRoot("Renamed", "");
    EXPECT_EQ(platform.updates.back().name, u"Renamed");
    EXPECT_EQ(platform.updates.back().element, 0);

    ASSERT_EQ(RemoveAccessibleElement(element), accessibility_result::accepted);
    EXPECT_EQ(platform.released, std::vector<native_accessible>{object});
}

// Repeats are kept: b is invoked twice and reported twice, at its own places in the order. 0 means
// that nothing is waiting.
TEST_F(AccessibilityBridgeTest, InvokedElementsAreReadOnceEachInOrder) {
    canvas_window& first = Open();
    RegisterAccessibleRoot("first", "");
    const std::int32_t a = AddButton("a");
    const std::int32_t b = AddButton("b");
    const std::int32_t gone = AddButton("gone");
    canvas_window& second = Open();
    RegisterAccessibleRoot("second", "");
    const std::int32_t c = AddButton("c");
    // For the first window this leaves b, a, b and for the second c. The second window's a, the
    // removed element and the unknown 999 are dropped without ending the sequence.
    platform.invocations = {{first.id, b},    {second.id, c}, {first.id, a},
                            {first.id, b},    {second.id, a},  // not the second window's element
                            {first.id, gone}, {first.id, 999}};
    Target(first);
    // Removed while its invocation is still in the backend's queue. The end of the test covers the
    // other moment, when the bridge has already collected it.
    ASSERT_EQ(RemoveAccessibleElement(gone), accessibility_result::accepted);
    EXPECT_EQ(NextInvokedElement(), b);
    EXPECT_EQ(NextInvokedElement(), a);
    EXPECT_EQ(NextInvokedElement(), b);
    EXPECT_EQ(NextInvokedElement(), 0);
    Target(second);
    EXPECT_EQ(NextInvokedElement(), c);
    EXPECT_EQ(NextInvokedElement(), 0);

    // An element removed while its invocation waits is not reported.
    Target(first);
    platform.invocations = {{first.id, a}, {first.id, b}};
    EXPECT_EQ(NextInvokedElement(), a);  // b is collected and waits
    ASSERT_EQ(RemoveAccessibleElement(b), accessibility_result::accepted);
    EXPECT_EQ(NextInvokedElement(), 0);
}

}  // namespace
}  // namespace nevrane
