// The settings store when things go wrong: damaged files, paths that cannot be opened, failed commits.
#include "engine/store/MoveAside.h"
#include "engine/store/Store.h"

#include "StoreTestSupport.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>

namespace {
namespace fs = std::filesystem;
using eng::Store;
using eng::log::Capture;
using eng::log::Level;
using store_test::RawDb;
using store_test::TempFolder;

// Drives eng::Store through damaged files, unusable paths and failing commits, and checks the
// outcome through its getters, the captured log and what is on disk. A damaged file must survive
// under a new name while the store carries on with an empty one. A path that cannot be opened
// leaves a store that works in memory but whose commits fail. A commit that fails on an open store
// must change nothing on disk and keep its changes for the next commit. Captures are created
// before the step whose messages they count, since opening a store can already log errors.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}
// The size check comes first because the subtraction is unsigned: for \"ab\" and \"-wal\", 2 - 4
// would wrap to a huge position and compare would throw.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The moved-aside copies of store.db in the folder (not their companions).
std::vector<std::string> AsideCopies(const TempFolder& dir) {
    std::vector<std::string> out;
    // A companion's suffix comes last, after any counter, as in
    // store.db.corrupt-20261223T051200Z-3-wal, so testing the end of the name is enough to drop
    // it.
    for (const auto& name : dir.Names())
        if (StartsWith(name, "store.db.corrupt-") && !EndsWith(name, "-wal") && !EndsWith(name, "-shm") &&
            !EndsWith(name, "-journal"))
            out.push_back(name);
    return out;
}

// The bytes of a real store file holding `keys` settings, closed (so everything is in the main file).
std::string RealStoreBytes(const TempFolder& dir, int keys) {
    // Uses its own name so that store.db stays free for the test, which removes real.db before it
    // begins.
    const fs::path file = dir / "real.db";
    {
        Store store(file);
        for (int i = 0; i < keys; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
        EXPECT_TRUE(store.Commit());
    }
    return store_test::ReadBytes(file);
}

// ---- Damaged files are moved aside and the store starts empty -------------------------------------------

struct DamageCase {
    const char* name;
    // Gets the folder because some cases first build a real store in it and then spoil its bytes.
    std::function<std::string(const TempFolder&)> bytes;  // what store.db holds before the open
    bool damaged;                                         // false: a valid file, left where it is
    bool companions = false;                              // also a stale -wal and -shm next to it
};

class StoreDamagedFile : public testing::TestWithParam<DamageCase> {};

TEST_P(StoreDamagedFile, IsMovedAsideWithItsBytesAndTheStoreStartsEmpty) {
    const DamageCase& c = GetParam();
    TempFolder dir;
    const std::string original = c.bytes(dir);
    // Does nothing for the cases that built no real store; fs::remove just returns false for a
    // missing file.
    fs::remove(dir / "real.db");
    store_test::WriteBytes(dir / "store.db", original);
    if (c.companions) {
        store_test::WriteBytes(dir / "store.db-wal", "stale wal");
        store_test::WriteBytes(dir / "store.db-shm", "stale shm");
    }

    // Must exist before the store, because the damage is reported while the store opens.
    Capture cap;
    {
        Store store(dir / "store.db");
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.Entries().empty());
        store.SetInt("after", 1);
        EXPECT_TRUE(store.Commit());
    }
    // Opens the file afresh, which proves the value reached the disk. The capture is still active,
    // so an error from this second open would also upset the counts below.
    EXPECT_EQ(Store(dir / "store.db").GetInt("after"), 1);

    const auto copies = AsideCopies(dir);
    if (!c.damaged) {
        EXPECT_EQ(cap.Count(Level::Error), 0u);
        EXPECT_TRUE(copies.empty());
        return;
    }
    ASSERT_EQ(copies.size(), 1u);
    // The copy must hold the original bytes unchanged, so that whatever is left in it can still be
    // recovered.
    EXPECT_EQ(store_test::ReadBytes(dir / copies[0]), original);
    EXPECT_EQ(cap.Count(Level::Error), 1u);
    EXPECT_TRUE(cap.Contains(Level::Error, "is damaged"));
    EXPECT_TRUE(cap.Contains(Level::Error, copies[0] + " and starting with empty settings"));
    // The companions have to take the copy's new name, since SQLite finds a -wal by adding the
    // suffix to the database name.
    if (c.companions) {
        EXPECT_EQ(store_test::ReadBytes(dir / (copies[0] + "-wal")), "stale wal");
        EXPECT_TRUE(fs::exists(dir / (copies[0] + "-shm")));
    }
}

// Garbage has no SQLite header at all, 50 bytes is less than the 100-byte header, and
// PagesOverwritten keeps the header but ruins what follows. An empty file is valid to SQLite, so
// it must not be moved.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreDamagedFile,
    testing::Values(
        DamageCase{"Garbage", [](const TempFolder&) { return std::string(4096, 'g'); }, true, true},
        DamageCase{"TruncatedTo50Bytes",
                   [](const TempFolder& d) { return RealStoreBytes(d, 10).substr(0, 50); }, true},
        DamageCase{"PagesOverwritten",
                   [](const TempFolder& d) {
                       std::string bytes = RealStoreBytes(d, 500);
                       // 500 values of 40 characters are 20000 bytes, well over the 12288 asked
                       // for here, so there is plenty to overwrite after the first 4096 bytes.
                       EXPECT_GT(bytes.size(), 3 * 4096u);
                       // Starting at 4096 keeps the header intact, so the damage cannot be
                       // detected from the header alone. The cast keeps the low byte, giving 0, 7,
                       // 14 and so on from there.
                       for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
                       return bytes;
                   },
                   true},
        DamageCase{"ZeroBytesIsAValidEmptyFile", [](const TempFolder&) { return std::string(); }, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StoreRecovery, ASecondDamagedFileDoesNotOverwriteTheFirstCopy) {
    TempFolder dir;
    Capture cap;
    store_test::WriteBytes(dir / "store.db", "first damaged file");
    { Store store(dir / "store.db"); }
    store_test::WriteBytes(dir / "store.db", "second damaged file");
    { Store store(dir / "store.db"); }

    // Compares contents and not names, because names depend on the clock: two opens within one
    // second share a stamp and need the counter to stay apart.
    std::set<std::string> contents;
    for (const auto& name : AsideCopies(dir)) contents.insert(store_test::ReadBytes(dir / name));
    EXPECT_EQ(contents, (std::set<std::string>{"first damaged file", "second damaged file"}));
    EXPECT_EQ(cap.Count(Level::Error), 2u);
}

// The stamp is passed in, so the names are predictable. The plain name is taken by a copy and -2
// by a lone companion, which leaves -3 as the first name free for the whole group.
TEST(MoveAside, TakenNamesGetACounterAndNothingIsOverwritten) {
    TempFolder dir;
    const std::string stamp = "20261223T051200Z";
    store_test::WriteBytes(dir / "store.db", "db");
    store_test::WriteBytes(dir / "store.db-wal", "wal");
    store_test::WriteBytes(dir / "store.db.corrupt-20261223T051200Z", "older copy");
    store_test::WriteBytes(dir / "store.db.corrupt-20261223T051200Z-2-shm", "older companion");

    std::string error;
    const auto moved = eng::store::MoveAside(dir / "store.db", stamp, error);
    ASSERT_TRUE(moved) << error;
    EXPECT_EQ(*moved, dir / "store.db.corrupt-20261223T051200Z-3");  // -2 is taken by its -shm
    // The full listing also shows that the originals are gone and that no -shm copy appears, as
    // there was none to move.
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{
                  "store.db.corrupt-20261223T051200Z", "store.db.corrupt-20261223T051200Z-2-shm",
                  "store.db.corrupt-20261223T051200Z-3", "store.db.corrupt-20261223T051200Z-3-wal"}));
    EXPECT_EQ(store_test::ReadBytes(dir / "store.db.corrupt-20261223T051200Z-3"), "db");
    EXPECT_EQ(store_test::ReadBytes(dir / "store.db.corrupt-20261223T051200Z-3-wal"), "wal");
    EXPECT_EQ(store_test::ReadBytes(dir / "store.db.corrupt-20261223T051200Z"), "older copy");
    EXPECT_EQ(store_test::ReadBytes(dir / "store.db.corrupt-20261223T051200Z-2-shm"), "older companion");
}

