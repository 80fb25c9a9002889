// `slowshot store dump` and `slowshot store get`, run in-process on a scratch store.
#include "app/StoreCommand.h"

#include "StoreTestSupport.h"
#include "engine/store/Store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
namespace fs = std::filesystem;
using store_test::TempFolder;

// What one command leaves behind: its exit code and the text of both output streams.
struct Output {
    int code;
    std::string out;
    std::string err;
};

// Runs a command in this process with both streams captured. Each capture is ended by reading it,
// so both are read even when a test looks at only one.
template <class F>
Output RunCommand(F&& f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = f();
    std::string out = testing::internal::GetCapturedStdout();
    return {code, std::move(out), testing::internal::GetCapturedStderr()};
}

// A store with one key of each kind, committed.
fs::path MakeStore(const TempFolder& dir) {
    const fs::path file = dir / "store.db";
    // The store is local, so it is closed again before a command opens the same file.
    eng::Store store(file);
    store.SetInt("area", 3);
    store.SetFloat("scale", 2.0f);
    store.SetFloat("volume", 0.1f);
    // The quotes and the non-ASCII letter show that a dump escapes text for JSON while a plain get
    // prints it as it is.
    store.SetString("name", "Zoë \"the\" swift");
    EXPECT_TRUE(store.Commit());
    return file;
}

TEST(StoreCommand, DumpPrintsEveryKeyWithItsTypeAndValue) {
    TempFolder dir;
    const fs::path file = MakeStore(dir);
    const Output r = RunCommand([&] { return app::RunStoreDump(file); });
    EXPECT_EQ(r.code, 0);
    // Comparing parsed JSON leaves key order and spacing open. It also treats 2 and 2.0 as equal,
    // which is why the text itself is searched afterwards.
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(R"({
        "area": {"type": "int", "value": 3},
        "name": {"type": "string", "value": "Zoë \"the\" swift"},
        "scale": {"type": "float", "value": 2.0},
        "volume": {"type": "float", "value": 0.1}
    })"));
    // A whole float still reads as a float, and floats print at their shortest.
    EXPECT_NE(r.out.find("\"value\": 2.0\n"), std::string::npos) << r.out;
    // Widened to double, 0.1f would print as 0.10000000149011612; the line break right after the
    // value excludes such extra digits.
    EXPECT_NE(r.out.find("\"value\": 0.1\n"), std::string::npos) << r.out;
}

struct GetCase {
    const char* key;
    const char* printed;
};

class StoreCommandGet : public testing::TestWithParam<GetCase> {};

TEST_P(StoreCommandGet, PrintsThePlainValue) {
    TempFolder dir;
    const fs::path file = MakeStore(dir);
    const Output r = RunCommand([&] { return app::RunStoreGet(file, GetParam().key); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::string(GetParam().printed) + "\n");
}

// Each key doubles as the test's name, so it must consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, StoreCommandGet,
                         testing::Values(GetCase{"area", "3"}, GetCase{"scale", "2.0"},
                                         GetCase{"volume", "0.1"}, GetCase{"name", "Zoë \"the\" swift"}),
                         [](const auto& p) { return std::string(p.param.key); });

TEST(StoreCommand, GetOfAnAbsentKeyFailsWithAMessage) {
    TempFolder dir;
    const fs::path file = MakeStore(dir);
    const Output r = RunCommand([&] { return app::RunStoreGet(file, "missing"); });
    EXPECT_EQ(r.code, 1);
    // The message goes to the error stream only, so a script reading the output gets nothing
    // instead of a false value.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no key 'missing'"), std::string::npos) << r.err;
}

TEST(StoreCommand, AMissingStoreIsEmptyAndIsNotCreated) {
    TempFolder dir;
    const fs::path file = dir / "nowhere" / "store.db";
    // With no file there, a dump succeeds and prints an empty object, whereas a get fails as for
    // any absent key.
    const Output dump = RunCommand([&] { return app::RunStoreDump(file); });
    EXPECT_EQ(dump.code, 0);
    EXPECT_EQ(nlohmann::json::parse(dump.out), nlohmann::json::object());
    EXPECT_EQ(RunCommand([&] { return app::RunStoreGet(file, "area"); }).code, 1);
    // Even the parent folder must not appear: reading leaves the disk as it was.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

}  // namespace
