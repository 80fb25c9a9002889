#pragma once
// The 3D stage behind a screen's turning preview: the holders a UIPreviewsHandler fills with preview
// copies, a camera that sees only them, and the picture it renders, shown in this object's image.
//
// Put on a UI element (it adds a UiImage if there is none) beside or above a UIPreviewsHandler. At Awake it
// builds the stage far below the level (out of every level camera's reach), links the handler's holders to
// it when the handler has none, and gives the camera a render texture of the element's aspect. Every frame
// while the element is shown and a preview exists, the camera frames the preview from the front (the side a
// character preview faces) and the renderer draws it into the texture; the picture reaches the image through
// the texture's read-back. The preview turns slowly on a turntable about its own middle. The framing is
// measured once per preview at its resting size (the stage scales it to a metre), so the show, bump and idle
// animations read as growth and motion, not as a change of zoom. Without a graphics context nothing is
// drawn, the image stays hidden and the handler works the same. Main thread only.
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/UiImage.h"

class UIPreviewsHandler;

class UIPreviewStage : public eng::Component {
public:
    eng::WeakRef<UIPreviewsHandler> handler;  // null: the first handler on this object or above it
    int textureSize = 512;                    // pixels of the longer side
    eng::Color background{0.0f, 0.0f, 0.0f, 0.0f};
    // An element the picture stands in for (a flat icon of the same skin): hidden while the picture shows,
    // shown again when it does not (no preview, or no graphics).
    eng::WeakRef<eng::GameObject> replaces;
    // Whether the picture is on screen.
    bool showing() const { return showing_; }

    eng::Camera* camera() const { return camera_.get(); }
    const eng::RenderTexturePtr& texture() const { return texture_; }
    eng::UiImage* image() const { return image_.get(); }
    eng::GameObject* stageRoot() const { return root_.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void Build();
    bool Frame();
    void MatchAspect();
    eng::WeakRef<eng::GameObject> root_;
    eng::WeakRef<eng::Transform> turntable_, centring_;
    float turn_ = 0.0f;
    bool showing_ = false;
    float framedRadius_ = 1.0f;
    eng::WeakRef<eng::Camera> camera_;
    eng::WeakRef<eng::UiImage> image_;
    eng::RenderTexturePtr texture_;
    uint64_t shownRender_ = 0;
    const void* framed_ = nullptr;  // the preview object the framing was measured on
};
