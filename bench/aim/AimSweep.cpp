// The aim sweep: which sideways flicks win each area of a shipped level (a measurement, not a test).
//
//     slowshot_aim_sweep [--levels 2,3] [--range 120] [--step 2] [--press-at 0.3] [--hz 60] [--jitter 0]
//                        [--seed 1] [--gesture LEVEL.AREA=SECONDS:PIXELS,...]... [--plan] [--plan-only]
//                        [--stamped] [--assets DIR]
//
// Each trial is a fresh headless game on one level of the shipped pack, played through the pointer as a
// player with a mouse would: press the start control, and in each area tap to fire; then press again
// `--press-at` real seconds after the firing release (during the 0.5 s wind-up by default) and move the held
// pointer sideways by a few flicks, each `dx` pixels at a fixed moment (real seconds after the firing
// release), and let go when the flight is over. An area is won when that one bullet reaches all its goals.
//
// Every area has one gesture: the kept ones below (planned once with --plan at 60 frames a second: a flick
// towards each enemy in turn, made when the bullet has passed the one before), or one given with --gesture.
// For each flick of the gesture in turn, the others are kept and that one is swept over its dx +- --range
// in one frame; the tool prints the dx that still win, for example
//     level 2 area 1 "Area 1": gesture 0.667:-42,2.833:144 wins
//       flick 1 at 0.667 s: wins dx [-50, -38] (7 of 121)
// The kept flicks are spread over frames of at most 90 pixels, so that only the swept one meets a per-frame
// limit of the touch input. The areas before the swept one are played with their own gestures.
//
// The frames come at `--hz` a second of real time; `--jitter J` makes each frame's length vary at random by
// up to J of it (0.5: from half to one and a half of the nominal length), from the tool's own generator
// seeded with `--seed`, so the game's randomness is untouched. Pointer events reach the game on the first
// frame at or after their moment, as a window's events do, and count as made then; with --stamped they
// carry their own moment, as the events of a device with its own clock do. The screen is 540 x 960, where one
// pixel is one unit of the touch input.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/AppOptions.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "app/HeadlessSession.h"
#include "app/JitterClock.h"
#include "app/OneLevel.h"
#include "characters/Enemy.h"
#include "core/Settings.h"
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

namespace {

struct Options {
    std::vector<int> levels{2, 3};
    int range = 120, step = 2;
    double pressAt = 0.3;  // real seconds after the firing release
    std::string assets;    // empty: the assets folder this build was made from
    bool stamped = false;
    bool plan = false;
    bool planOnly = false;
    double hz = 60.0;
    double jitter = 0.0;
    unsigned seed = 1;
    bool verbose = false;
};

using app::OneLevel;

// One pointer action at a moment of real time.
struct Timed {
    double at;  // real seconds (Time::realtimeSinceStartup)
    enum { Press, Move, Release } what;
    eng::Vec2 position;
};

// Feeds the pointer: each action on the first frame whose real time has reached it.
class TimedPointer {
public:
    TimedPointer(eng::Input& input, bool stamped) : input_(input), stamped_(stamped) {
        id_ = input_.AddSource([this](eng::Input& in, uint64_t) { Poll(in); });
    }
    ~TimedPointer() { input_.RemoveSource(id_); }
    void Add(Timed t) { queue_.push_back(t); }
    bool idle() const { return queue_.empty(); }

private:
    void Poll(eng::Input& in) {
        eng::Engine* e = eng::Engine::TryCurrent();
        const double now = e ? e->time().realtimeSinceStartup() : 0.0;
        while (!queue_.empty() && queue_.front().at <= now + 1e-9) {
            const Timed t = queue_.front();
            queue_.erase(queue_.begin());
            // A device with its own clock tells how long ago it happened; otherwise it happened now.
            const double ago = stamped_ ? std::max(0.0, now - t.at) : 0.0;
            if (t.what == Timed::Press) in.PushPointerDown(t.position, ago);
            if (t.what == Timed::Move) in.PushPointerMove(t.position, ago);
            if (t.what == Timed::Release) in.PushPointerUp(t.position, ago);
        }
    }
    eng::Input& input_;
    bool stamped_;
    int id_ = 0;
    std::vector<Timed> queue_;
};

enum class Outcome { Won, Missed, NotReached };

// One sideways flick of the held pointer: `dx` pixels, `at` real seconds after the firing release, spread
// evenly over `frames` frames.
struct Flick {
    double at = 0.0;
    float dx = 0.0f;
    int frames = 1;
};
using Gesture = std::vector<Flick>;

// Frames over which a fixed (unswept) flick is spread: at most this many pixels a frame, so that every build
// performs it in full and only the swept flick meets the per-frame limit of the touch input, if any.
constexpr float kFixedPixelsPerFrame = 90.0f;
int FramesFor(float dx) {
    return std::max(1, static_cast<int>(std::ceil(std::abs(dx) / kFixedPixelsPerFrame)));
}

std::string ToString(const Gesture& g) {
    std::string out;
    char buf[64];
    for (const Flick& f : g) {
        std::snprintf(buf, sizeof buf, "%s%.3f:%.0f", out.empty() ? "" : ",", f.at, f.dx);
        out += buf;
    }
    return out;
}

// "0.6:-34,3.1:147" (seconds after the firing release : pixels).
Gesture ParseGesture(const std::string& text) {
    Gesture g;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t comma = std::min(text.find(',', pos), text.size());
        const std::string item = text.substr(pos, comma - pos);
        const size_t colon = item.find(':');
        if (colon == std::string::npos)
            throw CLI::ValidationError("gesture", "expected SECONDS:PIXELS in '" + item + "'");
        Flick f;
        f.at = std::stod(item.substr(0, colon));
        f.dx = std::stof(item.substr(colon + 1));
        f.frames = FramesFor(f.dx);
        g.push_back(f);
        pos = comma + 1;
    }
    return g;
}

