#pragma once
// Registers the reward shows (the lottery, the fortune wheel, the roulette) for templates.
namespace eng {
class TypeRegistry;
}

void RegisterRewardTypes(eng::TypeRegistry& r);
