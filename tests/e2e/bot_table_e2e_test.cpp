// Two bot seats, each behind a hall on a bus of its own and with its own
// program folder, play two games in a row at the table-server program over
// loopback on the real clock: the first started by the bots' ready, the
// second by the automatic ready. Both wells, both history files and the
// server's log must agree; at the end the halls send the bots away.
#include <gtest/gtest.h>

#include "tests/e2e/bot_seats.h"
#include "tools/table_server/loopback_seat.h"

using e2e::BuildDir;
using e2e::FileText;
using e2e::HallProcess;
using e2e::LoggedFrames;
using e2e::WaitUntil;

namespace {

// Generous: the sanitizer build on a loaded machine plays slowly.
constexpr int StartLimit = 60000;  // ms from the launch to the bot's ready
constexpr int GameLimit = 240000;  // ms for one game to its result
constexpr int AnswerLimit = 20000; // ms for a hall's answer or the log to show a frame

using BotTable = e2e::BotSeats;

TEST_F(BotTable, TwoBotsPlayTwoGamesThatBothWellsAndBothSheetsAgreeOn) {
    const std::string logPath = (dir / "table.log").string();
    TableServerProcess server(BuildDir() + "/tools/table-server",
                              {"--port", "0", "--seed", "11", "--log", logPath}, AnswerLimit);
    ASSERT_NE(server.Port(), 0) << "table-server did not print its port";
    auto a = Launch("alice", server.Port(), "1");
    auto b = Launch("bob", server.Port(), "2");
    ASSERT_GT(a->ClientPid(), 0);
    ASSERT_GT(b->ClientPid(), 0);

    for (HallProcess* h : {a.get(), b.get()})
        ASSERT_TRUE(h->WaitFor("bot-seat: ready at seat", StartLimit));
    for (HallProcess* h : {a.get(), b.get()})
        ASSERT_TRUE(h->WaitFor("bot-seat: game 1 started", GameLimit));
    for (HallProcess* h : {a.get(), b.get()})
        ASSERT_TRUE(h->WaitFor("bot-seat: game 2 started", GameLimit));
    // The second result is in both history files; the next automatic ready
    // is ten seconds away.
    const auto sheets = [&](const char* section) {
        return FileText(History("alice").string()).find(section) != std::string::npos &&
               FileText(History("bob").string()).find(section) != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil([&] { return sheets("[juNum:2]"); }, GameLimit));
    // Both history files hold both games. (Leaving the table deletes them.)
    for (const char* section : {"juNum:1", "juNum:2"})
        e2e::ExpectHistoriesAgree(History("alice"), History("bob"), section);

    for (HallProcess* h : {a.get(), b.get()}) {
        h->Order("771");
        EXPECT_TRUE(h->WaitFor("<- 1024 HallIdle", AnswerLimit));
    }
    std::string log;
    EXPECT_TRUE(WaitUntil(
        [&] {
            log = FileText(logPath);
            return LoggedFrames(log, 1, 16, "leave") >= 1 && LoggedFrames(log, 2, 16, "leave") >= 1;
        },
        AnswerLimit));

    // Each bot readied once; the second game began by the automatic ready.
    for (HallProcess* h : {a.get(), b.get()}) {
        int readies = 0;
        for (const std::string& l : h->lines)
            readies += l.find("bot-seat: ready at seat") != std::string::npos ? 1 : 0;
        EXPECT_EQ(readies, 1);
    }
    for (int seat : {1, 2}) {
        EXPECT_EQ(LoggedFrames(log, seat, 16, "ready"), 2) << "seat " << seat;
        EXPECT_EQ(LoggedFrames(log, seat, 16, "leave"), 1) << "seat " << seat;
    }
    EXPECT_NE(log.find("cmd 18:"), std::string::npos);
    EXPECT_NE(log.find("32-259=redacted"), std::string::npos);
    EXPECT_EQ(log.find("hall-key-of"), std::string::npos);
    for (int index : e2e::LoggedLoginBytes(log))
        EXPECT_TRUE(index < 32 || index > 259) << "login byte " << index << " in the log";

    const e2e::Wells wa = e2e::ReadWells(dir / "alice" / "wells");
    const e2e::Wells wb = e2e::ReadWells(dir / "bob" / "wells");
    for (int game : {1, 2})
        e2e::ExpectWellsAgree(wa, wb, game);
}

} // namespace
