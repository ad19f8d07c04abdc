#pragma once
// UI Automation providers for a canvas window: one root per window (a fragment root hosted by
// the window) and one fragment per element below it. Clients may call them on any thread, so
// each keeps its own copy of what it publishes under one lock, never a pointer into the canvas's
// records; once the canvas releases a provider it is detached and answers "element not
// available" to anyone who still holds it, without touching the window again. The methods
// clients call never let an exception out: a failure is recorded for the program's next canvas
// call and answered as an error.
#include "canvas/platform/accessible_object.h"
#include "canvas/platform/win32/uia_entry_points.h"

#include <atomic>
#include <memory>

namespace nevrane {

// The pattern interface behind a button's invoke pattern (mingw's headers do not declare it).
struct IInvokeProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
inline constexpr IID kIidInvokeProvider = {
    0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};

struct uia_window;

class uia_provider final : public IRawElementProviderSimple,
                           public IRawElementProviderFragment,
                           public IRawElementProviderFragmentRoot,
                           public IInvokeProvider {
public:
    // A root makes its window's record; an element joins the record of its window id, and is
    // not made when that window has no root (null).
    static uia_provider* Create(HWND window, const accessible_description& what);

    // Main thread: new data, announced to listening clients.
    void Update(const accessible_description& what);
    // Main thread: leaves the tree and drops the canvas's reference.
    void Detach();
    IRawElementProviderSimple* Simple() { return this; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) noexcept override;
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** provider) noexcept override;
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) noexcept override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) noexcept override;

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                       IRawElementProviderFragment** found) noexcept override;
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) noexcept override;
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) noexcept override;
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) noexcept override;
    HRESULT STDMETHODCALLTYPE SetFocus() noexcept override;
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) noexcept override;

    // IRawElementProviderFragmentRoot
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                       IRawElementProviderFragment** found) noexcept override;
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** found) noexcept override;

    // IInvokeProvider
    HRESULT STDMETHODCALLTYPE Invoke() noexcept override;

private:
    uia_provider(std::shared_ptr<uia_window> window, const accessible_description& what);
    ~uia_provider() = default;

    bool is_root() const { return data_.element == 0; }

    std::atomic<ULONG> references_{1};
    std::shared_ptr<uia_window> window_;
    accessible_description data_;  // guarded by the providers' lock
    bool detached_ = false;        // guarded by the providers' lock
};

// The provider behind an object the canvas holds.
inline uia_provider* ProviderOf(native_accessible object) {
    return reinterpret_cast<uia_provider*>(static_cast<std::uintptr_t>(object));
}

// The oldest invocation a client asked for; false when there is none. Any thread.
bool TakeUiaInvocation(accessible_invocation& invocation);

}  // namespace nevrane
