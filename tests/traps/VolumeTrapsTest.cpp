// The tractor, the electric transformer, the water tower, the glass roof and the pigeons, built from their
// shipped templates on the game's own layers and collision matrix: what each kills and spares, what a reset
// puts back, and the hum that must not outlive the level.
#include <gtest/gtest.h>

#include <string>

#include "characters/Hostage.h"
#include "characters/Pigeon.h"
#include "characters/Ragdoll.h"
#include "core/AudioHandler.h"
#include "core/SoundRecipes.h"
#include "core/User.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Prefs.h"
#include "tests/traps/ShippedTrapsRig.h"
#include "traps/ElectricTransformer.h"
#include "traps/GlassRoof.h"
#include "traps/Tractor.h"
#include "traps/WaterTower.h"

namespace {

using traps_test::ShippedTraps;

// Shared base for the tests below: MakeArea opens a batch and an area, Put fills it with
// templates, and Seconds and ResetArea then run the game and rewind it.
class VolumeTraps : public ShippedTraps {
protected:
    PuzzleArea* area = nullptr;
    // Null until MakeArea sets it. Put passes it on as the parent, so a piece put down earlier
    // would belong to no area.
    eng::Transform* root = nullptr;

    // Pieces placed inside `build` belong to one area, as in a level.
    void MakeArea(const std::function<void()>& build) {
        // The batch stays open until build has returned, so the area and its pieces are created
        // together. Tests run a few frames afterwards before they read any references.
        eng::World::CreationBatch batch(world());
        eng::GameObject* g = world().CreateGameObject("Area");
        area = g->AddComponent<PuzzleArea>();
        root = &g->transform();
        build();
    }
    template <class T>
    T* Put(const std::string& key, eng::Vec3 at, eng::Vec3 euler = eng::Vec3(0.0f)) {
        // Place always uses the identity rotation, so the angles are applied afterwards. Null
        // comes back both when the template fails to load and when it lacks a T, which is why
        // tests check the pointer first.
        eng::GameObject* g = Place(key, root, at);
        if (!g) return nullptr;
        g->transform().SetEulerAngles(euler);
        return g->GetComponent<T>();
    }
    void ResetArea() {
        for (auto& p : area->allAreaPuzzles)
            if (IPuzzle* piece = p.get()) piece->ResetPuzzle();
    }
    // Steps the game for `seconds` of game time at the test clock's frame length.
    void Seconds(float seconds) {
        // Falls back to 1/60 s while the clock has no frame length yet. The cast drops the
        // fraction and the extra frame makes up for it: 1 s at 1/60 can divide to just under 60,
        // which is cut to 59 and brought back to 60.
        const float dt = world().time().deltaTime() > 0.0f ? world().time().deltaTime() : 1.0f / 60.0f;
        Frames(static_cast<int>(seconds / dt) + 1);
    }
    // Movement is measured on this child because the drive clip moves the body. The path follows
    // the node names in the template, so renaming a node there breaks the lookup.
    static eng::Transform& Body(Tractor& t) { return *t.transform().Find("Machine/Body"); }
};

// --- Tractor ------------------------------------------------------------------------------------------

TEST_F(VolumeTraps, TheTractorDrivesIntoTheSoldierAheadAndAResetParksItAgainReadyToKillOnceMore) {
    // One soldier stands 5 units ahead, in the tractor's path, and the other at the same depth but
    // 4 units to the side. The second shows that the kill depends on the track and not on distance
    // alone.
    Tractor* tractor = nullptr;
    Enemy* soldier = nullptr;
    Enemy* aside = nullptr;
    MakeArea([&] {
        tractor = Put<Tractor>("traps/tractor", {0, 0, 0});
        soldier = Put<Enemy>("characters/enemy_soldier", {0, 0, 5.0f}, {0, 180, 0});
        aside = Put<Enemy>("characters/enemy_soldier", {4.0f, 0, 5.0f}, {0, 180, 0});
    });
    Frames(3);
    ASSERT_NE(tractor, nullptr);
    ASSERT_NE(tractor->animator.get(), nullptr);
    ASSERT_NE(tractor->animator->controller(), nullptr) << "the tractor binds its controller";
    eng::GameObject* lamp = tractor->light.get();
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->activeSelf());
    // Read before the trap fires, since both the drive and the return are measured against it.
    const eng::Vec3 start = Body(*tractor).position();

