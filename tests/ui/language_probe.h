#pragma once
// The window text tally-language-probe prints: a title whose English differs from its source.

namespace tally::testing {

inline constexpr const char* kProbeContext = "Brightness";
inline constexpr const char* kProbeSource = "Установка яркости огней талли";

}  // namespace tally::testing
