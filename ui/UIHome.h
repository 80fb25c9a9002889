#pragma once
// The pause menu. Showing it pauses the game (User::PauseGame, time scale 0) and hiding it resumes, so all
// its animations run on real time. It opens by itself when the application comes back from the background
// while a level runs and no advertisement is playing (and showOnApplicationResume, class-wide, allows it: the
// flight to the shop stage turns it off until the kiosk closes); the HUD's pause button opens it too. Home
// restarts the level through the brand logo on real time. Main thread.
#include <vector>

#include "engine/scene/Object.h"
#include "ui/UIScreen.h"

namespace eng {
class Button;
class RectTransform;
class Text;
}  // namespace eng

class UIHome : public UIScreen {
public:
    eng::WeakRef<eng::Text> textMeshPro;
    // The first two grow in after 0.2 s and 0.4 s.
    std::vector<eng::WeakRef<eng::RectTransform>> buttons;
    eng::WeakRef<eng::Button> resumeButton;
    eng::WeakRef<eng::Button> homeButton;

    static bool showOnApplicationResume;
    static constexpr const char* kRestartInterstitial = "ad_interstitial_level_restarted";

    void InitializeHomeScreen();
    void Show() override;
    void Hide() override;
    void ClickResume();
    void ClickHome();

    void Awake() override;

private:
    void OnApplicationPaused(bool paused);
    bool subscribed_ = false;
};
