#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// UTF-8 of UTF-16 text, refusing what is not text: an unpaired surrogate gives no result rather than a
// replacement character, as the application must never see a changed argument.
std::optional<std::string> strictUtf8FromUtf16(std::u16string_view text);

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF).
bool isWellFormedUtf8(std::string_view bytes);

// The arguments for the application: every one after the program path, in order; one that is not text
// becomes "" in its place, so the positions of the others hold.
std::vector<std::string> entryArgumentsFromUtf16(const std::vector<std::u16string>& commandLine);
std::vector<std::string> entryArgumentsFromBytes(int argc, const char* const* argv);

// This process's arguments: on Windows from its wide command line, elsewhere from `argv` as the system
// gave it, which must be copied before the toolkit takes its own options out of it.
std::vector<std::string> processEntryArguments(int argc, const char* const* argv);

} // namespace quorvel
