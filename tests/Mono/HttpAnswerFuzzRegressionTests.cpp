// The HTTP-answer fuzz target's seeds and every input it once failed on run through a script's
// download to its end, and the seeds' answers reach the script as they should.

#include "tests/Mono/HttpAnswerFuzzEntry.h"
#include "tests/Mono/MonoTestSupport.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

TEST(HttpAnswerFuzzRegression, ReplaysSeedsAndKeptInputs)
{
    LogRecorder quiet;
    for (std::vector<uint8_t> const& input : FuzzReplayInputs("httpanswer"))
    {
        EXPECT_TRUE(FuzzHttpAnswer(input.data(), input.size()).done);
        // Cut answers: a head without its end, a body shorter than announced.
        for (size_t length : {input.size() / 3, input.size() - 1})
            if (length < input.size()) {
                EXPECT_TRUE(FuzzHttpAnswer(input.data(), length).done);
            }
    }
}

// The seeds are the answers they are named after: what the script reads of each.
TEST(HttpAnswerFuzzRegression, SeedsReachTheScriptAsTheirAnswersSay)
{
    struct Case
    {
        char const* seed;
        char const* error; // a part of WWW.error, "" for none
        char const* text;
        int size;
    };
    Case const cases[] = {
        {"ok-text", "", "hello", 5},
        {"chunked-utf8-zero", "", "h\xc3\xa9llo", 7},
        {"not-found", "404", "", 0},
        {"redirect-loop", "redirects", "", 0},
        {"http10-until-close", "", "until the end", 13},
        {"truncated-body", "transfer closed", "", 0},
        {"continue-then-ok", "", "ok", 2},
        {"invalid-utf8", "", "", 3},
        {"webstream-chunked", "", "", -2},
    };
    LogRecorder quiet;
    std::string const folder = FindFuzzTarget("httpanswer")->corpusFolder;
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.seed);
        std::ifstream in(folder + "/" + c.seed, std::ios::binary);
        std::vector<uint8_t> answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(answer.empty());
        HttpAnswerReading reading = FuzzHttpAnswer(answer.data(), answer.size());
        ASSERT_TRUE(reading.done);
        if (*c.error == 0)
            EXPECT_EQ("", reading.error);
        else
            EXPECT_NE(std::string::npos, reading.error.find(c.error)) << reading.error;
        if (c.size != -2)
        {
            EXPECT_EQ(c.text, reading.text);
            EXPECT_EQ(c.size, reading.size);
        }
        else
            EXPECT_GT(reading.size, 400); // the whole container, its chunks joined
    }
}

// Each answer of the loop closes its connection just as the download's next request goes out on it:
// the loop still ends on its redirects, not on libcurl's reconnects running out.
TEST(HttpAnswerFuzzRegression, RedirectLoopEndsOnItsRedirectsWhenEachConnectionClosesUnderTheNextRequest)
{
    LogRecorder quiet;
    std::ifstream in(FindFuzzTarget("httpanswer")->corpusFolder + "/redirect-loop", std::ios::binary);
    std::vector<uint8_t> answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(answer.empty());
    HttpAnswerReading reading = FuzzHttpAnswer(answer.data(), answer.size(), HttpAnswerClose::kWhenTheClientMoves);
    ASSERT_TRUE(reading.done);
    EXPECT_NE(std::string::npos, reading.error.find("redirects")) << reading.error;
    EXPECT_EQ("", reading.text);
}
