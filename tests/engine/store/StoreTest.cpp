// The settings store: typed values, commit semantics, what is loaded, where the file lives.
#include "engine/store/Store.h"

#include "StoreTestSupport.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {
using eng::Store;
using eng::log::Capture;
using eng::log::Level;
using store_test::RawDb;
using store_test::TempFolder;

// Visits the variant and calls the setter of the type it holds. The branches are `if constexpr`
// because the lambda is compiled once per type, and a call such as SetString with an int would not
// compile.
void Set(Store& store, const std::string& key, const Store::Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) store.SetInt(key, v);
            if constexpr (std::is_same_v<T, float>) store.SetFloat(key, v);
            if constexpr (std::is_same_v<T, std::string>) store.SetString(key, v);
        },
        value);
}

// ---- Typed values survive a commit and a reopen, with their type ----------------------------------------

struct RoundTrip {
    // Becomes the last part of the gtest case name, so it must be unique in the table and use only
    // letters and digits.
    const char* name;
    // The type held here picks the setter in Set, the expected ValueType and the one getter that
    // should succeed.
    Store::Value value;
    const char* sqliteType;  // typeof(value) in the file
};

class StoreRoundTrip : public testing::TestWithParam<RoundTrip> {};

// The first store is destroyed at the end of its scope, so what the raw connection and the second
// store read can only come from the file.
TEST_P(StoreRoundTrip, ValueKeepsItsTypeThroughTheFile) {
    const RoundTrip& row = GetParam();
    TempFolder dir;
    {
        Store store(dir / "store.db");
        Set(store, "k", row.value);
        ASSERT_TRUE(store.Commit());
    }
    // SQLite's storage class is checked apart from the value: 2.0f must be stored as "real",
    // because an "integer" 2 would load as an int.
    EXPECT_EQ(RawDb(dir / "store.db").Column("SELECT typeof(value) FROM kv WHERE key = 'k'"),
              std::vector<std::string>{row.sqliteType});

    Store store(dir / "store.db");
    const auto entries = store.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, "k");
    // Holds only while the ValueType enumerators stand in the same order as the alternatives of
    // Value.
    EXPECT_EQ(static_cast<size_t>(entries[0].type), row.value.index());
    EXPECT_EQ(entries[0].value, row.value);

    // The getter of the stored type returns it; the other two return the caller's default, with one warning
    // for the key.
    Capture cap;
    // The three defaults differ from the values in the table, so a returned default cannot pass
    // for the stored value.
    constexpr int kIntDefault = -99;
    constexpr float kFloatDefault = -9.5f;
    const std::string kStringDefault = "default";
    // get_if gives null for a type that is not held, so exactly one of the three pointers is set.
    // For the row 42, GetInt must return 42, GetFloat -9.5 and GetString "default".
    const int* i = std::get_if<int>(&row.value);
    const float* f = std::get_if<float>(&row.value);
    const std::string* s = std::get_if<std::string>(&row.value);
    EXPECT_EQ(store.GetInt("k", kIntDefault), i ? *i : kIntDefault);
    EXPECT_EQ(store.GetFloat("k", kFloatDefault), f ? *f : kFloatDefault);
    EXPECT_EQ(store.GetString("k", kStringDefault), s ? *s : kStringDefault);
    EXPECT_TRUE(store.HasKey("k"));
    // Two of the getters above ask for the wrong type, yet one warning is expected: the second
    // mismatch on a key stays silent.
    EXPECT_EQ(cap.Count(Level::Warning), 1u);
}

// The rows sit at the edges: both int limits, a float with no fraction, and text that would break
// a statement if it were pasted into the SQL. The string with a NUL passes its length, 3, because
// the plain constructor would stop at the NUL and store just "a".
INSTANTIATE_TEST_SUITE_P(
    Values, StoreRoundTrip,
    testing::Values(RoundTrip{"Int", 42, "integer"}, RoundTrip{"NegativeInt", INT_MIN, "integer"},
                    RoundTrip{"LargestInt", INT_MAX, "integer"}, RoundTrip{"Float", 0.1f, "real"},
                    RoundTrip{"WholeFloat", 2.0f, "real"}, RoundTrip{"NegativeFloat", -1e-30f, "real"},
                    RoundTrip{"UnicodeAndQuotes", std::string("Zoë's \"best\" 速度 🚀 ');DROP TABLE kv;--"),
                              "text"},
                    RoundTrip{"EmptyString", std::string(), "text"},
                    RoundTrip{"StringWithNul", std::string("a\0b", 3), "text"}),
    [](const auto& p) { return std::string(p.param.name); });

// HasKey is what tells an absent key from a stored 0 or empty string, since the getters return the
// same for both.
TEST(Store, MissingKeyReadsAsTheDefault) {
    TempFolder dir;
    Store store(dir / "store.db");
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetInt("absent", 7), 7);
    EXPECT_EQ(store.GetFloat("absent"), 0.f);
    EXPECT_EQ(store.GetFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("absent"), "");
    EXPECT_EQ(store.GetString("absent", "fallback"), "fallback");
}

