#pragma once
// Runs a data reader as if it read the file `file`, without logging, and gives back the lines it reported
// ("<file>: <json path>: <what was wrong>").
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/ParseContext.h"
#include "engine/assets/TypeRegistry.h"

namespace testing_support {

template <class Read>
std::vector<std::string> DataErrors(const std::string& file, const eng::TypeRegistry& types, Read&& read) {
    eng::ParseContext ctx(file, types, nullptr, /*logErrors=*/false);
    std::forward<Read>(read)(ctx);
    return ctx.errors();
}

}  // namespace testing_support
