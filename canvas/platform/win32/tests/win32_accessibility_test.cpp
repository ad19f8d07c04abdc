// UI Automation on a real window: another process finds the root from the window handle, walks
// to the elements, reads names, control types and bounds, and invokes a button; and a provider a
// client still holds after its window is gone answers "element not available".
#include "canvas/services/accessibility_bridge.h"
#include "nevrane/canvas/canvas.h"
#include "canvas/platform/win32/uia_provider.h"
#include "canvas/platform/win32/win32_message_numbers.h"
#include "canvas/platform/win32/tests/win32_test_support.h"

#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace nevrane {
namespace {

// Adds nothing to the canvas fixture except a suite name. The fixture with four elements below
// derives from it, while the test of held providers uses it bare and registers its own.
class Win32AccessibilityTest : public Win32CanvasTest {};

// The cut is made one past the last separator, so the separator stays: for "C:\t\a.exe" the result
// is "C:\t\" plus the file. Without a separator, npos + 1 wraps to 0 and the bare file name comes
// back.
std::wstring BesideThisProgram(const std::wstring& file) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory(path, length);
    return directory.substr(0, directory.find_last_of(L"\\/") + 1) + file;
}

// Runs the client against the window while this thread keeps pumping the window's messages (the
// client's requests arrive through them); answers the client's output lines.
std::vector<std::string> RunClient(HWND window, const std::string& invoke) {
    const std::wstring output = BesideThisProgram(L"uia_client_output.txt");
    // TRUE marks the file handle as inheritable. Without it the client would have no valid handle
    // to write its output to.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // CREATE_ALWAYS empties what an earlier run left, so old lines cannot pass for this run's.
    HANDLE file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    // The program path is quoted because it may hold spaces. The name to invoke is not, so it must
    // be a single word: the client accepts exactly two arguments. It is widened character by
    // character, which suits ASCII names.
    std::wstring command = L"\"" + BesideThisProgram(L"nevrane_uia_client.exe") + L"\" " +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(window)) + L" " +
                           std::wstring(invoke.begin(), invoke.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer. The TRUE lets the
    // client inherit the output file.
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The client has its own inherited handle by now. This one is closed whether or not the start
    // succeeded, ahead of the early return.
    CloseHandle(file);
    EXPECT_TRUE(started);
    if (!started) return {};
    // Looks at the process without waiting, then lets the window's messages run. A blocking wait
    // here would stall the client, whose requests need this thread to pump.
    const bool ended = PumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 60000);
    // A client that hangs is ended here, so it does not outlive the test and keep the output file
    // open.
    if (!ended) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_TRUE(ended) << "the client did not finish";
    std::ifstream lines_in(std::string(output.begin(), output.end()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(lines_in, line);) {
        // Drops a carriage return left at the end, since the tests compare whole lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Both pointers are set or both are null. When set, the holder owns one reference to each and has
// to release it.
struct held_providers {
    IRawElementProviderSimple* root = nullptr;
    IRawElementProviderSimple* element = nullptr;
};

// References to a window's root and one element, as a client holds them.
held_providers Hold(std::int32_t window_id, std::int32_t element) {
    // Window and element numbers start at 1 while the bridge's arrays start at 0, so window 1 is
    // found in slot 0.
    const accessibility_bridge& bridge = Bridge();
    auto* root = reinterpret_cast<uia_provider*>(bridge.roots[static_cast<std::size_t>(window_id - 1)].provider);
    auto* child = reinterpret_cast<uia_provider*>(bridge.elements[static_cast<std::size_t>(element - 1)].provider);
    // Checked before either reference is added, so an empty result leaves nothing to release.
    if (root == nullptr || child == nullptr) return {};
    root->AddRef();
    child->AddRef();
    return {root->Simple(), child->Simple()};
}

// A client's line for an element: its name and control type, and, where the system reads
// bounding rectangles (Wine 8 does not), the rectangle on the screen.
void ExpectElementLine(const std::string& line, const char* name, int control_type, POINT origin,
                       accessible_bounds box) {
    std::ostringstream head;
    head << "child " << name << ' ' << control_type;
    std::ostringstream rect;
    // The box is relative to the client area and the client prints screen positions, so the origin
    // is added. With the origin at (100, 50), Start at (20, 100) reads "child Start 50000 120 150
    // 120 40".
    rect << head.str() << ' ' << origin.x + box.x << ' ' << origin.y + box.y << ' ' << box.width << ' ' << box.height;
    EXPECT_TRUE(line == head.str() || line == rect.str())
        << line << " is neither " << head.str() << " nor " << rect.str();
}

// The fragment in that direction from a provider, through its own interface.
IRawElementProviderFragment* Step(IRawElementProviderFragment* from, NavigateDirection direction) {
    // Running out of fragments is no error: the call still answers S_OK and next stays null. A
    // fragment that is returned carries a reference the caller must release.
    IRawElementProviderFragment* next = nullptr;
    EXPECT_EQ(from->Navigate(direction, &next), S_OK);
    return next;
}

// Asks for the simple interface first, as the name property is read through that one. Answers "?"
// when the interface or the string is missing.
std::wstring NameOf(IRawElementProviderFragment* fragment) {
    IRawElementProviderSimple* simple = nullptr;
    if (fragment->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&simple)) != S_OK) {
        return L"?";
    }
    VARIANT value{};
    simple->GetPropertyValue(30005, &value);
    simple->Release();
    // The text is copied into the string before the BSTR is freed on the next line.
    std::wstring name = value.vt == VT_BSTR && value.bstrVal != nullptr ? value.bstrVal : L"?";
    if (value.vt == VT_BSTR) LoadUiaEntryPoints().sys_free_string(value.bstrVal);
    return name;
}

