/*
 * Loads level templates in a scratch engine, walks the objects they create and gathers what it
 * finds as lines of text. CheckLevels reads the pack list, creates one engine over a throw-away
 * store, and passes each listed template through CheckTemplate, which instantiates it, runs
 * CheckInstance on the root and destroys it again. The checks share no state but the error list
 * and the AreaInfo entries: CheckAreaEntries fills in the triggers that CheckRouteReach later
 * tests the route against. Loader and reader errors are picked up by capturing the log around each
 * step. RunLevelsCheck prints the reports, counts them, and may hand the level keys on to the play
 * check.
 */
#include "app/LevelsCheckCommand.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <system_error>

#include <fmt/format.h>

#include "app/GameEngine.h"
#include "app/LevelsPlayCheck.h"
#include "characters/MovementBehaviour.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ParseContext.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "levels/ActionEvent.h"
#include "levels/ColliderEvent.h"
#include "levels/OnCollisionHandler.h"
#include "levels/OnTriggerHandler.h"
#include "levels/PuzzleArea.h"
#include "levels/Stage.h"
#include "levels/StageManager.h"
#include "levels/StagePackList.h"
#include "levels/Waypoint.h"
#include "levels/WaypointsManager.h"

namespace app {

namespace {

// How far a point may lie from a trigger's surface and still count as inside (the gunner's own size).
constexpr float kInsideTolerance = 0.05f;
// Spacing of the samples along the route.
constexpr float kRouteStep = 0.2f;

// Measures from p to the collider's closest point, so with the tolerance of 0.05 a point 0.04 away
// counts as inside and one 0.06 away does not.
bool Inside(const eng::Collider& c, const eng::Vec3& p) {
    return glm::length(c.ClosestPoint(p) - p) <= kInsideTolerance;
}

// Holds plain pointers into the instantiated level, so it is good only until CheckTemplate
// destroys the root. CheckRouteReach also tells areas apart by the address of these entries, so
// the vector must not grow or be reordered while that check runs.
struct AreaInfo {
    PuzzleArea* area = nullptr;
    std::vector<eng::Collider*> entries;  // trigger colliders whose handler enters this area
};

std::string Quote(const eng::GameObject& g) {
    return "\"" + g.name() + "\"";
}

// Every wired call must reach something: a target object and an operation the game knows.
void CheckWiredCalls(eng::GameObject& root, std::vector<std::string>& errors) {
    // Tests the target first and the operation only when there is one, so a call that lacks both
    // gives one line, not two.
    auto checkCalls = [&](const eng::GameObject& owner, const std::vector<ColliderCall>& calls,
                          const char* event) {
        for (const ColliderCall& call : calls) {
            if (!call.target)
                errors.push_back("error: the " + std::string(event) + " call \"" + call.method + "\" of " +
                                 Quote(owner) + " is wired to nothing (its target resolves to no object)");
            else if (!ColliderReceivers::Has(call.method))
                errors.push_back("error: the " + std::string(event) + " call of " + Quote(owner) +
                                 " names the unknown operation \"" + call.method + "\"");
        }
    };
    for (OnTriggerHandler* h : root.GetComponentsInChildren<OnTriggerHandler>(true)) {
        checkCalls(h->gameObject(), h->onTriggerEnter.calls, "onTriggerEnter");
        checkCalls(h->gameObject(), h->onTriggerStay.calls, "onTriggerStay");
        checkCalls(h->gameObject(), h->onTriggerExit.calls, "onTriggerExit");
    }
    for (OnCollisionHandler* h : root.GetComponentsInChildren<OnCollisionHandler>(true)) {
        checkCalls(h->gameObject(), h->onCollisionEnter.calls, "onCollisionEnter");
        checkCalls(h->gameObject(), h->onCollisionStay.calls, "onCollisionStay");
        checkCalls(h->gameObject(), h->onCollisionExit.calls, "onCollisionExit");
    }
    // Lists without argument or with a string: every declared list of every component.
    for (eng::Component* c : root.GetComponentsInChildren<eng::Component>(true)) {
        // Tries each declared list on each component; a null result means there is no such list to
        // check on this component.
        for (const ActionReceivers::DeclaredList& list : ActionReceivers::DeclaredLists()) {
            const std::vector<ActionCall>* calls = list.calls(*c);
            if (!calls) continue;
            for (const ActionCall& call : *calls) {
                const std::string where = "the " + list.event + " call of " + Quote(c->gameObject());
                // The order of this chain matters: Owns dereferences the target, so the null test
                // has to come before it, and it is asked only about operations known to exist. One
                // call gives at most one line, for the first test it fails.
                if (!ActionReceivers::Has(call.method))
                    errors.push_back("error: " + where + " names the unknown operation \"" + call.method +
                                     "\"");
                else if (!call.target)
                    errors.push_back("error: " + where + " \"" + call.method +
                                     "\" is wired to nothing (its target resolves to no object)");
                else if (!ActionReceivers::Owns(call.method, *call.target.get()))
                    errors.push_back("error: " + where + " \"" + call.method + "\" targets " +
                                     Quote(*call.target.get()) + ", which has no component for it");
                else if (!list.carriesString && ActionReceivers::TakesString(call.method))
                    errors.push_back("error: " + where + " \"" + call.method +
                                     "\" takes a string that this event does not carry");
            }
        }
    }
}

// The entry triggers of each area, and what every area needs (goals, a camera position, an entry).
void CheckAreaEntries(eng::GameObject& root, std::vector<AreaInfo>& areas, std::vector<std::string>& errors) {
    for (OnTriggerHandler* h : root.GetComponentsInChildren<OnTriggerHandler>(true)) {
        for (const ColliderCall& call : h->onTriggerEnter.calls) {
            // Only this operation makes a handler an entry trigger; other calls on the same
            // handler have been checked by CheckWiredCalls and are passed over here.
            if (call.method != "PuzzleArea.ProceedEntered") continue;
            eng::GameObject* target = call.target.get();
            // A null target matches no area, so it falls into the error below as well as into the
            // one CheckWiredCalls gives for it.
            auto it = std::find_if(areas.begin(), areas.end(), [&](const AreaInfo& i) {
                return target && &i.area->gameObject() == target;
            });
            if (it == areas.end()) {
                errors.push_back("error: the entry trigger " + Quote(h->gameObject()) +
                                 " calls PuzzleArea.ProceedEntered on an object without a PuzzleArea");
                continue;
            }
            // Takes just the trigger colliders on the handler's own object. An object may carry
            // several, and being inside one of them is enough for CheckRouteReach.
            for (eng::Collider* c : h->gameObject().GetComponents<eng::Collider>())
                if (c->isTrigger()) it->entries.push_back(c);
            if (it->entries.empty())
                errors.push_back("error: the entry trigger " + Quote(h->gameObject()) +
                                 " has no trigger collider");
        }
    }
    for (const AreaInfo& i : areas) {
        const std::string name = "area " + Quote(i.area->gameObject());
        if (i.area->goals.allGoals.empty()) errors.push_back("error: " + name + " has no goals");
        // One holder that still resolves is enough; a list made up only of dead references counts
        // as no camera.
        const bool camera =
            std::any_of(i.area->cameraHolders.begin(), i.area->cameraHolders.end(),
                        [](const eng::WeakRef<eng::Transform>& t) { return t.get() != nullptr; });
        if (!camera) errors.push_back("error: " + name + " has no camera position (cameraHolders)");
        // Also true when a handler does call the area but brought no trigger collider, so such an
        // area gets this line on top of the one above.
        if (i.entries.empty())
            errors.push_back("error: " + name + " is wired to nothing (no entry trigger calls it)");
    }
}

// The route the gunner runs: the spawn point, then the manager's waypoints in order. Also reports route
// points nobody walks.
std::vector<eng::Vec3> CollectRoute(eng::GameObject& root, const eng::Transform* spawn,
                                    std::vector<std::string>& errors) {
    // The first manager found is the gunner's; its waypoints are used for the route, and later
    // managers only produce errors.
    std::vector<WaypointsManager*> managers = root.GetComponentsInChildren<WaypointsManager>(true);
    std::vector<eng::Vec3> route;
    // Without a spawn point the route starts at the first waypoint, and the later checks must not
    // take front() for the spawn.
    if (spawn) route.push_back(spawn->position());
    if (managers.empty()) {
        errors.push_back("error: the level has no waypoint route (WaypointsManager)");
    } else {
        // The gunner follows the level's one route; a second one is wired to nothing.
        for (size_t k = 1; k < managers.size(); ++k)
            errors.push_back("error: the route " + Quote(managers[k]->gameObject()) +
                             " is wired to nothing: the gunner follows only the route " +
                             Quote(managers.front()->gameObject()));
        WaypointsManager* m = managers.front();
        std::vector<Waypoint*> points;
        // The manager's own list decides the order. References that resolve to nothing are
        // dropped; only if none is left are the Waypoint components below the manager taken
        // instead.
        for (auto& w : m->waypoints)
            if (w) points.push_back(w.get());
        if (points.empty()) points = m->gameObject().GetComponentsInChildren<Waypoint>(true);
        if (points.empty())
            errors.push_back("error: the route " + Quote(m->gameObject()) + " has no waypoints");
        for (Waypoint* w : points) route.push_back(w->transform().position());
    }
    // A route point belongs to the gunner's route or to a walking character's route; any other is a route
    // wired to nothing (a point the designer meant to be walked that nobody walks).
    std::vector<const eng::Transform*> routeRoots;
    // Roots of surplus managers are included too: those were reported once above, and their
    // waypoints should not each add another line.
    for (WaypointsManager* m : managers) routeRoots.push_back(&m->transform());
    for (MovementBehaviour* b : root.GetComponentsInChildren<MovementBehaviour>(true))
        if (eng::Transform* t = b->movementPointsParent.get()) routeRoots.push_back(t);
    for (Waypoint* w : root.GetComponentsInChildren<Waypoint>(true)) {
        bool wired = false;
        // Climbs from the waypoint itself through its parents until it meets a root. For a
        // waypoint in a group under the manager, the third transform tried is the manager's and
        // the climb ends there; reaching the top without a match leaves it unwired.
        for (const eng::Transform* t = &w->transform(); t && !wired; t = t->parent())
            wired = std::find(routeRoots.begin(), routeRoots.end(), t) != routeRoots.end();
        if (!wired)
            errors.push_back("error: the waypoint " + Quote(w->gameObject()) +
                             " is wired to nothing (it is on no route and no character walks it)");
    }

    return route;
}

// Which areas the route passes through, in the order it reaches them: every area with an entry must be
// reached, and the spawn point waits inside the first one's entry trigger.
void CheckRouteReach(const std::vector<AreaInfo>& areas, const std::vector<eng::Vec3>& route,
                     const eng::Transform* spawn, std::vector<std::string>& errors) {
    // Areas in the order the route first meets them, each at most once. The pointers refer to
    // elements of `areas`, which stays unchanged here.
    std::vector<const AreaInfo*> reached;
    // Adds each area not yet reached that has an entry trigger around p. If one point lies in the
    // triggers of two new areas, they are added in the order of `areas`.
    auto touch = [&](const eng::Vec3& p) {
        for (const AreaInfo& i : areas)
            if (std::find(reached.begin(), reached.end(), &i) == reached.end())
                for (eng::Collider* c : i.entries)
                    if (Inside(*c, p)) {
                        reached.push_back(&i);
                        break;
                    }
    };
    // The start has to be tested on its own, because the loop below tests only points after the
    // start of each segment.
    if (!route.empty()) touch(route.front());
    for (size_t s = 1; s < route.size(); ++s) {
        const eng::Vec3 a = route[s - 1], b = route[s];
        // Rounding down makes the real spacing equal to or wider than kRouteStep: a segment of 0.9
        // gives 4 steps of 0.225, one of 0.3 a single step. The minimum of 1 keeps two waypoints
        // at the same place from dividing by zero below.
        const int steps = std::max(1, static_cast<int>(glm::length(b - a) / kRouteStep));
        // Starts at 1 since the segment's start was already tested as the end of the one before;
        // the last step has the factor 1 and so lands on b.
        for (int k = 1; k <= steps; ++k)
            touch(a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps)));
    }
    // A route of a single point or none was already reported by CollectRoute, and an area without
    // entries by CheckAreaEntries, so neither is repeated as an unreached area.
    if (route.size() > 1)
        for (const AreaInfo& i : areas)
            if (!i.entries.empty() && std::find(reached.begin(), reached.end(), &i) == reached.end())
                errors.push_back("error: the route does not reach area " + Quote(i.area->gameObject()));
    // The spawn point waits inside the first area's entry trigger.
    if (spawn && !areas.empty()) {
        // "First" is the area the route meets first, not the first in the hierarchy. Only when the
        // route meets none does the first found area stand in.
        const AreaInfo& first = reached.empty() ? areas.front() : *reached.front();
        const bool inside = std::any_of(first.entries.begin(), first.entries.end(),
                                        [&](eng::Collider* c) { return Inside(*c, spawn->position()); });
        if (!first.entries.empty() && !inside)
            errors.push_back("error: the spawn point lies outside the entry trigger of the first area " +
                             Quote(first.area->gameObject()));
    }
}

