/*
 * Checks an address, starts xdg-open for it and later finds out how that process ended. Open
 * records the process id, and Reap, run by both Open and LastLaunch, polls the recorded ids
 * through the waiter and drops those that ended. Nothing here waits for a process.
 */
#include "ads/BrowserOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>

#include "engine/core/Log.h"

extern char** environ;

namespace Core::Advertisement {

BrowserOpener::BrowserOpener() : runner_(&BrowserOpener::SpawnDetached), waiter_(&BrowserOpener::PollExit) {}

std::vector<std::string> BrowserOpener::BuildArgv(const std::string& url) {
    return {"xdg-open", url};
}

bool BrowserOpener::IsOpenableUrl(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!scheme) return false;
    // Read as unsigned char so that bytes from 0x80 up, as in UTF-8 text, are not negative and
    // pass the check.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return url.size() > url.find("://") + 3;  // something after the scheme
}

BrowserOpener::Outcome BrowserOpener::Open(const std::string& url) {
    // Comes before lastPid_ is replaced, so an earlier opener that has already ended is still
    // recorded and logged as the last one.
    Reap();
    if (!IsOpenableUrl(url)) {
        eng::log::Warning("Browser: \"{}\" is not an http(s) address; nothing is opened", url);
        return Outcome::NotAnAddress;
    }
    if (headless) {
        eng::log::Info("Browser: headless run, not opening {}", url);
        return Outcome::Headless;
    }
    const std::optional<int> pid = runner_ ? runner_(BuildArgv(url)) : std::nullopt;
    if (!pid) {
        eng::log::Warning("Browser: could not start xdg-open for {}; nothing is opened", url);
        return Outcome::NotStarted;
    }
    running_.push_back(*pid);
    lastPid_ = *pid;
    lastUrl_ = url;
    last_ = Launch::Running;
    return Outcome::Opened;
}

BrowserOpener::Launch BrowserOpener::LastLaunch() {
    Reap();
    return last_;
}

// Only the latest opener may change last_; older ones are just removed from the list. Without a
// waiter nothing is polled and last_ stays as it is.
void BrowserOpener::Reap() {
    if (!waiter_) return;
    std::erase_if(running_, [this](int pid) {
        const std::optional<int> status = waiter_(pid);
        if (!status) return false;
        if (pid == lastPid_ && last_ == Launch::Running) {
            last_ = *status == 0 ? Launch::Succeeded : Launch::Failed;
            if (last_ == Launch::Failed)
                eng::log::Warning("Browser: xdg-open ended with status {} for {}; no browser showed it",
                                  *status, lastUrl_);
        }
        return true;
    });
}

std::optional<int> BrowserOpener::SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings in `argv`, which outlive the call. The list must end with a
    // null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns an error number directly, so anything but 0 means that no process was
    // started.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return std::nullopt;
    return static_cast<int>(pid);
}

std::optional<int> BrowserOpener::PollExit(int pid) {
    int status = 0;
    const pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    if (r == 0) return std::nullopt;  // still running
    // Any other error counts as still running, so the id is polled again next time.
    if (r < 0)
        return errno == ECHILD ? std::optional<int>(0) : std::nullopt;  // reaped elsewhere: not ours to judge
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A process ended by a signal gets 128 plus its number, as shells report it: signal 9 gives
    // 137, never 0.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace Core::Advertisement
