#pragma once
// The status of a control, its icon and tool-tip text, and the view state that the largest status
// of a view's controls maps to.
namespace uiframework::status {

enum Status : int { kValid = 0, kModified = 1, kRefreshing = 2, kNotAvailable = 3, kInvalid = 4 };

// Shared icon ids.
inline constexpr int kIconValid = 34;
inline constexpr int kIconModified = 31;
inline constexpr int kIconRefreshing = 16;
inline constexpr int kIconNotAvailable = 29;
inline constexpr int kIconInvalid = 30;

// Text numbers of the status tool-tips.
inline constexpr int kTextNotAvailable = 28;
inline constexpr int kTextRefreshing = 29;
inline constexpr int kTextModified = 30;

inline constexpr int IconOfStatus(int status)
{
    switch (status) {
    case kModified: return kIconModified;
    case kRefreshing: return kIconRefreshing;
    case kNotAvailable: return kIconNotAvailable;
    case kInvalid: return kIconInvalid;
    default: return kIconValid;
    }
}

// The navigation tree's state for the largest control status of a view.
inline constexpr int ViewStateOfStatus(int status)
{
    switch (status) {
    case kModified: return 3;
    case kRefreshing: return 1;
    case kNotAvailable: return 5;
    case kInvalid: return 4;
    default: return 0;
    }
}

} // namespace uiframework::status