// Opens a window with a root and four elements. Their order matters: both tests expect the
// children in the order SetUp adds them.
class Win32AccessibleWindowTest : public Win32AccessibilityTest {
protected:
    // Positions are relative to the client area; the tests add ClientOrigin to compare them with
    // screen rectangles.
    const accessible_bounds heading{20, 30, 400, 24};
    const accessible_bounds start{20, 100, 120, 40};
    const accessible_bounds pause{160, 100, 120, 40};
    const accessible_bounds logo{300, 100, 64, 64};
    canvas_window* window = nullptr;
    // The number given to the Pause element, which NextInvokedElement must report after that
    // button is invoked.
    std::int32_t paused = 0;

    // The base fixture is set up first, then the window is opened, and the root is registered
    // before its elements. An ASSERT that fails ends the setup at that point.
    void SetUp() override {
        Win32AccessibilityTest::SetUp();
        window = &OpenTestWindow("accessibility test");
        ASSERT_EQ(RegisterAccessibleRoot("Accessible window", "three buttons"), accessibility_result::accepted);
        ASSERT_EQ(AddAccessibleElement("Heading", accessible_role::text, heading).result,
                  accessibility_result::accepted);
        ASSERT_EQ(AddAccessibleElement("Start", accessible_role::button, start).result, accessibility_result::accepted);
        const accessible_element_added added = AddAccessibleElement("Pause", accessible_role::button, pause);
        ASSERT_EQ(added.result, accessibility_result::accepted);
        paused = added.element;
        ASSERT_EQ(AddAccessibleElement("Logo", accessible_role::image, logo).result, accessibility_result::accepted);
    }
    // Where the client area's top left corner lies on the screen. It holds for the window's
    // position at the time of the call, so a test that moved the window would have to ask again.
    POINT ClientOrigin() const {
        POINT origin{0, 0};
        ClientToScreen(Handle(*window), &origin);
        return origin;
    }
};

