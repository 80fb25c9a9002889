#pragma once
// The turning 3D previews of the shop and the skin gift: one item preview, or a character preview dressed
// with wear pieces (one per wear slot = category index).
//
// Preview objects are copies of the skins' preview templates, parented under the holders and moved to the
// layer "UI". A message for a preview (IPreview::SendCustomMessage) is delivered at once, or, when asked to
// wait for the handler to be active while it is not, queued until it becomes active. Animations run on real
// time. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"
#include "shooting/ISkin.h"

class UIPreviewsHandler : public eng::Component {
public:
    bool previewShowed = false;
    eng::WeakRef<eng::Transform> previewHolder;
    eng::WeakRef<eng::Transform> previewWearHolder;
    eng::WeakRef<eng::GameObject> previewWearTarget;
    eng::WeakRef<eng::Transform> previewRays;
    int maxWearSlots = 3;
    std::vector<std::function<void()>> onEnable;
    eng::WeakRef<eng::GameObject> currentPreview;
    std::vector<eng::WeakRef<eng::GameObject>> currentWears;

    void SetItemPreview(ISkin* skin);
    void SetCharacterPreview(ISkin* skin);
    void SetWearPreview(ISkin* skin, int wearSlot);
    void SendMessageToPreview(ISkinType skinType, const std::string& message, bool sendWhenActive);
    void SelectPreviewAnimation(ISkinType skinType);
    void ShowPreviewAnimation(ISkinType skinType);
    void HidePreviewAnimation();
    void RunIdlePreviewAnimation(ISkinType skinType);
    void ClearPreview();

    void Awake() override;
    void OnEnable() override;

private:
    void Deliver(ISkinType skinType, const std::string& message);
};
