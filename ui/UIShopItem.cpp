#include "ui/UIShopItem.h"

#include "engine/assets/Template.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/IconFactory.h"
#include "ui/UIShopSlot.h"

void UIShopItem::UnlockSkin(bool unlock) {
    unlocked = unlock;
    if (UIShopSlot* slot = usedSlot.get()) slot->VizualizeUnlock();
}

eng::GameObject* UIShopItem::InstantiatePreview(eng::Transform* parent) const {
    if (!skinPreview) return nullptr;
    eng::GameObject* copy = skinPreview.Instantiate(parent);
    if (copy && copy->transform().childCount() > 0) {
        eng::Transform* first = copy->transform().GetChild(0);
        first->SetLocalScale(first->localScale() * previewScale);
    }
    return copy;
}

eng::SpritePtr UIShopItem::SpriteFor(const std::string& iconName) {
    if (iconName.empty()) return nullptr;
    if (iconName == "panel") return eng::IconFactory::RoundedPanel();
    return eng::IconFactory::Get(iconName);
}

std::shared_ptr<const eng::DataAsset> UIShopItem::GetAdditionalDataObject(int dataIndex) const {
    if (dataIndex < 0 || static_cast<size_t>(dataIndex) >= additionalData.size()) return nullptr;
    return additionalData[static_cast<size_t>(dataIndex)].shared();
}
