#pragma once
// A reference from data to another asset by resource key: a settings asset's list of enemy templates, a
// dictionary of effects, a spawner's bullet template.
//
// The handle holds the key and, once loaded, a shared pointer to the asset, which keeps it in memory while
// the handle lives. References read from data are loaded with the data that holds them; a template that
// refers to itself (a spawner that spawns its own kind) cannot be, so its handle loads on first use through
// Assets::Current(). Copying a handle shares the asset. Main thread only.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/assets/Assets.h"

namespace eng {

class Template;
class GameObject;
class Transform;

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(std::string key, std::shared_ptr<const T> asset = nullptr)
        : key_(std::move(key)), asset_(std::move(asset)) {}

    const std::string& key() const { return key_; }
    bool empty() const { return key_.empty(); }

    // The asset, or null when the key is empty or names nothing loadable (the load reports why, once).
    std::shared_ptr<const T> shared() const {
        if (!asset_ && !key_.empty() && !failed_)
            if (Assets* a = Assets::TryCurrent()) {
                asset_ = a->template Load<T>(key_);
                failed_ = !asset_;
            }
        return asset_;
    }
    const T* get() const { return shared().get(); }
    const T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool loaded() const { return asset_ != nullptr; }
    bool operator==(const AssetRef& o) const { return key_ == o.key_; }

    // Templates only: creates an instance under `parent` (see Template::Instantiate). Null when the
    // template cannot be loaded.
    template <class U = T, class = std::enable_if_t<std::is_same_v<U, Template>>>
    GameObject* Instantiate(Transform* parent = nullptr) const {
        const U* t = get();
        return t ? t->Instantiate(parent) : nullptr;
    }

private:
    std::string key_;
    mutable std::shared_ptr<const T> asset_;
    mutable bool failed_ = false;
};

}  // namespace eng