// The planner's first flick comes this long after the firing release (0.15 s into the flight).
constexpr double kFirstPlannedFlick = 0.65;
// Aim at the chest, as the autoplay bot does.
constexpr float kChestHeight = 1.1f;

class Trial {
public:
    Trial(const Options& o, int level) : o_(o) {
        dir_ = std::filesystem::temp_directory_path() /
               ("slowshot-aim-sweep-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
        app::AppOptions ao;
        ao.headless = true;
        ao.storePath = (dir_ / "store.db").string();
        ao.assetsPath = o.assets;
        engine_ = app::CreateGameEngine(ao);
        engine_->SetClock(std::make_unique<app::JitterClock>(1.0 / o.hz, o.jitter, o.seed));
        char key[32];
        std::snprintf(key, sizeof key, "levels/level_%02d", level);
        engine_->AddModule<OneLevel>(*engine_, key);
        // The level number decides the tutorial hints shown with the shot, as in a player's game.
        eng::Prefs::SetInt(StageManager::kStageKey, level);
        input_ = engine_->GetModule<eng::Input>();
        input_->SetScreenSize({540.0f, 960.0f});
        if (auto* ui = engine_->GetModule<eng::UiSystem>()) ui->SetScreenSize(540, 960, 1.0f);
        pointer_ = std::make_unique<TimedPointer>(*input_, o.stamped);
        if (o.verbose) engine_->AddModule<app::HeadlessSession>(*engine_, &std::cout, 0);
        engine_->scenes().LoadScene(User::kGameSceneIndex);
        engine_->RunFrames(2);
        GivePlayerWithoutShop();
    }
    ~Trial() {
        pointer_.reset();
        engine_.reset();
        app_tests::ForgetGame();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Plays one area after another with the gestures given and tells how the last one went.
    Outcome Play(const std::vector<Gesture>& gestures) {
        if (!TapStart()) return Outcome::NotReached;
        for (size_t i = 0; i < gestures.size(); ++i) {
            PuzzleArea* area = WaitForArea();
            if (!area) return Outcome::NotReached;
            areaName_ = area->name();
            const Outcome o = Shoot(*area, &gestures[i], nullptr);
            if (o != Outcome::Won) return i + 1 == gestures.size() ? o : Outcome::NotReached;
        }
        return Outcome::Won;
    }
    // The name of the area of the last shot.
    const std::string& areaName() const { return areaName_; }
    // Plays the areas before with `before`, then plans a gesture for the next area by watching its bullet: a
    // flick towards each living enemy of the area in turn, nearest first, made when the bullet has passed
    // the one before. Returns the plan (empty when no area follows) and whether it won.
    std::pair<Gesture, Outcome> Plan(const std::vector<Gesture>& before, std::string& areaName) {
        if (Play(before) != Outcome::Won) return {{}, Outcome::NotReached};
        PuzzleArea* area = WaitForArea();
        if (!area) return {{}, Outcome::NotReached};
        areaName = area->name();
        Gesture plan;
        const Outcome o = Shoot(*area, nullptr, &plan);
        return {plan, o};
    }

private:
    double Now() const { return engine_->time().realtimeSinceStartup(); }
    PlayerGunner* Gunner() const { return Player::GetInstance<PlayerGunner>(); }
    bool Over() const {
        return User::instance && (User::instance->gameFailed() || User::instance->gameWinned());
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

    bool TapStart() {
        for (int i = 0; i < 3000; ++i) {
            if (User::instance && User::instance->gameIsRunning() && pointer_->idle()) return true;
            UIStart* start = engine_->world().FindObjectOfType<UIStart>();
            eng::RectTransform* button = start && start->isShown() ? start->playButton.get() : nullptr;
            if (button && button->gameObject().activeInHierarchy() && pointer_->idle()) {
                if (eng::UiSystem* ui = engine_->GetModule<eng::UiSystem>()) ui->Layout();
                const eng::ClipRectF r = button->ScreenBounds();
                const eng::Vec2 at = input_->FromTopLeft({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
                // Press on the next frame, release on the one after, as a quick tap.
                pointer_->Add({Now(), Timed::Press, at});
                pointer_->Add({Now() + 1e-6, Timed::Release, at});
            }
            engine_->Tick();
        }
        return false;
    }

    // Steps until the gunner stands in an area that lets it shoot.
    PuzzleArea* WaitForArea() {
        for (int i = 0; i < 60 * 60 * 4; ++i) {
            if (Over()) return nullptr;
            PlayerGunner* g = Gunner();
            PuzzleArea* area = g ? g->currentArea.get() : nullptr;
            if (area && area->areaEnabled() && !area->settling() && !area->areaFinished() &&
                !area->turnIsReplaying() && g->enableShooting && !g->isShooting && g->bulletsCount() > 0 &&
                pointer_->idle())
                return area;
            engine_->Tick();
        }
        return nullptr;
    }

    eng::Vec2 Centre() const {
        const eng::Vec2 size = input_->screenSize();
        eng::Vec2 p{size.x * 0.5f, size.y * 0.4f};
        if (eng::UiSystem* ui = engine_->GetModule<eng::UiSystem>();
            ui && ui->IsPointerOverUI(input_->ToTopLeft(p)))
            p.y = size.y * 0.6f;
        return p;
    }

    SmartBullet* LiveBullet() const {
        PlayerGunner* g = Gunner();
        Gun* gun = g ? g->currentGun.get() : nullptr;
        SmartBullet* b = gun ? gun->currentShell() : nullptr;
        return b && b->dragControl ? b : nullptr;
    }

    // The planner's next flick: towards the nearest living enemy ahead of the bullet.
    std::optional<float> PlanFlick(PuzzleArea& area, std::vector<const Enemy*>& passed) {
        SmartBullet* b = LiveBullet();
        if (!b) return std::nullopt;
        const eng::Transform& t = b->transform();
        const Enemy* best = nullptr;
        float bestDistance = 1e9f;
        eng::Vec3 bestLocal{0.0f};
        for (const auto& goal : area.goals.allGoals) {
            const auto* e = dynamic_cast<const Enemy*>(goal.get());
            if (!e || e->isDead || std::find(passed.begin(), passed.end(), e) != passed.end()) continue;
            const eng::Vec3 local =
                glm::inverse(t.rotation()) *
                (e->transform().position() + eng::Vec3(0, kChestHeight, 0) - t.position());
            if (local.z < 0.3f) continue;  // behind the bullet
            const float d = glm::length(local);
            if (d < bestDistance) bestDistance = d, best = e, bestLocal = local;
        }
        if (!best) return std::nullopt;
        passed.push_back(best);
        const auto settings = Settings::GetSettings();
        const float sens = settings ? settings->bulletSens.x : 0.35f;
        return glm::degrees(std::atan2(bestLocal.x, bestLocal.z)) / sens;
    }

    // One shot at `area`: with a gesture, or (plan non-null) planning one as the bullet flies.
    Outcome Shoot(PuzzleArea& area, const Gesture* gesture, Gesture* plan) {
        eng::WeakRef<PuzzleArea> watched(&area);
        const eng::Vec2 at = Centre();
        // The tap: its release, on the frame after the press, fires.
        pointer_->Add({Now(), Timed::Press, at});
        pointer_->Add({Now() + 1e-6, Timed::Release, at});
        PlayerGunner* g = Gunner();
        double released = -1.0;
        for (int i = 0; i < 600 && released < 0.0; ++i) {
            engine_->Tick();
            if (g && g->isShooting) break;
            if (input_->GetPointerUp()) released = Now();
        }
        if (released < 0.0) return Outcome::NotReached;
        pointer_->Add({released + o_.pressAt, Timed::Press, at});
        float finger = 0.0f;  // how far the pointer has moved sideways from where it was pressed
        auto schedule = [&](const Flick& f) {
            const int n = std::max(1, f.frames);
            const float from = finger;
            for (int k = 1; k <= n; ++k)
                pointer_->Add(
                    {released + f.at + (k - 1) / o_.hz, Timed::Move,
                     at + eng::Vec2{from + f.dx * static_cast<float>(k) / static_cast<float>(n), 0.0f}});
            finger += f.dx;
        };
        if (gesture)
            for (const Flick& f : *gesture) schedule(f);
        std::vector<const Enemy*> passed;
        const Enemy* aimedAt = nullptr;
        bool releasedAfter = false;
        for (int i = 0; i < 60 * 60; ++i) {
            engine_->Tick();
            PuzzleArea* a = watched.get();
            if (!a) return Outcome::Missed;
            if (plan && LiveBullet() && Now() >= released + std::max(o_.pressAt + 0.05, kFirstPlannedFlick)) {
                // A new flick when the bullet has none to follow yet, or has passed (or killed) the one it
                // followed.
                bool due = aimedAt == nullptr && passed.empty();
                if (aimedAt) {
                    const eng::Transform& t = LiveBullet()->transform();
                    const eng::Vec3 local =
                        glm::inverse(t.rotation()) *
                        (aimedAt->transform().position() + eng::Vec3(0, kChestHeight, 0) - t.position());
                    due = aimedAt->isDead || local.z < 0.0f;
                }
                if (due && pointer_->idle()) {
                    if (const std::optional<float> dx = PlanFlick(*a, passed)) {
                        Flick f{Now() - released + 1.0 / o_.hz, *dx, FramesFor(*dx)};
                        plan->push_back(f);
                        schedule(f);
                        aimedAt = passed.back();
                    } else {
                        aimedAt = nullptr;
                    }
                }
            }
            if (a->IsComplete()) {
                if (!releasedAfter) pointer_->Add({Now(), Timed::Release, at + eng::Vec2{finger, 0.0f}});
                return Outcome::Won;
            }
            if (Over()) return Outcome::Missed;
            const bool flying = g && g->isShooting;
            if (!flying && pointer_->idle() && !releasedAfter && Now() > released + 1.0) {
                pointer_->Add({Now(), Timed::Release, at + eng::Vec2{finger, 0.0f}});
                releasedAfter = true;
            }
            // The turn is over and the area asks for another shot, or the enemies shoot back.
            if (releasedAfter && !flying && !a->settling() && a->turnIsRunning() && g->enableShooting)
                return Outcome::Missed;
        }
        return Outcome::Missed;
    }

    static inline int counter_ = 0;
    const Options& o_;
    std::filesystem::path dir_;
    std::unique_ptr<eng::Engine> engine_;
    eng::Input* input_ = nullptr;
    std::unique_ptr<TimedPointer> pointer_;
    std::string areaName_;
};

// Contiguous runs of winning dx values.
std::string Windows(const std::vector<int>& dxs, const std::vector<bool>& won, int step) {
    std::string out;
    for (size_t i = 0; i < dxs.size();) {
        if (!won[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < dxs.size() && won[j + 1] && dxs[j + 1] - dxs[j] == step) ++j;
        if (!out.empty()) out += ", ";
        out += "[" + std::to_string(dxs[i]) + ", " + std::to_string(dxs[j]) + "]";
        i = j + 1;
    }
    return out.empty() ? "none" : out;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::vector<std::string> gestureTexts;
    CLI::App cli{"Which sideways flicks win each area of the shipped levels"};
    cli.add_option("--levels", o.levels, "level numbers of the shipped pack")->delimiter(',');
    cli.add_option("--range", o.range,
                   "sweep each flick from its planned dx minus this to plus this (pixels)");
    cli.add_option("--step", o.step, "dx step (pixels)")->check(CLI::PositiveNumber);
    cli.add_option("--press-at", o.pressAt, "real seconds from the firing release to the steering press");
    cli.add_option("--hz", o.hz, "frames a second of real time")->check(CLI::PositiveNumber);
    cli.add_option("--jitter", o.jitter, "share by which each frame's length varies at random")
        ->check(CLI::Range(0.0, 0.9));
    cli.add_option("--seed", o.seed, "seed of the frame jitter");
    cli.add_option("--gesture", gestureTexts,
                   "LEVEL.AREA=SECONDS:PIXELS,... : the gesture of an area instead of planning one");
    cli.add_flag("--stamped", o.stamped,
                 "pointer events carry the moment they were made (a device's own clock)");
    cli.add_option("--assets", o.assets, "the assets folder (default: the one this build was made from)");
    cli.add_flag("--plan", o.plan, "plan each area's gesture afresh instead of the kept ones");
    cli.add_flag("--plan-only", o.planOnly, "print the gestures (and whether they win) and stop");
    cli.add_flag("--verbose", o.verbose, "print every trial's outcome and the game's log");
    CLI11_PARSE(cli, argc, argv);
    eng::log::SetConsoleLevel(o.verbose ? "info" : "off");

    // The gestures swept unless told otherwise: planned once (--plan) on 60 frames a second and kept, so
    // that every build and frame rate is measured on the very same hand movements.
    std::map<std::pair<int, int>, Gesture> given = {
        {{2, 1}, ParseGesture("0.667:-42,2.833:144")},
        {{3, 1}, ParseGesture("0.667:-51,3.133:221")},
        {{3, 2}, ParseGesture("0.667:-81,2.583:212,3.883:14")},
    };
    if (o.plan) given.clear();
    for (const std::string& text : gestureTexts) {
        int level = 0, area = 0;
        const size_t eq = text.find('=');
        if (eq == std::string::npos || std::sscanf(text.c_str(), "%d.%d", &level, &area) != 2) {
            std::fprintf(stderr, "--gesture %s: expected LEVEL.AREA=SECONDS:PIXELS,...\n", text.c_str());
            return 1;
        }
        given[{level, area}] = ParseGesture(text.substr(eq + 1));
    }

    std::printf(
        "steering press %.3f s after the firing release, %.0f Hz, jitter %.2f%s; the swept flick in one "
        "frame, the others at most %.0f px a frame\n",
        o.pressAt, o.hz, o.jitter, o.stamped ? ", stamped events" : "", kFixedPixelsPerFrame);
    for (int level : o.levels) {
        std::vector<Gesture> before;  // the gestures of the areas already swept
        for (int area = 1;; ++area) {
            std::string name;
            Gesture gesture;
            Outcome planned = Outcome::NotReached;
            if (auto it = given.find({level, area}); it != given.end()) {
                gesture = it->second;
                Trial t(o, level);
                std::vector<Gesture> g = before;
                g.push_back(gesture);
                planned = t.Play(g);
                name = t.areaName();
            } else {
                Trial t(o, level);
                std::tie(gesture, planned) = t.Plan(before, name);
            }
            if (planned == Outcome::NotReached) break;
            std::printf("level %d area %d \"%s\": gesture %s %s\n", level, area, name.c_str(),
                        ToString(gesture).c_str(), planned == Outcome::Won ? "wins" : "misses");
            std::fflush(stdout);
            if (planned != Outcome::Won) break;
            if (!o.planOnly) {
                for (size_t k = 0; k < gesture.size(); ++k) {
                    std::vector<int> dxs;
                    const int centre = static_cast<int>(std::lround(gesture[k].dx));
                    for (int dx = centre - o.range; dx <= centre + o.range; dx += o.step) dxs.push_back(dx);
                    std::vector<bool> won(dxs.size(), false);
                    for (size_t i = 0; i < dxs.size(); ++i) {
                        Gesture g = gesture;
                        g[k].dx = static_cast<float>(dxs[i]);
                        g[k].frames = 1;
                        std::vector<Gesture> all = before;
                        all.push_back(g);
                        Trial t(o, level);
                        const Outcome r = t.Play(all);
                        won[i] = r == Outcome::Won;
                        if (o.verbose)
                            std::printf("  flick %zu dx %d: %s\n", k + 1, dxs[i], won[i] ? "won" : "missed");
                    }
                    const int wins = static_cast<int>(std::count(won.begin(), won.end(), true));
                    std::printf("  flick %zu at %.3f s: wins dx %s (%d of %zu)\n", k + 1, gesture[k].at,
                                Windows(dxs, won, o.step).c_str(), wins, dxs.size());
                    std::fflush(stdout);
                }
            }
            before.push_back(gesture);
        }
    }
    return 0;
}
