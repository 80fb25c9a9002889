/*
 * Binds the names used in scene and asset data to the game's core types and their members, then
 * registers the shaders. Enums and records describe values nested in other types, assets describe
 * shared data objects, and components describe what a scene object can carry. A record is
 * registered ahead of the asset or component that holds it. A member left out here cannot be set
 * from data through these bindings and keeps its value from the class or from running code.
 */
#include "core/RegisterCoreTypes.h"

#include "core/AudioHandler.h"
#include "core/Database.h"
#include "core/DifficultyManager.h"
#include "core/GameShaders.h"
#include "core/ICurrency.h"
#include "core/Loading.h"
#include "core/Names.h"
#include "core/PoolManager.h"
#include "core/Settings.h"
#include "core/Upgrade.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Slider.h"

// Has to run before a scene or template is read: data refers to types and shaders by name, and a
// name means nothing until it is registered.
void RegisterCoreTypes(eng::TypeRegistry& r) {
    // The strings are the spelling data must use, letter for letter; the C++ side can be renamed
    // freely as long as they stay the same.
    r.Enum<MoneyType>(
        {{"MainCurrency", MoneyType::MainCurrency}, {"SecondoryCurrency", MoneyType::SecondoryCurrency}});

    r.Record<Settings::LevelSettings>("Settings.LevelSettings")
        .Field("enemyPrefabs", &Settings::LevelSettings::enemyPrefabs);
    // The pair after a member is its lowest and highest value: playerSpeed runs from 0.1 to 1000,
    // which leaves out zero and negative speeds. Fields without a pair, such as bulletSens and
    // deadForce, have no bounds stated here.
    r.Asset<Settings>("Settings")
        .Field("isDebug", &Settings::isDebug)
        .Field("playerSpeed", &Settings::playerSpeed, {0.1, 1000.0})
        .Field("enableReplay", &Settings::enableReplay)
        .Field("enableOutline", &Settings::enableOutline)
        .Field("enableZoomWhilePlayerRunning", &Settings::enableZoomWhilePlayerRunning)
        .Field("bulletSens", &Settings::bulletSens)
        .Field("hitLayer", &Settings::hitLayer)
        // A bullet that does not fly forward (or crosses a level in one step) makes no game.
        .Field("bulletSpeed", &Settings::bulletSpeed, {1.0, 100000.0})
        .Field("enemiesBulletSpeed", &Settings::enemiesBulletSpeed, {1.0, 100000.0})
        .Field("enemiesHitLayer", &Settings::enemiesHitLayer)
        .Field("deadForce", &Settings::deadForce)
        .Field("kioskLevelsNumbers", &Settings::kioskLevelsNumbers)
        .Field("levelSettings", &Settings::levelSettings)
        .Field("gameURL", &Settings::gameURL);

    // The hub's reference to the touch input is bound by the input's own registration
    // (RegisterUserInputTypes), which knows its type.
    r.Component<User>("User").Field("settings", &User::settings);

    r.Component<Database>("Database")
        .Field("prefabs", &Database::prefabs)
        .Field("effects", &Database::effects)
        .Field("sprites", &Database::sprites)
        .Field("textures", &Database::textures)
        .Field("materials", &Database::materials)
        .Field("fonts", &Database::fonts)
        .Field("cameraPresets", &Database::cameraPresets);

    // One step of an upgrade, a value with its price; registered first because the `grades` of
    // Upgrade are made of these.
    r.Record<Upgrade::Grade>("Upgrade.Grade")
        .Field("value", &Upgrade::Grade::value)
        .Field("price", &Upgrade::Grade::price);
    r.Asset<Upgrade>("Upgrade")
        .Field("description", &Upgrade::description)
        .Field("baseValue", &Upgrade::baseValue)
        .Field("autoPrice", &Upgrade::autoPrice)
        .Field("gradePrice", &Upgrade::gradePrice)
        .Field("maxLevel", &Upgrade::maxLevel)
        .Field("grades", &Upgrade::grades);

    // No field is bound, so data can name a Difficulty but sets nothing in it through this
    // registration.
    r.Asset<Difficulty>("Difficulty");
    r.Component<DifficultyManager>("DifficultyManager")
        .Field("difficultySettings", &DifficultyManager::difficultySettings);

    // The four list fields are paths, `hobbies` included; the words themselves land in
    // femaleNames, maleNames, lastNames and hobbiesList. Those stay unbound because Awake
    // overwrites them with what it reads.
    r.Component<Names>("Names")
        .Field("femaleNamesAsset", &Names::femaleNamesAsset)
        .Field("maleNamesAsset", &Names::maleNamesAsset)
        .Field("lastNamesAsset", &Names::lastNamesAsset)
        .Field("hobbies", &Names::hobbies)
        .Field("countries", &Names::countries);

    // The consent and support hooks are functions, which data cannot express; code sets them, per
    // loading bar or class-wide.
    r.Component<Loading>("Loading")
        .Field("loadingBar", &Loading::loadingBar)
        .Field("sceneToLoad", &Loading::sceneToLoad)
        .Field("supportButton", &Loading::supportButton);

    // The balances come from the settings store, never from data.
    r.Component<UserData>("UserData");

    // poolInstances is left out because it is filled at run time by CreateCopy and DisableFast.
    // The counts carry no bounds, but PoolManager copes with low ones: a fill of 0 or fewer copies
    // is skipped.
    r.Record<PoolManager::PoolsSettings>("PoolManager.PoolsSettings")
        .Field("PoolPrefab", &PoolManager::PoolsSettings::PoolPrefab)
        .Field("poolSize", &PoolManager::PoolsSettings::poolSize)
        .Field("instantlyFilledCount", &PoolManager::PoolsSettings::instantlyFilledCount)
        .Field("fillDelay", &PoolManager::PoolsSettings::fillDelay)
        .Field("fillCountToDelay", &PoolManager::PoolsSettings::fillCountToDelay)
        .Field("autoResize", &PoolManager::PoolsSettings::autoResize)
        .Field("autoResizeCount", &PoolManager::PoolsSettings::autoResizeCount);
    // The whole map is bound as one field, so a new pool needs just a new key in the scene data.
    // That key is the string callers pass to CreateFast and DisableFast.
    r.Component<PoolManager>("PoolManager").Field("pools", &PoolManager::pools);

    // Pairs a channel's name with its source; registered ahead of AudioHandler, whose `channels`
    // use it.
    r.Record<AudioHandler::Channel>("AudioHandler.Channel")
        .Field("channelName", &AudioHandler::Channel::channelName)
        .Field("channelSource", &AudioHandler::Channel::channelSource);
    r.Component<AudioHandler>("AudioHandler")
        .Field("channels", &AudioHandler::channels)
        .Field("defaultSoundOnState", &AudioHandler::defaultSoundOnState)
        .Field("defaultMusicOnState", &AudioHandler::defaultMusicOnState)
        .Field("musicSource", &AudioHandler::musicSource)
        .Field("soundSource", &AudioHandler::soundSource)
        .Field("soundLoopSource", &AudioHandler::soundLoopSource)
        .Field("music", &AudioHandler::music)
        .Field("clips", &AudioHandler::clips)
        .Field("soundPatches", &AudioHandler::soundPatches);

    // Templates name the game's shaders in their materials.
    RegisterGameShaders();
}
