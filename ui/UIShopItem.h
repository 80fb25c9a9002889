#pragma once
// One catalogue item of the skin shop: a data asset (assets/shop/items/<name>.json, "type": "UIShopItem")
// that implements ISkin. Its asset name is the item's identity.
//
// The shop never changes the shared asset: each slot holds its own copy (made when the shop loads its
// pages), which carries the run-time state (owned, videos watched, switched from level to video, the slot
// that shows it). Sprites are named in data by icon ("coin", "star"...; see SpriteFor). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/assets/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "shooting/ISkin.h"

class UIShopSlot;

class UIShopItem : public eng::DataAsset, public ISkin {
public:
    ISkinType skinType = ISkinType::item;
    bool unlocked = false;
    bool selectedByDefault = false;
    std::string unlockedIcon;
    std::string lockedIcon = "lock";
    std::string skinProgressIcon;
    eng::AssetRef<eng::Template> skinPrefab;
    eng::AssetRef<eng::Template> skinPreview;
    std::string alphaMask;
    bool onlyForVideo = false;
    int requiredWatchedVideos = 0;
    bool onlyForPassedLevel = false;
    int requiredLevelToPass = 0;
    eng::Vec3 iconRotation{0.0f};
    float iconScale = 1.0f;
    float previewScale = 1.0f;
    float weight = 0.0f;
    std::vector<eng::AssetRef<eng::DataAsset>> additionalData;
    // The name the player reads on the shop tile and on the prize screens (empty: the asset name).
    std::string title;
    // Tint of the icon sprites (the icon sheet is shared, so items of one shape tell apart by colour).
    eng::Color iconColor = eng::Color::White();

    // Run time.
    eng::WeakRef<UIShopSlot> usedSlot;
    int videosWatched = 0;
    bool switchedFromLevelToVideo = false;

    ISkinType GetSkinType() const override { return skinType; }
    void UnlockSkin(bool unlock) override;
    std::string GetName() const override { return name; }
    std::string GetTitle() const override { return title.empty() ? name : title; }
    eng::SpritePtr GetIcon() const override { return SpriteFor(unlockedIcon); }
    eng::SpritePtr GetLockedIcon() const { return SpriteFor(lockedIcon); }
    std::string GetWearAlphaMask() const override { return alphaMask; }
    eng::SpritePtr GetProgressIcon() const override {
        return SpriteFor(skinProgressIcon.empty() ? unlockedIcon : skinProgressIcon);
    }
    // Copies skinPreview and multiplies the local scale of its first child by previewScale.
    eng::GameObject* InstantiatePreview(eng::Transform* parent = nullptr) const override;
    const eng::AssetRef<eng::Template>& GetPreview() const override { return skinPreview; }
    const eng::AssetRef<eng::Template>& GetPrefab() const override { return skinPrefab; }

    // A sprite named in data: an interface icon name, "panel" for the rounded panel; empty: none.
    static eng::SpritePtr SpriteFor(const std::string& iconName);

protected:
    std::shared_ptr<const eng::DataAsset> GetAdditionalDataObject(int dataIndex) const override;
};
