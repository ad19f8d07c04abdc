#pragma once
// Undoing a field's change when the operation that made it ends in an exception.
#include <exception>
#include <utility>

namespace nevrane {

// Keeps a copy of `field` as it is now and puts it back if the scope is left by an exception
// (out of memory, say), so that a failed operation leaves no partial change behind. Taking the
// copy may throw, so make the guard before changing anything.
template <typename Field>
class restore_on_exception {
public:
    explicit restore_on_exception(Field& field)
        : field_(field), saved_(field), exceptions_at_start_(std::uncaught_exceptions()) {}
    ~restore_on_exception() {
        if (std::uncaught_exceptions() > exceptions_at_start_) field_ = std::move(saved_);
    }
    restore_on_exception(const restore_on_exception&) = delete;
    restore_on_exception& operator=(const restore_on_exception&) = delete;

private:
    Field& field_;
    Field saved_;
    int exceptions_at_start_;
};

}  // namespace nevrane
