/*
 * Takes a level from set-up to its end. Awake swaps the enemies for templates from the settings,
 * and Start then gathers the stage goals into a list of weak references. RunStage leads to
 * StartUp, directly or from the transition's callback, which places the player and sets the game
 * going. Each time an area hands over, FinishStageOrContinue reads the goal list and sends the
 * player on to the next area, to the shop or to the win. The swap has to come before goals and
 * puzzles are collected, or they would refer to enemies that no longer exist.
 */
#include "levels/Stage.h"

#include <cmath>

#include "characters/AttackBehaviour.h"
#include "characters/Enemy.h"
#include "characters/MovementBehaviour.h"
#include "core/AudioHandler.h"
#include "core/Extensions.h"
#include "core/Settings.h"
#include "core/Upgrade.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "levels/ILevelTransition.h"
#include "levels/Kiosk.h"
#include "levels/PuzzleArea.h"
#include "levels/ShopStage.h"
#include "shooting/CameraManager.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "shooting/TransformFollower.h"

eng::Event<int, int> Stage::onSubstagePassed;
eng::Event<> Stage::onTutorialWaitStarted;
eng::Event<> Stage::onTutorialWaitEnded;
eng::Event<std::vector<eng::Vec3>*> Stage::onTutorialPathShown;

std::string_view StageTypeName(Stage::StageType type) {
    switch (type) {
        case Stage::StageType::Default: return "Default";
        case Stage::StageType::Bonus: return "Bonus";
        case Stage::StageType::Boss: return "Boss";
        case Stage::StageType::Tutorial: return "Tutorial";
        case Stage::StageType::Creative: return "Creative";
    }
    // Reached only by a value outside the enumeration, such as a number cast to StageType.
    return "Default";
}

void Stage::Awake() {
    Singleton::Awake();
    ChangeEnemySkins(0);
}

void Stage::Start() {
    CollectGoals();
}

// Can be repeated, since the list is cleared first. It also announces a fresh count: a level with
// three puzzle areas raises (0, 3).
void Stage::CollectGoals() {
    allStageGoals.clear();
    for (IStageGoal* g : gameObject().GetComponentsInChildren<IStageGoal>()) allStageGoals.emplace_back(g);
    shopStage = world().FindObjectOfType<ShopStage>();
    onSubstagePassed.Raise(0, PuzzleAreaCount());
}

void Stage::MarkSubstagesPassed() {
    onSubstagePassed.Raise(CompletedPuzzleAreaCount(), static_cast<int>(allStageGoals.size()));
}

int Stage::PuzzleAreaCount() const {
    int n = 0;
    for (auto& g : allStageGoals)
        if (dynamic_cast<PuzzleArea*>(g.get())) ++n;
    return n;
}

int Stage::CompletedPuzzleAreaCount() const {
    int n = 0;
    for (auto& g : allStageGoals)
        if (auto* area = dynamic_cast<PuzzleArea*>(g.get()); area && area->IsComplete()) ++n;
    return n;
}

// Destroyed goals do not hold the level up, and a level with no goals counts as complete.
bool Stage::isStageComplete() const {
    for (auto& g : allStageGoals)
        if (IStageGoal* goal = g.get(); goal && !goal->IsComplete()) return false;
    return true;
}

