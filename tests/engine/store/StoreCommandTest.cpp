// `slowshot store dump` and `slowshot store get`, run in-process on a scratch store.
#include "app/StoreCommand.h"

#include "StoreTestSupport.h"
#include "engine/store/Store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>

namespace {
namespace fs = std::filesystem;
using store_test::TempFolder;

// Runs the dump and get commands against files in a temporary folder and judges them by exit code,
// stdout and stderr. A test puts a store or some other file in place, closes it, hands the command
// to RunCommand and checks the returned Output. Code 0 means success, 1 an absent key and 2 a file
// that cannot be read as a store. The tests for unreadable and missing stores also check that the
// folder has not changed.
struct Output {
    int code;
    std::string out;
    std::string err;
};

// Captures both streams around f and returns them with its exit code. GoogleTest allows one
// capture per stream at a time, so calls must not be nested.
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
    // Destroyed on return, so the store is closed before a command opens the file.
    eng::Store store(file);
    store.SetInt("area", 3);
    store.SetFloat("scale", 2.0f);
    // 0.1f widened to double is 0.10000000149011612, so a dump that merely widened it would not
    // match the 0.1 the tests expect.
    store.SetFloat("volume", 0.1f);
    store.SetString("name", "Zoë \"the\" swift");
    // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
    // returns a value.
    EXPECT_TRUE(store.Commit());
    return file;
}

TEST(StoreCommand, DumpPrintsEveryKeyWithItsTypeAndValue) {
    TempFolder dir;
    const fs::path file = MakeStore(dir);
    const Output r = RunCommand([&] { return app::RunStoreDump(file); });
    EXPECT_EQ(r.code, 0);
    // Comparing parsed JSON ignores layout and key order, but it also treats 2 and 2.0 as equal;
    // the text searches below cover that difference.
    EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(R"({
        "area": {"type": "int", "value": 3},
        "name": {"type": "string", "value": "Zoë \"the\" swift"},
        "scale": {"type": "float", "value": 2.0},
        "volume": {"type": "float", "value": 0.1}
    })"));
    // A whole float still reads as a float, and floats print at their shortest.
    EXPECT_NE(r.out.find("\"value\": 2.0\n"), std::string::npos) << r.out;
    // The newline in the pattern pins the end of the number: 0.10000000149011612 would not match.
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
    // The whole output is compared, so a string has to come out raw, without JSON quotes or
    // backslashes.
    EXPECT_EQ(r.out, std::string(GetParam().printed) + "\n");
}

// The keys double as test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Keys, StoreCommandGet,
                         testing::Values(GetCase{"area", "3"}, GetCase{"scale", "2.0"},
                                         GetCase{"volume", "0.1"}, GetCase{"name", "Zoë \"the\" swift"}),
                         [](const auto& p) { return std::string(p.param.key); });

TEST(StoreCommand, GetOfAnAbsentKeyFailsWithAMessage) {
    TempFolder dir;
    const fs::path file = MakeStore(dir);
    const Output r = RunCommand([&] { return app::RunStoreGet(file, "missing"); });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no key 'missing'"), std::string::npos) << r.err;
}

// The tools only read: a store they cannot read is reported, exit code 2, and left exactly as it was, however
// often they are run (a damaged file is not moved aside, someone else's database is not converted).
struct UnreadableCase {
    const char* name;
    // Creates the file at the given path and must have closed it on return, as the test reads its
    // bytes next.
    std::function<void(const fs::path&)> make;
    const char* says;
};

class StoreCommandUnreadable : public testing::TestWithParam<UnreadableCase> {};

