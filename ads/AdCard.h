#pragma once
// The full-screen card our desktop publisher kit shows for an interstitial or a rewarded video: a dark
// backdrop and a panel that says what kind of advertisement it is ("Advertisement", "Rewarded video"),
// what watching it gives, the countdown on real time with its bar, and a close button in the corner. The
// placement is the kit's business and never shown to the player. Every label fits its rectangle at the
// game's font on portrait and landscape screens.
//
// Why it is built this way:
// - It runs on real time in its own Update (Time::unscaledDeltaTime), outside the tween pool. The retry and
//   home paths request an interstitial and reload the scene at once, which kills every tween; the card
//   lives on the advertising adapter's object, which survives scene loads, so it still counts down, closes
//   and calls back whatever the time scale or the scene does.
// - It is a Canvas with a very high sorting order whose backdrop is a raycast target over the whole
//   screen, so UiSystem::IsPointerOverUI is true everywhere while it shows: clicking its close button (or
//   anywhere) never fires the gun.
// - The pointer that closes the card is not the game's: the release that clicks the close button (or a
//   finger that was on the card when it closed itself) is seen by the game's touch input later in the same
//   frame or in a later one. So on close the card first hides its picture and keeps its transparent
//   backdrop over the screen until a frame after the close in which the pointer is neither held nor
//   released; only then does it stop counting as interface. (`showing()` is false at once: the next
//   advertisement may start during that wait.)
// - The close callback runs exactly once per card: Close() takes it out before calling it, and a card
//   destroyed while showing closes as "not completed".
//
// `completed` in the callback is true when the countdown had ended before the card closed. The component
// sits on an always-active object; only its visual root is switched on and off. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class GameObject;
class Text;
class Button;
class UiImage;
}  // namespace eng

namespace Core::Advertisement {

class AdCard : public eng::Component {
public:
    enum class Kind { Interstitial, Rewarded };
    using CloseCallback = std::function<void(bool completed)>;

    static constexpr int kSortingOrder = 30000;

    // Creates the card (hidden) on a new child of `parent`.
    static AdCard* Create(eng::GameObject& parent);

    // Shows the card; it must not be showing already (the kit refuses overlapping advertisements).
    void Show(const std::string& place, Kind kind, float seconds, bool closesItself, CloseCallback onClose);
    // The close button's action: closes now, completed when the countdown had ended.
    void Close();

    bool showing() const { return showing_; }
    // The card still takes the pointer after closing (see above).
    bool blocking() const { return blocking_; }
    float remaining() const { return remaining_; }
    const std::string& place() const { return place_; }
    eng::Button* closeButton() const { return closeButton_.get(); }
    eng::GameObject* root() const { return root_.get(); }
    eng::GameObject* panel() const { return panel_.get(); }
    // How much of the countdown has run (0 to 1), as its bar shows it.
    float progress() const;

    // The card's texts for a kind of advertisement: its name, what watching it gives, and the countdown
    // line ("Closes in 3 s", "Reward in 3 s"; once the countdown has ended, what the close button does).
    static std::string KindText(Kind kind);
    static std::string AboutText(Kind kind);
    static std::string CountdownText(Kind kind, float remaining, bool finished);

    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void Refresh();
    // Picture shown (a card on screen) or hidden (only the transparent backdrop left).
    void ShowPicture(bool on);
    // The pointer is down or was released this frame.
    static bool PointerBusy();

    eng::WeakRef<eng::GameObject> root_;
    eng::WeakRef<eng::GameObject> panel_;
    eng::WeakRef<eng::UiImage> backdrop_;
    eng::WeakRef<eng::Text> kindLabel_, about_, countdown_;
    eng::WeakRef<eng::UiImage> progress_;
    eng::WeakRef<eng::Button> closeButton_;
    std::string place_;
    Kind kind_ = Kind::Interstitial;
    CloseCallback onClose_;
    float remaining_ = 0.0f;
    float duration_ = 0.0f;
    bool showing_ = false;
    bool finished_ = false;
    bool closesItself_ = true;
    bool blocking_ = false;     // closed, the backdrop still over the screen
    uint64_t closedFrame_ = 0;  // the frame the card closed in
};

}  // namespace Core::Advertisement
