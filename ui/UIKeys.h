#pragma once
// The keys bar: three key slots filled by keys picked up in levels, and the count behind them.
//
// `collectedKeys` is saved under "Keys" (read when created, written on the hub's save pass). A key picked up
// in a level raises `temporalKeys`; AcceptTemporalKey turns those into collected keys. The game accepts them
// when the level is won (the bar subscribes to the hub's finished event, which the hub raises before the
// win's save, so the keys reach the disk in the win's commit). A failed or restarted level drops its
// temporary keys with the scene. Main thread only.
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/UiImage.h"
#include "ui/UIScreen.h"

namespace eng {
class Template;
class Transform;
}  // namespace eng

class UIKeys : public UIScreen {
public:
    std::vector<eng::WeakRef<eng::UiImage>> unlockedKeysIcons;
    std::string keySprite = "key";
    eng::AssetRef<eng::Template> keyPrefab;
    eng::AssetRef<eng::Template> addKeySfx;
    int collectedKeys = 0;
    int temporalKeys = 0;
    int lastCollectedKeys = 0;

    static constexpr const char* kKeysKey = "Keys";
    static constexpr int kKeySlots = 3;

    void Show() override;
    void UpdateKeys(bool sfx);
    void AcceptTemporalKey();
    void FlyKey(eng::Vec3 worldKeyPoint);
    eng::GameObject* SpawnKey(eng::Transform* spawnPoint);
    bool RequestKey(int level) const;

    void Awake() override;
    void Start() override;

private:
    void SaveKeys();
};
