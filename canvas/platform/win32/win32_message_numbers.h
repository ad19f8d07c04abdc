#pragma once
// Message and flag numbers of systems newer than the oldest one the program declares: the
// system headers leave them out for that target, and the messages still arrive on newer systems.
#include <windows.h>

#include <cstdint>

namespace nevrane {

inline constexpr UINT kMessageTouch = 0x0240;
inline constexpr UINT kMessagePointerUpdate = 0x0245;
inline constexpr UINT kMessagePointerDown = 0x0246;
inline constexpr UINT kMessagePointerUp = 0x0247;
inline constexpr UINT kMessageDpiChanged = 0x02E0;

// Flags of one touch input.
inline constexpr DWORD kTouchMoved = 0x0001;
inline constexpr DWORD kTouchDown = 0x0002;
inline constexpr DWORD kTouchUp = 0x0004;

// Flags in the high half of a pointer message's wparam.
inline constexpr std::uint32_t kPointerFlagInRange = 0x0002;
inline constexpr std::uint32_t kPointerFlagInContact = 0x0004;
inline constexpr std::uint32_t kPointerFlagFirstButton = 0x0010;
inline constexpr std::uint32_t kPointerFlagSecondButton = 0x0020;
inline constexpr std::uint32_t kPointerFlagThirdButton = 0x0040;

// The extra information the system attaches to the mouse messages it makes up from touch or pen
// contact, compared after masking.
inline constexpr std::uintptr_t kSynthesisedPointerSignature = 0xFF515700;
inline constexpr std::uintptr_t kSynthesisedPointerMask = 0xFFFFFF00;

// The object id of a get-object request for the UI Automation root provider.
inline constexpr LONG kUiaRootObjectId = -25;

}  // namespace nevrane
