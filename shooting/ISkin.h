#pragma once
// Anything the skin shop can hand out: a weapon item, a wear piece or a character.
//
// The shop's catalogue items implement it; the gunner, the idle stage and the reward screens see only this
// interface. An ISkin handed out by the shop (its selection event, a slot's item) lives as long as the shop's
// page objects, i.e. the game scene: keep it no longer than a call or the scene. Main thread only.
#include <memory>
#include <string>

#include "engine/assets/AssetRef.h"
#include "engine/assets/DataAsset.h"
#include "engine/ui/Sprite.h"

namespace eng {
class GameObject;
class Template;
class Transform;
}  // namespace eng

// The kind of a skin. The numbers are saved and reported; they are NOT the shop's category indexes
// (category 0 holds the weapons, category 1 the characters).
enum class ISkinType { item = 0, wear = 1, character = 2 };

class ISkin {
public:
    virtual ~ISkin() = default;

    virtual ISkinType GetSkinType() const = 0;
    // Owns (true) or gives up (false) the skin and refreshes the slot showing it.
    virtual void UnlockSkin(bool unlock) = 0;
    // The skin's identity everywhere: saved data, look-ups, analytics.
    virtual std::string GetName() const = 0;
    // The name the player reads (the identity unless the skin has a display title).
    virtual std::string GetTitle() const { return GetName(); }
    virtual eng::SpritePtr GetIcon() const = 0;
    // Resource key of the body mask of a wear piece (empty: none).
    virtual std::string GetWearAlphaMask() const = 0;
    virtual eng::SpritePtr GetProgressIcon() const = 0;
    // A new copy of the preview template under `parent` (null: none when the skin has no preview).
    virtual eng::GameObject* InstantiatePreview(eng::Transform* parent = nullptr) const = 0;
    virtual const eng::AssetRef<eng::Template>& GetPreview() const = 0;
    virtual const eng::AssetRef<eng::Template>& GetPrefab() const = 0;

    // Extra data entry `dataIndex` as a T (null when the index is out of range or the entry is no T).
    template <class T>
    std::shared_ptr<const T> GetAdditionalData(int dataIndex) const {
        return std::dynamic_pointer_cast<const T>(GetAdditionalDataObject(dataIndex));
    }

protected:
    virtual std::shared_ptr<const eng::DataAsset> GetAdditionalDataObject(int dataIndex) const = 0;
    ISkin() = default;
    ISkin(const ISkin&) = default;
    ISkin& operator=(const ISkin&) = default;
};
