#pragma once
// A drop as the shell hands it to a window: the data of a dropped-files message.
#include <windows.h>

#include <string>
#include <vector>

namespace nevrane {

// Global memory holding the drop header and the wide paths; the window's message handling
// finishes (frees) it.
HGLOBAL MakeShellDrop(const std::vector<std::wstring>& paths);

}  // namespace nevrane
