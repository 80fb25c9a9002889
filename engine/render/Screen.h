#pragma once
// The size of the screen the game draws to, in drawable pixels (high-DPI aware). The window runner sets it
// whenever the drawable changes; headless runs and unit tests keep the default portrait size so that camera
// conversions work without a window. Process-wide; main thread only.
namespace eng {

class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    static int width();
    static int height();
    static float aspect() { return static_cast<float>(width()) / static_cast<float>(height()); }
    // Sizes below 1 pixel are clamped to 1 (a minimised window must never give a zero-sized viewport).
    static void SetSize(int width, int height);
    static void ResetToDefault() { SetSize(kDefaultWidth, kDefaultHeight); }
};

}  // namespace eng
