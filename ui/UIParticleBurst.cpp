/*
 * Throws a set of short-lived interface pieces and moves them by hand each frame. Play creates the
 * pieces under its own rectangle and records velocity, spin and age for each in pieces_. Update
 * then integrates the motion, fades the images and destroys pieces whose time is up, dropping
 * their records in the same pass.
 */
#include "ui/UIParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace {
const eng::Color kConfettiColours[] = {
    {1.0f, 0.78f, 0.16f, 1.0f},   // the game's yellow
    {0.16f, 0.44f, 0.86f, 1.0f},  // blue
    {0.90f, 0.28f, 0.30f, 1.0f},  // red
    {0.24f, 0.76f, 0.35f, 1.0f},  // green
    {1.0f, 1.0f, 1.0f, 1.0f},
};
}  // namespace

void UIParticleBurst::Play() {
    auto* parent = GetComponent<eng::RectTransform>();
    if (!parent) {
        eng::log::Warning("UIParticleBurst '{}': no rectangle to throw the pieces from; nothing plays",
                          gameObject().name());
        return;
    }
    int n = count;
    if (n < 0 || n > kMaxCount) {
        eng::log::Warning("UIParticleBurst '{}': count {} is outside 0 … {}; {} pieces are thrown",
                          gameObject().name(), count, kMaxCount, std::clamp(n, 0, kMaxCount));
        n = std::clamp(n, 0, kMaxCount);
    }
    eng::Random& random = eng::Random::Shared();
    const eng::SpritePtr picture = icon.empty() ? nullptr : eng::IconFactory::Get(icon);
    for (int i = 0; i < n; ++i) {
        eng::RectTransform* rect = eng::CreateUiObject(world(), "Piece", parent);
        rect->sizeDelta = pieceSize;
        auto* image = rect->gameObject().AddComponent<eng::UiImage>();
        // Pieces fly over the interface, so they must not catch presses meant for the buttons
        // below.
        image->raycastTarget = false;
        if (picture) {
            image->sprite = picture;
            image->preserveAspect = true;
        }
        if (colorful)
            image->color = kConfettiColours[random.Range(0, static_cast<int>(std::size(kConfettiColours)))];
        // 90° is straight up. With a spread of 30 the angle lies between 60° and 120°, and cos and
        // sin turn it into a direction that is then scaled by the speed.
        const float angle = glm::radians(90.0f + random.Range(-spreadDegrees, spreadDegrees));
        const float speed = random.Range(minSpeed, maxSpeed);
        Piece p;
        p.rect = rect;
        p.velocity = eng::Vec2{std::cos(angle), std::sin(angle)} * speed;
        p.spin = random.Range(-maxSpin, maxSpin);
        rect->transform().SetLocalRotation(eng::Euler(eng::Vec3{0.0f, 0.0f, random.Range(0.0f, 360.0f)}));
        // Records are appended, so a second Play during a burst adds to the pieces in flight;
        // kMaxCount bounds one call, not the total.
        pieces_.push_back(p);
    }
}

void UIParticleBurst::Update() {
    if (pieces_.empty()) return;
    const float dt = eng::Engine::Current().time().unscaledDeltaTime();
    for (Piece& p : pieces_) {
        eng::RectTransform* rect = p.rect.get();
        // The piece was destroyed elsewhere; its empty reference is removed by the erase below.
        if (!rect) continue;
        p.age += dt;
        if (p.age >= lifetime) {
            world().Destroy(&rect->gameObject());
            p.rect = nullptr;
            continue;
        }
        // Velocity changes before position. Thrown straight up at 1300 with gravity 2600, a piece
        // peaks after 0.5 s, about 325 units up.
        p.velocity.y -= gravity * dt;
        rect->anchoredPosition += p.velocity * dt;
        eng::Transform& t = rect->transform();
        t.SetLocalRotation(t.localRotation() * eng::Euler(eng::Vec3{0.0f, 0.0f, p.spin * dt}));
        if (auto* image = rect->GetComponent<eng::UiImage>()) {
            const float k = p.age / lifetime;
            // The fade starts slowly: alpha is 0.75 at half the lifetime and 0.19 at nine tenths.
            // A lifetime of 0 never reaches the division, since the age test above ends the piece
            // first.
            image->color.a = 1.0f - k * k;  // fades out towards its end
        }
    }
    std::erase_if(pieces_, [](const Piece& p) { return !p.rect; });
}
