#pragma once

// The HTTP-answer fuzz target's entry, shared with the suite's replay of its inputs: the input is the
// whole answer (status line, headers, body) a loopback server sends to a script's download, which
// libcurl reads into the download's buffer and web stream; the script then reads the answer's state,
// text and bytes. Every request goes to the loopback server, redirects and proxied https too (it is
// the proxy of every scheme), so a run reaches no other host. Needs a running script host.

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the loopback server and points the downloads at it, once per process.
void StartHttpAnswerFuzzing();
// What the script read of the answer.
struct HttpAnswerReading
{
    bool done = false; // the download ended in time
    std::string error; // WWW.error, "" for none
    std::string text;  // WWW.data
    int size = -1;     // WWW.bytes' length
};

// When the loopback server closes a connection it has answered.
enum class HttpAnswerClose
{
    kAtOnce,            // right after the answer
    kWhenTheClientMoves // once the client sends on it again or closes it: a download that reuses the
                        // connection always meets it closing
};

// The answer through the download and the WWW members.
HttpAnswerReading FuzzHttpAnswer(uint8_t const* data, size_t size, HttpAnswerClose close = HttpAnswerClose::kAtOnce);
