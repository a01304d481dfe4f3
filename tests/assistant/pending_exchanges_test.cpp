// The pending exchange files on their own: batches taken from the pending file, what a
// delivered and a failed batch leave behind, lines that are not entries, files cut short or
// too large for a single read, a sending file left by a crash, and a writer killed at random
// points in the middle of all of it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assistant/pending_exchanges.h"
#include "platform/files.h"
#include "platform/line_file.h"
#include "support/temp_home.h"

namespace {

std::string entry(int id) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "{\"client_id\":\"id-%06d\",\"sesi\":\"0123456789abcdef\",\"pesan\":\"status unit\",\"balasan\":\"ok\"}",
                  id);
    return buf;
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    platform::LineReader r(path);
    std::string line;
    while (r.next(line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> entries(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) out.push_back(entry(i));
    return out;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    ASSERT_TRUE(platform::atomicWriteFile(path, text));
}

std::vector<std::string> itemIds(const PendingBatch& b) {
    std::vector<std::string> ids;
    for (const JsonValue& v : b.items.items) ids.push_back(v.get("client_id").text);
    return ids;
}

std::vector<std::string> idsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> ids;
    for (const auto& l : lines) ids.push_back(exchangeEntryId(l));
    return ids;
}

class PendingFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::ensureDir(home.appData())); }

    void fill(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(files.append(entry(i)));
    }

    TempHome home;
    PendingExchangeFiles files{home.appData(), "akun"};
};

TEST_F(PendingFiles, ADeliveredBatchTakesThreeHundredAndTheRestStaysInOrder) {
    fill(450);
    PendingBatch batch;
    ASSERT_TRUE(files.takeBatch(300, batch));
    EXPECT_EQ(itemIds(batch), idsOf(entries(0, 300)));
    EXPECT_TRUE(files.hasSending());
    EXPECT_FALSE(platform::fileExists(files.pendingPath()));

    // Uploads that fail while the batch is out land behind the entries not yet carried.
    ASSERT_TRUE(files.append(entry(1000)));
    ASSERT_TRUE(files.batchDelivered(batch));
    EXPECT_FALSE(files.hasSending());
    EXPECT_EQ(readLines(files.pendingPath()), concat(entries(300, 450), {entry(1000)}));

    ASSERT_TRUE(files.takeBatch(300, batch));
    EXPECT_EQ(batch.size(), 151u);
    ASSERT_TRUE(files.batchDelivered(batch));
    EXPECT_FALSE(files.hasSending());
    EXPECT_FALSE(platform::fileExists(files.pendingPath()));
    EXPECT_FALSE(files.takeBatch(300, batch)) << "nothing pending, nothing in flight";
}

TEST_F(PendingFiles, AFailedBatchPutsTheWholeSendingFileBeforeNewerLines) {
    fill(450);
    PendingBatch batch;
    ASSERT_TRUE(files.takeBatch(300, batch));
    ASSERT_TRUE(files.append(entry(1000)));
    ASSERT_TRUE(files.append(entry(1001)));
    ASSERT_TRUE(files.batchFailed());
    EXPECT_FALSE(files.hasSending());
    EXPECT_EQ(readLines(files.pendingPath()), concat(entries(0, 450), {entry(1000), entry(1001)}));
}

TEST_F(PendingFiles, ALeftoverSendingFileIsMergedBackWithoutDoublingLines) {
    // A crash while a batch was out.
    writeLines(files.sendingPath(), entries(0, 3));
    writeLines(files.pendingPath(), entries(3, 5));
    ASSERT_TRUE(files.mergeBack());
    EXPECT_FALSE(files.hasSending());
    EXPECT_EQ(readLines(files.pendingPath()), entries(0, 5));

    // A crash after a merge replaced the pending file but before the sending file went.
    writeLines(files.sendingPath(), entries(0, 3));
    ASSERT_TRUE(files.mergeBack());
    EXPECT_EQ(readLines(files.pendingPath()), entries(0, 5));

    // No pending file at all.
    ASSERT_TRUE(platform::removeFile(files.pendingPath()));
    writeLines(files.sendingPath(), entries(7, 9));
    ASSERT_TRUE(files.mergeBack());
    EXPECT_EQ(readLines(files.pendingPath()), entries(7, 9));
}

TEST_F(PendingFiles, LinesThatAreNotEntriesAreSkippedButNeverLost) {
    const std::vector<std::string> mixed = {"kertas rusak", entry(0), "[1,2,3]", "", entry(1), "{\"client_id\":\"putus", entry(2)};
    writeLines(files.pendingPath(), mixed);
    PendingBatch batch;
    ASSERT_TRUE(files.takeBatch(2, batch));
    EXPECT_EQ(itemIds(batch), idsOf(entries(0, 2)));
    ASSERT_TRUE(files.batchDelivered(batch));
    // What the batch passed over is kept aside; what lies beyond it stays pending.
    EXPECT_EQ(readLines(files.setAsidePath()), (std::vector<std::string>{"kertas rusak", "[1,2,3]"}));
    EXPECT_EQ(readLines(files.pendingPath()), (std::vector<std::string>{"{\"client_id\":\"putus", entry(2)}));

    // A pending file with nothing to send goes, its lines kept aside.
    writeLines(files.pendingPath(), {"\x01\x02 biner", "null"});
    EXPECT_FALSE(files.takeBatch(300, batch));
    EXPECT_FALSE(files.hasSending());
    EXPECT_FALSE(platform::fileExists(files.pendingPath()));
    EXPECT_EQ(readLines(files.setAsidePath()),
              (std::vector<std::string>{"kertas rusak", "[1,2,3]", "\x01\x02 biner", "null"}));
}

