#pragma once
// Where the playground's clickable controls sit: shared by the drawing and the controls so that
// what the user sees is exactly what the clicks hit.

namespace nevrane {

inline constexpr const char* kPlaygroundTitle = "Nevrane / Live neural graph";

// Every button and card is this many pixels high.
inline constexpr int kControlHeight = 44;

inline constexpr int kCardTop = 164;
inline constexpr int kCardWidth = 102;
inline constexpr int card_left(int card) { return 36 + 115 * card; }

inline constexpr int kButtonTop = 572;
inline constexpr int kToggleButtonLeft = 36;
inline constexpr int kToggleButtonWidth = 160;
inline constexpr int kResetButtonLeft = 216;
inline constexpr int kResetButtonWidth = 130;
inline constexpr int kOneBatchButtonLeft = 366;
inline constexpr int kOneBatchButtonWidth = 130;

}  // namespace nevrane