    eng::log::Capture quiet;
    int fired = 0;
    eng::ScopedConnection c = tractor->onTrapActivated.Subscribe([&] { ++fired; });
    tractor->ActivateTrap();
    // The event and the lamp are checked before any frame runs, so ActivateTrap must set them off
    // itself and not leave them to a later update.
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(lamp->activeSelf());
    // Long enough for the body to travel more than 7 units, which takes it past the soldier at z
    // 5.
    Seconds(3.5f);
    EXPECT_GT(Body(*tractor).position().z - start.z, 7.0f) << "the drive clip carries the body forward";
    EXPECT_TRUE(soldier->isDead) << "run over by the blade";
    EXPECT_FALSE(aside->isDead) << "out of the tractor's track";

    ResetArea();
    Frames(3);
    EXPECT_FALSE(lamp->activeSelf());
    EXPECT_LT(glm::length(Body(*tractor).position() - start), 0.05f) << "back at its start";
    EXPECT_FALSE(soldier->isDead);
    // A second look at the position one second later catches a drive that starts again only after
    // the reset seemed to have worked.
    Seconds(1.0f);
    EXPECT_LT(glm::length(Body(*tractor).position() - start), 0.05f) << "a reset tractor stands still";

    tractor->ActivateTrap();  // the replay fires it again: no once-only guard
    Seconds(3.5f);
    // The counter runs through both activations, so 2 means the event was sent once for each.
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(soldier->isDead);
}

// Guards against a start request that outlives the reset: a trigger set while the tractor is
// already driving could otherwise send it off again once it is parked.
TEST_F(VolumeTraps, ATractorFiredTwiceBeforeAResetDoesNotDriveOffOnItsOwnAfterTheReset) {
    Tractor* tractor = nullptr;
    MakeArea([&] { tractor = Put<Tractor>("traps/tractor", {0, 0, 0}); });
    Frames(3);
    ASSERT_NE(tractor, nullptr);
    const eng::Vec3 start = Body(*tractor).position();
    eng::log::Capture quiet;
    tractor->ActivateTrap();
    Seconds(0.5f);
    tractor->ActivateTrap();  // a second activator on the same tractor: its trigger waits, unused
    // No frame runs between the second activation and the reset, so the request is still waiting
    // when the reset comes.
    ResetArea();
    // Gives a leftover trigger time to show itself; checked right after the reset, the tractor
    // would look parked either way.
    Seconds(1.5f);
    EXPECT_LT(glm::length(Body(*tractor).position() - start), 0.05f);
}

// --- Electric transformer ---------------------------------------------------------------------------------

class Transformer : public VolumeTraps {
protected:
    // Null until Build has run. The transformer is placed before the characters and in the same
    // batch.
    ElectricTransformer* box = nullptr;
    // The transformer and the characters `place` adds, all pieces of one area.
    void Build(const std::function<void()>& place) {
        MakeArea([&] {
            box = Put<ElectricTransformer>("traps/electric_transformer", {0, 0, 0});
            place();
        });
    }
    // Where the electrified plate lies (in front of the cabinet).
    static eng::Vec3 OnPlate(float x, float z = 3.8f) { return {x, 0, z}; }
};

