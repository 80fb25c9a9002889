#include "app/StoreCommand.h"

#include "engine/store/Store.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>
#include <optional>

namespace app {
namespace {

// The shortest text that reads back as the same float, always with a decimal point or exponent so it never
// looks like an int ("2.0", not "2").
std::string FloatText(float f) {
    std::string text = fmt::format("{}", f);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // 'n': inf and nan
    return text;
}

// The tools only read: a missing file stays missing instead of being created, and nothing is committed.
std::optional<eng::Store> OpenExisting(const std::filesystem::path& storePath) {
    std::error_code ec;
    if (!std::filesystem::exists(storePath, ec)) return std::nullopt;
    return std::optional<eng::Store>(std::in_place, storePath);
}

}  // namespace

int RunStoreDump(const std::filesystem::path& storePath) {
    auto out = nlohmann::ordered_json::object();
    if (auto store = OpenExisting(storePath)) {
        for (const auto& e : store->Entries()) {
            switch (e.type) {
                case eng::Store::ValueType::Int:
                    out[e.key] = {{"type", "int"}, {"value", std::get<int>(e.value)}};
                    break;
                case eng::Store::ValueType::Float:
                    // Through the float's shortest text, so 0.1f prints as 0.1 rather than
                    // 0.10000000149011612.
                    out[e.key] = {
                        {"type", "float"},
                        {"value", std::strtod(FloatText(std::get<float>(e.value)).c_str(), nullptr)}};
                    break;
                case eng::Store::ValueType::String:
                    out[e.key] = {{"type", "string"}, {"value", std::get<std::string>(e.value)}};
                    break;
            }
        }
    }
    // Invalid UTF-8 in a saved string is shown as U+FFFD rather than aborting the dump.
    std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return 0;
}

int RunStoreGet(const std::filesystem::path& storePath, const std::string& key) {
    auto store = OpenExisting(storePath);
    if (!store || !store->HasKey(key)) {
        std::cerr << "slowshot store get: no key '" << key << "' in " << storePath.string() << '\n';
        return 1;
    }
    for (const auto& e : store->Entries()) {
        if (e.key != key) continue;
        switch (e.type) {
            case eng::Store::ValueType::Int: std::cout << std::get<int>(e.value) << '\n'; break;
            case eng::Store::ValueType::Float:
                std::cout << FloatText(std::get<float>(e.value)) << '\n';
                break;
            case eng::Store::ValueType::String: std::cout << std::get<std::string>(e.value) << '\n'; break;
        }
    }
    return 0;
}

}  // namespace app
