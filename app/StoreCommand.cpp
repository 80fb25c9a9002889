#include "app/StoreCommand.h"

#include "engine/store/Store.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

namespace app {
namespace {

constexpr int kUnreadableStore = 2;

// The shortest text that reads back as the same float, always with a decimal point or exponent so it never
// looks like an int ("2.0", not "2").
std::string FloatText(float f) {
    std::string text = fmt::format("{}", f);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // 'n': inf and nan
    return text;
}

// A JSON string; invalid UTF-8 in a saved string is shown as U+FFFD rather than aborting the tool.
std::string JsonString(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The value as JSON text. A float goes through its shortest text, so 0.1f prints as 0.1 rather than
// 0.10000000149011612.
std::string JsonValue(const eng::Store::Entry& e) {
    switch (e.type) {
        case eng::Store::ValueType::Int: return std::to_string(std::get<int>(e.value));
        case eng::Store::ValueType::Float:
            return nlohmann::json(std::strtod(FloatText(std::get<float>(e.value)).c_str(), nullptr)).dump();
        case eng::Store::ValueType::String: return JsonString(std::get<std::string>(e.value));
    }
    return "null";
}

const char* TypeName(eng::Store::ValueType type) {
    switch (type) {
        case eng::Store::ValueType::Int: return "int";
        case eng::Store::ValueType::Float: return "float";
        case eng::Store::ValueType::String: return "string";
    }
    return "";
}

// False, with one line on stderr, when the store could not be read; the file is left as it is.
bool Readable(const eng::Store& store, const char* tool) {
    if (store.fileState() == eng::Store::FileState::Ok) return true;
    const char* what = store.fileState() == eng::Store::FileState::Damaged ? "is damaged"
                       : store.fileState() == eng::Store::FileState::Foreign
                           ? "is not a settings store of the game"
                           : "cannot be read";
    std::cerr << "slowshot " << tool << ": " << store.path().string() << ' ' << what << " ("
              << store.fileProblem() << "); the file was left as it is\n";
    return false;
}

}  // namespace

int RunStoreDump(const std::filesystem::path& storePath) {
    const eng::Store store(storePath, eng::Store::Access::ReadOnly);
    if (!Readable(store, "store dump")) return kUnreadableStore;
    // Written entry by entry in the layout of a two-space indented JSON dump: the entries come sorted, so
    // there is no object to build and look keys up in.
    const auto entries = store.Entries();
    if (entries.empty()) {
        std::cout << "{}\n";
        return 0;
    }
    std::string out = "{\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        out += "  " + JsonString(e.key) + ": {\n    \"type\": \"" + TypeName(e.type) +
               "\",\n    \"value\": " + JsonValue(e) + "\n  }" + (i + 1 < entries.size() ? ",\n" : "\n");
    }
    out += "}\n";
    std::cout << out;
    return 0;
}

int RunStoreGet(const std::filesystem::path& storePath, const std::string& key) {
    const eng::Store store(storePath, eng::Store::Access::ReadOnly);
    if (!Readable(store, "store get")) return kUnreadableStore;
    if (!store.HasKey(key)) {
        std::cerr << "slowshot store get: no key '" << key << "' in " << storePath.string() << '\n';
        return 1;
    }
    for (const auto& e : store.Entries()) {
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