// Runs all checks on one instantiated level. A missing part does not end the run: it is reported
// once and handed on as null or an empty list, which the later checks accept, so one pass shows as
// many problems as it can.
void CheckInstance(eng::GameObject& root, std::vector<std::string>& errors) {
    std::vector<Stage*> stages = root.GetComponentsInChildren<Stage>(true);
    Stage* stage = stages.empty() ? nullptr : stages.front();
    if (!stage) errors.push_back("error: the level has no Stage component");
    eng::Transform* spawn = stage ? stage->spawnPoint.get() : nullptr;
    if (stage && !spawn) errors.push_back("error: the Stage has no spawnPoint");

    std::vector<AreaInfo> areas;
    // Each area is listed before any trigger is looked at, since CheckAreaEntries searches this
    // list for the target of each call.
    for (PuzzleArea* a : root.GetComponentsInChildren<PuzzleArea>(true)) areas.push_back({a, {}});
    if (areas.empty()) errors.push_back("error: the level has no PuzzleArea");
    CheckWiredCalls(root, errors);
    // Must come before CheckRouteReach, which reads the entries collected here; with empty entries
    // it would skip each area and report nothing.
    CheckAreaEntries(root, areas, errors);
    const std::vector<eng::Vec3> route = CollectRoute(root, spawn, errors);
    CheckRouteReach(areas, route, spawn, errors);
}