// Replaces each enemy found with one made from a randomly drawn template of the preset, at the
// same place and with the old one's behaviour settings and route. Whatever is missing, be it
// settings, preset, asset service or a usable template, the enemies concerned stay as they are.
void Stage::ChangeEnemySkins(int skinsPreset) {
    const std::vector<Enemy*> enemies = world().FindObjectsOfType<Enemy>();
    if (enemies.empty()) return;
    auto settings = Settings::GetSettings();
    // The order of the tests matters: settings and range are checked before the preset is used as
    // an index. With two presets, 2 and -1 both end here.
    if (!settings || skinsPreset < 0 || static_cast<size_t>(skinsPreset) >= settings->levelSettings.size() ||
        settings->levelSettings[static_cast<size_t>(skinsPreset)].enemyPrefabs.empty()) {
        eng::log::Warning("Stage '{}': no enemy templates in skin preset {}; the level keeps its own enemies",
                          name(), skinsPreset);
        return;
    }
    const auto& prefabs = settings->levelSettings[static_cast<size_t>(skinsPreset)].enemyPrefabs;
    eng::Assets* assets = eng::Assets::TryCurrent();
    if (!assets) {
        eng::log::Warning(
            "Stage '{}': no asset service to create enemy skins; the level keeps its own enemies", name());
        return;
    }

    for (Enemy* oldEnemy : enemies) {
        eng::GameObject& oldObject = oldEnemy->gameObject();
        eng::Transform* parent = oldObject.transform().parent();
        const eng::Vec3 position = oldObject.transform().position();
        const eng::Quat rotation = oldObject.transform().rotation();
        // Drawn anew for each enemy, so enemies of one level can differ in look.
        const std::string& key =
            prefabs[static_cast<size_t>(eng::Random::Shared().Range(0, static_cast<int>(prefabs.size())))];

        // Switched off before its successor is created, so that the two are not active on the same
        // spot; the failure branch below switches it on again.
        oldObject.SetActive(false);
        eng::GameObject* created = assets->Instantiate(key, nullptr, position, rotation);
        Enemy* newEnemy = created ? created->GetComponentInChildren<Enemy>() : nullptr;
        if (!newEnemy) {
            // Keep the level playable: the old enemy stays in place.
            eng::log::Warning("Stage '{}': enemy template \"{}\" {}; '{}' keeps its own look", name(), key,
                              created ? "has no Enemy" : "could not be created", oldObject.name());
            if (created) world().DestroyImmediate(created);
            oldObject.SetActive(true);
            continue;
        }
        created->transform().SetParent(parent, true);

        MovementBehaviour* oldMove = oldEnemy->movementBehaviour.get();
        MovementBehaviour* newMove = newEnemy->movementBehaviour.get();
        // The template's own route goes first, while the field still refers to it; further down
        // the field is set to the old enemy's route, which must survive.
        if (newMove) {
            if (eng::Transform* points = newMove->movementPointsParent.get())
                world().DestroyImmediate(&points->gameObject());
        }
        if (oldMove && newMove) Core::Extensions::GetCopyOf(newMove, oldMove, true);
        if (AttackBehaviour* oldAttack = oldEnemy->attackBehaviour.get())
            if (AttackBehaviour* newAttack = newEnemy->attackBehaviour.get())
                Core::Extensions::GetCopyOf(newAttack, oldAttack, true);
        if (newMove) {
            // The route is moved to the scene root because destroying the old enemy would destroy
            // its children too. UpdatePoints comes last, once the field refers to the final route.
            // If the old enemy had none, the new one has none either.
            eng::Transform* points = oldMove ? oldMove->movementPointsParent.get() : nullptr;
            newMove->movementPointsParent = points;
            if (points) points->SetParent(nullptr, true);
            newMove->UpdatePoints();
        }
        world().DestroyImmediate(&oldObject);
    }
}

void Stage::RunStage(bool useLogoTransition) {
    if (!useLogoTransition) {
        StartUp();
        return;
    }
    // A missing transition screen costs only the cover: the level starts all the same.
    ILevelTransition* transition = world().FindObjectOfType<ILevelTransition>(true);
    if (!transition) {
        eng::log::Warning("Stage '{}': no transition screen; the level starts without it", name());
        StartUp();
        return;
    }
    eng::WeakRef<Stage> self(this);
    transition->BrandLogoInOut(0.15f, 0.5f, 0.5f, false, [self] {
        if (Stage* s = self.get()) s->StartUp();
    });
}