// Covers the whole path across processes, with this thread pumping messages while the client asks.
TEST_F(Win32AccessibleWindowTest, AnotherProcessFindsTheRootAndReadsItsElements) {
    const std::vector<std::string> lines = RunClient(Handle(*window), "Pause");
    const POINT origin = ClientOrigin();
    // One line for the root, four for its children and one for the invoke.
    ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
    // Compares just the start of the line, since a rectangle follows where the system can read
    // one.
    EXPECT_EQ(lines[0].rfind("root Accessible window 50032", 0), 0u) << lines[0];
    ExpectElementLine(lines[1], "Heading", 50020, origin, heading);
    ExpectElementLine(lines[2], "Start", 50000, origin, start);
    ExpectElementLine(lines[3], "Pause", 50000, origin, pause);
    ExpectElementLine(lines[4], "Logo", 50006, origin, logo);
    if (lines[5] == "invoke unsupported") {
        // Wine 8 cannot invoke from a client: the next test presses through the provider.
        EXPECT_EQ(NextInvokedElement(), 0);
        return;
    }
    EXPECT_EQ(lines[5], "invoke 00000000");
    // The single invoke must arrive exactly once: the first read gives Pause and the second gives
    // 0, meaning nothing is waiting.
    EXPECT_EQ(NextInvokedElement(), paused);
    EXPECT_EQ(NextInvokedElement(), 0);
}

// Walks the same elements inside this process through the provider interfaces, so that invoking is
// also tested where a client cannot do it.
TEST_F(Win32AccessibleWindowTest, TheRootProviderLeadsToBoundsAndAnInvokableButton) {
    // What a client's request does first: the window answers with its root, and the entry points
    // the providers need are loaded.
    EXPECT_NE(SendMessageW(Handle(*window), WM_GETOBJECT, 0, kUiaRootObjectId), 0);
    // The root as the window hands it to UI Automation, walked through the provider interfaces.
    auto* root = reinterpret_cast<uia_provider*>(Bridge().roots[static_cast<std::size_t>(window->id - 1)].provider);
    ASSERT_NE(root, nullptr);
    IRawElementProviderFragment* fragment_root = nullptr;
    ASSERT_EQ(root->QueryInterface(__uuidof(IRawElementProviderFragment), reinterpret_cast<void**>(&fragment_root)),
              S_OK);
    const POINT origin = ClientOrigin();
    // In the order of registration, which the sibling steps below must reproduce.
    const std::pair<const wchar_t*, accessible_bounds> expected[] = {
        {L"Heading", heading}, {L"Start", start}, {L"Pause", pause}, {L"Logo", logo}};
    // Takes over the walk's reference to Pause, which is used after the loop and released at the
    // end.
    IRawElementProviderFragment* pause_fragment = nullptr;
    IRawElementProviderFragment* child = Step(fragment_root, NavigateDirection_FirstChild);
    for (const auto& [name, box] : expected) {
        ASSERT_NE(child, nullptr) << "missing " << std::string(name, name + wcslen(name));
        EXPECT_EQ(NameOf(child), name);
        UiaRect rect{};
        ASSERT_EQ(child->get_BoundingRectangle(&rect), S_OK);
        EXPECT_EQ(rect.left, origin.x + box.x);
        EXPECT_EQ(rect.top, origin.y + box.y);
        EXPECT_EQ(rect.width, box.width);
        EXPECT_EQ(rect.height, box.height);
        IRawElementProviderFragment* parent = Step(child, NavigateDirection_Parent);
        // Compares pointers, so a child has to lead back to the very interface the root handed
        // out, not merely to an equal element.
        EXPECT_EQ(parent, fragment_root);
        if (parent != nullptr) parent->Release();
        // Fetched while the child is still held, because the child may be released just below.
        IRawElementProviderFragment* next = Step(child, NavigateDirection_NextSibling);
        // Wrapped in a wstring so that the text is compared rather than the address.
        if (std::wstring(name) == L"Pause") {
            pause_fragment = child;
        } else {
            child->Release();
        }
        child = next;
    }
    // Null after the fourth element shows that the walk ends there and offers no extra child.
    EXPECT_EQ(child, nullptr);
    ASSERT_NE(pause_fragment, nullptr);

    IRawElementProviderSimple* pause_simple = nullptr;
    ASSERT_EQ(
        pause_fragment->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&pause_simple)),
        S_OK);
    IUnknown* pattern = nullptr;
    // 10000 is the id of the invoke pattern, the same one the client program asks for.
    ASSERT_EQ(pause_simple->GetPatternProvider(10000, &pattern), S_OK);
    ASSERT_NE(pattern, nullptr);
    IInvokeProvider* invoke = nullptr;
    ASSERT_EQ(pattern->QueryInterface(kIidInvokeProvider, reinterpret_cast<void**>(&invoke)), S_OK);
    EXPECT_EQ(invoke->Invoke(), S_OK);
    // Invoked twice on purpose: both presses must be queued and read back separately, not merged
    // into one.
    EXPECT_EQ(invoke->Invoke(), S_OK);
    EXPECT_EQ(NextInvokedElement(), paused);
    EXPECT_EQ(NextInvokedElement(), paused);
    EXPECT_EQ(NextInvokedElement(), 0);
    // Only buttons carry the pattern.
    IRawElementProviderSimple* root_simple = root->Simple();
    // A pattern that is not offered is answered with S_OK and a null pointer, not with an error.
    // The pointer from Simple adds no reference, so root_simple is not released.
    IUnknown* none = nullptr;
    EXPECT_EQ(root_simple->GetPatternProvider(10000, &none), S_OK);
    EXPECT_EQ(none, nullptr);
    // A new name reaches the provider a client holds (and is announced where the system can).
    ASSERT_EQ(UpdateAccessibleElement(paused, "Resume", accessible_role::button, pause),
              accessibility_result::accepted);
    // Read through the fragment obtained before the update, so the provider must look its name up
    // again instead of keeping the old one.
    EXPECT_EQ(NameOf(pause_fragment), L"Resume");
    // Gives back the references taken by the queries and the walk; root itself was borrowed from
    // the bridge and is not released.
    invoke->Release();
    pattern->Release();
    pause_simple->Release();
    pause_fragment->Release();
    fragment_root->Release();
}

