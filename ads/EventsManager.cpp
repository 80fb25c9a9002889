/*
 * Prepares event parameters and writes them to the log as text; the send operations have empty
 * bodies and drop their arguments. DebugEventParametrs logs what FormatEventParametrs builds,
 * which in turn uses ValueText for each value. RemoveSpaceAndUppers stands apart: the formatting
 * does not call it, so a caller who wants normalised values must apply it first.
 */
#include "ads/EventsManager.h"

#include <cctype>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace Core {

// The event operations send nothing in this game (see the header).
void EventsManager::SendEvent_ads(SendEventType, SendEventADType, const std::string&, const std::string&) {}
void EventsManager::SendEvent_LevelStart(int, const std::string&, int, const std::string&, int, bool,
                                         const std::string&, const std::string&) {}
void EventsManager::SendEvent_LevelFinish(int, const std::string&, int, const std::string&, int, bool,
                                          const std::string&, const std::string&, int, int, int,
                                          const std::string&) {}
void EventsManager::SendEvent_unlockSkin(const std::string&, const std::string&, const std::string&,
                                         const std::string&) {}
void EventsManager::SendEvent_gift(const std::string&, const std::string&, int) {}
void EventsManager::SendEvent_unlockUpgrade(const std::string&, int, const std::string&) {}
void EventsManager::SendEvent_rateUs(const std::string&, int) {}
void EventsManager::SendEvent_paymentSucceed(const std::string&, const std::string&, float,
                                             const std::string&) {}

// Returns a normalised copy in the same order, with keys untouched: a value "Red Gun" becomes
// "red_gun", while numbers and flags pass through unchanged.
EventsManager::Parameters EventsManager::RemoveSpaceAndUppers(const Parameters& parameters) {
    Parameters out;
    out.reserve(parameters.size());
    for (const auto& [key, value] : parameters) {
        if (const auto* s = std::get_if<std::string>(&value)) {
            std::string v;
            v.reserve(s->size());
            // The character is unsigned because tolower is undefined for negative values other
            // than EOF. Only the space character is replaced; tabs and line breaks stay.
            for (unsigned char c : *s) v += c == ' ' ? '_' : static_cast<char>(std::tolower(c));
            out.emplace_back(key, std::move(v));
        } else {
            out.emplace_back(key, value);
        }
    }
    return out;
}

std::string EventsManager::ValueText(const Value& value) {
    struct Visitor {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(int i) const { return std::to_string(i); }
        // fmt prints the shortest text that reads back as the same float, so 0.5 gives "0.5" where
        // std::to_string would give "0.500000".
        std::string operator()(float f) const { return fmt::format("{}", f); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
    };
    return std::visit(Visitor{}, value);
}

// Each pair brings its own trailing separator, the last one included; an empty list leaves just
// "{}" after the equals sign.
std::string EventsManager::FormatEventParametrs(const std::string& eventName, const Parameters& parameters) {
    std::string text = "Event Sended: " + eventName + " = {";
    for (const auto& [key, value] : parameters)
        text += " [<color=yellow>" + key + ": " + ValueText(value) + "</color>] , ";
    text += "}";
    return text;
}

void EventsManager::DebugEventParametrs(const std::string& eventName, const Parameters& parameters) {
    // The text goes in as an argument, not as the format string, because it contains braces that
    // the formatter would try to parse.
    eng::log::Info("{}", FormatEventParametrs(eventName, parameters));
}

}  // namespace Core
