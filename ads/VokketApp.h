#pragma once
// The kit's start-up, run once when the application starts: a VokketConfig with its defaults and the
// application key from the advertising settings, handed to the kit. Headless runs (a simulated clock) make
// the kit log browser openings instead of opening them and use the settings' headless card durations.
// Main thread only.
#include <memory>

namespace Core::Advertisement {

class ADSettings;

class VokketApp {
public:
    // With no settings (the asset is missing) the kit starts with default settings and an empty key, after
    // one log line.
    static void init(std::shared_ptr<const ADSettings> settings);
    static void init(std::shared_ptr<const ADSettings> settings, bool headless);
};

}  // namespace Core::Advertisement
