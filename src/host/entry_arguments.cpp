/*
 * Turns the process's command line into UTF-8 arguments without the program path. On Windows the
 * wide command line is split and each piece converted by strictUtf8FromUtf16; elsewhere the bytes
 * of argv are checked by isWellFormedUtf8 and passed on unchanged. Both paths put an empty string
 * where an argument fails, so positions never shift.
 */
#include "host/entry_arguments.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace quorvel {

namespace {

// Writes one code point as one to four bytes, six bits per continuation byte: U+20AC becomes E2 82
// AC. Callers must pass no surrogate, since none is refused here.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::optional<std::string> strictUtf8FromUtf16(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the upper bound: a single unit needs at most three, a surrogate pair
    // four for two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit)) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1]))
                return std::nullopt;
            const char16_t low = text[++i];
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
        } else if (isLowSurrogate(unit)) {
            return std::nullopt;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

bool isWellFormedUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        // The lowest code point that needs this length; a smaller result means an overlong form,
        // as C0 80 decodes to 0, below 0x80.
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            smallest = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::vector<std::string> entryArgumentsFromUtf16(const std::vector<std::u16string>& commandLine) {
    std::vector<std::string> arguments;
    for (std::size_t i = 1; i < commandLine.size(); ++i)
        arguments.push_back(strictUtf8FromUtf16(commandLine[i]).value_or(std::string()));
    return arguments;
}

std::vector<std::string> entryArgumentsFromBytes(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // A null argv yields an empty list.
    for (int i = 1; i < argc && argv; ++i) {
        const std::string_view bytes = argv[i] ? std::string_view(argv[i]) : std::string_view();
        arguments.emplace_back(isWellFormedUtf8(bytes) ? bytes : std::string_view());
    }
    return arguments;
}

#ifdef Q_OS_WIN
// The parameters are ignored here: the wide command line keeps characters that a narrow argv may
// lose.
std::vector<std::string> processEntryArguments(int, const char* const*) {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return {};
    std::vector<std::u16string> commandLine;
    for (int i = 0; i < count; ++i)
        commandLine.emplace_back(reinterpret_cast<const char16_t*>(split[i]));
    // The strings were copied above, so the one block that holds them all can go.
    LocalFree(split);
    return entryArgumentsFromUtf16(commandLine);
}
#else
std::vector<std::string> processEntryArguments(int argc, const char* const* argv) {
    return entryArgumentsFromBytes(argc, argv);
}
#endif

} // namespace quorvel
