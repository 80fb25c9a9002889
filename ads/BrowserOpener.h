#pragma once
// Opens a web address in the desktop browser through `xdg-open`, started directly (posix_spawnp) with the
// address as one argv entry: no shell ever sees it, so quotes, semicolons or "$(...)" in an address stay
// characters of the address. Only http and https addresses are opened; anything else (including a value
// beginning with "-", which xdg-open would read as an option) is refused with one log line. Headless, the
// address is logged instead of opened. The spawned process is not waited for (it is reaped by the kit on
// the next open). Tests swap the runner to see the argv. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace Core::Advertisement {

class BrowserOpener {
public:
    // Starts argv[0] with argv; true when it could be started.
    using Runner = std::function<bool(const std::vector<std::string>& argv)>;

    BrowserOpener();

    // The argv that opens `url`: {"xdg-open", url}.
    static std::vector<std::string> BuildArgv(const std::string& url);
    // Whether `url` is an address the opener will hand on (http:// or https://, no control characters).
    static bool IsOpenableUrl(const std::string& url);

    // True when the address went to the runner.
    bool Open(const std::string& url);

    bool headless = false;
    void SetRunner(Runner runner) { runner_ = std::move(runner); }
    // The default runner: posix_spawnp without a shell.
    static bool SpawnDetached(const std::vector<std::string>& argv);

private:
    Runner runner_;
};

}  // namespace Core::Advertisement
