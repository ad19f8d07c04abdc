// Dropped files: every path of the shell's drop, as UTF-8.
#include "canvas/platform/win32/win32_message_decoders.h"

#include "nevrane/runtime/unicode_text.h"

#include <shellapi.h>

#include <string>
#include <vector>

namespace nevrane {

namespace {

// Paths longer than this many UTF-16 units are not read.
constexpr UINT kMaxPathUnits = 32767;

// Finishes the drop however its decoding ends: the system's data is released.
class drop_finish {
public:
    explicit drop_finish(HDROP drop) : drop_(drop) {}
    drop_finish(const drop_finish&) = delete;
    drop_finish& operator=(const drop_finish&) = delete;
    ~drop_finish() { DragFinish(drop_); }

private:
    HDROP drop_;
};

// One path as UTF-8, or empty when it cannot be read whole.
std::string ReadPath(HDROP drop, UINT index) {
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    if (length < 1 || length > kMaxPathUnits) return {};
    std::vector<std::uint16_t> units(static_cast<std::size_t>(length) + 1, 0);
    if (DragQueryFileW(drop, index, reinterpret_cast<wchar_t*>(units.data()), length + 1) != length) return {};
    return utf16_to_utf8_lenient(units.data(), length, unpaired_surrogate::replace);
}

}  // namespace

void DeliverDroppedFiles(HWND window, WPARAM wparam) {
    const auto drop = reinterpret_cast<HDROP>(wparam);
    const drop_finish finish(drop);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    std::vector<std::string> paths;
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i) paths.push_back(ReadPath(drop, i));
    // The shell's drop has no answer to give the source.
    OnFilesDropped(AsNativeWindow(window), paths);
}

}  // namespace nevrane
