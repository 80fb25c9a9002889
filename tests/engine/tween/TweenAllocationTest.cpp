// Once warmed up, updating tweens allocates nothing: counted with a replaced global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "tests/engine/tween/TweenTestSupport.h"

namespace {
long g_allocations = 0;
}  // namespace

// The sanitizers bring their own allocator; counting is left to the plain builds.
#if !defined(__SANITIZE_ADDRESS__)
#define SLOWSHOT_COUNT_ALLOCATIONS 1
// GCC pairs the replaced operators with malloc/free itself and then reports free() on memory from operator
// new[] as a mismatch; the pairs below are consistent (every form allocates with malloc and frees with free).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    operator delete[](p);
}
#pragma GCC diagnostic pop
#endif

namespace {

using eng::Ease;
using tween_test::TweenTest;

TEST_F(TweenTest, UpdatingAThousandLiveTweensAllocatesNothing) {
#if !defined(SLOWSHOT_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#endif
    tweens.SetCapacity(1000, 100);
    std::vector<float> values(600, 0.0f);
    std::vector<eng::Transform*> nodes;
    for (int i = 0; i < 300; ++i) nodes.push_back(&MakeTransform());
    for (int i = 0; i < 600; ++i)
        eng::Tween::To([&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 1.0f,
                       0.5f)
            .SetLoops(-1, eng::LoopType::Yoyo)
            .OnStepComplete([] {});
    for (int i = 0; i < 300; ++i)
        eng::DoMove(*nodes[i], {1, 2, 3}, 0.7f).SetLoops(-1, eng::LoopType::Restart);
    for (int i = 0; i < 50; ++i) eng::DoShakePosition(*nodes[i], 0.9f, 0.2f, 10).SetLoops(-1);
    for (int i = 0; i < 40; ++i) {
        auto seq = eng::Tween::Sequence();
        seq.Append(eng::DoScale(*nodes[i], 2.0f, 0.3f))
            .AppendCallback([] {})
            .AppendInterval(0.2f)
            .SetLoops(-1);
    }
    for (int i = 0; i < 10; ++i) eng::Tween::DelayedCall(100.0f, [] {});
    Step(1.0f / 60.0f);  // warm-up: every tween starts and reads its start values
    const long before = g_allocations;
    for (int frame = 0; frame < 120; ++frame) Step(1.0f / 60.0f);
    EXPECT_EQ(g_allocations - before, 0);
    EXPECT_EQ(tweens.activeCount(), 1000);
    EXPECT_GT(values[0], 0.0f);
}

}  // namespace
