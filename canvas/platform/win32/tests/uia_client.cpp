// An accessibility client in a process of its own, as a screen reader would be: finds a window's
// UI Automation root through UiaNodeFromHandle, walks to its children, prints each one's name,
// control type and bounding rectangle, then invokes the child with the name it was given.
// Usage: uia_client <window handle in decimal> <name to invoke>. Prints lines of
// "root|child <name> <control type> [<left> <top> <width> <height>]" (no rectangle where the
// system cannot read it, as Wine 8), then "invoke <result>" ("invoke unsupported" on Wine 8).
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using node_handle = void*;
using pattern_handle = void*;

// The client half of UI Automation, declared here: mingw's headers lack most of it.
struct condition {
    int type;  // 0: true
};
// UiaNavigate reads this memory directly, so the order and types of the fields are fixed by the
// system's own structure.
struct cache_request {
    condition* view_condition;
    int scope;  // 1: the element itself
    int* properties;
    int property_count;
    int* patterns;
    int pattern_count;
    int element_mode;  // 1: full
};

using node_from_handle_fn = HRESULT(WINAPI*)(HWND, node_handle*);
using get_property_value_fn = HRESULT(WINAPI*)(node_handle, int, VARIANT*);
using navigate_fn = HRESULT(WINAPI*)(node_handle, int, condition*, cache_request*, SAFEARRAY**, BSTR*);
using node_from_variant_fn = HRESULT(WINAPI*)(VARIANT*, node_handle*);
using node_release_fn = BOOL(WINAPI*)(node_handle);
using get_pattern_provider_fn = HRESULT(WINAPI*)(node_handle, int, pattern_handle*);
using invoke_fn = HRESULT(WINAPI*)(pattern_handle);
using pattern_release_fn = BOOL(WINAPI*)(pattern_handle);

// Directions as UI Automation numbers them, followed by its property and pattern ids; the values
// are part of the system's interface.
constexpr int kFirstChild = 3;
constexpr int kNextSibling = 1;
constexpr int kBoundingRectangle = 30001;
constexpr int kControlType = 30003;
constexpr int kName = 30005;
constexpr int kInvokePattern = 10000;

// Gives null when the module lacks the name, which main tests for. The step through void* keeps
// compilers from warning about a cast between unlike function types.
template <typename Function>
Function Load(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Filled by position in main, so the initializers there must follow this order. The compiler would
// not notice node_release and pattern_release being swapped, since their types are the same.
struct automation {
    node_from_handle_fn node_from_handle;
    get_property_value_fn get_property_value;
    navigate_fn navigate;
    node_from_variant_fn node_from_variant;
    node_release_fn node_release;
    get_pattern_provider_fn get_pattern_provider;
    invoke_fn invoke;
    pattern_release_fn pattern_release;
};

// A length of -1 makes the system count the ending null as well: "Pause" gives size 6 and a string
// of 5 characters. Null text, empty text and a failed conversion all give an empty string.
std::string Utf8(const wchar_t* text) {
    if (text == nullptr) return "";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    // The converted null lands on the string's own terminator.
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Answers "?" when the name cannot be read or is not a string. The text is copied out before
// VariantClear frees it.
std::string Name(const automation& uia, node_handle node) {
    VARIANT value{};
    if (FAILED(uia.get_property_value(node, kName, &value)) || value.vt != VT_BSTR) return "?";
    std::string name = Utf8(value.bstrVal);
    VariantClear(&value);
    return name;
}

// Answers -1 when the type cannot be read. A VT_I4 value owns no memory, so there is nothing to
// clear.
long ControlType(const automation& uia, node_handle node) {
    VARIANT value{};
    if (FAILED(uia.get_property_value(node, kControlType, &value)) || value.vt != VT_I4) return -1;
    return value.lVal;
}

// Returns the array's numbers in the order the system gives them, or an empty vector when the
// property cannot be read as an array of doubles.
std::vector<double> Bounds(const automation& uia, node_handle node) {
    VARIANT value{};
    std::vector<double> bounds;
    if (FAILED(uia.get_property_value(node, kBoundingRectangle, &value)) || value.vt != (VT_R8 | VT_ARRAY)) {
        return bounds;
    }
    double* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(value.parray, reinterpret_cast<void**>(&data)))) {
        // Copied while the array is locked, because VariantClear below destroys it.
        bounds.assign(data, data + value.parray->rgsabound[0].cElements);
        SafeArrayUnaccessData(value.parray);
    }
    VariantClear(&value);
    return bounds;
}

