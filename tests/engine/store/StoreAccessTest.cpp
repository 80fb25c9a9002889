// The settings store on files it must not change or cannot write: databases the game did not create, the
// tools' read-only opening, a read-only folder, a lock another connection holds, values of the wrong type.
#include "engine/store/Store.h"

#include "StoreTestSupport.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace {
namespace fs = std::filesystem;
using eng::Store;
using eng::log::Capture;
using eng::log::Level;
using store_test::RawDb;
using store_test::TempFolder;

// With start position 0, rfind can match only at the beginning and does not search the rest of the
// string.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// A store of the game holding Stage 4 and 250 coins, closed.
void WriteProgress(const fs::path& file) {
    // The three keys written here are the count the read-only case for this file expects. The
    // store closes when the function returns, so callers get a file with no open connection.
    Store store(file);
    store.SetInt("Stage", 4);
    store.SetInt("moneys", 250);
    store.SetString("nickname", "Ada");
    ASSERT_TRUE(store.Commit());
}

// ---- Databases the game did not create are moved aside whole, never converted ------------------------

struct ForeignCase {
    const char* name;
    const char* sql;  // run on a new database file, in rollback-journal mode unless the SQL says otherwise
};

class StoreForeignFile : public testing::TestWithParam<ForeignCase> {};

// Follows a foreign file through one opening: it must end up under another name with the same
// bytes, while a working store takes over the old name.
TEST_P(StoreForeignFile, IsMovedAsideUnchangedAndTheGameStartsAFreshStore) {
    TempFolder dir;
    const fs::path file = dir / "store.db";
    store_test::WriteBytes(file, "");  // an empty file is an empty database
    {
        // The inner scope closes this connection before the bytes are read below; the copy has to
        // be the finished file.
        RawDb raw(file);
        ASSERT_EQ(raw.Exec(GetParam().sql), SQLITE_OK);
    }
    const std::string original = store_test::ReadBytes(file);

    Capture cap;
    {
        Store store(file);
        // Foreign describes the file that was found. The store itself is already a new one that
        // can save.
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.fileState(), Store::FileState::Foreign);
        EXPECT_TRUE(store.Entries().empty());
        store.SetInt("Stage", 1);
        EXPECT_TRUE(store.Commit());
    }
    EXPECT_EQ(cap.Count(Level::Error), 1u);
    EXPECT_TRUE(cap.Contains(Level::Error, "is not a settings store of this game"));

    // The new name is known only by its prefix, so the folder is searched for it. A -wal or -shm
    // beside the moved file would carry the same prefix and make the count more than one.
    std::vector<std::string> aside;
    for (const auto& name : dir.Names())
        if (StartsWith(name, "store.db.foreign-")) aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u) << "moved aside, with no companion files made for it";
    EXPECT_EQ(store_test::ReadBytes(dir / aside[0]), original) << "not converted: not one byte changed";
    // The error has to name the moved file, so that its owner can find it again.
    EXPECT_TRUE(cap.Contains(Level::Error, aside[0]));
    EXPECT_EQ(Store(file).GetInt("Stage"), 1) << "the game's own store took its place";
}

