// Pages for the cases that stop or hold a capture while their parts come
// in (thousands of small pictures, a document that never ends), and the
// import window's bar as the user sees it.
#pragma once

#include <chrono>
#include <string>

#include "capture/common/import_prog.h"
#include "platform/ui/basic_controls.h"
#include "support/http/test_server.h"

namespace programtest {

// A page whose document never ends coming: its words, then blanks for ten
// minutes and more.
inline testhttp::Reply EndlessPage(const std::string& words) {
    testhttp::Reply endless;
    endless.body = "<html><head><title>Endless</title></head><body><p>" + words + "</p>" + std::string(400000, ' ') +
                   "</body></html>";
    endless.contentType = "text/html; charset=utf-8";
    endless.chunkSize = 256;
    endless.chunkDelay = std::chrono::milliseconds(300);
    return endless;
}

// A GIF picture of one pixel that a browser shows.
inline std::string OnePixelGif() {
    return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                       "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                       43);
}

// Serves `path` (a page with the words "Words of a large page." and
// `extra` markup) naming `count` pictures "p/<i>.gif" beside it, each
// answered after `delay` with `gif` (by default the bare start of one,
// which no browser draws).
inline void ServeManyPictures(testhttp::Server& server, const std::string& path, int count,
                              std::chrono::milliseconds delay, const std::string& extra = {},
                              const std::string& gif = "GIF89a") {
    std::string body = "<html><head><title>Many pictures</title></head><body><p>Words of a large page.</p>" + extra;
    for (int i = 0; i < count; ++i) body += "<img src=\"p/" + std::to_string(i) + ".gif\">";
    server.Page(path, body + "</body></html>");
    testhttp::Reply picture;
    picture.body = gif;
    picture.contentType = "image/gif";
    picture.delay = delay;
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    for (int i = 0; i < count; ++i) server.Set(folder + "p/" + std::to_string(i) + ".gif", picture);
}

// The import window's bar, in percent as drawn; -1 before it is drawn.
inline double ImportBarPercent() {
    double percent = -1;
    if (auto* p = capture::frmImportProg.IfLoaded())
        for (const ui::DrawOp& op : p->Picture1.DrawOps())
            if (op.kind == ui::DrawOp::FilledBox) percent = op.x2;
    return percent;
}

}  // namespace programtest
