// An address typed into the main window's address box and entered, until
// the online browser child's page has loaded (the whole program on the
// headless engine, a page of the local test server), against a plain
// libcurl GET of the same page parsed by gumbo.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <gumbo.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "mainwin/form1.h"
#include "platform/ui/services.h"
#include "support/harness/harness.h"
#include "support/http/test_server.h"
#include "support/program_start.h"

namespace {

std::string PageHtml() {
    std::string html = "<!DOCTYPE html><html><head><title>Served</title></head><body>";
    for (int i = 0; i < 400; ++i)
        html += "<p>Paragraph " + std::to_string(i) + " with <a href=\"p" + std::to_string(i) + ".htm\">a link</a>.</p>";
    return html + "</body></html>";
}

struct Program {
    harness::Session s;
    testhttp::Server server;
    Program() {
        bench::PrepareStart(s, ENOTRA_PROGRAM_DIR);
        if (!Main()) throw std::runtime_error("the program did not start");
        // The start keeps the focus off the address box until its check ran.
        for (int t = 0; gfStartup && t < 15000; t += 100) s.Loop().RunFor(100);
        nav::gbDropHintShown = true;
        server.Page("/page.htm", PageHtml());
    }
    ~Program() {
        for (int i = 0; i < 8; ++i) s.Services().AnswerMsgBox(ui::vbOK);
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) f->Unload();
        s.Loop().RunFor(300);
    }
};

Program& P() {
    static auto* p = new Program;  // the program's exit ends the run for good: kept to the end
    return *p;
}

void BM_EnterAddress(benchmark::State& state) {
    Program& p = P();
    mainwin::Form1Form& f = *mainwin::Form1.IfLoaded();
    static int n = 0;  // across the runs: the history keeps the earlier addresses
    for (auto _ : state) {
        // A query of its own each time, so no cache answers; all of one
        // length, so that none is the beginning of another and the box's
        // completion ends on the typed address.
        char query[16];
        std::snprintf(query, sizeof query, "?n=%06d", ++n);
        const std::string url = p.server.Url("/page.htm") + query;
        // Typed over the whole text, as the user does after a click into the
        // box; the clock runs from the Enter key.
        state.PauseTiming();
        f.txtAddress.SetFocus();
        f.txtAddress.SelStart(0);
        f.txtAddress.SelLength(static_cast<int>(f.txtAddress.Text().size()));
        f.txtAddress.UserType(url);
        state.ResumeTiming();
        f.txtAddress.UserKey(13);
        bool done = false;
        // The page comes over the network in real time: wait by the wall clock.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < until) {
            p.s.Loop().RunFor(1);
            child::frmChildForm* c = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
            done = c && !c->WebBrowser1.Busy() && c->WebBrowser1.LocationURL() == url && c->WebBrowser1.Document() &&
                   c->WebBrowser1.Document()->links().size() == 400;
        }
        if (!done) state.SkipWithError("the page did not load in the online child");
    }
}
BENCHMARK(BM_EnterAddress)->Unit(benchmark::kMillisecond);

size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

void BM_CurlGetAndGumbo(benchmark::State& state) {
    Program& p = P();
    int n = 0;
    for (auto _ : state) {
        const std::string url = p.server.Url("/page.htm") + "?c=" + std::to_string(++n);
        std::string body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, body.data(), body.size());
        benchmark::DoNotOptimize(out->root);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
}
BENCHMARK(BM_CurlGetAndGumbo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
