/*
 * Defines the D-Bus function pointers, null at first, and fills them by name on the first
 * load_dbus_library call; later calls return that first result, a failure included.
 */
#include "canvas/platform/x11/services/dbus_functions.h"

#include "canvas/platform/loading/runtime_library.h"
#include "nevrane/runtime/runtime_error.h"

namespace nevrane {

#define NEVRANE_DEFINE_DBUS_FUNCTION(name) decltype(&::name) name = nullptr;
NEVRANE_DBUS_FUNCTIONS(NEVRANE_DEFINE_DBUS_FUNCTION)
#undef NEVRANE_DEFINE_DBUS_FUNCTION

bool load_dbus_library() {
    static const bool loaded = [] {
        // Static, so the library object outlives the call that fills the pointers.
        static const runtime_library library{"libdbus-1.so.3"};
        try {
#define NEVRANE_FILL_DBUS_FUNCTION(name) library.bind(name, #name);
            NEVRANE_DBUS_FUNCTIONS(NEVRANE_FILL_DBUS_FUNCTION)
#undef NEVRANE_FILL_DBUS_FUNCTION
        } catch (const kelm_runtime_exception&) {
            return false;
        }
        return true;
    }();
    return loaded;
}

}  // namespace nevrane
