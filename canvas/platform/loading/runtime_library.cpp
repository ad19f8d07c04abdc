#include "canvas/platform/loading/runtime_library.h"

#include "nevrane/runtime/format_message.h"
#include "nevrane/runtime/runtime_error.h"

#include <dlfcn.h>

namespace nevrane {

runtime_library::runtime_library(std::initializer_list<const char*> sonames) {
    for (const char* soname : sonames) {
        if (name_.empty()) name_ = soname;
        // Local: the backend reaches the functions through its own pointers only, and nothing of
        // the library leaks into the lookups of other libraries of the program.
        handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle_ != nullptr) {
            name_ = soname;
            return;
        }
        if (open_error_.empty()) {
            const char* reason = dlerror();
            open_error_ = reason != nullptr ? reason : "not found";
        }
    }
}

void* runtime_library::symbol(const char* function) const {
    return handle_ == nullptr ? nullptr : dlsym(handle_, function);
}

void* runtime_library::require_symbol(const char* function) const {
    canvas_require(handle_ != nullptr,
                   format_message("failed to load window/canvas system library {0}: {1}", {name_, open_error_}));
    void* address = symbol(function);
    canvas_require(address != nullptr, format_message("window/canvas system library {0} lacks {1}", {name_, function}));
    return address;
}

}  // namespace nevrane
