#pragma once
// The D-Bus client library, opened when the session services start (with the first window)
// rather than when the program does. Inside namespace nevrane each function the services call
// is a pointer of the same name, filled by load_dbus_library.
#include <dbus/dbus.h>

// clang-format off
#define NEVRANE_DBUS_FUNCTIONS(F) \
    F(dbus_bus_add_match) F(dbus_bus_register) F(dbus_connection_close) F(dbus_connection_open_private) \
    F(dbus_connection_pop_message) F(dbus_connection_read_write) F(dbus_connection_send_with_reply_and_block) \
    F(dbus_connection_set_exit_on_disconnect) F(dbus_connection_unref) F(dbus_error_free) F(dbus_error_init) \
    F(dbus_error_is_set) F(dbus_message_append_args) F(dbus_message_get_args) F(dbus_message_get_path) \
    F(dbus_message_get_sender) F(dbus_message_get_type) F(dbus_message_is_signal) \
    F(dbus_message_new_method_call) F(dbus_message_unref)
// clang-format on

namespace nevrane {

#define NEVRANE_DECLARE_DBUS_FUNCTION(name) extern decltype(&::name) name;
NEVRANE_DBUS_FUNCTIONS(NEVRANE_DECLARE_DBUS_FUNCTION)
#undef NEVRANE_DECLARE_DBUS_FUNCTION

// Opens the library and fills every pointer, once per process. The bus is optional: false (and
// no bus) when the library or one of its functions is missing.
bool load_dbus_library();

}  // namespace nevrane
