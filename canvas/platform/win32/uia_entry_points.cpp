/*
 * Fills one shared table of functions looked up by name in two system libraries, then publishes it
 * through an atomic flag. The flag is stored last with release order and read with acquire order,
 * so a thread that sees it set also sees the finished table. The filling takes no lock, which is
 * why it belongs to a single thread.
 */
#include "canvas/platform/win32/uia_entry_points.h"

#include <atomic>

namespace nevrane {

namespace {
uia_entry_points table;

// Wine exports this function from its ntdll and Windows does not, and that library is loaded in
// every process.
bool RunningUnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::atomic<bool> loaded{false};
}  // namespace

const uia_entry_points& LoadUiaEntryPoints() {
    if (loaded.load(std::memory_order_acquire)) return table;
    table.automation_core = LoadSystemLibrary(L"UIAutomationCore.dll");
    table.ole_automation = LoadSystemLibrary(L"OleAut32.dll");
    HMODULE core = table.automation_core;
    HMODULE ole = table.ole_automation;
    table.return_raw_element_provider =
        LoadByName<decltype(table.return_raw_element_provider)>(core, "UiaReturnRawElementProvider");
    table.host_provider_from_hwnd =
        LoadByName<decltype(table.host_provider_from_hwnd)>(core, "UiaHostProviderFromHwnd");
    table.raise_automation_event = LoadByName<decltype(table.raise_automation_event)>(core, "UiaRaiseAutomationEvent");
    table.raise_property_changed_event =
        LoadByName<decltype(table.raise_property_changed_event)>(core, "UiaRaiseAutomationPropertyChangedEvent");
    // Wine 8 exports this one without implementing it: a call ends the process. Left out there.
    if (!RunningUnderWine()) {
        table.raise_structure_changed_event =
            LoadByName<decltype(table.raise_structure_changed_event)>(core, "UiaRaiseStructureChangedEvent");
    }
    table.sys_alloc_string = LoadByName<decltype(table.sys_alloc_string)>(ole, "SysAllocString");
    table.sys_free_string = LoadByName<decltype(table.sys_free_string)>(ole, "SysFreeString");
    table.safe_array_create_vector = LoadByName<decltype(table.safe_array_create_vector)>(ole, "SafeArrayCreateVector");
    table.safe_array_access_data = LoadByName<decltype(table.safe_array_access_data)>(ole, "SafeArrayAccessData");
    table.safe_array_unaccess_data = LoadByName<decltype(table.safe_array_unaccess_data)>(ole, "SafeArrayUnaccessData");
    // Set even when lookups came back null, so nothing is tried again and callers must check a
    // pointer before they use it.
    loaded.store(true, std::memory_order_release);
    return table;
}

// Never starts the loading itself: a null answer means that the table has not been published yet.
const uia_entry_points* LoadedUiaEntryPoints() { return loaded.load(std::memory_order_acquire) ? &table : nullptr; }

}  // namespace nevrane