// A scratch store file, removed with the object.
class ScratchStore {
public:
    // Only picks a name, with eight hex digits from a generator seeded by the clock so that runs
    // do not share a store; the file itself is not created here. If the system gives no temp
    // directory, the error code keeps this from throwing and the name is relative to the working
    // directory.
    ScratchStore() {
        std::error_code ec;
        eng::Random r(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        path_ = std::filesystem::temp_directory_path(ec) /
                fmt::format("slowshot-levels-check-{:08x}.db", r.NextU32());
    }
    // The error code form does not throw on a file system error, which a destructor must not do,
    // and a file that was never written is no error.
    ~ScratchStore() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    // Not copyable, because two owners of one path would each remove the file, the first while the
    // other still uses it.
    ScratchStore(const ScratchStore&) = delete;
    ScratchStore& operator=(const ScratchStore&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Creates one level from its template in the scratch engine, checks it and removes it again. `errors` may
// already hold the template reader's lines.
void CheckTemplate(eng::Engine& engine, const eng::Template& t, std::vector<std::string>& errors) {
    // Set up before Instantiate so that what the creation logs is caught; the lines are read once,
    // right after it.
    eng::log::Capture capture;
    eng::GameObject* root = t.Instantiate(engine.world());
    for (const auto& line : capture.lines())
        if (line.level == eng::log::Level::Error) errors.push_back("error: " + line.text);
    if (!root) {
        errors.push_back("error: the template creates no object");
        return;
    }
    CheckInstance(*root, errors);
    // CheckLevels reuses one engine for its whole list, so the level has to leave the world before
    // the next is created.
    engine.world().DestroyImmediate(root);
}

// The store must outlive the engine that was given its path. Callers declare the store first, so
// that it is destroyed last and removes the file after the engine is gone.
std::unique_ptr<eng::Engine> ScratchEngine(const ScratchStore& store,
                                           const std::filesystem::path& assetsRoot) {
    AppOptions o;
    o.headless = true;
    o.storePath = store.path().string();
    o.assetsPath = assetsRoot.string();
    return CreateGameEngine(o);
}

}  // namespace

// Works like one round of CheckLevels, but compiles the template from the given data instead of
// loading it by key. The problems come in order: logged errors, then those the parse context
// collected, then those of the created level.
std::vector<std::string> CheckLevelData(const std::string& key, const nlohmann::json& data,
                                        const std::filesystem::path& assetsRoot) {
    std::vector<std::string> errors;
    {
        // The inner block ends the engine, and after it the store, before User::instance is
        // cleared below.
        ScratchStore store;
        auto engine = ScratchEngine(store, assetsRoot);
        eng::Assets* assets = engine->GetModule<eng::Assets>();
        eng::ParseContext ctx(key, assets->registry(), assets);
        std::shared_ptr<const eng::Template> t;
        {
            eng::log::Capture capture;
            t = eng::Template::Compile(key, data, ctx, assets);
            for (const auto& line : capture.lines())
                if (line.level == eng::log::Level::Error) errors.push_back("error: " + line.text);
        }
        for (const auto& e : ctx.errors()) errors.push_back("error: " + e);
        if (!t)
            errors.push_back("error: the template does not compile");
        else
            CheckTemplate(*engine, *t, errors);
    }
    // A static pointer is not reset by leaving the block, so it is cleared once the engine is
    // gone, lest it refer to a hub of that engine.
    User::instance = nullptr;
    return errors;
}

namespace {

// The settings' problems; the game's asset types must be registered (a scratch engine of the game exists).
std::vector<std::string> SettingsProblems(const std::filesystem::path& assetsRoot) {
    std::vector<std::string> errors;
    std::vector<std::string> physics;
    eng::PhysicsSettings::LoadFromFile(assetsRoot / "settings/physics.json", &physics);
    for (const auto& p : physics) errors.push_back("error: physics settings " + p);
    // A fresh service: the scratch engine's own may have loaded (and cached) some of them already.
    eng::Assets fresh(assetsRoot);
    for (const std::string& key : fresh.List("settings")) {
        if (key == "settings/physics") continue;  // not a data asset: read above
        // A new capture for each asset, so its lines are added once and not again with those of
        // the next asset.
        eng::log::Capture capture;
        // The loaded asset is not needed; the load is done for the errors it logs.
        fresh.Load<eng::DataAsset>(key);
        for (const auto& line : capture.lines())
            if (line.level == eng::log::Level::Error) errors.push_back("error: " + line.text);
    }
    return errors;
}

}  // namespace

std::vector<std::string> CheckSettings(const std::filesystem::path& assetsRoot) {
    std::vector<std::string> errors;
    {
        ScratchStore store;
        auto engine = ScratchEngine(store, assetsRoot);
        errors = SettingsProblems(assetsRoot);
    }
    User::instance = nullptr;
    return errors;
}

// The order of the result is fixed: "packs", "settings", then the levels as the list first names
// them. An unreadable list still gives the first two.
std::vector<LevelCheckReport> CheckLevels(const std::filesystem::path& packsFile,
                                          const std::filesystem::path& assetsRoot) {
    std::vector<LevelCheckReport> out;
    out.push_back({"packs", {}, {}});
    StagePackList::Report listReport;
    auto list = StagePackList::ReadFile(packsFile, listReport);
    // Needs a list that was read, and adds to the same report; errors and warnings are copied out
    // only after both steps.
    if (list) StagePackList::CheckSequencing(*list, listReport);
    for (auto& e : listReport.errors) out.front().errors.push_back("error: " + e);
    for (auto& w : listReport.warnings) out.front().warnings.push_back("warning: " + w);

    ScratchStore store;
    auto engine = ScratchEngine(store, assetsRoot);
    auto* assets = engine->GetModule<eng::Assets>();
    out.push_back({"settings", SettingsProblems(assetsRoot), {}});
    if (!list) {
        // The reset is explicit so that the engine ends before the pointer is cleared; left to the
        // end of the scope, it would end afterwards. The same pair stands at the end of the
        // function.
        engine.reset();
        User::instance = nullptr;
        return out;
    }
    for (const auto& pack : list->stagesPacks) {
        for (const auto& stage : pack.stageData) {
            LevelCheckReport rep;
            rep.level = StageManager::ResourceKeyFromPath(stage.path);
            // Compares keys, not paths, over the reports made so far, so a level repeated in a
            // later pack is skipped too.
            if (std::any_of(out.begin(), out.end(),
                            [&](const LevelCheckReport& r) { return r.level == rep.level; }))
                continue;  // listed twice: checked once
            std::shared_ptr<const eng::Template> t;
            {
                eng::log::Capture capture;
                t = assets ? assets->Load<eng::Template>(rep.level) : nullptr;
                for (const auto& line : capture.lines())
                    if (line.level == eng::log::Level::Error) rep.errors.push_back("error: " + line.text);
            }
            if (!t) {
                // The general line is added only when the loader logged no error of its own, so
                // one failed load is not counted twice.
                if (rep.errors.empty()) rep.errors.push_back("error: the template does not load");
            } else {
                CheckTemplate(*engine, *t, rep.errors);
            }
            out.push_back(std::move(rep));
        }
    }
    engine.reset();
    User::instance = nullptr;
    return out;
}

// Checks first and plays afterwards. CheckLevels has ended its engine by the time it returns, so
// none of its own is left when PlayLevels starts.
int RunLevelsCheck(const std::string& packsFile, const std::filesystem::path& defaultPacks,
                   const std::filesystem::path& assetsRoot, std::ostream& out, const PlayCheckOptions* play) {
    const std::filesystem::path file = packsFile.empty() ? defaultPacks : std::filesystem::path(packsFile);
    int errors = 0, warnings = 0;
    std::vector<std::string> levels;
    for (const LevelCheckReport& r : CheckLevels(file, assetsRoot)) {
        // Keeps the two entries that are not levels out of the count and out of the play check.
        // Levels with errors stay in, and so are played as well.
        if (r.level != "packs" && r.level != "settings") levels.push_back(r.level);
        for (const auto& e : r.errors) {
            out << r.level << ": " << e << '\n';
            ++errors;
        }
        for (const auto& w : r.warnings) {
            out << r.level << ": " << w << '\n';
            ++warnings;
        }
    }
    std::string played;
    if (play) {
        int plays = 0, won = 0;
        for (const LevelPlayResult& r : PlayLevels(levels, *play)) {
            plays += r.seeds;
            won += r.won;
            for (const auto& w : r.warnings) {
                out << r.level << ": " << w << '\n';
                ++warnings;
            }
            // A single win under some seed is enough; the lost seeds then show only as the
            // warnings printed above.
            if (r.won > 0) continue;
            // Joins the reasons with their counts: two reasons A and B, lost 3 times and 2 times,
            // give "A: 3; B: 2".
            std::string why;
            for (const auto& [reason, count] : r.lostIn)
                why += (why.empty() ? "" : "; ") + fmt::format("{}: {}", reason, count);
            out << r.level << ": error: the bot won under none of " << r.seeds << " seeds (" << why << ")\n";
            ++errors;
        }
        played = fmt::format(", {} plays won of {}", won, plays);
    }
    // The counts include the play check's errors and warnings, and `played` is empty without it.
    // One error and no warnings reads "1 error, 0 warnings".
    out << "levels check: " << levels.size() << " levels, " << errors
        << (errors == 1 ? " error, " : " errors, ") << warnings << (warnings == 1 ? " warning" : " warnings")
        << played << " (" << file.string() << ")\n";
    return errors == 0 ? 0 : 1;
}

}  // namespace app