// Needs a player gunner; without one nothing is changed and the level does not start. Other
// missing pieces, such as spawn point, cameras, audio or User, only skip their own step.
void Stage::StartUp() {
    PlayerGunner* player = Player::GetInstance<PlayerGunner>();
    if (!player) {
        eng::log::Error("Stage '{}': no player gunner to start the level with; the level does not start",
                        name());
        return;
    }
    player->SetPlayerEngaged(true);
    if (eng::Transform* spawn = spawnPoint.get()) {
        const eng::Vec3 p = spawn->position();
        const eng::Quat q = spawn->rotation();
        if (eng::Rigidbody* body = player->rg.get()) {
            body->SetPosition(p);
            body->SetRotation(q);
        }
        player->transform().SetPositionAndRotation(p, q);
    }
    // Comes after the player is placed, so that the forced follower update works from the spawn
    // pose and not from the one before it.
    if (CameraManager* cameras = CameraManager::instance) {
        cameras->SetCameraPreset("Game", false);
        if (TransformFollower* follower = cameras->userCamera.get())
            follower->ForceUpdate(TransformFollower::AnimateType::PositionAndRotation);
    }
    player->ConnectToWaypoints();
    if (AudioHandler* audio = AudioHandler::instance) {
        audio->LoadMusic("game");
        if (eng::AudioSource* music = audio->musicSource.get()) music->volume = 0.5f;
    }
    // The wait is armed only if someone listens for it. It does not hold the game back: RunGame
    // below is called either way.
    if (!onTutorialWaitStarted.Empty()) {
        onTutorialWaitStarted.Raise();
        waitingForTutorialPress_ = true;
    }
    if (User::instance) User::instance->RunGame();
}

// Ends the tutorial wait on the first pointer press. The flag is cleared before the event is
// raised, so one wait ends once; without an input service it simply goes on.
void Stage::Update() {
    if (!waitingForTutorialPress_) return;
    eng::Input* input = eng::Input::Current();
    if (!input || !input->GetPointerDown()) return;
    waitingForTutorialPress_ = false;
    onTutorialWaitEnded.Raise();
}

// Pays the level's earnings into the wallet once and answers whether this call did it. Without a
// wallet nothing is marked as paid, so a later call can still pay.
bool Stage::CreditStageMoneys() {
    if (stageMoneysCredited_) return false;
    UserData* wallet = UserData::instance;
    if (!wallet) return false;
    stageMoneysCredited_ = true;
    // The level-bonus upgrade adds its per cent to what the level earned.
    const float bonus = Upgrade::SavedValue(Upgrade::kLevelBonusKey);
    // The bonus is rounded to the nearest whole, halves upwards: 35 earned at 10 per cent gives
    // 3.5, so 4 is added and 39 is paid. The stage total itself is raised, so later readers see
    // the bonus included.
    wallet->currentStageMoneys +=
        static_cast<int>(std::lround(static_cast<float>(wallet->currentStageMoneys) * bonus / 100.0f));
    wallet->AddMoneys(wallet->currentStageMoneys, false, MoneyType::MainCurrency, 1.0f);
    return true;
}

// Decides what follows a finished area. With goals left, the player is released to run on, with a
// zoom if the settings ask for it. With all reached, the level pays out, then goes to the shop if
// its kiosk is still open, or else to the win.
void Stage::FinishStageOrContinue() {
    PlayerGunner* player = Player::GetInstance<PlayerGunner>();
    if (isStageComplete()) {
        // Paid before the flight to the shop, so that the earnings are in the wallet when the
        // kiosk opens. A second call after the shop pays nothing more and goes on to Win once the
        // kiosk is complete.
        CreditStageMoneys();
        ShopStage* shop = shopStage.get();
        Kiosk* kiosk = shop ? shop->kiosk.get() : nullptr;
        if (shop && kiosk && !kiosk->IsComplete() && player) {
            shop->TransitPlayer(player);
            return;
        }
        if (User::instance) User::instance->Win();
        return;
    }
    auto settings = Settings::GetSettings();
    if (settings && settings->enableZoomWhilePlayerRunning)
        if (CameraManager* cameras = CameraManager::instance) cameras->CameraZoom(0.8f);
    if (player) player->SetPlayerEngaged(false);
}

void Stage::RunTutorial() {
    if (onTutorialPathShown.Empty()) {
        eng::log::Warning("Stage '{}': no tutorial screen for the finger-path hint", name());
        return;
    }
    // Kept in a member because listeners receive a pointer to it, which stays valid after this
    // call. The next call refills the same list, so a listener that keeps the pointer sees the new
    // points. Destroyed path points are left out.
    tutorialWorldPoints_.clear();
    for (auto& t : tutorialPathPoints)
        if (eng::Transform* p = t.get()) tutorialWorldPoints_.push_back(p->position());
    onTutorialPathShown.Raise(&tutorialWorldPoints_);
}
