/*
 * Turns what a shop item stores as names and references into things the screen can show: sprites,
 * a scaled preview object and extra data objects. Unlocking records the state and then notifies
 * the slot that shows the item, if there is one.
 */
#include "ui/UIShopItem.h"

#include "engine/assets/Template.h"
#include "engine/render/RenderData.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/IconFactory.h"
#include "ui/UIShopSlot.h"

#include <map>
#include <memory>

void UIShopItem::UnlockSkin(bool unlock) {
    unlocked = unlock;
    if (UIShopSlot* slot = usedSlot.get()) slot->VizualizeUnlock();
}

eng::GameObject* UIShopItem::InstantiatePreview(eng::Transform* parent) const {
    if (!skinPreview) return nullptr;
    eng::GameObject* copy = skinPreview.Instantiate(parent);
    if (copy && copy->transform().childCount() > 0) {
        // The scale goes on the first child, so the copy's root keeps its own; a template without
        // children is returned unscaled.
        eng::Transform* first = copy->transform().GetChild(0);
        first->SetLocalScale(first->localScale() * previewScale);
    }
    return copy;
}

eng::SpritePtr UIShopItem::SpriteFor(const std::string& iconName) {
    if (iconName.empty()) return nullptr;
    if (iconName == "panel") return eng::IconFactory::RoundedPanel();
    if (iconName.find('/') == std::string::npos) return eng::IconFactory::Get(iconName);
    // A picture file of the assets ("shop/icons/gun_pistol" is shop/icons/gun_pistol.png). Sprites are
    // shared while someone shows them; a missing file (logged by the loader) shows the placeholder icon.
    static std::map<std::string, std::weak_ptr<eng::Sprite>> cache;
    // The cache holds weak pointers and keeps no sprite alive; an expired entry is simply
    // overwritten by the reload below.
    if (auto it = cache.find(iconName); it != cache.end())
        if (eng::SpritePtr hit = it->second.lock()) return hit;
    eng::ImagePtr image = eng::LoadTexture(iconName);
    // A failed load is not cached, so the next request tries the file again.
    if (!image) return eng::IconFactory::Get("placeholder");
    image->repeat = false;
    eng::SpritePtr sprite = eng::Sprite::FromImage(image, iconName);
    cache[iconName] = sprite;
    return sprite;
}

std::shared_ptr<const eng::DataAsset> UIShopItem::GetAdditionalDataObject(int dataIndex) const {
    if (dataIndex < 0 || static_cast<size_t>(dataIndex) >= additionalData.size()) return nullptr;
    return additionalData[static_cast<size_t>(dataIndex)].shared();
}
