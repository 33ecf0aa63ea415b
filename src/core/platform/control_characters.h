#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Text from a scanner, a keyboard or the server may carry control characters (ESC, NUL, a carriage return)
// that would rewrite a terminal, cut a C string or forge a log line. They are written as "\xHH" (C0 and DEL),
// "\u00HH" (C1) or "\u2028" and "\u2029" (the line and paragraph separators) instead; every other byte is
// kept as it is.
enum class LineBreaks { escaped, kept };
std::string escapeControlCharacters(std::string_view text, LineBreaks lineBreaks = LineBreaks::escaped);

} // namespace quorvel