TEST_P(StoreCommandUnreadable, IsReportedWithExitCodeTwoAndLeftUntouched) {
    TempFolder dir;
    const fs::path file = dir / "store.db";
    GetParam().make(file);
    // Taken after make, so any file a command adds, removes or renames shows up as a difference.
    const auto names = dir.Names();
    const std::string bytes = store_test::ReadBytes(file);
    // The second run sees what the first left behind: had the file been moved away, the dump would
    // find no store and exit with 0.
    for (int run = 0; run < 2; ++run) {
        const Output dump = RunCommand([&] { return app::RunStoreDump(file); });
        EXPECT_EQ(dump.code, 2);
        EXPECT_EQ(dump.out, "");
        EXPECT_NE(dump.err.find(GetParam().says), std::string::npos) << dump.err;
        EXPECT_NE(dump.err.find("left as it is"), std::string::npos) << dump.err;
        // The exit code must be 2 and not the 1 of an absent key, since an unreadable store cannot
        // tell whether the key exists.
        const Output get = RunCommand([&] { return app::RunStoreGet(file, "Stage"); });
        EXPECT_EQ(get.code, 2);
        EXPECT_NE(get.err.find(GetParam().says), std::string::npos) << get.err;
    }
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(store_test::ReadBytes(file), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoreCommandUnreadable,
    testing::Values(
        UnreadableCase{"Damaged",
                       [](const fs::path& f) { store_test::WriteBytes(f, std::string(4096, 'x')); },
                       "is damaged"},
        UnreadableCase{"SomeoneElsesDatabase",
                       [](const fs::path& f) {
                           // SQLite takes an empty file as a new database, so the table below
                           // turns it into a valid one that is not a store.
                           store_test::WriteBytes(f, "");
                           store_test::RawDb raw(f);
                           EXPECT_EQ(raw.Exec("CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('x')"),
                                     SQLITE_OK);
                       },
                       "is not a settings store of the game"}),
    [](const auto& p) { return std::string(p.param.name); });

// The dump is written entry by entry (a JSON object built key by key grows quadratically); its text is still
// exactly that of a two-space indented JSON dump, escapes and invalid UTF-8 included.
TEST(StoreCommand, DumpIsTheTextOfAnIndentedJsonDump) {
    TempFolder dir;
    const fs::path file = dir / "store.db";
    {
        eng::Store store(file);
        store.SetInt("a", -7);
        store.SetFloat("b \"quoted\"\n", 1e30f);
        // JSON has no infinity; nlohmann writes it as null, and the dump must do the same.
        store.SetFloat("c", std::numeric_limits<float>::infinity());
        // Byte ff cannot occur in UTF-8, and c3 needs a continuation byte but is followed by a
        // space, so the key and the value both need a replacement character.
        store.SetString("d\xff", "bad \xc3 utf-8 \t tab");
        store.SetString("e", "");
        ASSERT_TRUE(store.Commit());
    }
    const Output r = RunCommand([&] { return app::RunStoreDump(file); });
    ASSERT_EQ(r.code, 0);
    // ordered_json keeps insertion order, so the keys must be added below in the order the dump
    // prints them.
    nlohmann::ordered_json expected = nlohmann::ordered_json::object();
    expected["a"] = {{"type", "int"}, {"value", -7}};
    expected["b \"quoted\"\n"] = {{"type", "float"}, {"value", 1e30}};
    expected["c"] = {{"type", "float"}, {"value", std::numeric_limits<double>::infinity()}};
    expected["d\xff"] = {{"type", "string"}, {"value", "bad \xc3 utf-8 \t tab"}};
    expected["e"] = {{"type", "string"}, {"value", ""}};
    // The false leaves non-ASCII text unescaped, and replace is needed because the default handler
    // throws on invalid UTF-8.
    EXPECT_EQ(r.out, expected.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

TEST(StoreCommand, AMissingStoreIsEmptyAndIsNotCreated) {
    TempFolder dir;
    // The parent folder is missing too, so the last check catches a command that creates only the
    // folder.
    const fs::path file = dir / "nowhere" / "store.db";
    const Output dump = RunCommand([&] { return app::RunStoreDump(file); });
    EXPECT_EQ(dump.code, 0);
    EXPECT_EQ(nlohmann::json::parse(dump.out), nlohmann::json::object());
    EXPECT_EQ(RunCommand([&] { return app::RunStoreGet(file, "area"); }).code, 1);
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

}  // namespace
