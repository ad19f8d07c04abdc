/*
 * Builds a global memory block laid out as a DROPFILES header followed by the wide paths, each
 * ended by a null, with one more null closing the list.
 */
#include "canvas/platform/win32/tests/shell_drop.h"

#include <shlobj.h>

#include <cstring>

namespace nevrane {

HGLOBAL MakeShellDrop(const std::vector<std::wstring>& paths) {
    std::size_t units = 1;  // the empty path that ends the list
    for (const std::wstring& path : paths) units += path.size() + 1;
    // GHND zero-fills the block, so the closing null needs no write. Paths of 2 and 1 characters
    // take 1 + 3 + 2 = 6 units.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
    for (const std::wstring& path : paths) {
        std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        text += path.size() + 1;
    }
    GlobalUnlock(memory);
    return memory;
}

}  // namespace nevrane
