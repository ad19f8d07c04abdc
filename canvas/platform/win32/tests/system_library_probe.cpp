// Run from a folder that holds planted libraries named as the optional system libraries the
// canvas loads (dwmapi, UIAutomationCore, OleAut32): loads them the way the canvas does and
// prints where each came from. Exits 0 when every one came from the system folder; a planted
// library ends the process with status 3 as it loads.
#include "canvas/platform/win32/uia_entry_points.h"
#include "canvas/platform/win32/win32_platform.h"

#include <cstdio>
#include <cwchar>

namespace {

// Whether the module's file lies in the system folder; prints it.
bool FromSystemFolder(const char* what, HMODULE module) {
    wchar_t file[MAX_PATH] = {};
    wchar_t folder[MAX_PATH] = {};
    if (module == nullptr || GetModuleFileNameW(module, file, MAX_PATH) == 0 ||
        GetSystemDirectoryW(folder, MAX_PATH) == 0) {
        std::printf("%s: not loaded\n", what);
        return false;
    }
    const bool inside = _wcsnicmp(file, folder, std::wcslen(folder)) == 0;
    std::printf("%s: %ls\n", what, file);
    return inside;
}

}  // namespace

int main() {
    const nevrane::uia_entry_points& uia = nevrane::LoadUiaEntryPoints();
    bool passed = FromSystemFolder("UIAutomationCore", uia.automation_core);
    passed = FromSystemFolder("OleAut32", uia.ole_automation) && passed;
    passed = FromSystemFolder("dwmapi", nevrane::LoadSystemLibrary(L"dwmapi.dll")) && passed;
    std::fflush(stdout);
    return passed ? 0 : 1;
}
