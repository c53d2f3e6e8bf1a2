// The game's high-score client in headless player runs against the real service on loopback and against
// the fault harness: a sent result shows in the online table and leaves nothing pending; a result that
// could not be sent stays pending in the store and goes out on the next run, one refused for good is
// dropped; a result the service stored while its answer was lost is stored once; an oversize answer is
// given up before it is read whole.

#include "tests/Shell/GameScriptFixture.h"
#include "tests/Shell/HighScoreService.h"

namespace
{
class HighScoreRunTest : public GameScriptTest
{
protected:
    struct Outcome
    {
        std::string failed, rows, pending, output;
    };

    // One run of the high-score run behaviour against a server's addresses.
    Outcome ShowOnlineTable(std::string const& submit, std::string const& table, int pending, float timeoutSeconds = 120.0f)
    {
        BuildCheckBundle("HighScoreRun", Json{{"submitAddress", submit}, {"tableAddress", table}, {"pending", pending},
                                              {"timeoutSeconds", timeoutSeconds}});
        return Run();
    }

    // Runs the bundle built last and reads the behaviour's lines (a headless run plays all its frames).
    // The frames reach past the behaviour's time limit (7,200 frames), so a fast build's frames never end
    // a run before a busy service has answered.
    Outcome Run(int frames = 9000)
    {
        Outcome outcome;
        if (HasFatalFailure())
            return outcome;
        PlayerRun run = RunPlayer("--headless --frames " + std::to_string(frames) + " '" + Bundle() + "'", environment + " no_proxy='*' NO_PROXY='*'");
        outcome.output = run.output;
        EXPECT_EQ(0, run.status) << RunReport(run);
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
        std::smatch found;
        for (auto field : {std::make_pair("failed", &outcome.failed), std::make_pair("rows", &outcome.rows),
                           std::make_pair("pending", &outcome.pending)})
            if (std::regex_search(run.output, found, std::regex(std::string("highscore ") + field.first + " (\\S*)")))
                *field.second = found[1];
        EXPECT_NE("", outcome.pending) << "the run never finished its exchange: " << run.output;
        return outcome;
    }

    // The pending result of table 3 as the store file holds it ("" when there is none).
    std::string StoredPending()
    {
        bool whole = false;
        std::map<std::string, PlayerPrefsStore::Value> stored = ParseStore(StorePath(), &whole);
        EXPECT_TRUE(whole) << StorePath();
        auto entry = stored.find("3" + GameTexts()["KeyPendingResult"]);
        return entry == stored.end() ? std::string() : entry->second.text;
    }

    // The device identifier the run logged.
    static std::string Device(Outcome const& outcome)
    {
        std::smatch device;
        EXPECT_TRUE(std::regex_search(outcome.output, device, std::regex("highscore device ([0-9a-f-]{36})"))) << outcome.output;
        return device.empty() ? std::string() : device[1].str();
    }

    // Every result the service stored, as (device, course, value) tuples.
    std::string StoredResults()
    {
        return RunProgram(KRELO_PYTHON, "-c 'import sqlite3; print(sqlite3.connect(\"" + folder.File("scores.sqlite") +
                                         "\").execute(\"SELECT device, course, value FROM results\").fetchall())'")
            .output;
    }

    ServerProcess StartService()
    {
        return ServerProcess({ServiceFolder() + "/highscores.py", "--port", "0", "--db", folder.File("scores.sqlite")});
    }

    // The fault harness with its options.
    static ServerProcess StartHarness(std::vector<std::string> options)
    {
        options.insert(options.begin(), ServiceFolder() + "/tests/faults.py");
        return ServerProcess(options);
    }

