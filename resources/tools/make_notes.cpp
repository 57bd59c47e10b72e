// Makes the recommendations document "ForBestResults.doc" (rich text) from
// its plain source: "# " lines are headings, "* " lines bullets, any other
// line a paragraph. Written through the program's own rich-text box, so the
// document reads back in it exactly.
// Run by the build: make_notes <source> <output>.
#include <QGuiApplication>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtf/rich_edit.h"
#include "platform/vb/variant.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_notes <source> <output>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_notes: cannot read %s\n", argv[1]);
        return 1;
    }
    struct Para {
        std::string text;
        char kind;  // '#' heading, '*' bullet, ' ' plain
    };
    std::vector<Para> paras;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("# ", 0) == 0) paras.push_back({line.substr(2), '#'});
        else if (line.rfind("* ", 0) == 0) paras.push_back({line.substr(2), '*'});
        else if (!line.empty()) paras.push_back({line, ' '});
    }
    rtf::RichEdit edit;
    std::string text;
    for (std::size_t i = 0; i < paras.size(); ++i) text += (i ? "\r\n" : "") + paras[i].text;
    edit.Text(text);
    // A paragraph break counts as one position.
    int at = 0;
    edit.SelStart(0);
    edit.SelLength(static_cast<int>(edit.Doc().Length()));
    edit.SelFontName(vb::Variant("Arial"));
    edit.SelFontSize(vb::Variant(10.0));
    for (const Para& p : paras) {
        const int length = static_cast<int>(QString::fromStdString(p.text).size());
        edit.SelStart(at);
        edit.SelLength(length);
        if (p.kind == '#') {
            edit.SelBold(vb::Variant(true));
            edit.SelFontSize(vb::Variant(12.0));
            edit.SelColor(vb::Variant(static_cast<std::int32_t>(0x9B7D2E)));
        } else if (p.kind == '*') {
            edit.SelBullet(vb::Variant(true));
        }
        at += length + 1;
    }
    try {
        edit.SaveFile(argv[2], rtf::rtfRTF);
    } catch (...) {
        std::fprintf(stderr, "make_notes: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