// The rows come closer and closer to the game's own layout. A table called kv with a version set
// is not enough if the columns differ, and the right columns are not enough without a version,
// which SQLite leaves at 0 in a new database.
INSTANTIATE_TEST_SUITE_P(
    Databases, StoreForeignFile,
    testing::Values(
        ForeignCase{"AnotherProgramsTable", "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('mine')"},
        ForeignCase{"AKvTableOfOtherColumns",
                    "CREATE TABLE kv(name TEXT, data BLOB); PRAGMA user_version = 1"},
        ForeignCase{"OurTableButNoSchemaVersion",
                    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT, WITHOUT ROWID"},
        ForeignCase{"AnIndexOnly", "CREATE TABLE t(a); CREATE INDEX ia ON t(a); PRAGMA user_version = 7"}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- The tools' read-only opening changes nothing -------------------------------------------------------

struct ReadOnlyCase {
    const char* name;
    // Puts the thing to open at the given path; keys is the number of entries a reader should then
    // see there.
    std::function<void(const fs::path&)> make;
    Store::FileState state;
    int keys;
};

class StoreReadOnlyAccess : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(StoreReadOnlyAccess, ReportsWhatItFindsAndLeavesTheFolderAsItWas) {
    TempFolder dir;
    const fs::path file = dir / "store.db";
    GetParam().make(file);
    // The folder's names and the file's bytes are noted before the first opening and compared
    // after the last.
    const auto names = dir.Names();
    // One case puts a folder at the path, which has no bytes to read.
    const bool regular = fs::is_regular_file(file);
    const std::string bytes = regular ? store_test::ReadBytes(file) : "";

    Capture cap;
    // The second opening must find exactly what the first found, which it would not if the first
    // had moved or repaired something.
    for (int twice = 0; twice < 2; ++twice) {
        const Store store(file, Store::Access::ReadOnly);
        EXPECT_EQ(store.fileState(), GetParam().state);
        // The problem text is empty exactly when the state is Ok.
        EXPECT_EQ(store.fileProblem().empty(), GetParam().state == Store::FileState::Ok);
        EXPECT_EQ(static_cast<int>(store.Entries().size()), GetParam().keys);
        EXPECT_FALSE(store.persistent());
    }
    EXPECT_EQ(dir.Names(), names) << "nothing moved aside, no -wal or -shm made";
    if (regular) {
        EXPECT_EQ(store_test::ReadBytes(file), bytes);
    }
    // A tool gets the problem from fileState() and fileProblem(); the error log stays empty even
    // for damaged and foreign files.
    EXPECT_EQ(cap.Count(Level::Error), 0u);
}

// The four rows cover a good store, bytes that are no database, a database of another program, and
// a path that is not a file at all.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreReadOnlyAccess,
    testing::Values(
        ReadOnlyCase{"AStoreOfTheGame", [](const fs::path& f) { WriteProgress(f); }, Store::FileState::Ok, 3},
        ReadOnlyCase{"Garbage", [](const fs::path& f) { store_test::WriteBytes(f, std::string(4096, 'g')); },
                     Store::FileState::Damaged, 0},
        ReadOnlyCase{"SomeoneElsesDatabase",
                     [](const fs::path& f) {
                         store_test::WriteBytes(f, "");
                         RawDb raw(f);
                         EXPECT_EQ(raw.Exec("CREATE TABLE notes(t TEXT)"), SQLITE_OK);
                     },
                     Store::FileState::Foreign, 0},
        ReadOnlyCase{"AFolder", [](const fs::path& f) { fs::create_directories(f); },
                     Store::FileState::Unreadable, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// A missing file counts as an empty store in good order. Its parent folder is missing too, and
// must not be created by looking.
TEST(StoreReadOnlyAccess, AMissingFileStaysMissing) {
    TempFolder dir;
    const Store store(dir / "nowhere" / "store.db", Store::Access::ReadOnly);
    EXPECT_EQ(store.fileState(), Store::FileState::Ok);
    EXPECT_TRUE(store.Entries().empty());
    EXPECT_TRUE(dir.Names().empty());
}

// The game killed with commits still in its -wal: the tools read them.
TEST(StoreReadOnlyAccess, ReadsTheCommitsAKilledGameLeftInItsWal) {
    TempFolder dir;
    const fs::path file = dir / "store.db";
    // A real process is needed: only a kill skips the destructors, and a normal close would let
    // SQLite move the -wal into the database and delete it.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        eng::log::Capture quiet;
        Store store(file);
        store.SetInt("Stage", 9);
        // _exit leaves without running the exit handlers copied from the parent. The parent then
        // sees a normal exit instead of a signal, and its assertion fails.
        if (!store.Commit()) _exit(1);
        std::raise(SIGKILL);  // no close: the commit stays in store.db-wal
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Makes sure the situation is the intended one; without a -wal the read below would prove
    // nothing about it.
    ASSERT_TRUE(fs::exists(dir / "store.db-wal"));
    EXPECT_EQ(Store(file, Store::Access::ReadOnly).GetInt("Stage"), 9);
}

// ---- A folder that cannot be written: what is on disk is loaded ----------------------------------------

struct ReadOnlyFolderCase {
    const char* name;
    // The last commit is still in store.db-wal (with its -shm), and the files are read-only too, as on a
    // read-only disk; otherwise only the folder is.
    bool killedWithAWal;
};

class StoreReadOnlyFolder : public testing::TestWithParam<ReadOnlyFolderCase> {};

// Both cases begin with Stage 4 in a closed file. In the killed case a child then commits Stage 5,
// which stays in the -wal, so the loaded stage tells whether the -wal was read.
TEST_P(StoreReadOnlyFolder, LoadsTheProgressWarnsOnceAndKeepsChangesInMemory) {
    TempFolder dir;
    const fs::path folder = dir / "data";
    fs::create_directories(folder);
    const fs::path file = folder / "store.db";
    WriteProgress(file);
    if (GetParam().killedWithAWal) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            eng::log::Capture quiet;
            Store store(file);
            store.SetInt("Stage", 5);
            if (!store.Commit()) _exit(1);
            std::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(fs::exists(folder / "store.db-wal"));
    }
    if (GetParam().killedWithAWal)
        for (const char* suffix : {"", "-wal", "-shm"}) {
            ASSERT_EQ(chmod((file.string() + suffix).c_str(), 0444), 0);
        }
    // The folder can be read and entered, but no file can be created or deleted in it.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);

    // Root is not held back by permission bits, so this part runs without privileges. The results
    // come back as one text and are checked outside.
    const std::string report = store_test::RunWithoutPrivileges([&] {
        Capture cap;
        Store store(file);
        std::string out = "stage=" + std::to_string(store.GetInt("Stage")) +
                          " moneys=" + std::to_string(store.GetInt("moneys")) +
                          " persistent=" + std::to_string(store.persistent());
        // Counted after the opening, so "later" holds only the lines that the saves add, which
        // should be none.
        const size_t lines = cap.lines().size();
        store.SetInt("Stage", 6);
        // The two commit results stand side by side, so "commit=00" means that both failed.
        out += " commit=" + std::to_string(store.Commit());
        store.SetInt("moneys", 300);
        out += std::to_string(store.Commit());
        // The failed save leaves the new value 6 readable for the rest of the session.
        out += " kept=" + std::to_string(store.GetInt("Stage"));
        out += " warnings=" + std::to_string(cap.Count(Level::Warning)) +
               " errors=" + std::to_string(cap.Count(Level::Error)) +
               " later=" + std::to_string(cap.lines().size() - lines) +
               " says=" + std::to_string(cap.Contains(Level::Warning, "Progress will not be saved"));
        return out;
    });
    // Permissions are given back before the checks, so that the store can be opened normally below
    // and the folder removed. Results are ignored because the closed case may have no -wal or
    // -shm.
    chmod(folder.c_str(), 0755);
    for (const char* suffix : {"", "-wal", "-shm"}) chmod((file.string() + suffix).c_str(), 0644);
    const int stage = GetParam().killedWithAWal ? 5 : 4;
    EXPECT_EQ(report, "stage=" + std::to_string(stage) +
                          " moneys=250 persistent=0 commit=00 kept=6 warnings=1 errors=0 later=0 says=1")
        << "the progress on disk is played, one warning says it will not be saved, and the saves stay quiet";
    // Neither the 6 nor the 300 reached the disk; a fresh opening still finds the old stage.
    EXPECT_EQ(Store(file).GetInt("Stage"), stage) << "the file was not changed";
}

INSTANTIATE_TEST_SUITE_P(Files, StoreReadOnlyFolder,
                         testing::Values(ReadOnlyFolderCase{"ClosedFile", false},
                                         ReadOnlyFolderCase{"KilledWithAWal", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- A lock held by another connection -----------------------------------------------------------------

// Another process writing (a second copy of the game): the saves neither stall the game nor lose anything.
TEST(StoreLock, AHeldWriteLockCostsNoWaitAfterTheFirstSaveAndTheChangesGoInWhenItLifts) {
    store_test::FaultScope faults;
    TempFolder dir;
    const fs::path file = dir / "store.db";
    WriteProgress(file);
    Capture cap;
    Store store(file);
    EXPECT_EQ(store.GetInt("Stage"), 4);

    RawDb other(file);
    // Takes the write lock at once without writing anything, and holds it until the ROLLBACK.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    store_test::SetFaultPlan({.instantSleep = true});
    store.SetInt("Stage", 5);
    EXPECT_FALSE(store.Commit());
    EXPECT_EQ(cap.Count(Level::Error), 1u);
    EXPECT_TRUE(cap.Contains(Level::Error, "another process holds the file"));
    // Waiting is read from this counter and not from a clock. The first failed save sets the mark
    // that the later saves must not move.
    const long long firstWait = store_test::FaultSleptMicroseconds();
    EXPECT_LE(firstWait, 1'000'000) << "the first save waits a moment, not seconds";
    // The value goes 260, 261, 262, and each save fails. Only the last one should be found in the
    // file afterwards.
    for (int save = 0; save < 3; ++save) {
        store.SetInt("moneys", 260 + save);
        EXPECT_FALSE(store.Commit());
    }
    EXPECT_EQ(store_test::FaultSleptMicroseconds(), firstWait) << "later saves do not wait for the lock";
    EXPECT_EQ(cap.Count(Level::Error), 1u) << "the lock is reported once";

    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    // Nothing is set between the ROLLBACK and this commit, so what it writes are the changes the
    // failed saves kept: Stage 5 and moneys 262.
    EXPECT_TRUE(store.Commit());
    const Store reread(file);
    EXPECT_EQ(reread.GetInt("Stage"), 5);
    EXPECT_EQ(reread.GetInt("moneys"), 262);
}

// A lock that keeps even readers out (exclusive locking mode) at the moment the game starts.
TEST(StoreLock, AnExclusiveLockAtOpenStillLoadsTheProgressAndTheSavesGoInOnceItLifts) {
    store_test::FaultScope faults;
    TempFolder dir;
    const fs::path file = dir / "store.db";
    WriteProgress(file);
    // Held by pointer so that the connection, and its lock, can be dropped in the middle of the
    // test.
    auto other = std::make_unique<RawDb>(file);
    // In exclusive locking mode SQLite keeps its file locks between transactions, so this one
    // lasts until the connection closes.
    ASSERT_EQ(other->Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM kv"),
              SQLITE_OK);
    store_test::SetFaultPlan({.instantSleep = true});

    Capture cap;
    Store store(file);
    EXPECT_EQ(store.GetInt("Stage"), 4) << "the progress on disk is played";
    EXPECT_EQ(store.GetString("nickname"), "Ada");
    // Unlike with a read-only folder, the store still counts as persistent, because a later save
    // can succeed.
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(cap.Count(Level::Warning), 1u);
    EXPECT_TRUE(cap.Contains(Level::Warning, "locked by another process"));
    store.SetInt("Stage", 5);
    EXPECT_FALSE(store.Commit());
    const long long waited = store_test::FaultSleptMicroseconds();
    store.SetInt("moneys", 300);
    EXPECT_FALSE(store.Commit());
    EXPECT_EQ(store_test::FaultSleptMicroseconds(), waited) << "a save while locked does not wait";
    // The warning from the opening is the only line; the two failed saves add none.
    EXPECT_EQ(cap.Count(Level::Warning) + cap.Count(Level::Error), 1u) << "warned once";

    other.reset();  // the other process lets go
    EXPECT_TRUE(store.Commit());
    const Store reread(file);
    EXPECT_EQ(reread.GetInt("Stage"), 5);
    EXPECT_EQ(reread.GetInt("moneys"), 300);
    // The nickname was not touched in this session, so it shows that the late save adds to the
    // stored progress and does not replace it.
    EXPECT_EQ(reread.GetString("nickname"), "Ada");
}

// ---- Values of the wrong type --------------------------------------------------------------------------

struct WrongTypeCase {
    const char* name;
    // Written under the key "Stage" with the setter that fits its type, then read back through a
    // getter of another type.
    Store::Value stored;
    std::function<std::string(const Store&)> read;  // the getter, its result as text
    const char* result;
    const char* says;
};

class StoreWrongType : public testing::TestWithParam<WrongTypeCase> {};

// A value of another type is never converted: the getter returns the caller's default and warns
// once for the key.
TEST_P(StoreWrongType, ReadsAsTheDefaultWithOneWarningPerKey) {
    TempFolder dir;
    {
        Store store(dir / "store.db");
        // The held type picks the setter. The branches that do not fit are discarded at compile
        // time, so SetInt is never compiled with a string.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int>) store.SetInt("Stage", v);
                if constexpr (std::is_same_v<T, float>) store.SetFloat("Stage", v);
                if constexpr (std::is_same_v<T, std::string>) store.SetString("Stage", v);
            },
            GetParam().stored);
        // A second key of the wrong type, for the check at the end that warnings are counted per
        // key.
        store.SetString("other", "x");
        ASSERT_TRUE(store.Commit());
    }
    // Starts after the writing store has closed, so it sees only what the reading causes.
    Capture cap;
    const Store store(dir / "store.db");
    EXPECT_EQ(GetParam().read(store), GetParam().result);
    EXPECT_EQ(GetParam().read(store), GetParam().result);
    EXPECT_EQ(cap.Count(Level::Warning), 1u) << "once per key, however often it is read";
    EXPECT_TRUE(cap.Contains(Level::Warning, "'Stage'"));
    EXPECT_TRUE(cap.Contains(Level::Warning, GetParam().says));
    EXPECT_EQ(store.GetInt("other", 0), 0);
    EXPECT_EQ(cap.Count(Level::Warning), 2u) << "another key gets its own warning";
}

// The defaults differ from the stored values so that a conversion would show. A float 4.0 read as
// an int must give 1 and not 4, and an int 4 read as a float gives 0.5, which to_string prints as
// "0.500000".
INSTANTIATE_TEST_SUITE_P(
    Values, StoreWrongType,
    testing::Values(WrongTypeCase{"TextReadAsAnInt", std::string("four"),
                                  [](const Store& s) { return std::to_string(s.GetInt("Stage", 1)); }, "1",
                                  "a string (\"four\"), not an int"},
                    WrongTypeCase{"FloatReadAsAnInt", 4.0f,
                                  [](const Store& s) { return std::to_string(s.GetInt("Stage", 1)); }, "1",
                                  "a float (4.0), not an int"},
                    WrongTypeCase{"IntReadAsText", 4,
                                  [](const Store& s) { return s.GetString("Stage", "none"); }, "none",
                                  "an int (4), not a string"},
                    WrongTypeCase{"IntReadAsAFloat", 4,
                                  [](const Store& s) { return std::to_string(s.GetFloat("Stage", 0.5f)); },
                                  "0.500000", "an int (4), not a float"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
