/*
 * Counts each icon request, in total and per sprite key, then resolves the key through the
 * Database and hands the icon to the subscribers of onIconShown. The counts rise before the test
 * for subscribers, so a request that nobody shows is still counted. A failed lookup raises the
 * event all the same, with a null icon.
 */
#include "characters/CharacterIcons.h"

#include <map>
#include <set>

#include "core/Database.h"
#include "engine/core/Log.h"
#include "engine/ui/IconFactory.h"

int CharacterIcons::requested_ = 0;
eng::Event<const CharacterIcons::Request&, const eng::SpritePtr&> CharacterIcons::onIconShown;

namespace {
std::map<std::string, int>& RequestedByKey() {
    static std::map<std::string, int> counts;
    return counts;
}
}  // namespace

int CharacterIcons::requestedCount(const std::string& spriteKey) {
    auto& counts = RequestedByKey();
    auto it = counts.find(spriteKey);
    return it == counts.end() ? 0 : it->second;
}

void CharacterIcons::Show(const Request& request) {
    ++requested_;
    ++RequestedByKey()[request.spriteKey];
    if (onIconShown.Empty()) return;

    eng::SpritePtr icon;
    const Database* db = Database::GetDatabase();
    // Without a Database the name is empty and takes the same path as a missing entry. The
    // reference keeps the temporary string alive until the function returns.
    const std::string& iconName = db ? Database::Find(db->sprites, request.spriteKey) : std::string();
    if (!iconName.empty()) {
        icon = eng::IconFactory::Get(iconName);
    } else {
        static std::set<std::string> reported;
        if (reported.insert(request.spriteKey).second)
            eng::log::Warning(
                "character icon: no Database sprite \"{}\"; the icon popup shows without an icon",
                request.spriteKey);
    }
    onIconShown.Raise(request, icon);
}
