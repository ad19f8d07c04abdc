#include "canvas/platform/win32/win32_platform.h"

#include <string>

namespace nevrane {

HMODULE LoadSystemLibrary(const wchar_t* name) {
    // The full path leaves the loader no folder to search; the library's own imports are then
    // looked for beside it first, in the system folder.
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring path(folder, length);
    path += L'\\';
    path += name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace nevrane
