// Heap allocations per steady frame of a shipped level, headless (a measurement, not a test).
//
//     slowshot_alloc_frames [--level 10] [--frames 300] [--where] [--depth 8] [--top 25]
//
// This binary replaces the global operator new and delete with counting ones (a relaxed atomic counter, so
// any thread's allocation counts). It loads the level in a fresh headless game, taps the start control and
// waits until the gunner stands in an area and may shoot, lets the scene settle, then counts:
//   standing   N frames of the gunner standing in the area, no input;
//   flight     the same number of frames (or until it ends) with a fired bullet in flight and the pointer
//              held (bullet time).
// Prints the allocations per frame of each phase. With --where (best in the debug build), each allocation of
// the counted frames records its call stack, and the stacks are printed grouped, most frequent first.
#include <execinfo.h>
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "app/OneLevel.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/store/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "levels/IdleStage.h"
#include "levels/PuzzleArea.h"
#include "levels/StageManager.h"
#include "shooting/Gun.h"
#include "shooting/Player.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "ui/UIShop.h"
#include "ui/UIStart.h"

// ---- the counting allocator ---------------------------------------------------------------------------

namespace {

std::atomic<uint64_t> gAllocations{0};
// Stack recording: on while counted frames run with --where; `gInHook` keeps the recorder's own allocations
// (and backtrace()'s first-call ones) out of the record.
std::atomic<bool> gRecord{false};
thread_local bool gInHook = false;
constexpr int kMaxDepth = 24;
int gDepth = 8;

struct Stack {
    void* frames[kMaxDepth];
    int size;
};
// A fixed ring of raw stacks, filled without allocating; symbolised after the counted frames.
constexpr size_t kMaxStacks = 1 << 18;
Stack* gStacks = nullptr;
std::atomic<size_t> gStackCount{0};

void Note() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (!gRecord.load(std::memory_order_relaxed) || gInHook) return;
    gInHook = true;
    const size_t i = gStackCount.fetch_add(1, std::memory_order_relaxed);
    if (i < kMaxStacks) {
        Stack& s = gStacks[i];
        s.size = backtrace(s.frames, kMaxDepth);
    }
    gInHook = false;
}

