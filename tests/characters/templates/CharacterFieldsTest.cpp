// Every kind of character reads the fields of Character from its template under the same names: the enemy,
// the hostage and the player's gunner are registered through one helper, so the kinds cannot drift apart.
#include <gtest/gtest.h>

#include <string>

#include "characters/RegisterEnemyTypes.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "shooting/RegisterGunnerTypes.h"

namespace {

// Character's fields under their names in the game's data.
constexpr const char* kCharacterFields[] = {"rg",
                                            "ragdoll",
                                            "currentCollider",
                                            "anim",
                                            "graphic",
                                            "mesh",
                                            "skinnedMesh",
                                            "allRenders",
                                            "shootTarget",
                                            "outline",
                                            "face",
                                            "isBot",
                                            "nickname",
                                            "checkGroundPivot",
                                            "canMove",
                                            "canRotate",
                                            "movementState",
                                            "speedFactor",
                                            "currentSpeed",
                                            "maxSpeed",
                                            "currentHealth",
                                            "maximumHealth",
                                            "electricityCondition",
                                            "emotions"};

class CharacterKinds : public testing::TestWithParam<const char*> {
protected:
    // Runs once before the first case of the suite, so the types are registered a single time in
    // the registry that the cases share. A further kind of character needs its registration here
    // as well as its name in the list at the end.
    static void SetUpTestSuite() {
        eng::RegisterEngineTypes(registry());
        RegisterEnemyTypes(registry());
        RegisterGunnerTypes(registry());
    }
    // A function-local static, built on first use, because the static suite setup has no fixture
    // object to keep it in.
    static eng::TypeRegistry& registry() {
        static eng::TypeRegistry r;
        return r;
    }
};

TEST_P(CharacterKinds, ReadEveryFieldOfCharacter) {
    const eng::ComponentType* kind = registry().FindComponent(std::string(GetParam()));
    // An unregistered name ends the case here, before kind is dereferenced.
    ASSERT_NE(kind, nullptr);
    // EXPECT lets the loop go on, so one run names each missing field. The check goes one way:
    // fields beyond the list are not reported, and a new field of Character is covered only once
    // it is added there.
    for (const char* field : kCharacterFields)
        EXPECT_TRUE(kind->fields.contains(field)) << GetParam() << " does not read \"" << field << "\"";
}

// Each string serves both as the registered component name and as the test's name.
INSTANTIATE_TEST_SUITE_P(Characters, CharacterKinds, testing::Values("Enemy", "Hostage", "PlayerGunner"),
                         [](const auto& row) { return std::string(row.param); });

}  // namespace