TEST_F(PendingFiles, AnAppendAfterALineCutShortStartsAFreshLine) {
    ASSERT_TRUE(platform::atomicWriteFile(files.pendingPath(), entry(0) + "\n{\"client_id\":\"id-0000"));
    ASSERT_TRUE(files.append(entry(1)));
    EXPECT_EQ(readLines(files.pendingPath()), (std::vector<std::string>{entry(0), "{\"client_id\":\"id-0000", entry(1)}));
    PendingBatch batch;
    ASSERT_TRUE(files.takeBatch(300, batch));
    EXPECT_EQ(itemIds(batch), idsOf(entries(0, 2)));
}

TEST_F(PendingFiles, AFileOfManyMegabytesIsReadLikeAnyOther) {
    // Over 8 MiB: 12,000 entries padded to about 800 bytes each.
    const std::string pad(700, 'x');
    std::string text;
    for (int i = 0; i < 12000; ++i) {
        std::string e = entry(i);
        e.insert(e.size() - 1, ",\"isi\":\"" + pad + "\"");
        text += e + "\n";
    }
    ASSERT_GT(text.size(), 8u * 1024 * 1024);
    ASSERT_TRUE(platform::atomicWriteFile(files.pendingPath(), text));
    PendingBatch batch;
    ASSERT_TRUE(files.takeBatch(300, batch));
    EXPECT_EQ(batch.size(), 300u);
    ASSERT_TRUE(files.batchDelivered(batch));
    EXPECT_EQ(readLines(files.pendingPath()).size(), 11700u);
}

TEST_F(PendingFiles, AFileThatCannotBeReadIsNeverWrittenOver) {
    writeLines(files.sendingPath(), entries(0, 2));
    // Something that is not a readable file sits where the pending file belongs.
    ASSERT_EQ(::mkdir(files.pendingPath().c_str(), 0700), 0);
    EXPECT_FALSE(files.mergeBack());
    EXPECT_EQ(readLines(files.sendingPath()), entries(0, 2));
    PendingBatch batch;
    EXPECT_FALSE(files.takeBatch(300, batch)) << "a sending file still waits to be merged";
    ::rmdir(files.pendingPath().c_str());
    ASSERT_TRUE(files.mergeBack());
    EXPECT_EQ(readLines(files.pendingPath()), entries(0, 2));
}

// A child process runs batches against the files (every other one delivered, the others
// failed, a new entry appended after each step) and is killed with SIGKILL just before the
// n-th change it makes on disk, n drawn at random: whichever write, sync, rename or removal
// the kill precedes, merging back afterwards must leave every entry either delivered or
// pending, none twice in the pending file, oldest first.
int g_stepsLeft = 0;

void killWhenCountedDown() {
    if (--g_stepsLeft <= 0) ::raise(SIGKILL);
}

[[noreturn]] void runBatchesUntilKilled(const std::string& folder, const std::string& sentLog, int steps) {
    g_stepsLeft = steps;
    platform::setLineFileStepHookForTests(killWhenCountedDown);
    PendingExchangeFiles mine(folder, "akun");
    int next = 40;
    for (int round = 0;; ++round) {
        mine.mergeBack();
        PendingBatch batch;
        if (mine.takeBatch(7, batch)) {
            mine.append(entry(next++));
            if (round % 2 == 0) {
                // The service has the entries before the files hear of it.
                std::string ids;
                for (const JsonValue& v : batch.items.items) ids += v.get("client_id").text + "\n";
                platform::appendToFile(sentLog, ids);
                mine.batchDelivered(batch);
            } else {
                mine.batchFailed();
            }
        }
        mine.append(entry(next++));
    }
}

TEST_F(PendingFiles, KilledAtRandomPointsNothingIsLost) {
    const std::string sentLog = home.root() + "/terkirim.txt";
    std::mt19937 random(20250307);
    std::set<int> killedAt;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        platform::removeFile(files.pendingPath());
        platform::removeFile(files.sendingPath());
        platform::removeFile(sentLog);
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(files.append(entry(i)));

        const int steps = std::uniform_int_distribution<int>(1, 60)(random);
        killedAt.insert(steps);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) runBatchesUntilKilled(home.appData(), sentLog, steps);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        ASSERT_TRUE(files.mergeBack());
        const std::vector<std::string> pending = readLines(files.pendingPath());
        std::vector<int> pendingIds;
        for (const std::string& line : pending) {
            const std::string id = exchangeEntryId(line);
            ASSERT_EQ(id.rfind("id-", 0), 0u) << line;
            pendingIds.push_back(std::stoi(id.substr(3)));
        }
        EXPECT_TRUE(std::is_sorted(pendingIds.begin(), pendingIds.end()));
        EXPECT_EQ(std::set<int>(pendingIds.begin(), pendingIds.end()).size(), pendingIds.size()) << "a line doubled";

        std::set<int> seen(pendingIds.begin(), pendingIds.end());
        std::ifstream sent(sentLog);
        for (std::string id; std::getline(sent, id);)
            if (id.rfind("id-", 0) == 0) seen.insert(std::stoi(id.substr(3)));
        ASSERT_FALSE(seen.empty());
        // Entries are numbered in the order they were written: a gap is a lost entry.
        const int highest = *seen.rbegin();
        for (int id = 0; id <= highest; ++id) EXPECT_TRUE(seen.count(id)) << "entry " << id << " lost";
    }
    EXPECT_GT(killedAt.size(), 40u) << "the kills spread over the steps";
}

} // namespace
