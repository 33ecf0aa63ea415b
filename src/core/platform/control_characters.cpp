/*
 * Scans UTF-8 text byte by byte and swaps control characters for visible ASCII escapes, copying
 * the rest. The checks for longer sequences test the remaining length first, so one cut off at the
 * end of the text is copied as it is. A backslash in the input is copied too, so the output is for
 * reading, not for decoding.
 */
#include "core/platform/control_characters.h"

namespace quorvel {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, unsigned char value) {
    // High digit first and always two digits: ESC, 0x1B, gives "1" then "b".
    out += hexDigits[value >> 4];
    out += hexDigits[value & 0xF];
}

} // namespace

std::string escapeControlCharacters(std::string_view text, LineBreaks lineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' && lineBreaks == LineBreaks::kept) {
            out += '\n';
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            appendHex(out, byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F in UTF-8.
            out += "\\u00";
            appendHex(out, static_cast<unsigned char>(text[++i]));
        } else if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 in UTF-8: editors and text layouts break the line there.
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

} // namespace quorvel