// Keys are set out of order on purpose. "volume" sorts before "volume.name" because a prefix comes
// first, and the deleted key must leave no entry even though nothing was committed.
TEST(Store, EntriesAreSortedByKeyWithTheirTypes) {
    TempFolder dir;
    Store store(dir / "store.db");
    store.SetString("volume.name", "loud");
    store.SetInt("area", 3);
    store.SetFloat("volume", 0.5f);
    store.SetInt("gone", 1);
    store.DeleteKey("gone");

    const auto entries = store.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "area");
    EXPECT_EQ(entries[0].type, Store::ValueType::Int);
    EXPECT_EQ(entries[1].key, "volume");
    EXPECT_EQ(entries[1].type, Store::ValueType::Float);
    EXPECT_EQ(entries[2].key, "volume.name");
    EXPECT_EQ(entries[2].type, Store::ValueType::String);
}

// SQLite turns a bound NaN into NULL, and a null row is skipped at load, so an accepted NaN would
// lose the setting at the next start. The earlier 1.5 must stay in place.
TEST(Store, NanIsRefusedAndTheKeyKeepsItsValue) {
    TempFolder dir;
    Store store(dir / "store.db");
    store.SetFloat("sensitivity", 1.5f);
    Capture cap;
    store.SetFloat("sensitivity", std::nanf(""));
    EXPECT_TRUE(cap.Contains(Level::Warning, "NaN"));
    EXPECT_EQ(store.GetFloat("sensitivity"), 1.5f);
}

// ---- Commit semantics ------------------------------------------------------------------------------------

TEST(Store, NothingReachesTheFileBeforeCommitAndUncommittedChangesAreLost) {
    TempFolder dir;
    {
        Store store(dir / "store.db");
        store.SetInt("coins", 10);
        ASSERT_TRUE(store.Commit());
        store.SetInt("coins", 20);
        store.SetString("name", "Ada");
        EXPECT_EQ(store.GetInt("coins"), 20);  // memory has the change...
        RawDb raw(dir / "store.db");           // ...the file does not
        // Key and value are joined so that one column shows both. The single row proves that
        // neither the 20 nor the new name was written.
        EXPECT_EQ(raw.Column("SELECT key || '=' || value FROM kv ORDER BY key"),
                  std::vector<std::string>{"coins=10"});
    }  // destroyed without a commit
    // Destroying a store does not commit. A caller that leaves out Commit loses its changes, so
    // the value is back at 10.
    Store reopened(dir / "store.db");
    EXPECT_EQ(reopened.GetInt("coins"), 10);
    EXPECT_FALSE(reopened.HasKey("name"));
}

// Covers the three fates of a committed key: "a" is deleted, "b" is deleted and set again, "c" is
// left alone. The last change before the commit decides, so the pending delete of "b" must not
// remove its new value 9.
TEST(Store, DeleteReachesTheFileOnlyAtCommit) {
    TempFolder dir;
    Store store(dir / "store.db");
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    ASSERT_TRUE(store.Commit());

    store.DeleteKey("a");
    store.DeleteKey("b");
    store.SetInt("b", 9);  // deleted, then set again before the commit
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", -1), -1);
    // One raw connection serves both checks. Column finalizes its statement, so no read stays open
    // and the second query sees the new commit.
    RawDb raw(dir / "store.db");
    const std::string all = "SELECT key || '=' || value FROM kv ORDER BY key";
    EXPECT_EQ(raw.Column(all), (std::vector<std::string>{"a=1", "b=2", "c=3"}));

    ASSERT_TRUE(store.Commit());
    EXPECT_EQ(raw.Column(all), (std::vector<std::string>{"b=9", "c=3"}));
    Store reopened(dir / "store.db");
    EXPECT_FALSE(reopened.HasKey("a"));
    EXPECT_EQ(reopened.GetInt("b"), 9);
}

