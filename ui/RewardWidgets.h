#pragma once
// The pieces the reward shows (the lottery, the fortune wheel, the roulette) build their screens from when
// the data leaves them unset: labels, pictures and buttons placed at a fixed size around an anchor, and the
// weighted prize draw the wheel and the roulette share. Main thread only.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace eng {
class Button;
class RectTransform;
class UiImage;
class World;
}  // namespace eng

namespace reward_widgets {

eng::Text* Label(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 size,
                 eng::Vec2 position, float fontSize, const std::string& text,
                 eng::Color color = eng::Color::White());
// A picture of the shared icon sheet (empty icon: the rounded panel).
eng::UiImage* Picture(eng::World& w, eng::RectTransform* parent, const std::string& name,
                      const std::string& icon, eng::Vec2 size, eng::Vec2 position,
                      eng::Color color = eng::Color::White());
// A rounded button with a label.
eng::Button* Button(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 size,
                    eng::Vec2 position, eng::Color color, const std::string& text, float fontSize = 60.0f);
// A full-screen shade behind a screen (on the screen's own object, unless it has a picture already).
void Shade(eng::RectTransform& root, eng::Color color);

// The names of a comma-separated ban text, trimmed, empty pieces dropped.
std::vector<std::string> SplitNames(const std::string& text);
// The weighted draw: prize i enters the list once for every whole number below chances[i] (never for a
// chance <= 0) unless allowed[i] is false; the list is shuffled with the shared generator and its first
// entry wins. -1 when the list is empty.
int Draw(const std::vector<float>& chances, const std::vector<bool>& allowed);

}  // namespace reward_widgets
