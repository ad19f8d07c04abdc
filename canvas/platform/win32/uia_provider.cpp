/*
 * Links a window's root and its flat list of elements into one shared record and answers UI
 * Automation clients from it. Create adds a provider to the record, Update replaces its data, and
 * Detach unlinks it and gives up the reference it was born with. The records, the providers' data
 * and the queue of invocations are guarded by one process-wide lock, which is let go before an
 * event is raised. A client's Invoke puts an entry in the queue, and TakeUiaInvocation hands it to
 * the program. A window's root has to be created before its elements.
 */
#include "canvas/platform/win32/uia_provider.h"

#include "canvas/window/callback_failure.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace nevrane {

// What the providers of one window share: the window, its root and its elements in order.
struct uia_window {
    HWND window = nullptr;
    std::int32_t window_id = 0;
    // Elements hold the record too, so it can outlive its root. Whoever reads this must expect
    // null: parent and fragment root lookups then answer null.
    uia_provider* root = nullptr;         // not owning; null once detached
    // The order matters twice: siblings are found by position, and hit testing walks from the back
    // so that later elements win. Detach erases an entry under the lock before it drops the
    // canvas's reference, so a pointer found here under the lock is still alive.
    std::vector<uia_provider*> elements;  // not owning; in the order they were added
};

namespace {

// UI Automation's identifiers, from its published headers.
constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
constexpr PATTERNID kInvokePattern = 10000;
constexpr EVENTID kInvokedEvent = 20009;
constexpr PROPERTYID kControlTypeProperty = 30003;
constexpr PROPERTYID kNameProperty = 30005;
constexpr PROPERTYID kIsKeyboardFocusableProperty = 30009;
constexpr PROPERTYID kAutomationIdProperty = 30011;
constexpr PROPERTYID kHelpTextProperty = 30013;
constexpr PROPERTYID kIsInvokePatternAvailableProperty = 30031;
constexpr int kAppendRuntimeId = 3;

// A client's call: a failure is recorded for the program and answered as an error, never
// thrown into the client's runtime.
template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        RecordCallbackFailure();
        return E_OUTOFMEMORY;
    } catch (...) {
        RecordCallbackFailure();
        return E_FAIL;
    }
}

// Element 0 is the window's root whatever its role says. The value after the switch serves groups
// and also a role that matches no case.
constexpr long ControlTypeOf(std::int32_t element, accessible_role role) {
    if (element == 0) return 50032;  // window
    switch (role) {
        case accessible_role::button:
            return 50000;
        case accessible_role::text:
            return 50020;
        case accessible_role::image:
            return 50006;
        case accessible_role::group:
            break;
    }
    return 50026;  // group
}

// One lock for every provider of the process: clients are few and calls are short.
std::mutex& ProvidersLock() {
    static std::mutex lock;
    return lock;
}

// Window records by window id, while their root is published.
std::map<std::int32_t, std::shared_ptr<uia_window>>& Windows() {
    static std::map<std::int32_t, std::shared_ptr<uia_window>> windows;
    return windows;
}

// Clicks asked for by clients, oldest first, waiting for the program. Guarded by the providers'
// lock, like the window records.
std::deque<accessible_invocation>& Invocations() {
    static std::deque<accessible_invocation> invocations;
    return invocations;
}

// A UTF-16 text as a system string; null when the entry points are missing.
BSTR SystemString(const std::u16string& text) {
    const uia_entry_points* entry = LoadedUiaEntryPoints();
    if (entry == nullptr || entry->sys_alloc_string == nullptr) return nullptr;
    return entry->sys_alloc_string(reinterpret_cast<const OLECHAR*>(text.c_str()));
}

// Converts to the wanted interface and counts a reference for the receiver, as COM asks of
// returned pointers. Call it under the providers' lock when the pointer comes from a window
// record, or a Detach on another thread could free the provider before AddRef. Null passes through
// as null.
template <typename Interface>
Interface* Referenced(uia_provider* provider) {
    if (provider == nullptr) return nullptr;
    provider->AddRef();
    return provider;
}

// The client area's rectangle of an element on the screen.
UiaRect ScreenRect(HWND window, const accessible_bounds& bounds) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // Summed as doubles: an element may lie anywhere the program put it, and the sum must not wrap.
    return UiaRect{static_cast<double>(origin.x) + bounds.x, static_cast<double>(origin.y) + bounds.y,
                   static_cast<double>(bounds.width), static_cast<double>(bounds.height)};
}