TEST(Store, ValuesOfOtherTypesAreSkippedAtLoadButKeptUntilDeleteAll) {
    TempFolder dir;
    { Store create(dir / "store.db"); }
    {
        // RawDb does not create files, so a store has to be opened and closed first to make the
        // file and its kv table.
        RawDb raw(dir / "store.db");
        // 9999999999 is a valid SQLite integer but lies above INT_MAX (2147483647), so its type is
        // right and only its size rules it out.
        ASSERT_EQ(
            raw.Exec("INSERT INTO kv VALUES('picture', x'00ff'), ('nothing', NULL), ('huge', 9999999999), "
                     "('coins', 5)"),
            SQLITE_OK);
    }
    // Has to exist before the store does, because the warnings are logged while the constructor
    // loads the rows.
    Capture cap;
    Store store(dir / "store.db");
    EXPECT_EQ(cap.Count(Level::Warning), 3u);
    EXPECT_TRUE(cap.Contains(Level::Warning, "'picture' holds a blob"));
    EXPECT_TRUE(cap.Contains(Level::Warning, "'nothing' holds a null"));
    EXPECT_TRUE(cap.Contains(Level::Warning, "'huge' holds 9999999999"));
    EXPECT_FALSE(store.HasKey("picture"));
    EXPECT_FALSE(store.HasKey("huge"));
    EXPECT_EQ(store.GetInt("coins"), 5);

    // A commit of other keys leaves them in the file; DeleteAll removes everything.
    store.SetInt("coins", 6);
    // A commit may write only the changed keys. Rewriting the table from memory would drop the
    // three rows that were never loaded.
    ASSERT_TRUE(store.Commit());
    RawDb raw(dir / "store.db");
    const std::string all = "SELECT key || ':' || typeof(value) FROM kv ORDER BY key";
    EXPECT_EQ(raw.Column(all),
              (std::vector<std::string>{"coins:integer", "huge:integer", "nothing:null", "picture:blob"}));
    // DeleteAll must also reach rows the store does not hold in memory, so deleting the known keys
    // one by one would not be enough. The key set after it has to survive the same commit.
    store.DeleteAll();
    store.SetInt("fresh", 1);
    EXPECT_EQ(store.Entries().size(), 1u);
    ASSERT_TRUE(store.Commit());
    EXPECT_EQ(raw.Column(all), std::vector<std::string>{"fresh:integer"});
}

TEST(Store, SettingTheValueAKeyAlreadyHasWritesNothing) {
    // Declared first so that the fault layer is installed before the store opens its connection,
    // and the plan is cleared after the store is gone.
    store_test::FaultScope faults;
    TempFolder dir;
    Store store(dir / "store.db");
    store.SetInt("i", 1);
    store.SetFloat("f", 2.0f);
    store.SetString("s", "three");
    ASSERT_TRUE(store.Commit());

    // writesBefore is 0, so the very first write would fail. This call also sets the write count
    // back to 0.
    store_test::SetFaultPlan({.fault = store_test::Fault::FailWrites});
    store.SetInt("i", 1);
    store.SetFloat("f", 2.0f);
    store.SetString("s", "three");
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(store_test::FaultWrites(), 0);

    // The same number as another type is a change.
    store.SetInt("f", 2);
    Capture cap;
    // "f" held the float 2.0 and now holds the int 2. A comparison by number alone would find no
    // change and the commit would succeed without writing.
    EXPECT_FALSE(store.Commit());
    EXPECT_GT(store_test::FaultWrites(), 0);
    // The store is destroyed before `faults`, so the plan is cleared here to let any writes made
    // on closing go through.
    store_test::SetFaultPlan({});
}

// ---- Where the file lives --------------------------------------------------------------------------------

// Sets or unsets an environment variable for one scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value unsets the variable, while "" sets it to empty. The path cases need both.
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty optional means the variable did not exist before, so it is removed again rather
    // than set to "".
    ~EnvScope() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the scope; the callers pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

struct DefaultPathCase {
    const char* name;
    const char* xdgDataHome;  // nullptr: unset
    const char* expected;
};

class StoreDefaultPath : public testing::TestWithParam<DefaultPathCase> {};

// HOME is fixed as well, so the expected paths do not depend on the user running the tests.
TEST_P(StoreDefaultPath, FollowsTheDataFolderRules) {
    EnvScope home("HOME", "/home/player");
    EnvScope xdg("XDG_DATA_HOME", GetParam().xdgDataHome);
    EXPECT_EQ(Store::DefaultPath(), std::filesystem::path(GetParam().expected));
}

// Only an absolute XDG_DATA_HOME is used. Empty, unset and relative values all fall back to
// .local/share under HOME.
INSTANTIATE_TEST_SUITE_P(
    Env, StoreDefaultPath,
    testing::Values(DefaultPathCase{"XdgSet", "/data/xdg", "/data/xdg/slowshot/store.db"},
                    DefaultPathCase{"XdgEmpty", "", "/home/player/.local/share/slowshot/store.db"},
                    DefaultPathCase{"XdgUnset", nullptr, "/home/player/.local/share/slowshot/store.db"},
                    DefaultPathCase{"XdgRelativeIsIgnored", "data",
                                    "/home/player/.local/share/slowshot/store.db"}),
    [](const auto& p) { return std::string(p.param.name); });

// Two levels are missing on purpose: SQLite creates a file but not its folders, so the store has
// to create the whole chain first.
TEST(Store, OpeningCreatesTheMissingFolder) {
    TempFolder dir;
    Store store(dir / "nested" / "deeper" / "store.db");
    EXPECT_TRUE(store.persistent());
    store.SetInt("x", 1);
    EXPECT_TRUE(store.Commit());
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "nested" / "deeper" / "store.db"));
}

}  // namespace
