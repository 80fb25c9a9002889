/*
 * Creates popups by copying templates, and tracks the live copies until they close. Proceed finds
 * a template, instantiates it under this object, records the copy in activePopups and then runs
 * it. A copy leaves the list through Forget, called either by the Close functions before they
 * close it or by the onClose callback that Proceed installs. Both may happen for one popup, which
 * is harmless because Forget on an absent entry removes nothing further.
 */
#include "ui/UIPopups.h"

#include <algorithm>
#include <typeinfo>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "ui/PopupBase.h"

namespace Core {

namespace {
// typeid on a reference gives the object's most derived class, so a subclass of the asked type
// does not match. The header's templates rely on this when they static_cast the result to T*. The
// null test must come first, since typeid of a dereferenced null pointer throws.
bool IsExactly(const IPopup* p, std::type_index type) {
    return p && std::type_index(typeid(*p)) == type;
}

// The component of `object` that is exactly of `type` and a popup.
IPopup* FindPopupOfType(eng::GameObject& object, std::type_index type) {
    for (auto& c : object.components())
        if (auto* p = dynamic_cast<IPopup*>(c.get()); IsExactly(p, type)) return p;
    return nullptr;
}
}  // namespace

void UIPopups::Awake() {
    UIScreen::Awake();
    CharacterIcons::onIconShown.Subscribe(
        lifetime(),
        [this](const CharacterIcons::Request& r, const eng::SpritePtr& icon) { ShowCharacterIcon(r, icon); });
}

void UIPopups::ShowCharacterIcon(const CharacterIcons::Request& request, const eng::SpritePtr& icon) {
    DefaultPopupData data;
    data.duration = request.duration;
    data.size = request.size;
    data.animationType = request.animationType;
    data.text.clear();
    data.color = eng::Color{0.0f, 0.0f, 0.0f, 0.0f};
    data.parent.Reset(request.parent);
    data.worldPosition = request.worldPosition;
    data.icon = icon;
    ProceedPopup<IconPopup>(data);
}

IPopup* UIPopups::Proceed(std::type_index type, const std::string* name, const DefaultPopupData& data) {
    IPopup* source = nullptr;
    for (auto& t : availablePopups) {
        IPopup* p = t.get();
        // This also skips templates whose weak reference has gone null.
        if (!IsExactly(p, type)) continue;
        if (name && p->GetPopup()->name() != *name) continue;
        source = p;
        break;
    }
    if (!source) {
        eng::log::Warning("{}", kNoPopupWarning);
        return nullptr;
    }
    // A copy is made from the data template the popup template came from: the engine copies objects by
    // instantiating templates.
    auto* base = dynamic_cast<PopupBase*>(source);
    eng::Assets* assets = eng::Assets::TryCurrent();
    if (!base || base->templateKey.empty() || !assets) {
        eng::log::Warning("Popup template '{}' names no template to copy from; no popup is shown",
                          source->GetPopup()->name());
        return nullptr;
    }
    eng::GameObject* copy = assets->Instantiate(base->templateKey, &transform());
    if (!copy) return nullptr;
    copy->SetName(source->GetPopup()->name());
    IPopup* live = FindPopupOfType(*copy, type);
    if (!live) {
        eng::log::Warning(
            "Template '{}' holds no popup of the kind its template object has; no popup is shown",
            base->templateKey);
        // The copy is already in the scene as a child of this object, so it must be destroyed
        // rather than just dropped.
        world().Destroy(copy);
        return nullptr;
    }
    // Listed before it runs, so code called from ProceedPopup already sees it as active.
    activePopups.emplace_back(live);
    live->ProceedPopup(data);
    // Read after ProceedPopup, so a callback installed during that call is kept and runs ahead of
    // the removal.
    auto previous = live->onClose();
    live->onClose() = [this, live, previous, life = lifetime()] {
        if (previous) previous();
        // The callback can outlive this manager, so `life` is tested before `this` is used. Forget
        // only compares the pointer it is given and does not dereference it.
        if (!life.expired()) Forget(live);
    };
    return live;
}

bool UIPopups::IsRunning(std::type_index type) const {
    return std::any_of(activePopups.begin(), activePopups.end(),
                       [&](const eng::WeakRef<IPopup>& p) { return IsExactly(p.get(), type); });
}

void UIPopups::CloseFirst(std::type_index type) {
    for (auto& p : activePopups) {
        if (IPopup* live = p.get(); IsExactly(live, type)) {
            // Removed before closing, so the popup no longer counts as running while its close
            // code executes. Forget erases from the vector being walked, which is why the function
            // returns instead of continuing the loop.
            Forget(live);
            live->ClosePopup();
            return;
        }
    }
}

void UIPopups::CloseInstance(std::type_index type, IPopup* popup) {
    if (!popup || !IsExactly(popup, type)) return;
    for (auto& p : activePopups) {
        if (p.get() == popup) {
            Forget(popup);
            popup->ClosePopup();
            return;
        }
    }
}

void UIPopups::CloseAll(std::type_index type) {
    // Collected first, because Forget changes activePopups and would invalidate a loop over it.
    std::vector<IPopup*> toClose;
    for (auto& p : activePopups)
        if (IPopup* live = p.get(); IsExactly(live, type)) toClose.push_back(live);
    for (IPopup* live : toClose) {
        Forget(live);
        live->ClosePopup();
    }
}

void UIPopups::Forget(IPopup* popup) {
    // Entries whose popup has been destroyed are swept out along with the requested one.
    std::erase_if(activePopups, [popup](const eng::WeakRef<IPopup>& p) { return !p || p.get() == popup; });
}

}  // namespace Core
