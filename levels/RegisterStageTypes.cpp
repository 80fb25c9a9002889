/*
 * Binds the names used in level templates to the stage, the puzzle areas, the trigger wiring and
 * the props. Fields are tied to members through the registry passed in, while the trigger handlers
 * go into ColliderReceivers under a Class.Method string. A renamed member stops the build here,
 * but a changed string still compiles and shows only when data with the old name is loaded.
 */
#include "levels/RegisterStageTypes.h"

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponent.h"
#include "levels/ActionEvent.h"
#include "levels/ColliderEvent.h"
#include "levels/DeadTrigger.h"
#include "levels/Finish.h"
#include "levels/ForbiddenArea.h"
#include "levels/IdleStage.h"
#include "levels/Key.h"
#include "levels/Kiosk.h"
#include "levels/OnCollisionHandler.h"
#include "levels/OnTriggerHandler.h"
#include "levels/OnePassArea.h"
#include "levels/PuzzleArea.h"
#include "levels/ShopStage.h"
#include "levels/Stage.h"
#include "levels/Treasure.h"

void RegisterStageTypes(eng::TypeRegistry& r) {
    // StageTypeName in Stage.cpp spells the same five names. A new stage type needs an entry in
    // both, since that function answers "Default" for a value it does not know.
    r.Enum<Stage::StageType>({{"Default", Stage::StageType::Default},
                              {"Bonus", Stage::StageType::Bonus},
                              {"Boss", Stage::StageType::Boss},
                              {"Tutorial", Stage::StageType::Tutorial},
                              {"Creative", Stage::StageType::Creative}});
    // A shopStage set in the template does not last: Stage::CollectGoals replaces it on the first
    // frame with the shop stage it finds in the scene, or with none.
    r.Component<Stage>("Stage")
        .Field("stageType", &Stage::stageType)
        .Field("spawnPoint", &Stage::spawnPoint)
        .Field("shopStage", &Stage::shopStage)
        .Field("tutorialPath", &Stage::tutorialPath)
        .Field("tutorialPathPoints", &Stage::tutorialPathPoints);
    // Goals, puzzles and turn state are built at run time and so are not bound. A true
    // enableReplay is still cleared by ShopStage::Start when the scene holds a shop stage.
    r.Component<PuzzleArea>("PuzzleArea")
        .Field("enableReplay", &PuzzleArea::enableReplay)
        .Field("resetDelay", &PuzzleArea::resetDelay)
        .Field("cameraHolders", &PuzzleArea::cameraHolders);

    // Trigger and collision wiring.
    r.Record<ColliderCall>("ColliderCall")
        .Field("target", &ColliderCall::target)
        .Field("method", &ColliderCall::method);
    r.Record<ColliderEvent>("ColliderEvent").Field("calls", &ColliderEvent::calls);
    r.Record<CollisionEvent>("CollisionEvent").Field("calls", &CollisionEvent::calls);
    // Lists without argument or with a string (trap activations, breaks).
    r.Record<ActionCall>("ActionCall")
        .Field("target", &ActionCall::target)
        .Field("method", &ActionCall::method);
    r.Record<ActionEvent>("ActionEvent").Field("calls", &ActionEvent::calls);
    r.Record<StringEvent>("StringEvent").Field("calls", &StringEvent::calls);
    r.Component<OnTriggerHandler>("OnTriggerHandler")
        .Field("onTriggerEnter", &OnTriggerHandler::onTriggerEnter)
        .Field("onTriggerStay", &OnTriggerHandler::onTriggerStay)
        .Field("onTriggerExit", &OnTriggerHandler::onTriggerExit);
    r.Component<OnCollisionHandler>("OnCollisionHandler")
        .Field("onCollisionEnter", &OnCollisionHandler::onCollisionEnter)
        .Field("onCollisionStay", &OnCollisionHandler::onCollisionStay)
        .Field("onCollisionExit", &OnCollisionHandler::onCollisionExit);
    // The string is the handler's lasting name: the C++ method may be renamed freely as long as
    // the string stays the same.
    ColliderReceivers::Register<PuzzleArea>("PuzzleArea.ProceedEntered", &PuzzleArea::ProceedEntered);
    ColliderReceivers::Register<DeadTrigger>("DeadTrigger.PlayerEnterCatch", &DeadTrigger::PlayerEnterCatch);
    ColliderReceivers::Register<Finish>("Finish.InteractFinish", &Finish::InteractFinish);
    ColliderReceivers::Register<Kiosk>("Kiosk.OnTrigger", &Kiosk::OnTrigger);
    ColliderReceivers::Register<Key>("Key.InteractKey", &Key::InteractKey);

    // Props.
    r.Component<IdleStage>("IdleStage").Field("spawnPoint", &IdleStage::spawnPoint);
    // The order inside the two waypoint lists matters: the code lands the player at waypoints[0],
    // walks him to waypoints[1], and moves the camera through cameraWaypoints from first to last.
    r.Component<ShopStage>("ShopStage")
        .Field("kiosk", &ShopStage::kiosk)
        .Field("landFX", &ShopStage::landFX)
        .Field("cameraTarget", &ShopStage::cameraTarget)
        .Field("meshRender", &ShopStage::meshRender)
        .Field("waypoints", &ShopStage::waypoints)
        .Field("cameraWaypoints", &ShopStage::cameraWaypoints);
    r.Component<Kiosk>("Kiosk")
        .Field("animator", &Kiosk::animator)
        .Field("playerHolder", &Kiosk::playerHolder)
        .Field("cameraHolder", &Kiosk::cameraHolder);
    // The one field here whose data name, isDone, differs from its member, isDoneFlag.
    r.Component<Finish>("Finish").Field("isDone", &Finish::isDoneFlag);
    r.Component<Key>("Key").Field("pickupSfx", &Key::pickupSfx).Field("keySfx", &Key::keySfx);
    // This type and ForbiddenArea have no fields to bind; they are registered so that templates
    // can name them.
    r.Component<DeadTrigger>("DeadTrigger");
    r.Component<ForbiddenArea>("ForbiddenArea");
    r.Component<OnePassArea>("OnePassArea")
        .Field("mesh", &OnePassArea::mesh)
        .Field("readyMaterial", &OnePassArea::readyMaterial)
        .Field("unpassableMaterial", &OnePassArea::unpassableMaterial)
        .Field("isUnpassable", &OnePassArea::isUnpassable);
    r.Asset<Treasure>("Treasure")
        .Field("description", &Treasure::description)
        .Field("icon", &Treasure::icon)
        .Field("backgroundImage", &Treasure::backgroundImage)
        .Field("raysColor", &Treasure::raysColor)
        .Field("chance", &Treasure::chance)
        .Field("count", &Treasure::count);
}