TEST(MoveAside, StampIsUtcToTheSecond) {
    using namespace std::chrono;
    // Hour 5 and second 7 have one digit, so the stamp is right only if they are padded to 05 and
    // 07.
    const sys_seconds t = sys_days{year{2026} / December / 23} + hours{5} + minutes{12} + seconds{7};
    EXPECT_EQ(eng::store::UtcStamp(t), "20261223T051207Z");
}

// ---- A path that cannot be opened: memory only -----------------------------------------------------------

struct UnopenableCase {
    const char* name;
    // Prepares the folder so that the open must fail, then returns the path to open.
    std::function<fs::path(const TempFolder&)> path;
};

class StoreUnopenablePath : public testing::TestWithParam<UnopenableCase> {};

TEST_P(StoreUnopenablePath, RunsInMemoryAndCommitsReportFailure) {
    TempFolder dir;
    const fs::path path = GetParam().path(dir);
    // Taken after the case has put its obstacle in place, so the obstacle is part of the expected
    // listing.
    const auto before = dir.Names();

    Capture cap;
    Store store(path);
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(cap.Contains(Level::Error, "kept in memory only"));

    store.SetInt("coins", 3);
    store.SetString("name", "Ada");
    EXPECT_EQ(store.GetInt("coins"), 3);
    EXPECT_EQ(store.GetString("name"), "Ada");
    // Opening has already logged, so the commit is measured against this count and must add
    // exactly one error.
    const size_t errors = cap.Count(Level::Error);
    EXPECT_FALSE(store.Commit());
    EXPECT_EQ(cap.Count(Level::Error), errors + 1);
    // The two changes are coins and name.
    EXPECT_TRUE(cap.Contains(Level::Error, "2 changes are kept in memory only and not saved"));
    EXPECT_EQ(store.GetInt("coins"), 3);
    EXPECT_EQ(dir.Names(), before);  // nothing was moved or created
}

