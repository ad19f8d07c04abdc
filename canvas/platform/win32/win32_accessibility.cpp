// The Windows backend's accessibility: the bridge's objects are UI Automation providers.
#include "canvas/platform/win32/uia_provider.h"
#include "canvas/platform/win32/win32_platform.h"

namespace nevrane {

native_accessible win32_platform::create_accessible(native_window window, const accessible_description& what) {
    // The handle is the provider's address and carries the canvas's reference. ProviderOf undoes
    // these casts.
    return static_cast<native_accessible>(reinterpret_cast<std::uintptr_t>(uia_provider::Create(AsHwnd(window), what)));
}

void win32_platform::update_accessible(native_accessible object, const accessible_description& what) {
    if (object != native_accessible::none) ProviderOf(object)->Update(what);
}

void win32_platform::release_accessible(native_accessible object) {
    // Detach gives up that reference, so the handle must not be used again.
    if (object != native_accessible::none) ProviderOf(object)->Detach();
}

bool win32_platform::load_accessibility_entry_points() {
    // This one entry point decides whether accessibility is available. The providers check the
    // others for null where they use them.
    return LoadUiaEntryPoints().return_raw_element_provider != nullptr;
}

bool win32_platform::take_accessible_invocation(accessible_invocation& invocation) {
    return TakeUiaInvocation(invocation);
}

}  // namespace nevrane
