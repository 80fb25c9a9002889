// A game killed in the middle of saving loses only the commit in progress, never half of it.
//
// A child process opens the store, commits a first batch of settings, then changes every key, adds and
// deletes some, and commits again. The fault layer kills it (SIGKILL) at a chosen point of that second
// commit: before it starts, at the first write, between a frame's header and its page, halfway, and with
// everything but the commit frame's page written. The parent then opens the file and must find exactly the
// first batch, a file that passes integrity_check, and nothing moved aside as damaged.
#include "engine/store/Store.h"

#include "StoreTestSupport.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>

namespace {
namespace fs = std::filesystem;
using eng::Store;
using store_test::Fault;
using store_test::FaultPlan;
using store_test::TempFolder;

constexpr int kKeys = 2000;  // the second commit then takes about a hundred writes to the -wal

std::string Key(int i) {
    return "area." + std::to_string(i) + ".best";
}
std::string Value(int generation, int i) {
    return "generation " + std::to_string(generation) + " value " + std::to_string(i) + std::string(40, '.');
}

// What the file holds after the first commit.
std::vector<Store::Entry> FirstBatch() {
    std::vector<Store::Entry> entries;
    for (int i = 0; i < kKeys; ++i) entries.push_back({Key(i), Store::ValueType::String, Value(1, i)});
    entries.push_back({"generation", Store::ValueType::Int, 1});
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    return entries;
}

struct CrashCase {
    const char* name;
    bool killBeforeCommit;  // killed with the second batch in memory, Commit never called
    FaultPlan plan;         // otherwise: where in the second commit the fault layer kills the child
};

// Runs in the child; never returns.
[[noreturn]] void Child(const fs::path& file, const CrashCase& c, int ackFd) {
    eng::log::Capture quiet;
    Store store(file);
    for (int i = 0; i < kKeys; ++i) store.SetString(Key(i), Value(1, i));
    store.SetInt("generation", 1);
    const char ack = store.Commit() ? '1' : '0';
    if (write(ackFd, &ack, 1) != 1) _exit(3);

    for (int i = 0; i < kKeys; ++i) store.SetString(Key(i), Value(2, i));
    for (int i = 0; i < kKeys / 2; ++i) store.SetInt("new." + std::to_string(i), i);
    for (int i = 0; i < kKeys; i += 10) store.DeleteKey(Key(i));
    store.SetInt("generation", 2);
    if (c.killBeforeCommit) std::raise(SIGKILL);
    store_test::SetFaultPlan(c.plan);
    store.Commit();
    _exit(0);  // the kill point lay beyond the end of the commit
}

class StoreCrash : public testing::TestWithParam<CrashCase> {};

TEST_P(StoreCrash, KilledDuringTheSecondCommitLeavesExactlyTheFirst) {
    store_test::InstallFaultVfs();  // in the parent, so the child inherits it; the parent's plan stays empty
    TempFolder dir;
    const fs::path file = dir / "store.db";

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        Child(file, GetParam(), fds[1]);
    }
    close(fds[1]);
    char ack = 0;
    ssize_t n;
    while ((n = read(fds[0], &ack, 1)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    ASSERT_EQ(ack, '1') << "the child's first commit did not succeed";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "the second commit ended before the kill point"
                                                          : "the child did not die from SIGKILL");

    eng::log::Capture cap;
    {
        Store store(file);
        EXPECT_TRUE(store.persistent());
        const auto entries = store.Entries();
        const auto expected = FirstBatch();
        ASSERT_EQ(entries.size(), expected.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            ASSERT_EQ(entries[i].key, expected[i].key);
            ASSERT_EQ(entries[i].value, expected[i].value) << entries[i].key;
        }
    }
    EXPECT_EQ(cap.Count(eng::log::Level::Error), 0u);
    for (const auto& name : dir.Names()) EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
    EXPECT_EQ(store_test::RawDb(file).Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

INSTANTIATE_TEST_SUITE_P(
    KillPoints, StoreCrash,
    testing::Values(
        CrashCase{"BeforeCommit", true, {}},
        CrashCase{"AtTheFirstWrite", false, {.fault = Fault::KillAtWrite, .writesBefore = 0}},
        CrashCase{"BetweenAFrameHeaderAndItsPage", false, {.fault = Fault::KillAtWrite, .writesBefore = 1}},
        CrashCase{"Halfway", false, {.fault = Fault::KillAtWrite, .writesBefore = 50}},
        CrashCase{"BeforeTheCommitFramePage", false, {.fault = Fault::KillAtCommitFramePage}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
