#pragma once
// Core::UIPopups, the popup manager: a screen holding one template per popup kind and the live copies.
//
// ProceedPopup<T> picks the first template whose class is exactly T (a derived class does not match), or
// also has the given object name, makes a copy under the manager's own object, runs it and appends to its
// onClose a callback that drops it from activePopups. With no such template it logs "no avaialable popup of
// this type" and shows nothing. activePopups holds exactly the copies that have not begun to close. The
// Close forms close live popups of exactly class T (the first, one given instance, or all). It also shows the
// characters' icons (CharacterIcons::onIconShown, subscribed when it is created) as IconPopups.
//
// Lifetime: a screen of the game scene; the copies are its children and die with it. Main thread only.
#include <string>
#include <typeindex>
#include <vector>

#include "characters/CharacterIcons.h"
#include "engine/scene/Object.h"
#include "ui/IPopup.h"
#include "ui/UIScreen.h"

namespace Core {

class UIPopups : public UIScreen {
public:
    std::vector<eng::WeakRef<IPopup>> availablePopups;
    std::vector<eng::WeakRef<IPopup>> activePopups;

    template <class T>
    T* ProceedPopup(const DefaultPopupData& data) {
        return static_cast<T*>(Proceed(typeid(T), nullptr, data));
    }
    template <class T>
    T* ProceedPopup(const std::string& popupName, const DefaultPopupData& data) {
        return static_cast<T*>(Proceed(typeid(T), &popupName, data));
    }
    template <class T>
    bool isPopupRunning() const {
        return IsRunning(typeid(T));
    }
    template <class T>
    void ClosePopup() {
        CloseFirst(typeid(T));
    }
    template <class T>
    void ClosePopup(IPopup* popup) {
        CloseInstance(typeid(T), popup);
    }
    template <class T>
    void CloseAllPopups() {
        CloseAll(typeid(T));
    }

    static constexpr const char* kNoPopupWarning = "no avaialable popup of this type";

    void Awake() override;

private:
    // An IconPopup over the character that asked for it.
    void ShowCharacterIcon(const CharacterIcons::Request& request, const eng::SpritePtr& icon);
    // Returns the live copy (as the component of the asked class, cast back by the caller), or null.
    IPopup* Proceed(std::type_index type, const std::string* name, const DefaultPopupData& data);
    bool IsRunning(std::type_index type) const;
    void CloseFirst(std::type_index type);
    void CloseInstance(std::type_index type, IPopup* popup);
    void CloseAll(std::type_index type);
    void Forget(IPopup* popup);
};

}  // namespace Core