// The enemy and the hostage stand on the plate at x -1.5 and 1.5, so what separates them is who
// they are, not where they are. A second enemy at x 6 shows that the effect ends at the plate.
TEST_F(Transformer, ItsVolumeKillsTheEnemiesOnThePlateAndSparesTheHostageStandingThere) {
    Enemy* onPlate = nullptr;
    Enemy* offPlate = nullptr;
    Hostage* hostage = nullptr;
    Build([&] {
        onPlate = Put<Enemy>("characters/enemy_soldier", OnPlate(-1.5f));
        offPlate = Put<Enemy>("characters/enemy_soldier", {6.0f, 0, 3.8f});
        hostage = Put<Hostage>("characters/hostage", OnPlate(1.5f));
    });
    Frames(3);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(hostage, nullptr);
    ASSERT_NE(box->trigger.get(), nullptr);
    EXPECT_FALSE(box->trigger->activeSelf()) << "inactive until fired";
    // A full second on the unfired plate shows that standing there is not enough without the
    // activation.
    Seconds(1.0f);
    EXPECT_FALSE(onPlate->electricityCondition.isDone) << "a dead plate shocks nobody";

    eng::log::Capture quiet;
    box->ActivateTrap();
    // Must be longer than the delay between the shock and the death, or the enemy would still be
    // alive at the check.
    Seconds(2.0f);
    EXPECT_TRUE(onPlate->isDead) << "shocked to death 1.2 s after touching the live plate";
    EXPECT_FALSE(offPlate->isDead);
    EXPECT_FALSE(offPlate->electricityCondition.isDone);
    EXPECT_FALSE(hostage->isDead);
    EXPECT_FALSE(hostage->electricityCondition.isDone) << "hostages are not shocked";

    ResetArea();
    EXPECT_FALSE(box->trigger->activeSelf());
    // Waits as long as the live run did, so a shock that started after the reset would have had
    // time to kill.
    Seconds(2.0f);
    EXPECT_FALSE(onPlate->isDead) << "a reset plate is dead again";
}

// Characters are carried over the plate here instead of starting on it, so the volume has to
// notice somebody who enters while it is live.
TEST_F(Transformer, AHostageWalkingAcrossTheLivePlateSurvivesWhileAWalkingEnemyFries) {
    Enemy* walker = nullptr;
    Hostage* hostage = nullptr;
    Build([&] {
        // The two walk in separate lanes, at z 3.0 and 4.6, so they don't push each other on the
        // way.
        walker = Put<Enemy>("characters/enemy_soldier", {-5.0f, 0, 3.0f});
        hostage = Put<Hostage>("characters/hostage", {-5.0f, 0, 4.6f});
    });
    Frames(3);
    ASSERT_NE(hostage, nullptr);
    eng::log::Capture quiet;
    box->ActivateTrap();
    // Both walk across the plate from its left to its right, as a route carries them.
    for (int i = 0; i <= 100; ++i) {
        // Steps of 0.1 take x from -5 to 5 in 101 frames, small enough that nobody jumps over the
        // plate.
        const float x = -5.0f + 0.1f * static_cast<float>(i);
        // Once the walker is dead it is no longer moved, so its body stays where it fell. The
        // hostage walks the whole way.
        if (!walker->isDead) walker->transform().SetPosition({x, 0, 3.0f});
        hostage->transform().SetPosition({x, 0, 4.6f});
        Frames(1);
    }
    // Leaves time for the kill delay to run out, even if the shock came late in the walk.
    Seconds(1.5f);
    EXPECT_TRUE(walker->isDead);
    EXPECT_FALSE(hostage->isDead);
}

// The area must not judge the turn while a shock is still running, so a late contact has to push
// its reset delay further out.
TEST_F(Transformer, AnEnemyWalkingOntoTheLivePlateLateStillDiesBeforeTheAreaJudgesTheTurn) {
    Enemy* late = nullptr;
    Build([&] { late = Put<Enemy>("characters/enemy_soldier", {-6.0f, 0, 4.0f}); });
    Frames(3);
    eng::log::Capture quiet;
    box->ActivateTrap();
    // The activation alone already extends the delay. The small tolerance only absorbs float
    // rounding.
    EXPECT_GE(area->resetDelay, ElectricTransformer::kResetDelay - 1e-4f);
    Seconds(3.0f);
    late->transform().SetPosition({-2.0f, 0, 4.0f});  // steps onto the plate 3 s after it went live
    // Setting the position does not report a contact by itself; the frames let physics find the
    // overlap and pass it on.
    Frames(2);
    ASSERT_TRUE(late->electricityCondition.isDone);
    // The delay counts from the activation, not from the contact: the 3 s that have already passed
    // are added to the time the shock needs.
    EXPECT_GE(area->resetDelay, 3.0f + ElectricityCharacterCondition::kKillDelay)
        << "the area waits for the shock to end";
    Seconds(1.5f);
    EXPECT_TRUE(late->isDead);
}