INSTANTIATE_TEST_SUITE_P(Paths, StoreUnopenablePath,
                         testing::Values(UnopenableCase{"FolderCannotBeCreated",
                                                        [](const TempFolder& d) {
                                                            // A regular file cannot have children, so creating
                                                            // the folders below it fails whatever permissions
                                                            // the test runs with.
                                                            store_test::WriteBytes(d / "blocker",
                                                                                   "a file, not a folder");
                                                            return d / "blocker" / "slowshot" / "store.db";
                                                        }},
                                         UnopenableCase{"PathIsAFolder",
                                                        [](const TempFolder& d) {
                                                            // The folder sits where the database file should be.
                                                            // It must not be treated as a damaged store and
                                                            // moved aside, which the final listing checks.
                                                            fs::create_directories(d / "store.db");
                                                            return d / "store.db";
                                                        }}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- A failed commit keeps every change for the next one -------------------------------------------------

enum class CommitFault { DiskFull, IoError, LockedByAnotherConnection };

class StoreFailedCommit : public testing::TestWithParam<CommitFault> {};

TEST_P(StoreFailedCommit, KeepsTheChangesAndTheNextCommitWritesThem) {
    // Declared first and so destroyed last, after both database connections have closed.
    store_test::FaultScope faults;
    TempFolder dir;
    Store store(dir / "store.db");
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Commit());

    // One overwrite, one deletion and one new key, which makes the 3 changes the error message
    // must count.
    store.SetInt("a", 10);
    store.DeleteKey("b");
    store.SetString("c", "new");

    // A second connection shows what is really on disk, independent of what the store holds in
    // memory. It is opened before any fault is set.
    RawDb other(dir / "store.db");
    switch (GetParam()) {
        case CommitFault::DiskFull:
            store_test::SetFaultPlan({.fault = store_test::Fault::FailWrites, .errorCode = SQLITE_FULL});
            break;
        case CommitFault::IoError:
            store_test::SetFaultPlan(
                {.fault = store_test::Fault::FailWrites, .errorCode = SQLITE_IOERR_WRITE});
            break;
        case CommitFault::LockedByAnotherConnection:
            store_test::SetFaultPlan({.instantSleep = true});
            // BEGIN IMMEDIATE takes SQLite's write lock without changing any data, so the store
            // cannot write while this connection can still read.
            ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
            break;
    }
    {
        // Scoped to the failing commit, so exactly one error must come from it.
        Capture cap;
        EXPECT_FALSE(store.Commit());
        EXPECT_EQ(cap.Count(Level::Error), 1u);
        EXPECT_TRUE(cap.Contains(Level::Error, "could not save 3 changes"));
    }
    // The store must go on answering with the new values although none of them was saved.
    EXPECT_EQ(store.GetInt("a"), 10);
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetString("c"), "new");
    const std::string all = "SELECT key || '=' || value FROM kv ORDER BY key";
    // Both old rows are intact and c is absent, so no part of the failed batch got through.
    EXPECT_EQ(other.Column(all), (std::vector<std::string>{"a=1", "b=2"}));

    store_test::SetFaultPlan({});
    // Clearing the fault plan does not end the other connection's transaction; without the
    // rollback the next commit would still be locked out.
    if (GetParam() == CommitFault::LockedByAnotherConnection) {
        ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    }
    // Nothing is set again in between, so this commit can only write changes the store kept. The
    // missing b below shows that the deletion was kept too.
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(other.Column(all), (std::vector<std::string>{"a=10", "c=new"}));
    EXPECT_EQ(other.Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreFailedCommit,
                         testing::Values(CommitFault::DiskFull, CommitFault::IoError,
                                         CommitFault::LockedByAnotherConnection),
                         [](const auto& p) {
                             // Without a default label, compilers can warn when a new enumerator
                             // has no name here.
                             switch (p.param) {
                                 case CommitFault::DiskFull: return "DiskFull";
                                 case CommitFault::IoError: return "IoError";
                                 case CommitFault::LockedByAnotherConnection:
                                     return "LockedByAnotherConnection";
                             }
                             // Not reached for the listed faults; it gives the lambda a return
                             // value on every path.
                             return "Unknown";
                         });

}  // namespace
