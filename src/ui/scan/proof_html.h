#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The HTML of a price proof comes from the server, and Qt's rich-text layout costs grow about twice with each
// level of nesting (18 nested tables held the window for seconds). It is rebuilt from the few tags and
// attributes a proof needs, within a length and a nesting depth; a text beyond them is shown as plain text,
// itself cut. A tag the proof may not keep goes whatever its length, so a picture pasted with
// its data (hundreds of thousands of characters) leaves nothing behind.
class ProofHtml {
public:
    static constexpr int maxLength = 4000;            // characters of the text and tags kept
    static constexpr int maxDepth = 8;                // elements open at once
    static constexpr int maxSourceLength = 4'000'000; // characters of the server's text read
    // Characters of the plain text shown: a text without spaces (a picture's data) costs several times more
    // to lay out than words do.
    static constexpr int maxPlainLength = 2000;

    // The HTML rebuilt from the allowed tags and attributes; none when it is beyond the limits.
    static std::optional<QString> reduced(const QString& html);
    // The text without its tags, its entities read: what a refused proof shows. Beyond maxPlainLength it is
    // cut and ends with "…".
    static QString plainText(const QString& html);
};

} // namespace quorvel
