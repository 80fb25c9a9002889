/*
 * Reads a script line by line, checks each line completely and then schedules a single action on
 * the pointer at a frame number. The checks run before the pointer is touched, so a rejected line
 * leaves no partial action behind. Nothing is replayed here; the pointer holds the schedule.
 */
#include "app/PointerScript.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/input/ScriptedPointer.h"

namespace app {

namespace {

// Writes `out` only when both elements are numbers, so a failed read leaves the caller's value as
// it was.
bool ReadPosition(const nlohmann::json& j, eng::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

}  // namespace

PointerScriptResult LoadPointerScript(std::istream& in, eng::ScriptedPointer& pointer, double frameStep) {
    PointerScriptResult r;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        const auto first = text.find_first_not_of(" \t\r");
        // The '\r' in the skipped set makes an empty line of a file with Windows line ends count
        // as blank.
        if (first == std::string::npos || text.compare(first, 2, "//") == 0) continue;
        auto fail = [&](const std::string& why) {
            r.errors.push_back("line " + std::to_string(lineNo) + ": " + why + "; the line is skipped");
        };
        // With exceptions turned off, a syntax error yields a discarded value, which is tested
        // next.
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            fail("not a JSON object");
            continue;
        }
        uint64_t frame = 0;
        // "frame" wins when a line has both keys. A value written as 120.0 is rejected, because
        // JSON parses it as a float.
        if (auto f = j.find("frame"); f != j.end()) {
            if (!f->is_number_integer() || f->get<int64_t>() < 1) {
                fail("\"frame\" must be a whole number from 1");
                continue;
            }
            frame = f->get<uint64_t>();
        } else if (auto t = j.find("time"); t != j.end()) {
            if (!t->is_number() || t->get<double>() < 0.0 || frameStep <= 0.0) {
                fail("\"time\" must be a number of seconds from 0");
                continue;
            }
            // With a step of 0.02, time 0.05 gives 2.5, rounded up to 3, so frame 4; time 0 gives
            // frame 1. The small subtraction keeps a quotient such as 3.0000000001 from being
            // pushed one frame late.
            frame = 1 + static_cast<uint64_t>(std::ceil(t->get<double>() / frameStep - 1e-9));
        } else {
            fail("a line needs \"frame\" or \"time\"");
            continue;
        }
        const std::string action = j.value("action", std::string());
        eng::Vec2 pos{};
        const bool hasPos = j.contains("position");
        if (hasPos && !ReadPosition(j["position"], pos)) {
            fail("\"position\" must be [x, y] in screen pixels");
            continue;
        }
        // A release is left out of this check because it may omit the position.
        if ((action == "press" || action == "move") && !hasPos) {
            fail("\"" + action + "\" needs a \"position\"");
            continue;
        }
        if (action == "press")
            pointer.At(frame).Press(pos);
        else if (action == "move")
            pointer.At(frame).MoveTo(pos);
        else if (action == "release" && hasPos)
            pointer.At(frame).Release(pos);
        else if (action == "release")
            pointer.At(frame).Release();
        else {
            fail("unknown \"action\" (press, move or release)");
            continue;
        }
        ++r.actions;
    }
    return r;
}

PointerScriptResult LoadPointerScript(const std::filesystem::path& file, eng::ScriptedPointer& pointer,
                                      double frameStep) {
    std::ifstream in(file);
    if (!in) {
        PointerScriptResult r;
        r.errors.push_back("cannot open " + file.string());
        return r;
    }
    return LoadPointerScript(in, pointer, frameStep);
}

}  // namespace app
