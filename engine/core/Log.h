#pragma once
// The debug log: info, warning and error lines through spdlog.
//
// Content and runtime problems are reported here with one line that says what was wrong and what happens
// instead. Tests can capture the lines (LogCapture) to check an error was reported, and to keep expected
// errors out of the test output.
#include <spdlog/spdlog.h>

#include <string>
#include <vector>

namespace eng::log {

enum class Level { Info, Warning, Error };

struct Line {
    Level level;
    std::string text;
};

void Write(Level level, const std::string& text);

template <class... A>
void Info(spdlog::format_string_t<A...> f, A&&... a) {
    Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warning(spdlog::format_string_t<A...> f, A&&... a) {
    Write(Level::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(spdlog::format_string_t<A...> f, A&&... a) {
    Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

// Sets the lowest level that reaches the console ("info", "warning", "error", "off").
void SetConsoleLevel(const std::string& level);

// While alive, collects every line written; with `silence` they do not reach the console. Nests.
class Capture {
public:
    explicit Capture(bool silence = true);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    // Whether a line of this level contains `needle`.
    bool Contains(Level level, const std::string& needle) const;
    size_t Count(Level level) const;

private:
    friend void Write(Level, const std::string&);
    std::vector<Line> lines_;
    bool silence_;
    Capture* previous_;
};

}  // namespace eng::log
