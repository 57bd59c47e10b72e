// Internal to the rtf layer: what a Document holds.
#pragma once

#include <QTextDocument>

#include "platform/rtf/document.h"
#include "platform/rtf/rtf_io.h"

namespace rtf {

struct Document::Impl {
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
