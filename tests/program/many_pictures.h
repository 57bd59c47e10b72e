// A page of thousands of small pictures for the cases that stop a capture
// while they come in, and the import window's bar as the user sees it.
#pragma once

#include <chrono>
#include <string>

#include "capture/common/import_prog.h"
#include "platform/ui/basic_controls.h"
#include "support/http/test_server.h"

namespace programtest {

// Serves `path` (a page with the words "Words of a large page." and
// `extra` markup) naming `count` pictures "p/<i>.gif" beside it, each
// answered after `delay`.
inline void ServeManyPictures(testhttp::Server& server, const std::string& path, int count,
                              std::chrono::milliseconds delay, const std::string& extra = {}) {
    std::string body = "<html><head><title>Many pictures</title></head><body><p>Words of a large page.</p>" + extra;
    for (int i = 0; i < count; ++i) body += "<img src=\"p/" + std::to_string(i) + ".gif\">";
    server.Page(path, body + "</body></html>");
    testhttp::Reply picture;
    picture.body = "GIF89a";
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