// A layer alone does not prove that an enemy was touched. The stray shape is on the Enemy layer
// but hangs under a hostage, so a search up its parents finds no Enemy.
TEST_F(Transformer, AShapeOnTheEnemiesLayerWithNoEnemyAboveItIsSkipped) {
    Hostage* hostage = nullptr;
    Build([&] { hostage = Put<Hostage>("characters/hostage", OnPlate(0.0f)); });
    eng::GameObject* stray = world().CreateGameObject("Stray", &hostage->transform());
    stray->SetLayer(eng::Layers::NameToLayer("Enemy"));
    auto* shape = stray->AddComponent<eng::SphereCollider>();
    Frames(2);
    eng::log::Capture quiet;
    // Called directly with the shape and without activating the trap, so the result does not
    // depend on which contacts physics would report.
    box->OnTrigger(*shape);
    Seconds(1.5f);
    EXPECT_FALSE(hostage->electricityCondition.isDone);
    EXPECT_FALSE(hostage->isDead);
}

// The hum plays on the sound service, which outlives the level: whatever ends the level or the turn stops it.
enum class LoopEnd { Reset, Won, Failed };

// Adds the sound service, the preferences store and the hub to the shipped rig, since the hum is
// played by one of them and stopped through another. The parameter says which ending the run
// tests.
class TransformerHum : public VolumeTraps, public ::testing::WithParamInterface<LoopEnd> {
protected:
    // Keeps the preferences database in a directory of its own, so a run does not touch other
    // saved settings.
    testing_support::TempDir store;
    User* hub = nullptr;
    ElectricTransformer* box = nullptr;
    void SetUp() override {
        // Cleared before the handler is created as well as after the test, so state left by an
        // earlier test can't leak in.
        AudioHandler::ResetClassState();
        ShippedTraps::SetUp();
        engine.AddModule<eng::PrefsModule>(store / "store.db");
        // The null backend needs no sound device, and sources still report whether they are
        // playing.
        engine.AddModule<eng::AudioSystem>(eng::AudioOptions{eng::AudioBackend::Null, 32});
        User::gameLoaded = false;
        {
            // MakeArea opens its own batch inside this one, so the hub, the sound objects and the
            // area are still created under the outer batch.
            eng::World::CreationBatch batch(world());
            hub = world().CreateGameObject("Hub")->AddComponent<User>();
            eng::GameObject* sound = world().CreateGameObject("Sound");
            auto* audio = sound->AddComponent<AudioHandler>();
            // The hum is looked for on index 1, so at least two channels have to exist.
            for (int i = 0; i < 3; ++i) {
                auto* s = world()
                              .CreateGameObject("Channel", &sound->transform())
                              ->AddComponent<eng::AudioSource>();
                // Keeps a source silent until the handler uses it; otherwise a playing channel
                // would prove nothing about the trap.
                s->playOnAwake = false;
                audio->channels.push_back({"channel " + std::to_string(i), s});
            }
            audio->soundSource =
                world().CreateGameObject("Shots", &sound->transform())->AddComponent<eng::AudioSource>();
            audio->soundPatches = game_sounds::kPatches;
            audio->clips = {{"electric_loop", "electric_loop"}, {"electric_start", "electric_start"}};
            audio->defaultSoundOnState = true;
            audio->defaultMusicOnState = true;
            MakeArea([&] { box = Put<ElectricTransformer>("traps/electric_transformer", {0, 0, 0}); });
        }
        Frames(3);
        // Called only after the hub has had its first frames, and before a test can win or fail
        // the level.
        hub->RunGame();
    }
    void TearDown() override {
        // The rig goes first. The static pointers and state are cleared afterwards, so the next
        // test does not find the old hub or handler.
        ShippedTraps::TearDown();
        AudioHandler::ResetClassState();
        User::instance = nullptr;
    }
    // Looked up afresh at each call through the static instance, so it is valid only between SetUp
    // and TearDown.
    static eng::AudioSource& Hum() { return *AudioHandler::instance->channels[1].channelSource; }
};

