#pragma once
// Opens a web address in the desktop browser through `xdg-open`, started directly (posix_spawnp) with the
// address as one argv entry: no shell ever sees it, so quotes, semicolons or "$(...)" in an address stay
// characters of the address. Only http and https addresses are opened; anything else (including a value
// beginning with "-", which xdg-open would read as an option) is refused with one log line. Headless, the
// address is logged instead of opened.
//
// Open answers at once whether the opener could be started; the opener itself is not waited for. It may
// still fail afterwards (xdg-open finds no browser and ends with an error status): LastLaunch() polls the
// last opener without waiting and tells the caller, so a screen can say the page did not open. Openers
// that ended are reaped at each poll and each open, so none lingers as a zombie. Tests swap the runner and
// the waiter to see the argv and to play an opener's end. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Core::Advertisement {

class BrowserOpener {
public:
    // What Open did with an address.
    enum class Outcome {
        Opened,        // the opener was started (LastLaunch says how it ends)
        NotAnAddress,  // not an http(s) address: nothing was started
        Headless,      // a headless run: logged, not opened
        NotStarted,    // the opener could not be started (xdg-open missing)
    };
    // What became of the last opener started: none yet, still running, ended well, ended with an error.
    enum class Launch { None, Running, Succeeded, Failed };

    // Starts argv[0] with argv without waiting; the started process's id, or nullopt when it could not start.
    using Runner = std::function<std::optional<int>(const std::vector<std::string>& argv)>;
    // Whether a started process has ended, without waiting: nullopt while it runs, else its exit status
    // (non-zero when it failed or was killed).
    using Waiter = std::function<std::optional<int>(int pid)>;

    BrowserOpener();

    // The argv that opens `url`: {"xdg-open", url}.
    static std::vector<std::string> BuildArgv(const std::string& url);
    // Whether `url` is an address the opener will hand on (http:// or https://, no control characters).
    static bool IsOpenableUrl(const std::string& url);

    Outcome Open(const std::string& url);
    // Polls the last opener started (one warning when it is seen to have failed).
    Launch LastLaunch();

    bool headless = false;
    void SetRunner(Runner runner) { runner_ = std::move(runner); }
    void SetWaiter(Waiter waiter) { waiter_ = std::move(waiter); }
    // The default runner: posix_spawnp without a shell.
    static std::optional<int> SpawnDetached(const std::vector<std::string>& argv);
    // The default waiter: waitpid without blocking.
    static std::optional<int> PollExit(int pid);

private:
    void Reap();

    Runner runner_;
    Waiter waiter_;
    std::vector<int> running_;  // openers started and not yet seen to end
    int lastPid_ = -1;
    std::string lastUrl_;
    Launch last_ = Launch::None;
};

}  // namespace Core::Advertisement