void* Allocate(std::size_t n) {
    Note();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a) {
    Note();
    const std::size_t align = static_cast<std::size_t>(a);
    const std::size_t size = (n + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

// ---- the game ---------------------------------------------------------------------------------------

namespace {

struct Options {
    int level = 10;
    int frames = 300;
    bool where = false;
    int top = 25;
    std::string assets = "assets";
};

using app::OneLevel;

class Game {
public:
    explicit Game(const Options& o) {
        dir_ = std::filesystem::temp_directory_path() / ("slowshot-alloc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        app::AppOptions ao;
        ao.headless = true;
        ao.storePath = (dir_ / "store.db").string();
        ao.assetsPath = o.assets;
        engine_ = app::CreateGameEngine(ao);
        char key[32];
        std::snprintf(key, sizeof key, "levels/level_%02d", o.level);
        engine_->AddModule<OneLevel>(*engine_, key);
        eng::Prefs::SetInt(StageManager::kStageKey, o.level);
        input_ = engine_->GetModule<eng::Input>();
        input_->SetScreenSize({540.0f, 960.0f});
        if (auto* ui = engine_->GetModule<eng::UiSystem>()) ui->SetScreenSize(540, 960, 1.0f);
        pointerSource_ = input_->AddSource([this](eng::Input& in, uint64_t) { Feed(in); });
        engine_->scenes().LoadScene(User::kGameSceneIndex);
        engine_->RunFrames(2);
        GivePlayerWithoutShop();
    }
    ~Game() {
        input_->RemoveSource(pointerSource_);
        engine_.reset();
        app_tests::ForgetGame();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Tick() { engine_->Tick(); }
    PlayerGunner* Gunner() const { return Player::GetInstance<PlayerGunner>(); }
    bool Over() const {
        return User::instance && (User::instance->gameFailed() || User::instance->gameWinned());
    }

    bool TapStart() {
        for (int i = 0; i < 3000; ++i) {
            if (User::instance && User::instance->gameIsRunning() && Idle()) return true;
            UIStart* start = engine_->world().FindObjectOfType<UIStart>();
            eng::RectTransform* button = start && start->isShown() ? start->playButton.get() : nullptr;
            if (button && button->gameObject().activeInHierarchy() && Idle()) {
                if (eng::UiSystem* ui = engine_->GetModule<eng::UiSystem>()) ui->Layout();
                const eng::ClipRectF r = button->ScreenBounds();
                Tap(input_->FromTopLeft({r.x + r.width * 0.5f, r.y + r.height * 0.5f}));
            }
            Tick();
        }
        return false;
    }
    PuzzleArea* WaitForArea() {
        for (int i = 0; i < 60 * 60 * 4; ++i) {
            if (Over()) return nullptr;
            PlayerGunner* g = Gunner();
            PuzzleArea* area = g ? g->currentArea.get() : nullptr;
            if (area && area->areaEnabled() && !area->settling() && !area->areaFinished() &&
                !area->turnIsReplaying() && g->enableShooting && !g->isShooting && g->bulletsCount() > 0 &&
                Idle())
                return area;
            Tick();
        }
        return nullptr;
    }
    // Taps to fire, then presses and holds once the bullet flies. False when no bullet flew.
    bool FireAndHold() {
        const eng::Vec2 at = Centre();
        Tap(at);
        PlayerGunner* g = Gunner();
        for (int i = 0; i < 600; ++i) {
            Tick();
            if (g && g->isShooting && Idle()) break;
        }
        if (!LiveBullet()) return false;
        queue_.push_back({Action::Press, at});
        for (int i = 0; i < 30 && LiveBullet(); ++i) Tick();
        return LiveBullet() != nullptr;
    }
    SmartBullet* LiveBullet() const {
        PlayerGunner* g = Gunner();
        Gun* gun = g ? g->currentGun.get() : nullptr;
        SmartBullet* b = gun ? gun->currentShell() : nullptr;
        return b && b->dragControl ? b : nullptr;
    }

private:
    struct Action {
        enum { Press, Release } what;
        eng::Vec2 at;
    };
    bool Idle() const { return queue_.empty(); }
    void Tap(eng::Vec2 at) {
        queue_.push_back({Action::Press, at});
        queue_.push_back({Action::Release, at});
    }
    // One queued action a frame.
    void Feed(eng::Input& in) {
        if (queue_.empty()) return;
        const Action a = queue_.front();
        queue_.erase(queue_.begin());
        if (a.what == Action::Press)
            in.PushPointerDown(a.at, 0.0);
        else
            in.PushPointerUp(a.at, 0.0);
    }
    eng::Vec2 Centre() const {
        const eng::Vec2 size = input_->screenSize();
        eng::Vec2 p{size.x * 0.5f, size.y * 0.4f};
        if (eng::UiSystem* ui = engine_->GetModule<eng::UiSystem>();
            ui && ui->IsPointerOverUI(input_->ToTopLeft(p)))
            p.y = size.y * 0.6f;
        return p;
    }
    void GivePlayerWithoutShop() {
        if (Player::instance || engine_->world().FindObjectOfType<UIShop>(true)) return;
        IdleStage* idle = engine_->world().FindObjectOfType<IdleStage>();
        eng::Assets* assets = engine_->GetModule<eng::Assets>();
        if (!idle || !assets) return;
        auto character = assets->Load<eng::Template>("player/gunner_default");
        if (!character) return;
        PlayerGunner* gunner = idle->SpawnPlayer(*character);
        eng::GameObject* gunObject = assets->Instantiate("player/gun_pistol");
        Gun* gun = gunObject ? gunObject->GetComponentInChildren<Gun>(true) : nullptr;
        if (gunner && gun) gunner->WearGun(gun);
    }

    std::filesystem::path dir_;
    std::unique_ptr<eng::Engine> engine_;
    eng::Input* input_ = nullptr;
    int pointerSource_ = 0;
    std::vector<Action> queue_;
};

// Counts the allocations of up to `frames` frames while `go` holds; returns {allocations, frames run}.
template <class Go>
std::pair<uint64_t, int> Count(Game& game, int frames, const Options& o, Go go) {
    if (o.where) gRecord = true;
    const uint64_t before = gAllocations.load();
    int n = 0;
    for (; n < frames && go(); ++n) game.Tick();
    const uint64_t count = gAllocations.load() - before;
    gRecord = false;
    return {count, n};
}

void PrintWhere(int top) {
    const size_t n = std::min(gStackCount.load(), kMaxStacks);
    std::map<std::vector<void*>, int> grouped;
    for (size_t i = 0; i < n; ++i) {
        // Skip Note, Allocate and operator new.
        const Stack& s = gStacks[i];
        const int from = std::min(3, s.size);
        grouped[std::vector<void*>(s.frames + from, s.frames + std::min(s.size, from + gDepth))]++;
    }
    std::vector<std::pair<int, std::vector<void*>>> order;
    for (auto& [stack, count] : grouped) order.emplace_back(count, stack);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("\n%zu allocations recorded, %zu distinct stacks\n", n, order.size());
    for (int i = 0; i < top && i < static_cast<int>(order.size()); ++i) {
        std::printf("\n%d x\n", order[i].first);
        char** names = backtrace_symbols(order[i].second.data(), static_cast<int>(order[i].second.size()));
        for (size_t k = 0; k < order[i].second.size(); ++k) std::printf("    %s\n", names ? names[k] : "?");
        std::free(names);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Heap allocations per steady headless frame of a shipped level"};
    cli.add_option("--level", o.level, "level number of the shipped pack");
    cli.add_option("--frames", o.frames, "frames counted per phase");
    cli.add_flag("--where", o.where, "record and group the call stacks of the counted allocations");
    cli.add_option("--depth", gDepth, "stack frames kept per allocation with --where")
        ->check(CLI::Range(1, kMaxDepth - 3));
    cli.add_option("--top", o.top, "stacks printed with --where");
    cli.add_option("--assets", o.assets, "assets folder");
    CLI11_PARSE(cli, argc, argv);
    eng::log::SetConsoleLevel("off");
    if (o.where) {
        gStacks = static_cast<Stack*>(std::calloc(kMaxStacks, sizeof(Stack)));
        void* warm[4];
        backtrace(warm, 4);  // loads libgcc's unwinder before recording starts
    }

    Game game(o);
    if (!game.TapStart()) {
        std::fprintf(stderr, "level %d: the level did not start\n", o.level);
        return 1;
    }
    if (!game.WaitForArea()) {
        std::fprintf(stderr, "level %d: the gunner reached no area\n", o.level);
        return 1;
    }
    // Let the first frames in the area (first-time pools, caches) pass before counting.
    for (int i = 0; i < 60; ++i) game.Tick();
    const auto standing = Count(game, o.frames, o, [] { return true; });
    std::printf("level %d standing: %llu allocations in %d frames, %.1f per frame\n", o.level,
                static_cast<unsigned long long>(standing.first), standing.second,
                static_cast<double>(standing.first) / std::max(1, standing.second));
    if (!game.FireAndHold()) {
        std::fprintf(stderr, "level %d: no bullet in flight\n", o.level);
    } else {
        const auto flight = Count(game, o.frames, o, [&] { return game.LiveBullet() != nullptr; });
        std::printf("level %d flight: %llu allocations in %d frames, %.1f per frame\n", o.level,
                    static_cast<unsigned long long>(flight.first), flight.second,
                    static_cast<double>(flight.first) / std::max(1, flight.second));
    }
    if (o.where) PrintWhere(o.top);
    return 0;
}
