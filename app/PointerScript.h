#pragma once
// Pointer scripts: a recorded or hand-written sequence of presses, moves and releases replayed through the
// scripted pointer (engine/input/ScriptedPointer.h), one JSON object per line:
//   {"frame": 120, "action": "press", "position": [640, 360]}
//   {"time": 2.5, "action": "move", "position": [700, 360]}
//   {"frame": 200, "action": "release"}            (where the pointer is; a "position" releases there)
// "frame" counts from 1 (the first frame of the run); "time" is seconds of the run's real clock, turned into
// the first frame at or after it (frame = 1 + ceil(time / frameStep)). Positions are bottom-left screen
// pixels. Blank lines and lines starting with "//" are skipped. A bad line (not JSON, a value of the wrong
// type, a frame or time past the longest run, a position beyond kMaxScriptCoordinate, a line longer than
// kMaxScriptLineBytes) is reported with its number and skipped; the rest of the script still plays. A
// script file is read whole, up to the 64 MiB every data file may hold. Main thread only.
#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace eng {
class ScriptedPointer;
}

namespace app {

// The longest line a script may have (a line is one small JSON object).
inline constexpr size_t kMaxScriptLineBytes = 64 * 1024;
// How far from the origin a scripted position may lie, in pixels.
inline constexpr double kMaxScriptCoordinate = 1.0e6;

struct PointerScriptResult {
    int actions = 0;                  // actions scheduled
    std::vector<std::string> errors;  // "line N: what was wrong"
};

PointerScriptResult LoadPointerScript(std::istream& in, eng::ScriptedPointer& pointer, double frameStep);
// The same from a file; a file that cannot be opened is one error.
PointerScriptResult LoadPointerScript(const std::filesystem::path& file, eng::ScriptedPointer& pointer,
                                      double frameStep);

}  // namespace app
