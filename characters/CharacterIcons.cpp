/*
 * Turns an icon request into a world-space IconPopup and keeps two request counts, one overall and
 * one per sprite key. Show counts first, then looks for the popup manager, so a request made
 * without a manager is still counted.
 */
#include "characters/CharacterIcons.h"

#include <map>
#include <set>

#include "core/Database.h"
#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/ui/IconFactory.h"
#include "ui/PopupBase.h"
#include "ui/UIManager.h"
#include "ui/UIPopups.h"

int CharacterIcons::requested_ = 0;

namespace {
std::map<std::string, int>& RequestedByKey() {
    static std::map<std::string, int> counts;
    return counts;
}
}  // namespace

// Uses find rather than operator[], so asking about a key never requested returns 0 without adding
// an entry for it.
int CharacterIcons::requestedCount(const std::string& spriteKey) {
    auto& counts = RequestedByKey();
    auto it = counts.find(spriteKey);
    return it == counts.end() ? 0 : it->second;
}

IconPopup* CharacterIcons::Show(const Request& request) {
    ++requested_;
    ++RequestedByKey()[request.spriteKey];
    auto* popups = UIManager::GetModule<Core::UIPopups>();
    if (!popups) return nullptr;

    DefaultPopupData data;
    data.duration = request.duration;
    data.size = request.size;
    data.animationType = request.animationType;
    data.text.clear();
    data.color = eng::Color{0.0f, 0.0f, 0.0f, 0.0f};
    data.parent.Reset(request.parent);
    data.worldPosition = request.worldPosition;

    const Database* db = Database::GetDatabase();
    const std::string& iconName = db ? Database::Find(db->sprites, request.spriteKey) : std::string();
    if (!iconName.empty()) {
        data.icon = eng::IconFactory::Get(iconName);
    } else {
        // The set outlives the call, and insert reports true just once per key, so an icon
        // requested again and again logs one warning.
        static std::set<std::string> reported;
        if (reported.insert(request.spriteKey).second)
            eng::log::Warning("character icon: no Database sprite \"{}\"; the icon popup shows without an icon",
                              request.spriteKey);
    }
    return popups->ProceedPopup<IconPopup>(data);
}