TEST_P(TransformerHum, StopsWhenTheTurnResetsOrTheLevelIsWonOrFailed) {
    ASSERT_NE(AudioHandler::instance, nullptr);
    eng::log::Capture quiet;
    box->ActivateTrap();
    // Half a second at 60 frames a second, so the check sees the loop that holds and not just a
    // sound that has this moment begun.
    Frames(30);
    ASSERT_TRUE(Hum().isPlaying()) << "the hum holds on channel 1";
    EXPECT_TRUE(Hum().loop);
    // Each run takes exactly one way out, so an ending that forgets the hum fails under its own
    // name.
    switch (GetParam()) {
        case LoopEnd::Reset: ResetArea(); break;
        case LoopEnd::Won: hub->Win(); break;
        case LoopEnd::Failed: hub->Fail(); break;
    }
    // The stop gets one frame to take effect, which means the hum may not fade out slowly.
    Frames(1);
    EXPECT_FALSE(Hum().isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Ends, TransformerHum,
                         ::testing::Values(LoopEnd::Reset, LoopEnd::Won, LoopEnd::Failed), [](const auto& p) {
                             // The text becomes the last part of the test's name, so each result
                             // has to be unique and free of spaces.
                             switch (p.param) {
                                 case LoopEnd::Reset: return std::string("Reset");
                                 case LoopEnd::Won: return std::string("Won");
                                 case LoopEnd::Failed: return std::string("Failed");
                             }
                             // Reached only by a value outside the enumerators; it gives the
                             // function a result on that path too.
                             return std::string();
                         });

// --- Water tower ------------------------------------------------------------------------------------------

TEST_F(VolumeTraps, AHitOnTheWaterTowerDropsTheTankOnTheSoldierBelowAndAResetStandsItUpAgain) {
    // Uses the object and not one component, because the tower carries two that matter here: the
    // WaterTower and the activator that takes the hit.
    eng::GameObject* tower = nullptr;
    Enemy* below = nullptr;
    Enemy* away = nullptr;
    MakeArea([&] {
        tower = Place("traps/water_tower", root, {0, 0, 0});
        // Slightly off the tower's centre but still under the tank, while the other soldier at x 6
        // is out of its reach.
        below = Put<Enemy>("characters/enemy_soldier", {0.3f, 0, 0.2f}, {0, 180, 0});
        away = Put<Enemy>("characters/enemy_soldier", {6.0f, 0, 0}, {0, 180, 0});
    });
    Frames(3);
    ASSERT_NE(tower, nullptr);
    EXPECT_NE(tower->GetComponent<WaterTower>(), nullptr);
    auto* valve = tower->GetComponent<TrapHitActivator>();
    ASSERT_NE(valve, nullptr);
    eng::Transform* tank = tower->transform().Find("Tank");
    ASSERT_NE(tank, nullptr);
    // A copy of the position, not a reference, so it still holds the starting point after the tank
    // has moved.
    const eng::Vec3 tankAt = tank->position();

    eng::log::Capture quiet;
    ShellBase* shell = world().CreateGameObject("Shell")->AddComponent<ShellBase>();
    BulletHitInfo info;
    // Enters the trap where a bullet would, so the link from the activator to the tower is tested
    // along with the fall.
    valve->Hit(*shell, info);
    EXPECT_TRUE(info.destroyBullet) << "the tower stops the bullet";
    // Time for the tank to fall more than 2.5 units and reach the soldier.
    Seconds(2.0f);
    EXPECT_LT(tank->position().y, tankAt.y - 2.5f) << "the tank fell";
    EXPECT_TRUE(below->isDead) << "crushed by the tank";
    EXPECT_FALSE(away->isDead);

    ResetArea();
    Frames(2);
    // The height alone would not prove a full reset. The tank must also be a child of the tower
    // again and have no rigidbody, or it would not move with the tower or would drop once more.
    EXPECT_EQ(tank->parent(), &tower->transform()) << "the tank is the tower's again";
    EXPECT_LT(glm::length(tank->position() - tankAt), 1e-3f);
    EXPECT_EQ(tank->gameObject().GetComponent<eng::Rigidbody>(), nullptr);
    // A tank still under gravity would have sunk visibly after this second.
    Seconds(1.0f);
    EXPECT_LT(glm::length(tank->position() - tankAt), 1e-3f) << "it stands until hit again";
    EXPECT_FALSE(below->isDead);
}

// --- Glass roof -------------------------------------------------------------------------------------------

TEST_F(VolumeTraps, TheRoofLetsABodyThatDiesOnItDropThroughAndAResetRestoresItsBonesAndThePane) {
    // The soldier is placed at the roof's own height of 4, so the pane carries him from the start.
    GlassRoof* roof = nullptr;
    Enemy* onRoof = nullptr;
    MakeArea([&] {
        roof = Put<GlassRoof>("traps/glass_roof", {0, 4.0f, 0});
        onRoof = Put<Enemy>("characters/enemy_soldier", {0.8f, 4.0f, 0.5f}, {0, 180, 0});
    });
    Frames(3);
    ASSERT_NE(roof, nullptr);
    ASSERT_NE(onRoof, nullptr);
    // The living soldier is watched first; without this the later break could have come from his
    // weight and not from his death. The limit of 3.9 leaves 0.1 for settling.
    Seconds(1.0f);
    EXPECT_TRUE(roof->glass->activeSelf()) << "a living soldier stands on the roof";
    EXPECT_GT(onRoof->transform().position().y, 3.9f);

    eng::log::Capture quiet;
    // Kills him without a bullet, so nothing but the body can break the pane.
    onRoof->Dead();
    Seconds(3.0f);
    EXPECT_FALSE(roof->glass->activeSelf()) << "the body burst the pane";
    ASSERT_EQ(roof->catchedRagdolls.size(), 1u);
    // Fetched before the reset, because the reset empties the list that leads to it.
    Ragdoll* body = roof->catchedRagdolls.front().get();
    ASSERT_NE(body, nullptr);
    // The bones' layer is the means of letting the body through: caught bones are on OnlyWall, and
    // the reset must return them to Ragdoll or the next fall would start on the wrong layer.
    const int onlyWall = eng::Layers::NameToLayer("OnlyWall");
    const int ragdoll = eng::Layers::NameToLayer("Ragdoll");
    ASSERT_FALSE(body->allRagdollBodyParts.empty());
    for (auto& b : body->allRagdollBodyParts) EXPECT_EQ(b->gameObject().layer(), onlyWall);
    // The roof is at y 4, so a hip below 2 has cleared the pane and is not just lying in the
    // broken frame.
    EXPECT_LT(body->ragdollHip->transform().position().y, 2.0f) << "it dropped through the roof";

    roof->ResetPuzzle();  // the roof on its own puts the bones back, whatever the body's owner does
    EXPECT_TRUE(roof->glass->activeSelf());
    EXPECT_TRUE(roof->catchedRagdolls.empty());
    for (auto& b : body->allRagdollBodyParts) EXPECT_EQ(b->gameObject().layer(), ragdoll);
}

// The counterpart of the test above: crossing the pane alive must neither break it nor add
// anything to the caught list.
TEST_F(VolumeTraps, ALivingSoldierWalkingOnTheRoofNeitherBurstsItNorIsPulled) {
    GlassRoof* roof = nullptr;
    Enemy* walker = nullptr;
    MakeArea([&] {
        roof = Put<GlassRoof>("traps/glass_roof", {0, 4.0f, 0});
        walker = Put<Enemy>("characters/enemy_soldier", {-2.5f, 4.0f, 0}, {0, 90, 0});
    });
    Frames(3);
    for (int i = 0; i <= 50; ++i) {
        // Walks from x -2.5 to 2.5 in steps of 0.1. The height is set to 4 in each frame too, so
        // the walker keeps touching the pane all the way.
        walker->transform().SetPosition({-2.5f + 0.1f * static_cast<float>(i), 4.0f, 0});
        Frames(1);
    }
    EXPECT_TRUE(roof->glass->activeSelf());
    EXPECT_TRUE(roof->catchedRagdolls.empty());
}

// --- Pigeons
// ------------------------------------------------------------------------------------------------

TEST_F(VolumeTraps, APigeonFliesOffWhenItsTrapFiresAndComesBackOnTheReset) {
    // Two birds the same distance from the tractor, with only one of them linked to it, show that
    // the link and not nearness makes a pigeon fly.
    Tractor* tractor = nullptr;
    Pigeon* bird = nullptr;
    Pigeon* other = nullptr;
    MakeArea([&] {
        tractor = Put<Tractor>("traps/tractor", {0, 0, 0});
        bird = Put<Pigeon>("characters/pigeon", {5.0f, 0, -3.0f});
        other = Put<Pigeon>("characters/pigeon", {-5.0f, 0, -3.0f});
        // Linked while the batch is still open, so the reference is there before the bird runs its
        // first frame.
        bird->trapToReact = tractor;
    });
    Frames(3);
    ASSERT_NE(bird, nullptr);
    const eng::Vec3 home = bird->transform().position();
    eng::log::Capture quiet;
    tractor->ActivateTrap();
    // Checked without a frame in between, so the bird must react inside the trap's own activation.
    EXPECT_TRUE(bird->isDone);
    EXPECT_FALSE(other->isDone) << "a pigeon with no trap named stays";
    Seconds(1.0f);
    EXPECT_GT(bird->transform().position().y, home.y + 1.0f);
    ResetArea();
    EXPECT_FALSE(bird->isDone);
    // Also checked at once: the reset itself has to put the bird back, not a flight home over
    // later frames.
    EXPECT_LT(glm::length(bird->transform().position() - home), 1e-4f);
    tractor->ActivateTrap();
    EXPECT_TRUE(bird->isDone) << "and it flies again when the trap fires in the replay";
}

// Here the bird has no trap to listen to, so it can be scared only by contact with the fallen
// body.
TEST_F(VolumeTraps, APigeonFliesOffWhenASoldierFallsDeadOntoItOnTheGamesLayers) {
    Enemy* soldier = nullptr;
    Pigeon* bird = nullptr;
    MakeArea([&] {
        soldier = Put<Enemy>("characters/enemy_soldier", {0, 0, 0}, {0, 0, 0});
        // Close in front of the soldier, within reach of his body when it falls forward along z.
        bird = Put<Pigeon>("characters/pigeon", {0, 0, 0.35f});
    });
    Frames(3);
    ASSERT_NE(bird, nullptr);
    Seconds(0.5f);
    ASSERT_FALSE(bird->isDone) << "a living soldier (and the body copy it carries) does not scare it";
    eng::log::Capture quiet;
    // Death has to come before the push, which is meant for a body that is already falling.
    // VelocityChange ignores mass, so light and heavy bones alike gain 2 units per second towards
    // the bird. A missing ragdoll or bone is skipped.
    soldier->Dead();
    // Tip the falling body over the bird.
    if (Ragdoll* r = soldier->ragdoll.get())
        for (auto& b : r->allRagdollBodyParts)
            if (eng::Rigidbody* bone = b.get()) bone->AddForce({0, 0, 2.0f}, eng::ForceMode::VelocityChange);
    // Covers the whole fall, since it is not known in which frame a bone first touches the bird.
    Seconds(2.0f);
    EXPECT_TRUE(bird->isDone) << "the ragdoll's bones meet the pigeon's trigger in the project's matrix";
}

}  // namespace
