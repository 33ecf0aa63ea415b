#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The HTML of a price proof comes from the server, and Qt's rich-text layout costs grow about twice with each
// level of nesting (18 nested tables held the window for seconds). It is rebuilt from the few tags and
// attributes a proof needs, within a length and a nesting depth; a text beyond them is shown as plain text.
class ProofHtml {
public:
    static constexpr int maxLength = 4000; // characters of the server's text
    static constexpr int maxDepth = 8;     // elements open at once

    // The HTML rebuilt from the allowed tags and attributes; none when the text is beyond the limits.
    static std::optional<QString> reduced(const QString& html);
    // The text without its tags, its entities read: what a refused proof shows.
    static QString plainText(const QString& html);
};

} // namespace quorvel
