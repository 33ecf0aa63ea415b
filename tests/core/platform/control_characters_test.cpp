#include "core/platform/control_characters.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(EscapeControlCharacters, WritesOutC0DelC1AndTheLineSeparatorsAndKeepsEveryOtherCharacter) {
    struct Case {
        std::string text;
        LineBreaks lineBreaks;
        std::string escaped;
    };
    // The text with a NUL needs its explicit length, since conversion from a literal stops at the
    // zero byte. Sequences cut short, such as a lone C2, pass through unchanged.
    const Case cases[] = {
        {"QV-1000 éÉ €", LineBreaks::escaped, "QV-1000 éÉ €"},
        {std::string("a\0b", 3), LineBreaks::escaped, "a\\x00b"},
        {"\x1b[31m\t\r\x7f", LineBreaks::escaped, "\\x1b[31m\\x09\\x0d\\x7f"},
        {"line\nnext", LineBreaks::escaped, "line\\x0anext"},
        {"line\nnext\r", LineBreaks::kept, "line\nnext\\x0d"},
        {"\xc2\x85\xc2\x9b\xc2\xa0", LineBreaks::escaped,
         "\\u0085\\u009b\xc2\xa0"}, // NEL, CSI; no-break space
        {"\xc2", LineBreaks::escaped, "\xc2"},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c\xe2\x80\xa7\xe2\x80",
         LineBreaks::escaped,
         "a\\u2028b\\u2029c\xe2\x80\xa7\xe2\x80"}, // line and paragraph separators; a hyphenation point
        {"\xe2\x80\xa8", LineBreaks::kept, "\\u2028"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeControlCharacters(c.text, c.lineBreaks), c.escaped) << c.escaped;
    }
}

} // namespace
} // namespace quorvel
