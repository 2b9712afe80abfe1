// The table-server program on loopback with two raw seats and the real
// clock: a whole game to its result, leaving, and the server ending itself.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/frames.h"
#include "link/result_sheet.h"
#include "tests/e2e/server_log.h"
#include "tools/table_server/loopback_seat.h"

namespace fs = std::filesystem;

namespace {

// Every ReceiveUntil and the final WaitExit use this limit.
constexpr int Limit = 30000; // ms for any one expected frame

// QVRN_BUILD_DIR names the build folder; when it is unset, the program is looked for under the
// current folder.
std::string Program() {
    const char* build = std::getenv("QVRN_BUILD_DIR");
    return std::string(build ? build : ".") + "/tools/table-server";
}

TEST(TableServerProgram, PlaysAGameToItsResultOverLoopback) {
    // The random number in the folder's name keeps separate runs from writing into the same log.
    const fs::path dir =
        fs::temp_directory_path() / ("qvrn-table-e2e-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::string logPath = (dir / "table.log").string();
    // With port 0 the server picks its own port and prints it. With games 1 it ends by itself
    // after one result, which WaitExit checks below.
    TableServerProcess server(
        Program(),
        {"--port", "0", "--seed", "7", "--stake", "200", "--games", "1", "--log", logPath}, Limit);
    ASSERT_NE(server.Port(), 0) << "table-server did not print its port";

    LoopbackSeat a(server.Port());
    LoopbackSeat b(server.Port());
    ASSERT_TRUE(a.Connected() && b.Connected());
    const std::string key = "k3y-of-the-hall";
    ASSERT_TRUE(a.Send(BuildLogin("alice", key)));
    ASSERT_TRUE(a.ReceiveUntil(CmdPlayerInfo, Limit));
    ASSERT_TRUE(b.Send(BuildLogin("bob", key)));
    ASSERT_TRUE(b.ReceiveUntil(CmdPlayerInfo, Limit));
    // Bob's first player-info frame is his own. The next one is Alice's, whose name is read from
    // 16 ANSI bytes at offset 168.
    const auto othersInfo = b.ReceiveUntil(CmdPlayerInfo, Limit);
    ASSERT_TRUE(othersInfo);
    EXPECT_EQ(ReadAnsiText(othersInfo->back(), 168, 16), "alice");
    ASSERT_TRUE(a.ReceiveUntil(CmdPlayerInfo, Limit)); // bob's

    // The game starts only after both seats have sent ready, and both seats must receive the same
    // start data.
    ASSERT_TRUE(a.Send(BuildPlayerStatus({1, 2, StatusReady})));
    ASSERT_TRUE(b.Send(BuildPlayerStatus({2, 6, StatusReady})));
    const auto startA = a.ReceiveUntil(CmdGameStart, Limit);
    const auto startB = b.ReceiveUntil(CmdGameStart, Limit);
    ASSERT_TRUE(startA && startB);
    EXPECT_EQ(ReadGameStart(startA->back()), ReadGameStart(startB->back()));

    // Alice reports a chain and gets an attack back. Bob then tops out, which brings the result to
    // both.
    ASSERT_TRUE(a.Send(BuildChainReport({1, 0, 0, {}, true})));
    const auto answer = a.ReceiveUntil(CmdAttack, Limit);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(b.Send(BuildToppedOut(2)));
    ASSERT_TRUE(a.ReceiveUntil(CmdToppedOut, Limit));
    const auto resultA = a.ReceiveUntil(CmdResult, Limit);
    const auto resultB = b.ReceiveUntil(CmdResult, Limit);
    ASSERT_TRUE(resultA && resultB);
    // The same result to both; only the echo bytes count each client's frames.
    EXPECT_TRUE(std::equal(resultA->back().bytes.begin(), resultA->back().bytes.begin() + 260,
                           resultB->back().bytes.begin()));
    EXPECT_EQ(ResultStake(resultA->back()), 200u);
    EXPECT_EQ(ReadResultBlock(resultA->back(), 0).delta, 194);
    EXPECT_EQ(ReadResultBlock(resultA->back(), 1).delta, 200);

    // Bob's leave status reaches Alice as a player-gone frame naming him.
    ASSERT_TRUE(b.Send(BuildPlayerStatus({2, 0, StatusLeave})));
    const auto gone = a.ReceiveUntil(CmdPlayerGone, Limit);
    ASSERT_TRUE(gone);
    EXPECT_EQ(ReadPlayerGone(gone->back()), "bob");

    EXPECT_EQ(server.WaitExit(Limit), 0) << "the server did not end after its one game";
    std::ifstream in(logPath);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The log must hold command 9 frames but never the hall key. Only login bytes outside 32..259
    // may appear in it.
    EXPECT_NE(log.find("cmd 9:"), std::string::npos);
    EXPECT_EQ(log.find(key), std::string::npos);
    for (int index : e2e::LoggedLoginBytes(log))
        EXPECT_TRUE(index < 32 || index > 259) << "login byte " << index << " in the log";
    // A failed ASSERT returns before this line, so the folder and its log stay behind.
    fs::remove_all(dir);
}

} // namespace
