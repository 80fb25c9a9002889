/*
 * Builds the small UI pieces the prize screens are made of, and holds the weighted draw and the
 * name-list parser they use. Each widget gets its own UI object under the given parent, with a
 * fixed size around the centre anchor. Button is composed from Picture and Label, so a change to
 * either also shows in buttons. SplitNames and Draw work on plain values and touch no scene
 * object.
 */
#include "ui/RewardWidgets.h"

#include <algorithm>

#include "core/Extensions.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiImage.h"

namespace reward_widgets {

eng::Text* Label(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 size,
                 eng::Vec2 position, float fontSize, const std::string& text, eng::Color color) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->SetFixed(eng::Vec2{0.5f, 0.5f}, size, position);
    auto* t = r->gameObject().AddComponent<eng::Text>();
    t->fontSize = fontSize;
    t->bestFit = true;
    // Best fit may shrink long text to half the asked size but never enlarges it: a fontSize of 60
    // ranges from 30 to 60.
    t->minSize = fontSize * 0.5f;
    t->maxSize = fontSize;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    t->color = color;
    t->text = text;
    return t;
}

eng::UiImage* Picture(eng::World& w, eng::RectTransform* parent, const std::string& name,
                      const std::string& icon, eng::Vec2 size, eng::Vec2 position, eng::Color color) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->SetFixed(eng::Vec2{0.5f, 0.5f}, size, position);
    auto* img = r->gameObject().AddComponent<eng::UiImage>();
    if (icon.empty()) {
        // The panel is sliced so its corners keep their shape at any size, while an icon keeps its
        // proportions instead.
        img->sprite = eng::IconFactory::RoundedPanel();
        img->type = eng::UiImage::Type::Sliced;
    } else {
        img->sprite = eng::IconFactory::Get(icon);
        img->preserveAspect = true;
    }
    img->color = color;
    img->raycastTarget = false;
    return img;
}

eng::Button* Button(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 size,
                    eng::Vec2 position, eng::Color color, const std::string& text, float fontSize) {
    eng::UiImage* img = Picture(w, parent, name, "", size, position, color);
    // Picture switches raycasts off, so they go back on here. The label keeps them off, which lets
    // a press on the text reach this picture.
    img->raycastTarget = true;
    auto* rect = img->gameObject().GetComponent<eng::RectTransform>();
    Label(w, rect, "Label", size - eng::Vec2{30.0f, 20.0f}, eng::Vec2{0.0f}, fontSize, text);
    return img->gameObject().AddComponent<eng::Button>();
}

void Shade(eng::RectTransform& root, eng::Color color) {
    if (root.gameObject().GetComponent<eng::UiImage>()) return;
    auto* shade = root.gameObject().AddComponent<eng::UiImage>();
    shade->color = color;
}

std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // With <= the last pass may start at text.size() and yield an empty piece, which is dropped;
    // start then moves past the end and the loop stops. " a, ,b" gives "a" and "b".
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        const auto first = piece.find_first_not_of(" \t");
        const auto last = piece.find_last_not_of(" \t");
        if (first != std::string::npos) out.push_back(piece.substr(first, last - first + 1));
        start = end + 1;
    }
    return out;
}

int Draw(const std::vector<float>& chances, const std::vector<bool>& allowed) {
    std::vector<int> pool;
    for (size_t i = 0; i < chances.size(); ++i) {
        // A prize beyond the end of allowed counts as allowed, so an empty vector bans nothing.
        if (i < allowed.size() && !allowed[i]) continue;
        // Fractions round up: a chance of 2.5 adds three entries (j = 0, 1, 2) and 0.3 adds one.
        for (int j = 0; static_cast<float>(j) < chances[i]; ++j) pool.push_back(static_cast<int>(i));
    }
    if (pool.empty()) return -1;
    Core::Extensions::Shuffle(std::span<int>(pool), true);
    return pool.front();
}

}  // namespace reward_widgets
