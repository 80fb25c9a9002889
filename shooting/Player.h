#pragma once
// Player: the abstract base of the character the user plays (the gunner).
//
// At most one player exists at a time; it becomes the class-wide `instance` when it is assigned
// (AssignPlayer, from Initialize) and stops being it when it is destroyed. Other parts of the game reach the
// playable character through `Player::GetInstance<T>()`, which answers none when there is no player or the
// player is of another kind.
//
// Lifetime: a scene component living one level. Main thread only.
#include "characters/Character.h"
#include "core/Singleton.h"

class Player : public Character {
public:
    // The current player, or null: set by AssignPlayer (not at creation), cleared when that player goes.
    static inline Core::InstanceRef<Player> instance;

    ~Player() override;

    // Marks this character as driven by the user, makes it the instance, and switches the camera rig's user
    // camera follower on (or off) and onto this character with an instant update.
    virtual void AssignPlayer(bool enableCamera);
    // The score read by the analytics reports.
    virtual float PlayerProgress();

    // Character set-up, then AssignPlayer(true).
    void Initialize() override;

    static Player* GetInstance() { return instance; }
    template <class T>
    static T* GetInstance() {
        return dynamic_cast<T*>(instance.get());
    }

    void OnDestroy() override;
};
