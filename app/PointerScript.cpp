/*
 * Turns text with one JSON object per line into presses, moves and releases scheduled by frame on
 * a ScriptedPointer. The path overload reads the whole file into a string and passes it to the
 * stream overload, which does the parsing. That loop checks a line completely before it touches
 * the pointer, so a rejected line schedules nothing, adds one error and leaves the following lines
 * to play.
 */
#include "app/PointerScript.h"

#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "engine/assets/DataFile.h"
#include "engine/input/ScriptedPointer.h"

namespace app {

namespace {

bool ReadPosition(const nlohmann::json& j, eng::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    const double x = j[0].get<double>(), y = j[1].get<double>();
    // Negating the whole test makes NaN fail too. The limit is checked on the doubles, before the
    // narrowing to float, and `out` is written only once both numbers pass.
    if (!(std::fabs(x) <= kMaxScriptCoordinate && std::fabs(y) <= kMaxScriptCoordinate)) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// Reads one line of at most kMaxScriptLineBytes into `text`. False at the end of the input. A longer line
// is consumed to its end and reported through `tooLong`, with `text` left empty.
bool ReadLine(std::istream& in, std::string& text, bool& tooLong) {
    text.clear();
    tooLong = false;
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    bool any = false;
    // `c` stays an int so that a 0xFF byte is not mistaken for the end marker.
    for (int c = buf->sbumpc(); c != std::char_traits<char>::eof(); c = buf->sbumpc()) {
        any = true;
        if (c == '\n') return true;
        if (tooLong) continue;
        if (text.size() == kMaxScriptLineBytes) {
            tooLong = true;
            text.clear();
            text.shrink_to_fit();
            continue;
        }
        text.push_back(static_cast<char>(c));
    }
    // A last line without a newline still counts; text that ends in a newline gives no extra empty
    // line.
    return any;
}

}  // namespace

PointerScriptResult LoadPointerScript(std::istream& in, eng::ScriptedPointer& pointer, double frameStep) {
    PointerScriptResult r;
    std::string text;
    int lineNo = 0;
    for (bool tooLong = false; ReadLine(in, text, tooLong);) {
        ++lineNo;
        auto fail = [&](const std::string& why) {
            r.errors.push_back("line " + std::to_string(lineNo) + ": " + why + "; the line is skipped");
        };
        if (tooLong) {
            fail("longer than " + eng::DescribeSize(kMaxScriptLineBytes));
            continue;
        }
        // The '\r' lets blank lines of a CRLF file count as blank.
        const auto first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text.compare(first, 2, "//") == 0) continue;
        nlohmann::json j;
        std::string why;
        if (!eng::ParseJson(text, j, why, /*allowComments=*/false)) {
            fail(why);
            continue;
        }
        if (!j.is_object()) {
            fail("not a JSON object");
            continue;
        }
        uint64_t frame = 0;
        if (auto f = j.find("frame"); f != j.end()) {
            // The parser stores negative integers as signed, so they are refused here before
            // get<uint64_t> could wrap -1 to a huge frame. A value such as 5.0 is a float and is
            // refused as well.
            const bool whole = f->is_number_unsigned() || (f->is_number_integer() && f->get<int64_t>() >= 1);
            if (!whole || f->get<uint64_t>() < 1 ||
                f->get<uint64_t>() > static_cast<uint64_t>(kMaxRunFrames)) {
                fail("\"frame\" must be a whole number from 1 to " + std::to_string(kMaxRunFrames));
                continue;
            }
            frame = f->get<uint64_t>();
        } else if (auto t = j.find("time"); t != j.end()) {
            // Frames past the longest run would never play; so large a time is a mistake, not a plan.
            const double seconds = t->is_number() ? t->get<double>() : -1.0;
            // Time 0 is frame 1, so the last frame starts kMaxRunFrames - 1 steps later.
            const double maxSeconds = static_cast<double>(kMaxRunFrames - 1) * frameStep;
            // The frameStep test also guards the division below against a zero step.
            if (!(seconds >= 0.0 && seconds <= maxSeconds) || frameStep <= 0.0) {
                fail("\"time\" must be a number of seconds from 0 to " +
                     std::to_string(static_cast<int64_t>(maxSeconds)));
                continue;
            }
            // The small subtraction keeps a quotient that rounding left just above a whole number
            // from moving one frame on. With a step of 0.1, time 0.2 gives 1 + 2 = frame 3 and
            // time 0.25 gives 1 + 3 = frame 4.
            frame = 1 + static_cast<uint64_t>(std::ceil(seconds / frameStep - 1e-9));
        } else {
            fail("a line needs \"frame\" or \"time\"");
            continue;
        }
        auto a = j.find("action");
        if (a == j.end() || !a->is_string()) {
            fail("\"action\" must be the text \"press\", \"move\" or \"release\"");
            continue;
        }
        const std::string action = a->get<std::string>();
        eng::Vec2 pos{};
        const bool hasPos = j.contains("position");
        // Checked for a release too: a malformed position rejects the line instead of being
        // ignored.
        if (hasPos && !ReadPosition(j["position"], pos)) {
            fail("\"position\" must be [x, y] in screen pixels (each within " +
                 std::to_string(static_cast<int>(kMaxScriptCoordinate)) + ")");
            continue;
        }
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
    std::string text, why;
    if (!eng::ReadDataFile(file, text, why)) {
        PointerScriptResult r;
        r.errors.push_back("cannot read " + file.string() + ": " + why);
        return r;
    }
    std::istringstream in(std::move(text));
    return LoadPointerScript(in, pointer, frameStep);
}

}  // namespace app
