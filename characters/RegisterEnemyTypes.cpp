/*
 * Adds the enemy side of the game to the registry, on top of the shared character types, which it
 * registers first. Character classes go through RegisterCharacter, which binds the common fields
 * and hands back a binder for their own; the other components are bound directly, with the shell's
 * fields left to a helper.
 */
#include "characters/RegisterEnemyTypes.h"

#include "characters/RegisterCharacterTypes.h"

#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/EnemyShell.h"
#include "characters/Hostage.h"
#include "characters/IKHandler.h"
#include "characters/MovementBehaviour.h"
#include "characters/Pigeon.h"
#include "characters/Ragdoll.h"
#include "characters/SmartAI.h"
#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MaterialFields.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "levels/Waypoint.h"
#include "shooting/ShellFields.h"
#include "traps/TrapBase.h"

void RegisterEnemyTypes(eng::TypeRegistry& r) {
    // The body machinery the characters' templates use (Ragdoll, IKHandler...) comes with them.
    RegisterCharacterTypes(r);
    r.Enum<AttackBehaviour::AttackMode>(
        {{"AttackAndStay", AttackBehaviour::AttackMode::AttackAndStay},
         {"AttackOnMovementEnd", AttackBehaviour::AttackMode::AttackOnMovementEnd},
         {"AttackWhileMove", AttackBehaviour::AttackMode::AttackWhileMove}});

    // The shared fields, health and speed among them, are already bound when RegisterCharacter
    // returns, so the chain lists only what Enemy adds.
    RegisterCharacter<Enemy>(r, "Enemy")
        .Field("bulletStartPoint", &Enemy::bulletStartPoint)
        .Field("gun", &Enemy::gun)
        .Field("gunHolder", &Enemy::gunHolder)
        .Field("enemyShell", &Enemy::enemyShell)
        .Field("movementBehaviour", &Enemy::movementBehaviour)
        .Field("attackBehaviour", &Enemy::attackBehaviour);

    // The returned binder is dropped: the shared fields were bound inside the call, and a hostage
    // adds no keys.
    RegisterCharacter<Hostage>(r, "Hostage");

    // Held in a variable because BindShellFields takes the binder as an argument instead of
    // continuing a chain.
    auto shell = r.Component<EnemyShell>("EnemyShell");
    BindShellFields(shell);

    // Only the two references are open to data; direction, isDone and savedTrf keep their initial
    // values until code changes them.
    r.Component<Pigeon>("Pigeon")
        .Field("animator", &Pigeon::animator)
        .Field("trapToReact", &Pigeon::trapToReact);

    // The keys repeat the members' spelling, waypontsPositions included, but they are plain
    // strings: renaming a member does not rename its key.
    r.Component<MovementBehaviour>("MovementBehaviour")
        .Field("movementEnabled", &MovementBehaviour::movementEnabled)
        .Field("movementLooped", &MovementBehaviour::movementLooped)
        .Field("startMoveOnPlayerAttack", &MovementBehaviour::startMoveOnPlayerAttack)
        .Field("waitOnPoint", &MovementBehaviour::waitOnPoint)
        .Field("speed", &MovementBehaviour::speed)
        .Field("movementPoints", &MovementBehaviour::movementPoints)
        .Field("movementPointsParent", &MovementBehaviour::movementPointsParent)
        .Field("waypontsPositions", &MovementBehaviour::waypontsPositions);

    r.Component<AttackBehaviour>("AttackBehaviour")
        .Field("attackEnabled", &AttackBehaviour::attackEnabled)
        .Field("attackMode", &AttackBehaviour::attackMode)
        .Field("attackHostage", &AttackBehaviour::attackHostage)
        .Field("attackTarget", &AttackBehaviour::attackTarget)
        .Field("ikHandler", &AttackBehaviour::ikHandler)
        .Field("attackProgressCanvas", &AttackBehaviour::attackProgressCanvas)
        .Field("attackProgress", &AttackBehaviour::attackProgress)
        .Field("attackTime", &AttackBehaviour::attackTime);

    // Needs no keys: InitializeAI finds the host through GetComponent, and
    // CalculatePathToDestination fills the path fields.
    r.Component<SmartAI>("SmartAI");
}
