/*
 * Fills both title labels of a shop tab, ties its button to one action at a time and swaps the
 * button with the active look.
 */
#include "ui/UIShopTab.h"

#include "engine/scene/GameObject.h"

void UIShopTab::LoadTab(const std::string& title, std::function<void()> buttonEvent) {
    for (auto& t : tabTitles)
        if (eng::Text* label = t.get()) label->text = title;
    // Dropping the old subscription first keeps a reloaded tab from running two actions per press.
    click_.Disconnect();
    if (eng::Button* b = button.get(); b && buttonEvent)
        click_ = b->onClick.Subscribe(lifetime(), std::move(buttonEvent));
}

void UIShopTab::SetTab(bool enabled) {
    if (eng::GameObject* a = activeTab.get()) a->SetActive(enabled);
    if (eng::Button* b = button.get()) b->gameObject().SetActive(!enabled);
}
