/*
 * Measures whether levels can be won by running each one under several seeds in child processes.
 * PlayLevels lists every pair of level and seed as a Play, keeps a limited number of children
 * running through Spawn, and records their exit codes. Once the children are done, WhyLost reads
 * each play's event log to decide win or loss, and the results are added up per level. The logs
 * lie in a scratch folder, which therefore is removed last.
 */
#include "app/LevelsPlayCheck.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace app {

namespace {

// One run of one level under one seed. `level` is an index into the keys and the results; pid
// stays -1 if the start failed, exitCode until the child has been waited for.
struct Play {
    size_t level = 0;
    int seed = 0;
    std::filesystem::path dir;
    pid_t pid = -1;
    int exitCode = -1;
};

pid_t Spawn(const PlayCheckOptions& o, const std::string& key, Play& p) {
    std::vector<std::string> args = {o.executable.string(),
                                     "--headless",
                                     "--autoplay",
                                     "--levels",
                                     "1",
                                     "--level",
                                     key,
                                     "--seed",
                                     std::to_string(p.seed),
                                     "--store",
                                     (p.dir / "store.db").string(),
                                     "--events",
                                     (p.dir / "events.jsonl").string(),
                                     "--log-level",
                                     "off"};
    if (!o.assetsRoot.empty()) {
        args.emplace_back("--assets");
        args.push_back(o.assetsRoot.string());
    }
    // These pointers refer to the strings in `args`, which must not change from here on: adding an
    // argument later could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns its error code directly, with 0 for success. Every failure becomes pid
    // -1, the value PlayLevels tests for.
    if (posix_spawn(&pid, o.executable.c_str(), &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// What ended a play that was not won: the area started and not completed when the level failed, or why
// the play stopped otherwise.
std::string WhyLost(const Play& p, bool& won) {
    std::ifstream in(p.dir / "events.jsonl");
    std::vector<std::string> open;  // areas started and not completed, in order
    bool failed = false;
    won = false;
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions turns a broken line, such as one cut short by a crash, into a
        // value that is not an object, and it is skipped.
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        const std::string event = e.value("event", "");
        const std::string area = e.value("area", "");
        // Started areas are added and completed ones taken out. If A starts and completes, then B
        // starts and the level fails, only B is left and gets the blame.
        if (event == "onAreaStarted") open.push_back(area);
        if (event == "onAreaСompleted") open.erase(std::remove(open.begin(), open.end(), area), open.end());
        if (event == "onGameFinished") won = true;
        if (event == "onGameFailed") {
            failed = true;
            break;
        }
    }
    // A win also needs a clean exit, so a play that crashes after finishing the level counts as
    // lost.
    if (won && p.exitCode == 0) return "";
    won = false;
    if (failed)
        return open.empty() ? "the bot lost before any area" : "the bot lost in area \"" + open.back() + "\"";
    if (p.exitCode == 3) return "the play did not end within five simulated minutes";
    return fmt::format("the play stopped with exit code {}", p.exitCode);
}

}  // namespace

std::vector<LevelPlayResult> PlayLevels(const std::vector<std::string>& levelKeys,
                                        const PlayCheckOptions& o) {
    std::vector<LevelPlayResult> results(levelKeys.size());
    std::vector<Play> plays;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / fmt::format("slowshot-play-check-{}", getpid());
    for (size_t l = 0; l < levelKeys.size(); ++l) {
        results[l].level = levelKeys[l];
        results[l].seeds = std::max(1, o.seeds);
        for (int s = 1; s <= results[l].seeds; ++s) {
            Play p;
            p.level = l;
            p.seed = s;
            // Folders are named by index and seed, such as "0-3", because level keys may contain
            // slashes.
            p.dir = scratch / fmt::format("{}-{}", l, s);
            plays.push_back(p);
        }
    }
    // hardware_concurrency may return 0, and half of 1 rounds down to 0; the minimum of 1 keeps
    // the loop below moving.
    const size_t parallel = o.parallel > 0 ? static_cast<size_t>(o.parallel)
                                           : std::max<size_t>(1, std::thread::hardware_concurrency() / 2);
    size_t next = 0, running = 0;
    while (next < plays.size() || running > 0) {
        while (running < parallel && next < plays.size()) {
            // The reference stays valid because `plays` is complete and no longer grows.
            Play& p = plays[next++];
            std::error_code ec;
            std::filesystem::create_directories(p.dir, ec);
            p.pid = Spawn(o, levelKeys[p.level], p);
            if (p.pid > 0) ++running;
        }
        // With nothing running, the inner loop has used up all plays, so this leaves the outer
        // loop instead of waiting for a child that does not exist.
        if (running == 0) continue;
        int status = 0;
        // Takes whichever child of this process ends first, so the caller should have no other
        // children it wants to wait for itself.
        const pid_t done = waitpid(-1, &status, 0);
        if (done <= 0) break;
        for (Play& p : plays)
            if (p.pid == done) {
                // A child killed by a signal gets 128 plus the signal number, as in a shell: a
                // segmentation fault (11) gives 139.
                p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                --running;
            }
    }
    // Evaluated in list order, so warnings come out by seed whatever order the children ended in.
    for (const Play& p : plays) {
        LevelPlayResult& r = results[p.level];
        bool won = false;
        const std::string why = p.pid > 0 ? WhyLost(p, won) : "the play could not be started";
        if (won) {
            ++r.won;
            continue;
        }
        ++r.lostIn[why];
        r.warnings.push_back(fmt::format("warning: seed {}: {}", p.seed, why));
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return results;
}

}  // namespace app