void RaiseStructureChanged(IRawElementProviderSimple* provider, int change, std::int32_t window_id,
                           std::int32_t element) {
    const uia_entry_points* entry = LoadedUiaEntryPoints();
    if (entry == nullptr || entry->raise_structure_changed_event == nullptr) return;
    // Has to be the same three numbers that GetRuntimeId gives for the element, so that a client
    // can match the event with an element it already knows, even one that has just been removed.
    int runtime_id[] = {kAppendRuntimeId, window_id, element};
    entry->raise_structure_changed_event(provider, change, runtime_id, 3);
}

}  // namespace

uia_provider::uia_provider(std::shared_ptr<uia_window> window, const accessible_description& what)
    : window_(std::move(window)), data_(what) {}

// The returned pointer carries the one reference a new provider starts with. It belongs to the
// caller and is given up through Detach.
uia_provider* uia_provider::Create(HWND window, const accessible_description& what) {
    uia_provider* made = nullptr;
    uia_provider* root = nullptr;
    {
        std::lock_guard<std::mutex> guard(ProvidersLock());
        auto& windows = Windows();
        // A root gets a fresh record and replaces one already stored under the same window id.
        // Elements of the older record keep that record through their own shared pointer and do
        // not move to the new one.
        if (what.element == 0) {
            auto record = std::make_shared<uia_window>();
            record->window = window;
            record->window_id = what.window_id;
            made = new uia_provider(record, what);
            record->root = made;
            windows[what.window_id] = record;
            return made;
        }
        const auto found = windows.find(what.window_id);
        if (found == windows.end() || found->second->root == nullptr) return nullptr;
        made = new uia_provider(found->second, what);
        // Linked before the event goes out, so a client that reacts by navigating the tree already
        // finds the new element.
        found->second->elements.push_back(made);
        root = Referenced<uia_provider>(found->second->root);
    }
    // Raised outside the lock, since listeners may ask the provider for properties while the event
    // is being delivered.
    RaiseStructureChanged(made->Simple(), uia_child_added, what.window_id, what.element);
    root->Release();
    return made;
}

void uia_provider::Update(const accessible_description& what) {
    std::u16string old_name;
    {
        std::lock_guard<std::mutex> guard(ProvidersLock());
        // A detached provider keeps its last data and announces nothing.
        if (detached_) return;
        old_name = data_.name;
        data_ = what;
    }
    const uia_entry_points* entry = LoadedUiaEntryPoints();
    // Only a changed name raises an event. New bounds, role or description are stored silently and
    // seen when a client next asks. The comparison uses the caller's description rather than
    // data_, which is no longer guarded here.
    if (old_name == what.name || entry == nullptr || entry->raise_property_changed_event == nullptr) return;
    VARIANT before{};
    VARIANT after{};
    before.vt = VT_BSTR;
    before.bstrVal = SystemString(old_name);
    after.vt = VT_BSTR;
    after.bstrVal = SystemString(what.name);
    entry->raise_property_changed_event(Simple(), kNameProperty, before, after);
    // The strings stay ours after the event call, so both are freed here.
    if (entry->sys_free_string != nullptr) {
        entry->sys_free_string(before.bstrVal);
        entry->sys_free_string(after.bstrVal);
    }
}

// Unlinks under the lock, announces the removal, then releases. After it returns the caller must
// not use the pointer, because the provider may be gone.
void uia_provider::Detach() {
    uia_provider* root = nullptr;
    bool was_element = false;
    {
        std::lock_guard<std::mutex> guard(ProvidersLock());
        detached_ = true;
        if (is_root()) {
            window_->root = nullptr;
            auto& windows = Windows();
            const auto found = windows.find(data_.window_id);
            // The record is compared as well as the id: if a newer root has taken over this window
            // id, its record must stay in the map.
            if (found != windows.end() && found->second == window_) windows.erase(found);
        } else {
            std::erase(window_->elements, this);
            // The extra reference keeps the root alive until the event below has been raised, when
            // the lock no longer protects it.
            root = Referenced<uia_provider>(window_->root);
            was_element = true;
        }
        // Drops clicks still waiting for this element, so that the program gets none for an
        // element it has released, nor for a later one that reuses the id. Invoke checks detached_
        // under the same lock, so none can be added afterwards.
        std::erase_if(Invocations(), [&](const accessible_invocation& invocation) {
            return invocation.window_id == data_.window_id && invocation.element == data_.element;
        });
    }
    if (was_element && root != nullptr) {
        // The root speaks for the removed element, which is no longer part of the tree. The
        // runtime id tells clients which child went.
        RaiseStructureChanged(root->Simple(), uia_child_removed, data_.window_id, data_.element);
        root->Release();
    }
    // Comes last because it may delete this object. Clients that still hold references keep it
    // alive in its detached state.
    Release();
}

