#pragma once
// The game's interface icons, drawn by code into sprites: coin, gem, key, gear, lock, video, play, pause,
// home, arrow_left/right/up, star, check, cross, chest, hand, heart, sound_on, sound_off, music, vibration,
// crown, bag (a shop), restart (a circular arrow), and the comic signs shown over characters: surprise (a bubble crying "!?"), help (a bubble calling
// "HELP") and anger (the bent strokes of a temper).
//
// Each icon is a set of shapes described by signed distance functions and painted anti-aliased into a
// 128×128 cell of one shared sheet image in the game's chunky style: a soft drop shadow, a dark outline, the
// coloured body, a light sheen on its upper part, then its details. The sheet (with the rounded panel) is
// painted on first use and shared, so icons and panels batch into one draw command. An unknown name logs
// once and gets a neutral placeholder. Main thread only.
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"

namespace eng {

class IconFactory {
  public:
    static constexpr int kSize = 128;
    static SpritePtr Get(const std::string& name);
    static const std::vector<std::string>& Names();
    // A rounded panel sprite with a 9-slice border (buttons, popups), in white for tinting.
    static SpritePtr RoundedPanel();
};

}  // namespace eng
