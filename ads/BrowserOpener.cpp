/*
 * Checks a web address and hands it to a replaceable runner that starts the desktop's opener. Open
 * refuses bad addresses first, then stops in headless runs, and only then calls the runner, so a
 * swapped runner sees checked addresses only.
 */
#include "ads/BrowserOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "engine/core/Log.h"

extern char** environ;

namespace Core::Advertisement {

BrowserOpener::BrowserOpener() : runner_(&BrowserOpener::SpawnDetached) {}

std::vector<std::string> BrowserOpener::BuildArgv(const std::string& url) {
    return {"xdg-open", url};
}

bool BrowserOpener::IsOpenableUrl(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!scheme) return false;
    // Unsigned, so that bytes of 0x80 and above in UTF-8 text do not turn negative and count as
    // control characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return url.size() > url.find("://") + 3;  // something after the scheme
}

bool BrowserOpener::Open(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        eng::log::Warning("Browser: \"{}\" is not an http(s) address; nothing is opened", url);
        return false;
    }
    if (headless) {
        eng::log::Info("Browser: headless run, not opening {}", url);
        return false;
    }
    if (!runner_ || !runner_(BuildArgv(url))) {
        eng::log::Warning("Browser: could not start xdg-open for {}; nothing is opened", url);
        return false;
    }
    return true;
}

bool BrowserOpener::SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // Reap the openers started earlier (only ours) so they do not linger as zombies.
    static std::vector<pid_t> started;
    // waitpid gives 0 while a child still runs; its pid once reaped, or -1 on an error, drops the
    // entry.
    std::erase_if(started, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    started.push_back(pid);
    return true;
}

}  // namespace Core::Advertisement