// Each interface is a separate base with its own IUnknown part, so every answer needs its own
// cast. IUnknown has to give the same pointer each time, here the IRawElementProviderSimple one,
// because COM compares objects by it.
HRESULT uia_provider::QueryInterface(REFIID riid, void** object) noexcept {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    return Guarded([&]() -> HRESULT {
        // The role can change under an update from the program's thread.
        std::lock_guard<std::mutex> guard(ProvidersLock());
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(IRawElementProviderSimple))) {
            *object = static_cast<IRawElementProviderSimple*>(this);
        } else if (IsEqualIID(riid, __uuidof(IRawElementProviderFragment))) {
            *object = static_cast<IRawElementProviderFragment*>(this);
        } else if (IsEqualIID(riid, __uuidof(IRawElementProviderFragmentRoot)) && is_root()) {
            *object = static_cast<IRawElementProviderFragmentRoot*>(this);
        } else if (IsEqualIID(riid, kIidInvokeProvider) && data_.role == accessible_role::button && !is_root()) {
            *object = static_cast<IInvokeProvider*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    });
}

ULONG uia_provider::AddRef() noexcept { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG uia_provider::Release() noexcept {
    // The last release must see what other threads wrote before they let go, hence acquire and
    // release ordering. AddRef can be relaxed, since its caller already holds a reference.
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT uia_provider::get_ProviderOptions(ProviderOptions* options) noexcept {
    if (options == nullptr) return E_POINTER;
    *options = ProviderOptions_ServerSideProvider;
    return S_OK;
}

HRESULT uia_provider::GetPatternProvider(PATTERNID pattern, IUnknown** provider) noexcept {
    return Guarded([&]() -> HRESULT {
        if (provider == nullptr) return E_POINTER;
        *provider = nullptr;
        std::lock_guard<std::mutex> guard(ProvidersLock());
        if (detached_) return kElementNotAvailable;
        // A pattern that is not offered is no error: the client gets success with a null provider.
        // The test is the same as in QueryInterface and Invoke, and the three have to agree on
        // what counts as a button.
        if (pattern == kInvokePattern && !is_root() && data_.role == accessible_role::button) {
            *provider = static_cast<IInvokeProvider*>(this);
            AddRef();
        }
        return S_OK;
    });
}

HRESULT uia_provider::GetPropertyValue(PROPERTYID property, VARIANT* value) noexcept {
    return Guarded([&]() -> HRESULT {
        if (value == nullptr) return E_POINTER;
        // Not VariantInit: OLE Automation is loaded by name, and an empty variant is all zeros.
        *value = VARIANT{};
        std::lock_guard<std::mutex> guard(ProvidersLock());
        if (detached_) return kElementNotAvailable;
        const bool button = !is_root() && data_.role == accessible_role::button;
        switch (property) {
            case kNameProperty:
                value->vt = VT_BSTR;
                value->bstrVal = SystemString(data_.name);
                break;
            case kHelpTextProperty:
                value->vt = VT_BSTR;
                value->bstrVal = SystemString(data_.description);
                break;
            case kAutomationIdProperty: {
                // Built from the number alone, so it stays the same when the name changes: element
                // 7 answers "element-7". The text is plain ASCII, so widening it unit by unit
                // gives valid UTF-16.
                const std::string id = is_root() ? "root" : "element-" + std::to_string(data_.element);
                value->vt = VT_BSTR;
                value->bstrVal = SystemString(std::u16string(id.begin(), id.end()));
                break;
            }
            case kControlTypeProperty:
                value->vt = VT_I4;
                value->lVal = ControlTypeOf(data_.element, data_.role);
                break;
            case kIsKeyboardFocusableProperty:
            case kIsInvokePatternAvailableProperty:
                value->vt = VT_BOOL;
                value->boolVal = button ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            // An unknown property leaves the variant empty, which tells UI Automation to use its
            // default or ask the host provider.
            default:
                break;
        }
        // Without a string to give, the answer becomes "no value" rather than a text variant
        // holding null.
        if (value->vt == VT_BSTR && value->bstrVal == nullptr) value->vt = VT_EMPTY;
        return S_OK;
    });
}

HRESULT uia_provider::get_HostRawElementProvider(IRawElementProviderSimple** host) noexcept {
    return Guarded([&]() -> HRESULT {
        if (host == nullptr) return E_POINTER;
        *host = nullptr;
        HWND window = nullptr;
        {
            std::lock_guard<std::mutex> guard(ProvidersLock());
            if (detached_) return kElementNotAvailable;
            // Only the root stands for a real window. An element answers success with null, which
            // means that it has no window of its own.
            if (!is_root()) return S_OK;
            window = window_->window;
        }
        const uia_entry_points* entry = LoadedUiaEntryPoints();
        if (entry == nullptr || entry->host_provider_from_hwnd == nullptr) return S_OK;
        return entry->host_provider_from_hwnd(window, host);
    });
}

// The tree has two levels: the root's children are the elements in order, and elements have no
// children. With elements A, B and C, the next sibling of B is C, and C has none. A direction that
// leads nowhere gives success and null, as does the root's parent or sibling, which the host
// window supplies.
HRESULT uia_provider::Navigate(NavigateDirection direction, IRawElementProviderFragment** found) noexcept {
    return Guarded([&]() -> HRESULT {
        if (found == nullptr) return E_POINTER;
        *found = nullptr;
        std::lock_guard<std::mutex> guard(ProvidersLock());
        if (detached_) return kElementNotAvailable;
        const auto& elements = window_->elements;
        uia_provider* next = nullptr;
        if (is_root()) {
            if (direction == NavigateDirection_FirstChild && !elements.empty()) next = elements.front();
            if (direction == NavigateDirection_LastChild && !elements.empty()) next = elements.back();
        } else {
            const auto at = std::find(elements.begin(), elements.end(), this);
            switch (direction) {
                case NavigateDirection_Parent:
                    next = window_->root;
                    break;
                case NavigateDirection_NextSibling:
                    if (at != elements.end() && at + 1 != elements.end()) next = *(at + 1);
                    break;
                case NavigateDirection_PreviousSibling:
                    if (at != elements.end() && at != elements.begin()) next = *(at - 1);
                    break;
                default:
                    break;
            }
        }
        *found = Referenced<IRawElementProviderFragment>(next);
        return S_OK;
    });
}

HRESULT uia_provider::GetRuntimeId(SAFEARRAY** id) noexcept {
    return Guarded([&]() -> HRESULT {
        if (id == nullptr) return E_POINTER;
        *id = nullptr;
        std::int32_t window_id = 0;
        std::int32_t element = 0;
        {
            std::lock_guard<std::mutex> guard(ProvidersLock());
            if (detached_) return kElementNotAvailable;
            // The ids are copied out so that the array can be built without holding the lock.
            if (is_root()) return S_OK;  // the window's host provider gives the root its id
            window_id = data_.window_id;
            element = data_.element;
        }
        const uia_entry_points* entry = LoadedUiaEntryPoints();
        if (entry == nullptr || entry->safe_array_create_vector == nullptr ||
            entry->safe_array_access_data == nullptr || entry->safe_array_unaccess_data == nullptr) {
            return E_FAIL;
        }
        SAFEARRAY* array = entry->safe_array_create_vector(VT_I4, 0, 3);
        if (array == nullptr) return E_OUTOFMEMORY;
        void* data = nullptr;
        if (FAILED(entry->safe_array_access_data(array, &data))) return E_FAIL;
        auto* values = static_cast<LONG*>(data);
        // The leading constant asks UI Automation to put the host window's own id in front, which
        // makes the rest unique beyond this window. Element 7 of window 2 gives 3, 2, 7.
        values[0] = kAppendRuntimeId;
        values[1] = window_id;
        values[2] = element;
        entry->safe_array_unaccess_data(array);
        *id = array;
        return S_OK;
    });
}

HRESULT uia_provider::get_BoundingRectangle(UiaRect* rect) noexcept {
    return Guarded([&]() -> HRESULT {
        if (rect == nullptr) return E_POINTER;
        *rect = UiaRect{0, 0, 0, 0};
        HWND window = nullptr;
        accessible_bounds bounds;
        {
            std::lock_guard<std::mutex> guard(ProvidersLock());
            if (detached_) return kElementNotAvailable;
            window = window_->window;
            bounds = data_.bounds;
        }
        *rect = ScreenRect(window, bounds);
        return S_OK;
    });
}

// Null with success says that no other fragment roots are nested in this one.
HRESULT uia_provider::GetEmbeddedFragmentRoots(SAFEARRAY** roots) noexcept {
    if (roots == nullptr) return E_POINTER;
    *roots = nullptr;
    return S_OK;
}

HRESULT uia_provider::SetFocus() noexcept { return S_OK; }

HRESULT uia_provider::get_FragmentRoot(IRawElementProviderFragmentRoot** root) noexcept {
    return Guarded([&]() -> HRESULT {
        if (root == nullptr) return E_POINTER;
        *root = nullptr;
        std::lock_guard<std::mutex> guard(ProvidersLock());
        if (detached_) return kElementNotAvailable;
        *root = Referenced<IRawElementProviderFragmentRoot>(window_->root);
        return S_OK;
    });
}

// Takes screen coordinates and tests them against the elements' client-area boxes. A point that
// hits no element gives the root itself.
HRESULT uia_provider::ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** found) noexcept {
    return Guarded([&]() -> HRESULT {
        if (found == nullptr) return E_POINTER;
        *found = nullptr;
        std::lock_guard<std::mutex> guard(ProvidersLock());
        if (detached_) return kElementNotAvailable;
        POINT point{static_cast<LONG>(x), static_cast<LONG>(y)};
        ScreenToClient(window_->window, &point);
        // The last drawn is on top.
        const auto& elements = window_->elements;
        for (auto at = elements.rbegin(); at != elements.rend(); ++at) {
            const accessible_bounds& box = (*at)->data_.bounds;
            // In 64 bits: the far edges of a box placed near the end of the range must not wrap.
            const std::int64_t right = std::int64_t{box.x} + box.width;
            const std::int64_t bottom = std::int64_t{box.y} + box.height;
            // The near edges belong to the box and the far ones do not, so neighbours never share
            // a pixel: x 10 with width 20 covers 10 to 29. A box without width or height is never
            // hit.
            if (point.x >= box.x && point.y >= box.y && point.x < right && point.y < bottom) {
                *found = Referenced<IRawElementProviderFragment>(*at);
                return S_OK;
            }
        }
        *found = Referenced<IRawElementProviderFragment>(this);
        return S_OK;
    });
}

HRESULT uia_provider::GetFocus(IRawElementProviderFragment** found) noexcept {
    if (found == nullptr) return E_POINTER;
    *found = nullptr;
    return S_OK;
}

// Only queues the click and returns, so the client does not wait for the program to act on it. The
// program's own thread picks it up through TakeUiaInvocation.
HRESULT uia_provider::Invoke() noexcept {
    return Guarded([&]() -> HRESULT {
        {
            std::lock_guard<std::mutex> guard(ProvidersLock());
            if (detached_) return kElementNotAvailable;
            if (is_root() || data_.role != accessible_role::button) return E_NOTIMPL;
            // Stored as ids, not as a pointer, so a waiting entry does not keep the provider
            // alive.
            Invocations().push_back({data_.window_id, data_.element});
        }
        const uia_entry_points* entry = LoadedUiaEntryPoints();
        if (entry != nullptr && entry->raise_automation_event != nullptr)
            entry->raise_automation_event(Simple(), kInvokedEvent);
        return S_OK;
    });
}

// Removes the entry it returns, so each click is delivered once. When the queue is empty the
// argument is left as it was.
bool TakeUiaInvocation(accessible_invocation& invocation) {
    std::lock_guard<std::mutex> guard(ProvidersLock());
    auto& invocations = Invocations();
    if (invocations.empty()) return false;
    invocation = invocations.front();
    invocations.pop_front();
    return true;
}

}  // namespace nevrane
