#pragma once
// Input data that only the window system holds while it delivers a message (touch contacts, the
// device behind a pointer, pen pressure, input-method strings, dropped file lists), in neutral
// terms. The shared window procedure reads them through the platform and applies its rules.
#include <cstdint>

namespace nevrane {

// One contact of a touch message. Positions are on the screen in hundredths of a pixel.
struct touch_contact {
    std::int32_t x_hundredths = 0;
    std::int32_t y_hundredths = 0;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;  // touch_contact_* bits
};
inline constexpr std::uint32_t touch_contact_moved = 0x1;
inline constexpr std::uint32_t touch_contact_down = 0x2;
inline constexpr std::uint32_t touch_contact_up = 0x4;

// The device behind a pointer message.
enum class pointer_device { other, mouse, touch, pen };

// Pen pressure in the system's 0..1024 range, when the pen reports it.
struct pen_sample {
    bool has_pressure = false;
    std::uint32_t pressure = 0;
};

// Which input-method string a composition message announces.
enum class composition_part { result, composition };

// Bits in the lparam of the composition message.
inline constexpr std::intptr_t composition_has_result = 0x800;
inline constexpr std::intptr_t composition_has_composition = 0x8;

// Extra information a system attaches to the mouse messages it makes up from touch or pen
// contact (compared after masking with synthesised_pointer_mask). Such messages are ignored:
// the contact itself arrives as a touch or pen event.
inline constexpr std::uintptr_t synthesised_pointer_signature = 0xFF515700;
inline constexpr std::uintptr_t synthesised_pointer_mask = 0xFFFFFF00;

// The pointer message's flag bits (wparam's high half): in range, in contact, first button.
inline constexpr std::uint32_t pointer_flag_in_range = 0x0002;
inline constexpr std::uint32_t pointer_flag_in_contact = 0x0004;
inline constexpr std::uint32_t pointer_flag_first_button = 0x0010;

}  // namespace nevrane
