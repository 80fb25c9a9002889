/*
 * Implements the parts of a game object that reach beyond its own fields: layer changes that
 * spread down the transform tree, queries that climb it, and component attachment, which reports
 * to the world.
 */
#include "engine/scene/GameObject.h"

#include "engine/scene/World.h"

namespace eng {

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (layer >= 0 && layer < 32) layer_ = layer;
}

void GameObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (Transform* c : transform_.children()) c->gameObject().SetLayerRecursively(layer);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    world_->SetActive(*this, active);
}

int GameObject::sceneId() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    // Only the root's sceneId_ counts; whatever a child stores is ignored.
    return t->gameObject().sceneId_;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The owner is set before OnAttached, so the world receives a component that already knows its
    // object.
    c->owner_ = this;
    components_.push_back(std::move(component));
    world_->OnAttached(*c);
    return c;
}

}  // namespace eng
