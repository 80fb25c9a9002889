#pragma once
// The screen-covering transition a level plays while it moves the player out of sight (the start of the
// level, the flight to the shop stage): the brand logo closes over the screen, `onTransition` runs while it
// is covered, and the logo opens again. The interface's transition screen implements it; the stage and the
// shop stage find it in the scene (World::FindObjectOfType<ILevelTransition>) and, without one, do the step
// uncovered. Main thread only.
#include <functional>

class ILevelTransition {
public:
    virtual ~ILevelTransition() = default;
    // Closes over `time` s (the logo bouncing in over `logoBounceTime` s), calls `onTransition` while the
    // screen is covered, waits `delay` s and opens again over `time` s; on real time when `ignoreTimescale`,
    // else on game time.
    virtual void BrandLogoInOut(float time, float logoBounceTime, float delay, bool ignoreTimescale,
                                std::function<void()> onTransition) = 0;

protected:
    ILevelTransition() = default;
    ILevelTransition(const ILevelTransition&) = default;
    ILevelTransition& operator=(const ILevelTransition&) = default;
};
