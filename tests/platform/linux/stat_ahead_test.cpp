#include "platform/linux/stat_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/unique_fd.h"
#include "support/sandbox.h"
#include "support/tree.h"

namespace smetko {
namespace {

// Every name comes back once, with its own item's facts or the error of its own look, in the
// order of the inodes it was gathered with when the gathering is large, else as gathered: through
// gatherings of every size, full ones (read ahead by the helper) and small ones, and with a
// helper that no processor is free for, where the caller reads them all.
TEST(StatAheadTest, EachNameGetsItsOwnFactsInTheOrderOfItsInodeWhenMany) {
    for (const bool processorFree : {true, false}) {
        SCOPED_TRACE(processorFree);
        test::Sandbox sandbox;
        std::vector<std::string> names;
        std::vector<struct stat> facts(700);  // each file's own, looked at once made
        for (int n = 0; n < 700; ++n) {
            names.push_back("f" + std::to_string(n));
            if (n % 7 == 3) continue;  // every seventh name is missing
            test::writeFile(sandbox.path("t/" + names.back()), std::string(n, 'x'));
            ASSERT_EQ(lstat(sandbox.path("t/" + names.back()).c_str(), &facts[n]), 0);
        }
        const UniqueFd folder(open(sandbox.path("t").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folder);
        HelperThread helper([processorFree] { return processorFree; });
        StatAhead ahead(helper);
        // The files' names again and again, for gatherings large enough to be sorted.
        const std::size_t total = StatAhead::kMost + 300;
        for (const std::size_t gathering :
             {StatAhead::kMost, StatAhead::kSortFrom - 1, std::size_t{3}, std::size_t{100}}) {
            SCOPED_TRACE(gathering);
            std::size_t next = 0;
            while (next < total) {
                ASSERT_TRUE(ahead.free());
                const std::size_t first = next;
                while (next < total && next - first < gathering && !ahead.full()) {
                    // the inodes' order: the names backwards
                    ahead.add(names[next % names.size()].c_str(), total - next);
                    ++next;
                }
                const bool sorted = next - first >= StatAhead::kSortFrom;
                std::size_t expected = sorted ? next : first;
                ahead.run(folder.get(), [&](const char* name, const struct stat* item, int error) {
                    const std::size_t at = sorted ? --expected : expected++;
                    ASSERT_LT(at, next);
                    ASSERT_GE(at, first);
                    const std::size_t file = at % names.size();
                    ASSERT_EQ(name, names[file]);
                    if (file % 7 == 3) {
                        EXPECT_EQ(item, nullptr) << name;
                        EXPECT_EQ(error, ENOENT) << name;
                    } else {
                        ASSERT_NE(item, nullptr) << name;
                        // what the rules read of it
                        const struct stat& own = facts[file];
                        EXPECT_EQ(item->st_dev, own.st_dev) << name;
                        EXPECT_EQ(item->st_ino, own.st_ino) << name;
                        EXPECT_EQ(item->st_mode, own.st_mode) << name;
                        EXPECT_EQ(item->st_uid, own.st_uid) << name;
                        EXPECT_EQ(item->st_gid, own.st_gid) << name;
                        EXPECT_EQ(item->st_nlink, own.st_nlink) << name;
                        EXPECT_EQ(item->st_blocks, own.st_blocks) << name;
                        EXPECT_EQ(item->st_mtim.tv_sec, own.st_mtim.tv_sec) << name;
                        EXPECT_EQ(item->st_ctim.tv_sec, own.st_ctim.tv_sec) << name;
                    }
                });
                EXPECT_EQ(expected, sorted ? first : next);
            }
        }
    }
}

// A large gathering's last part goes to `share`, on the helper and through a handle of its own,
// the rest to `each` on the caller: each name once, with its own facts. A small gathering, or one
// where no processor is free, is the caller's alone.
TEST(StatAheadTest, TheHelpersShareOfALargeGatheringComesOnceThroughItsOwnHandle) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "no helper on one processor";
    test::Sandbox sandbox;
    const std::size_t files = StatAhead::kShareFrom + 800;
    std::vector<ino_t> inodes(files);  // each file's own, to tell whose facts came
    for (std::size_t n = 0; n < files; ++n) {
        const std::string path = sandbox.path("t/f" + std::to_string(n));
        test::writeFile(path, "");
        struct stat data {};
        ASSERT_EQ(stat(path.c_str(), &data), 0);
        inodes[n] = data.st_ino;
    }
    const UniqueFd folder(open(sandbox.path("t").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    for (const auto& [gathering, processorFree] :
         {std::pair{files, true}, std::pair{files, false}, std::pair{std::size_t{200}, true}}) {
        SCOPED_TRACE(std::to_string(gathering) + (processorFree ? " free" : " busy"));
        HelperThread helper([free = processorFree] { return free; });
        StatAhead ahead(helper);
        for (std::size_t n = 0; n < gathering; ++n)
            ahead.add(("f" + std::to_string(n)).c_str(), n + 1);
        std::vector<int> seen(gathering, 0);
        std::vector<std::size_t> shared;
        const auto check = [&](const char* name, const struct stat* item) {
            const std::size_t n = std::stoul(name + 1);
            ASSERT_LT(n, gathering);
            ++seen[n];
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->st_ino, inodes[n]);
        };
        const auto caller = std::this_thread::get_id();
        const StatAhead::Share share = [&](int fd, const char* name, const struct stat* item, int) {
            EXPECT_NE(std::this_thread::get_id(), caller);
            EXPECT_NE(fd, folder.get());
            shared.push_back(std::stoul(name + 1));
            check(name, item);
        };
        ahead.run(
            folder.get(),
            [&](const char* name, const struct stat* item, int) { check(name, item); }, &share);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(gathering));
        if (gathering < StatAhead::kShareFrom || !processorFree) {
            EXPECT_TRUE(shared.empty());
            continue;
        }
        // Its share is at most a kShareOf of the gathering, the last items, in order.
        ASSERT_GT(shared.size(), 0u);
        ASSERT_LE(shared.size(), gathering / StatAhead::kShareOf);
        for (std::size_t i = 0; i < shared.size(); ++i)
            EXPECT_EQ(shared[i], gathering - shared.size() + i);
    }
}

// The helper takes one job at a time and none while it has one, so that its owner does that work
// itself instead of waiting; a job that throws leaves it ready for the next.
TEST(HelperThreadTest, OneJobAtATimeAndReadyAfterOneThatThrew) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "no helper on one processor";
    HelperThread helper([] { return true; });  // whatever else the machine runs meanwhile
    ASSERT_TRUE(helper.free());
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    ASSERT_TRUE(helper.hand([&] {
        while (!release.load()) std::this_thread::yield();
        ++ran;
    }));
    EXPECT_FALSE(helper.free());
    EXPECT_FALSE(helper.hand([&] { ran += 10; }));
    release = true;
    helper.wait();
    EXPECT_EQ(ran.load(), 1);
    ASSERT_TRUE(helper.hand([] { throw std::runtime_error("out of memory, say"); }));
    helper.wait();
    ASSERT_TRUE(helper.hand([&] { ++ran; }));
    helper.wait();
    EXPECT_EQ(ran.load(), 2);
}

// A helper takes no job while no processor is free for it; one that free() offered is taken
// even if the answer changes before the hand-off, as the walks hand it without asking again.
TEST(HelperThreadTest, TakesJobsOnlyWhileAProcessorIsFree) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "no helper on one processor";
    bool processorFree = false;
    HelperThread helper([&processorFree] { return processorFree; });
    EXPECT_FALSE(helper.free());
    processorFree = true;
    ASSERT_TRUE(helper.free());
    processorFree = false;
    int ran = 0;
    ASSERT_TRUE(helper.hand([&ran] { ++ran; }));
    helper.wait();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(helper.free());
}

// A job may hand its waiting owner a job back, which runs on the owner's thread before the
// owner's wait ends; while the owner does not wait, it is no helper.
TEST(HelperThreadTest, WaitingOwnerRunsWhatTheJobHandsBack) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "no helper on one processor";
    HelperThread helper([] { return true; });
    EXPECT_FALSE(helper.owner().free());
    const std::thread::id ownerThread = std::this_thread::get_id();
    std::thread::id ranOn;
    bool handedBack = false;
    ASSERT_TRUE(helper.hand([&] {
        while (!helper.owner().free()) std::this_thread::yield();
        handedBack = helper.owner().hand([&] { ranOn = std::this_thread::get_id(); });
        helper.owner().wait();
    }));
    helper.wait();
    EXPECT_TRUE(handedBack);
    EXPECT_EQ(ranOn, ownerThread);
    EXPECT_FALSE(helper.owner().free());
}

}  // namespace
}  // namespace smetko
