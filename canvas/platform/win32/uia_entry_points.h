#pragma once
// The UI Automation and OLE Automation entry points the accessibility providers use, looked up by
// name from "UIAutomationCore.dll" and "OleAut32.dll" when a client first asks a window for its
// root: a program that publishes nothing, or that no client asks, never loads them.
#include "canvas/platform/win32/win32_platform.h"

#include <oleauto.h>
#include <uiautomationcore.h>

namespace nevrane {

// Structure change kinds of the structure-changed event.
inline constexpr int uia_child_added = 0;
inline constexpr int uia_child_removed = 1;

struct uia_entry_points {
    HMODULE automation_core = nullptr;
    HMODULE ole_automation = nullptr;
    LRESULT(WINAPI* return_raw_element_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
    HRESULT(WINAPI* host_provider_from_hwnd)(HWND, IRawElementProviderSimple**) = nullptr;
    HRESULT(WINAPI* raise_automation_event)(IRawElementProviderSimple*, EVENTID) = nullptr;
    HRESULT(WINAPI* raise_property_changed_event)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
    HRESULT(WINAPI* raise_structure_changed_event)(IRawElementProviderSimple*, int, int*, int) = nullptr;
    BSTR(WINAPI* sys_alloc_string)(const OLECHAR*) = nullptr;
    void(WINAPI* sys_free_string)(BSTR) = nullptr;
    SAFEARRAY*(WINAPI* safe_array_create_vector)(VARTYPE, LONG, ULONG) = nullptr;
    HRESULT(WINAPI* safe_array_access_data)(SAFEARRAY*, void**) = nullptr;
    HRESULT(WINAPI* safe_array_unaccess_data)(SAFEARRAY*) = nullptr;
};

// Loads both libraries and the ten entry points (missing ones stay null) the first time; later
// calls answer the same table. Main thread.
const uia_entry_points& LoadUiaEntryPoints();

// The table once loaded, else null; safe on any thread.
const uia_entry_points* LoadedUiaEntryPoints();

}  // namespace nevrane
