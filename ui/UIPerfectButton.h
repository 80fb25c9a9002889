#pragma once
// The attention animation of call-to-action buttons: a shine sweeping across, a flash and a bounce,
// repeated forever on real time.
//
// When created the button is taken from the object or its children if not set, and with playOnAwake the
// animation starts. PlayAnimation on a playing button only changes its pressability. Main thread only.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

class UIPerfectButton : public eng::Component {
public:
    float blinkDuration = 0.7f;
    float flashStartTime = 0.2f;
    float flashDuration = 0.2f;
    float flashFade = 0.7f;
    float scaleStartTime = 0.25f;
    float scaleDuration = 1.0f;
    float scale = 0.15f;
    float delay = 1.0f;
    eng::WeakRef<eng::UiImage> flare;
    eng::WeakRef<eng::UiImage> flash;
    std::string normalButton;
    std::string disabledButton;
    eng::WeakRef<eng::Text> buttonText;
    eng::WeakRef<eng::Button> button;
    bool playOnAwake = true;
    bool isPlaying = false;
    eng::Vec3 lastScale{1.0f};
    eng::SequenceHandle sequence;

    void PlayAnimation(bool enableInteractable);
    void StopAnimation(bool disableInteractable);
    void Restart();
    bool interactable() const;

    void Awake() override;
    void OnDestroy() override;
};
