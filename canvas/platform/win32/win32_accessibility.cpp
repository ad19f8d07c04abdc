// The Windows backend's accessibility: the bridge's objects are UI Automation providers.
#include "canvas/platform/win32/uia_provider.h"
#include "canvas/platform/win32/win32_platform.h"

namespace nevrane {

namespace {
uia_provider* AsProvider(native_accessible object) {
    return reinterpret_cast<uia_provider*>(static_cast<std::uintptr_t>(object));
}
}  // namespace

native_accessible win32_platform::create_accessible(native_window window, const accessible_description& what) {
    return static_cast<native_accessible>(reinterpret_cast<std::uintptr_t>(uia_provider::Create(AsHwnd(window), what)));
}

void win32_platform::update_accessible(native_accessible object, const accessible_description& what) {
    if (object != native_accessible::none) AsProvider(object)->Update(what);
}

void win32_platform::release_accessible(native_accessible object) {
    if (object != native_accessible::none) AsProvider(object)->Detach();
}

bool win32_platform::load_accessibility_entry_points() {
    return LoadUiaEntryPoints().return_raw_element_provider != nullptr;
}

message_result win32_platform::return_accessible(native_window window, message_wparam wparam, message_lparam object_id,
                                                 native_accessible root) {
    const uia_entry_points& entry = LoadUiaEntryPoints();
    if (entry.return_raw_element_provider == nullptr) return 0;
    IRawElementProviderSimple* provider = root == native_accessible::none ? nullptr : AsProvider(root)->Simple();
    return entry.return_raw_element_provider(AsHwnd(window), wparam, object_id, provider);
}

bool win32_platform::take_accessible_invocation(accessible_invocation& invocation) {
    return TakeUiaInvocation(invocation);
}

}  // namespace nevrane