// A client may keep its references longer than the window lives, so the providers must outlast it
// and report that their element is gone.
TEST_F(Win32AccessibilityTest, AProviderHeldPastItsWindowAnswersElementNotAvailable) {
    canvas_window& window = OpenTestWindow("accessibility test");
    ASSERT_EQ(RegisterAccessibleRoot("Root", ""), accessibility_result::accepted);
    const accessible_element_added added = AddAccessibleElement("Start", accessible_role::button, {1, 2, 3, 4});
    ASSERT_EQ(added.result, accessibility_result::accepted);
    // Taken while the window is open, because Hold finds the providers through the bridge's
    // entries for it.
    const held_providers held = Hold(window.id, added.element);
    ASSERT_NE(held.root, nullptr);
    ASSERT_NE(held.element, nullptr);

    CloseAllWindows();

    VARIANT value{};
    // 0x80040201 is UI Automation's code for an element that is not available.
    EXPECT_EQ(held.element->GetPropertyValue(30005, &value), static_cast<HRESULT>(0x80040201));
    UiaRect rect{};
    IRawElementProviderFragment* fragment = nullptr;
    // Asking for an interface still succeeds after the window is gone; it is the questions about
    // the element that fail.
    ASSERT_EQ(held.element->QueryInterface(__uuidof(IRawElementProviderFragment), reinterpret_cast<void**>(&fragment)),
              S_OK);
    EXPECT_EQ(fragment->get_BoundingRectangle(&rect), static_cast<HRESULT>(0x80040201));
    IRawElementProviderFragment* parent = nullptr;
    EXPECT_EQ(fragment->Navigate(NavigateDirection_Parent, &parent), static_cast<HRESULT>(0x80040201));
    // A failed step must leave no pointer behind that a client could take for a parent.
    EXPECT_EQ(parent, nullptr);
    // Released before the counts are checked: this reference would keep the element's count from
    // reaching 0.
    fragment->Release();
    IRawElementProviderSimple* host = nullptr;
    EXPECT_EQ(held.root->get_HostRawElementProvider(&host), static_cast<HRESULT>(0x80040201));
    // The client's references are the last: releasing them frees the providers.
    EXPECT_EQ(held.element->Release(), 0u);
    // A count of 0 also shows that the bridge gave up its own reference when the window closed.
    EXPECT_EQ(held.root->Release(), 0u);
}

}  // namespace
}  // namespace nevrane
