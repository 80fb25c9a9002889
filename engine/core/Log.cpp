/*
 * Sends each log line to the active captures and then, unless one of them silences it, to a
 * coloured stderr logger. Captures form a stack linked through previous_, with g_capture as its
 * top.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

namespace eng::log {
namespace {
Capture* g_capture = nullptr;

spdlog::logger& Logger() {
    // Created on first use and then kept, so the name is registered with spdlog once.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("slowshot");
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        return l;
    }();
    return *logger;
}
}  // namespace

void Write(Level level, const std::string& text) {
    bool silenced = false;
    // Outer captures record the line too, and one silencing capture at any depth keeps it off the
    // console.
    for (Capture* c = g_capture; c; c = c->previous_) {
        c->lines_.push_back({level, text});
        silenced = silenced || c->silence_;
    }
    if (silenced) return;
    switch (level) {
        case Level::Info: Logger().info(text); break;
        case Level::Warning: Logger().warn(text); break;
        case Level::Error: Logger().error(text); break;
    }
}

void SetConsoleLevel(const std::string& level) {
    Logger().set_level(spdlog::level::from_str(level));
}

Capture::Capture(bool silence) : silence_(silence), previous_(g_capture) {
    g_capture = this;
}
// Restoring the previous top assumes captures are destroyed in reverse order of creation, as
// nested scopes do.
Capture::~Capture() {
    g_capture = previous_;
}

bool Capture::Contains(Level level, const std::string& needle) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(needle) != std::string::npos) return true;
    return false;
}

size_t Capture::Count(Level level) const {
    size_t n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
}

}  // namespace eng::log
