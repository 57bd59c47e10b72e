#pragma once

// What a single transfer and a batch of them share: a transfer's state as
// libcurl's callbacks see it, how a transfer is set up and how its end is
// read, and the session's libcurl handles.

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/inet/download.h"

namespace inet {

namespace detail {

// One transfer's state, shared with libcurl's callbacks.
struct Context {
    CURL* easy = nullptr;
    const Request* request = nullptr;
    const Options* options = nullptr;
    Response* r = nullptr;
    bool toFile = false;
    bool headOnly = false;
    bool http = false;
    int fd = -1;
    bool headDone = false;
    bool stopped = false;  // a callback ended the transfer; `outcome` says why
    // When the byte count last moved, for the stall time-out.
    std::int64_t lastBytes = -1;
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    Outcome outcome = Outcome::Ok;
    std::string message;
    int fileErrno = 0;
};

// The error number a transfer's outcome reports.
int NumberOf(Outcome o);

// Where the transfers take the browser's cookies (SetCookieSource).
CookieSource& Cookies();

// The options every transfer of a session takes: the address, the rules for
// protocols, redirects, size, TLS and proxy, the agent, the time-outs, and
// the callbacks that carry the body, the head and the progress.
// `cookies`: what the browser's store holds for the address (taken in the
// program's thread), or null when no store hands any over.
void Configure(CURL* easy, Context& c, const std::string& address, char* errbuf, curl_slist*& headers,
               const std::vector<Cookie>* cookies);

// How a finished transfer ended, from libcurl's code and the callbacks' stops.
void Conclude(Context& c, CURLcode rc, const char* errbuf, Outcome& outcome, std::string& message);

}  // namespace detail

struct Session::Handle {
    CURL* easy = nullptr;
    // The batch transfers' handle; it keeps their connections between
    // batches.
    CURLM* multi = nullptr;
    // Handles of finished batch transfers, reset, for the next ones.
    std::vector<CURL*> spare;
    ~Handle() {
        for (CURL* e : spare) curl_easy_cleanup(e);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

}  // namespace inet
