#include "levels/Finish.h"

#include <stdexcept>

#include "core/User.h"
#include "core/UserData.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "levels/Stage.h"
#include "shooting/Player.h"

void Finish::InteractFinish(eng::Collider& collider) {
    if (collider.gameObject().GetComponentInParent<Player>()) Interact(&collider.gameObject());
}

bool Finish::Interact(eng::GameObject* /*host*/) {
    if (isDoneFlag) return false;
    isDoneFlag = true;
    // A finish line ends the level without the stage's own finish, which is where the level's earnings are
    // credited: credit them here while the level still runs, through the stage so that it happens once.
    if (User::instance && User::instance->gameIsRunning()) {
        if (Stage* stage = Stage::actualStage.get())
            stage->CreditStageMoneys();
        else if (UserData* wallet = UserData::instance)
            wallet->AddMoneys(wallet->currentStageMoneys, false, MoneyType::MainCurrency, 1.0f);
    }
    if (User::instance) User::instance->Win();
    return true;
}

eng::Event<>& Finish::onInteract() {
    throw std::logic_error("not implemented");
}
