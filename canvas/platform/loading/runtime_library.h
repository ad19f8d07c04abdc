#pragma once
// A system library opened when a backend first needs it instead of when the program starts, so
// that programs which never open a window neither map it nor need it installed. The backend
// lists the functions it calls (an X-macro list) and fills a pointer for each from the library.
#include <initializer_list>
#include <string>

namespace nevrane {

class runtime_library {
public:
    // Opens the first of `sonames` that the dynamic loader finds (most recent interface first);
    // the library stays loaded for the rest of the process, since the pointers taken from it
    // stay in use.
    explicit runtime_library(std::initializer_list<const char*> sonames);
    runtime_library(const runtime_library&) = delete;
    runtime_library& operator=(const runtime_library&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // The soname that was opened, or the first one asked for when none was.
    const std::string& name() const { return name_; }

    // The function's address, or null when the library or the name is missing.
    void* symbol(const char* function) const;

    // Fills `slot` with the named function. Raises the canvas's error when it is missing: "failed
    // to load window/canvas system library {0}: {1}" (the soname and the loader's reason) when the
    // library is, "window/canvas system library {0} lacks {1}" when the function is.
    template <typename Function>
    void bind(Function*& slot, const char* function) const {
        slot = reinterpret_cast<Function*>(require_symbol(function));
    }

private:
    void* require_symbol(const char* function) const;

    void* handle_ = nullptr;
    std::string name_;
    std::string open_error_;
};

}  // namespace nevrane
