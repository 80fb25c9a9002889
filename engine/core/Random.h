#pragma once
// The engine's shared random generator.
//
// Every random choice in the game goes through one seeded generator, so a run is repeatable under a seed.
// The generator (xoshiro128**) and the conversions to floats and ranges are our own, not the standard
// library's distributions, whose results differ between library versions.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <utility>
#include <vector>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 0x5105'5407u) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t NextU32();
    // Uniform in [0, 1].
    float Value();
    // Uniform in [min, max] (either order).
    float Range(float min, float max);
    // Uniform integer in [min, max); min when the range is empty.
    int Range(int min, int maxExclusive);
    glm::vec2 InsideUnitCircle();
    glm::vec3 InsideUnitSphere();
    glm::vec3 OnUnitSphere();
    glm::quat Rotation();

    // Fisher-Yates shuffle.
    template <class T>
    void Shuffle(std::vector<T>& v) {
        for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[Range(0, i + 1)]);
    }

    // The process-wide generator the game draws from.
    static Random& Shared();

private:
    uint32_t s_[4]{};
    uint64_t seed_ = 0;
};

}  // namespace eng