    // The online view's rows of a table that holds the one value.
    static std::string OnlyRow(std::string const& value) { return "1=" + value + ";2=0;3=0;4=0;5=0;6=0;7=0;8=0;9=0;10=0;"; }
};

TEST_F(GameScriptTest, HighScoreDigestsFormsAndTables)
{
    BuildCheckBundle("HighScoreChecks");
    ExpectChecksPass("highscores", 4);
}

TEST_F(HighScoreRunTest, ASentResultAppearsInTheOnlineTable)
{
    ServerProcess service = StartService();
    ASSERT_NE(0, service.Port());
    Outcome shown = ShowOnlineTable(service.Address("/submit"), service.Address("/table"), 4321);
    EXPECT_EQ("0", shown.failed) << shown.output;
    EXPECT_EQ(OnlyRow("4321"), shown.rows) << shown.output;
    EXPECT_EQ("0", shown.pending);
    EXPECT_EQ("0", StoredPending());
    EXPECT_EQ("[('" + Device(shown) + "', 3, 4321)]\n", StoredResults());
}

TEST_F(HighScoreRunTest, AFinishedCourseHandsItsResultToASenderOfItsOwn)
{
    ServerProcess service = StartService();
    ASSERT_NE(0, service.Port());
    BuildCheckBundle("HighScoreRun", Json{{"submitAddress", service.Address("/submit")}, {"tableAddress", service.Address("/table")},
                                          {"pending", 3579}, {"sendOnly", true}});
    Outcome sent = Run();
    EXPECT_EQ("0", sent.pending) << sent.output;
    EXPECT_EQ("0", StoredPending());
    EXPECT_EQ("[('" + Device(sent) + "', 3, 3579)]\n", StoredResults());
}

TEST_F(HighScoreRunTest, AResultStaysPendingWhileTheServiceIsDownAndGoesOutOnTheNextRun)
{
    // A port that nothing listens on any more.
    std::string deadSubmit, deadTable;
    {
        ServerProcess gone = StartService();
        ASSERT_NE(0, gone.Port());
        deadSubmit = gone.Address("/submit");
        deadTable = gone.Address("/table");
    }
    Outcome down = ShowOnlineTable(deadSubmit, deadTable, 5555);
    EXPECT_EQ("1", down.failed) << down.output;
    EXPECT_EQ("5555", down.pending);
    EXPECT_EQ("5555", StoredPending());

    // The next run, with the service up, sends the stored result (its scene stores none of its own).
    ServerProcess service = StartService();
    ASSERT_NE(0, service.Port());
    Outcome up = ShowOnlineTable(service.Address("/submit"), service.Address("/table"), 0);
    EXPECT_EQ("0", up.failed) << up.output;
    EXPECT_EQ(0u, up.rows.find("1=5555;2=0;")) << up.output;
    EXPECT_EQ("0", StoredPending());
}

// A submission the service refuses for good (a wrong digest: 403) would be refused at every start: it is
// dropped with a line, and the table still shows.
TEST_F(HighScoreRunTest, ARefusedSubmissionIsDroppedAndTheTableStillShows)
{
    ServerProcess service = StartService();
    ASSERT_NE(0, service.Port());
    BuildCheckBundle("HighScoreRun", Json{{"submitAddress", service.Address("/submit")}, {"tableAddress", service.Address("/table")},
                                          {"pending", 2468}, {"sharedText", "not the service's shared text"}});
    Outcome refused = Run();
    EXPECT_NE(std::string::npos, refused.output.find("returned error: 403")) << refused.output;
    EXPECT_NE(std::string::npos, refused.output.find(GameTexts()["HighScoreDropped"] + "3" + GameTexts()["KeyPendingResult"] + " 2468"))
        << refused.output;
    EXPECT_EQ("0", refused.failed) << refused.output;
    EXPECT_EQ(0u, refused.rows.find("1=0;2=0;")) << refused.output;
    EXPECT_EQ("0", StoredPending());
}

TEST_F(HighScoreRunTest, ANewerBestStoredDuringTheSubmissionStaysPending)
{
    // The harness takes half a second of wall time for each answer; the run stores a newer best meanwhile
    // (two frames after the submission went out). A wall second is more frames than any time limit of the
    // player's clock would allow in a fast build: no limit, and frames enough (a headless run plays them
    // all, some 9 s under the sanitizers).
    ServerProcess harness = StartHarness({"--mode", "slow", "--delay", "0.5"});
    ASSERT_NE(0, harness.Port());
    BuildCheckBundle("HighScoreRun", Json{{"submitAddress", harness.Address("/submit")}, {"tableAddress", harness.Address("/table")},
                                          {"pending", 100}, {"laterPending", 200}, {"timeoutSeconds", 1.0e6}});
    Outcome outcome = Run(20000);
    EXPECT_EQ(std::string::npos, outcome.output.find("could not be submitted")) << outcome.output;
    EXPECT_EQ("200", StoredPending());
}

// A result the service stored while its answer was lost (the download's second attempt sends it again,
// and the next run once more) is in the table once.
TEST_F(HighScoreRunTest, AResultStoredWhileItsAnswerWasLostIsStoredOnce)
{
    ServerProcess service = StartService();
    ASSERT_NE(0, service.Port());
    ServerProcess harness = StartHarness({"--mode", "stored-cut", "--upstream", std::to_string(service.Port())});
    ASSERT_NE(0, harness.Port());
    Outcome lost = ShowOnlineTable(harness.Address("/submit"), service.Address("/table"), 4321);
    EXPECT_EQ("0", lost.failed) << lost.output;
    EXPECT_EQ(OnlyRow("4321"), lost.rows) << lost.output;
    EXPECT_EQ("4321", StoredPending());
    std::string const once = "[('" + Device(lost) + "', 3, 4321)]\n";
    EXPECT_EQ(once, StoredResults());

    Outcome sent = ShowOnlineTable(service.Address("/submit"), service.Address("/table"), 0);
    EXPECT_EQ(OnlyRow("4321"), sent.rows) << sent.output;
    EXPECT_EQ("0", StoredPending());
    EXPECT_EQ(once, StoredResults());
}

TEST_F(HighScoreRunTest, ARedirectedRequestReachesTheService)
{
    ServerProcess service = StartService();
    ASSERT_NE(0, service.Port());
    ServerProcess harness = StartHarness({"--mode", "redirect", "--upstream", std::to_string(service.Port())});
    ASSERT_NE(0, harness.Port());
    Outcome shown = ShowOnlineTable(harness.Address("/submit"), harness.Address("/table"), 2345);
    EXPECT_EQ("0", shown.failed) << shown.output;
    EXPECT_EQ(OnlyRow("2345"), shown.rows) << shown.output;
    EXPECT_EQ("0", StoredPending());
    EXPECT_EQ("[('" + Device(shown) + "', 3, 2345)]\n", StoredResults());
}

// An oversize answer is given up as soon as the client sees it pass its limit: the harness gets to write
// little of it before the client is gone.
TEST_F(HighScoreRunTest, AnOversizeAnswerIsGivenUpEarly)
{
    size_t const size = size_t(256) << 20;
    std::string const log = folder.File("faults.log");
    ServerProcess harness = StartHarness({"--mode", "oversize", "--size", std::to_string(size), "--log", log});
    ASSERT_NE(0, harness.Port());
    Outcome outcome = ShowOnlineTable(harness.Address("/submit"), harness.Address("/table"), 888);
    EXPECT_EQ("1", outcome.failed) << outcome.output;
    EXPECT_EQ("888", StoredPending());
    EXPECT_NE(std::string::npos, outcome.output.find(GameTexts()["HighScoreAnswerTooLarge"])) << outcome.output;
    harness.Stop();
    // The submission's answer and the table's, each cut off after a few blocks and what the sockets hold.
    std::string const text = ReadText(log);
    std::regex const note("oversize: (\\d+) of (\\d+) bytes written");
    std::vector<size_t> counts;
    for (std::sregex_iterator line(text.begin(), text.end(), note), end; line != end; ++line)
        counts.push_back(std::stoull((*line)[1]));
    ASSERT_EQ(2u, counts.size()) << text;
    for (size_t count : counts)
        EXPECT_LT(count, size / 8) << text;
}

// Each fault of the harness: the view's table state afterwards ("1" failed) and the pending result kept
// (a failure that may pass) or dropped (a refusal for good), and the exchange's time limit: short for the
// slow and trickling harness, which answers only after it; for a harness that answers at once, the
// default, so a busy machine's slow start can't turn its answer into a time-out.
struct FaultCase
{
    char const* name;
    std::vector<std::string> arguments;
    char const* failed;
    char const* pendingAfter;
    float timeoutSeconds = 120.0f;
};
void PrintTo(FaultCase const& fault, std::ostream* out) { *out << fault.name; }

class HighScoreFaultTest : public HighScoreRunTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(HighScoreFaultTest, KeepsThePendingResultOnlyWhileTheFailureMayPass)
{
    ServerProcess harness = StartHarness(GetParam().arguments);
    ASSERT_NE(0, harness.Port());
    Outcome outcome = ShowOnlineTable(harness.Address("/submit"), harness.Address("/table"), 777, GetParam().timeoutSeconds);
    EXPECT_EQ(GetParam().failed, outcome.failed) << outcome.output;
    EXPECT_EQ(GetParam().pendingAfter, outcome.pending) << outcome.output;
    EXPECT_EQ(GetParam().pendingAfter, StoredPending());
    bool dropped = std::string(GetParam().pendingAfter) == "0";
    EXPECT_EQ(dropped, outcome.output.find(GameTexts()["HighScoreDropped"]) != std::string::npos) << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HighScoreFaultTest,
    ::testing::Values(FaultCase{"slow", {"--mode", "slow", "--delay", "30"}, "1", "777", 2.0f},
                      FaultCase{"error", {"--mode", "error"}, "1", "777"}, FaultCase{"cut", {"--mode", "cut"}, "1", "777"},
                      FaultCase{"garbage", {"--mode", "garbage"}, "0", "777"},
                      FaultCase{"oversize", {"--mode", "oversize"}, "1", "777"},
                      FaultCase{"trickle", {"--mode", "trickle", "--delay", "1"}, "1", "777", 2.0f},
                      FaultCase{"short", {"--mode", "short"}, "1", "777"},
                      FaultCase{"two_lengths", {"--mode", "lengths"}, "1", "777"},
                      FaultCase{"redirect_loop", {"--mode", "loop"}, "1", "777"},
                      FaultCase{"status400", {"--mode", "status", "--status", "400"}, "1", "0"},
                      FaultCase{"status404", {"--mode", "status", "--status", "404"}, "1", "0"},
                      FaultCase{"status429", {"--mode", "status", "--status", "429"}, "1", "777"},
                      FaultCase{"status503", {"--mode", "status", "--status", "503"}, "1", "777"}),
    [](::testing::TestParamInfo<FaultCase> const& info) { return std::string(info.param.name); });
} // namespace