// The parent process compares these lines as text, so spacing and order matter. Coordinates are
// rounded to whole numbers, and with empty bounds the line ends after the control type.
void Print(const automation& uia, const char* kind, node_handle node) {
    const std::vector<double> bounds = Bounds(uia, node);
    std::printf("%s %s %ld", kind, Name(uia, node).c_str(), ControlType(uia, node));
    for (const double value : bounds) std::printf(" %.0f", value);
    std::printf("\n");
}

// The node UiaNavigate found in that direction, or null.
node_handle Navigate(const automation& uia, node_handle from, int direction) {
    // A condition that is true for all nodes, so the walk skips none.
    condition all{0};
    // Asks for the element itself in full mode with no properties or patterns fetched ahead; Print
    // reads those afterwards, one call at a time.
    cache_request request{&all, 1, nullptr, 0, nullptr, 0, 1};
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    // No data means there is no node in that direction, which is what ends the loop in main.
    if (FAILED(uia.navigate(from, direction, &all, &request, &data, &structure)) || data == nullptr) return nullptr;
    node_handle found = nullptr;
    // The result is a two-dimensional array, and its first entry holds the node that was found.
    LONG indices[2] = {0, 0};
    VARIANT first{};
    if (SUCCEEDED(SafeArrayGetElement(data, indices, &first))) {
        uia.node_from_variant(&first, &found);
    }
    // Destroyed only after the node has been taken out of its entry.
    SafeArrayDestroy(data);
    SysFreeString(structure);
    return found;
}

}  // namespace

// Exit status 2 means wrong arguments, 3 missing entry points and 4 no root. A failed invoke still
// exits with 0: its outcome is in the last line printed.
int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[1], nullptr, 10)));
    const std::string wanted = argv[2];
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // every line reaches the file, even if a call hangs
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HMODULE core = LoadLibraryW(L"UIAutomationCore.dll");
    const automation uia{Load<node_from_handle_fn>(core, "UiaNodeFromHandle"),
                         Load<get_property_value_fn>(core, "UiaGetPropertyValue"),
                         Load<navigate_fn>(core, "UiaNavigate"),
                         Load<node_from_variant_fn>(core, "UiaHUiaNodeFromVariant"),
                         Load<node_release_fn>(core, "UiaNodeRelease"),
                         Load<get_pattern_provider_fn>(core, "UiaGetPatternProvider"),
                         Load<invoke_fn>(core, "InvokePattern_Invoke"),
                         Load<pattern_release_fn>(core, "UiaPatternRelease")};
    // Without these two there is nothing to print. The navigation and pattern functions are
    // checked further down, where they are needed.
    if (uia.node_from_handle == nullptr || uia.get_property_value == nullptr) {
        std::printf("missing entry points\n");
        return 3;
    }
    node_handle root = nullptr;
    const HRESULT found = uia.node_from_handle(window, &root);
    if (FAILED(found) || root == nullptr) {
        std::printf("no root %08lx\n", static_cast<unsigned long>(found));
        return 4;
    }
    Print(uia, "root", root);
    node_handle to_invoke = nullptr;
    if (uia.navigate != nullptr && uia.node_from_variant != nullptr) {
        for (node_handle child = Navigate(uia, root, kFirstChild); child != nullptr;) {
            Print(uia, "child", child);
            // Taken before the child is released, because the step to the sibling starts from the
            // child.
            const node_handle next = Navigate(uia, child, kNextSibling);
            // Keeps the first child with the wanted name for the invoke below; later ones with the
            // same name are released like the rest.
            if (to_invoke == nullptr && Name(uia, child) == wanted) {
                to_invoke = child;
            } else {
                uia.node_release(child);
            }
            child = next;
        }
    }
    // Wine 8 exports the pattern calls without implementing them: calling one starts its debugger.
    const bool patterns_work = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
    if (!patterns_work) {
        std::printf("invoke unsupported\n");
    } else if (to_invoke != nullptr && uia.get_pattern_provider != nullptr && uia.invoke != nullptr) {
        pattern_handle pattern = nullptr;
        HRESULT result = uia.get_pattern_provider(to_invoke, kInvokePattern, &pattern);
        if (SUCCEEDED(result) && pattern != nullptr) {
            result = uia.invoke(pattern);
            uia.pattern_release(pattern);
        }
        // Success prints "invoke 00000000", the exact line the accessibility test expects.
        std::printf("invoke %08lx\n", static_cast<unsigned long>(result));
        uia.node_release(to_invoke);
    } else {
        std::printf("invoke none\n");
    }
    // With patterns unsupported, the branch that invokes and then releases the child was not
    // taken, so it is released here.
    if (to_invoke != nullptr && !patterns_work) uia.node_release(to_invoke);
    uia.node_release(root);
    std::fflush(stdout);
    CoUninitialize();
    return 0;
}
