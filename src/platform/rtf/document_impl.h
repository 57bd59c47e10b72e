// Internal to the rtf layer: what a Document holds.
#pragma once

#include <QTextDocument>

#include <optional>
#include <string>

#include "platform/rtf/document.h"
#include "platform/rtf/rtf_io.h"

namespace rtf {

struct Document::Impl {
    // The whole text and the whole RTF as last read, until the document
    // changes (its contents, a format, the default font): a long record is
    // read whole several times as it is shown, takes the focus and is
    // saved, each read of five megabytes costing a second or more.
    mutable std::optional<std::string> text;
    mutable std::optional<std::string> rtf;
    void Forget() {
        text.reset();
        rtf.reset();
    }
    // Made after the readings it keeps and so gone before them: a change
    // it reports as it goes still finds them there.
    QTextDocument doc;
    detail::Defaults defaults;

    // Clamps a (start, length) pair to the document's positions.
    std::pair<int, int> Range(int start, int length) const;
    QTextCharFormat DefaultCharFormat() const;
};

namespace detail {
QString NormalizeBreaks(std::string_view text);
}

}  // namespace rtf
