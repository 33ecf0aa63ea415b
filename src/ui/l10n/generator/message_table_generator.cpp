// Build-time generator of the message tables and of the accessor class S.
//
// Usage: message_table_generator <output folder> <locale>=<messages file> ...
// The first locale is the fallback: its file names the keys and the arguments of the accessors.
// Each messages file is a JSON object from key to message:
//   "key": "fixed text"
//   "key": {"arg": "dateText", "text": "Created on {dateText}"}
//   "key": {"arg": "count", "plural": {"zero": "...", "one": "...", "other": "{count} items"}}
//   "key": {"arg": "gender", "gender": {"female": "...", "male": "...", "other": "..."}}
//   "key": {"arg": "role", "select": {"admin": "...", "other": "..."}}
// A missing key in a later locale is left out of its table (the tests catch it); a key unknown to the
// fallback locale, or a malformed message, stops the build.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

struct Message {
    std::string kind = "Text"; // Text, Template, Plural, Gender, Select
    std::string argument;
    std::string text;
    std::vector<std::pair<std::string, std::string>> cases;
};

struct Locale {
    std::string name;
    std::map<std::string, Message> messages; // ordered by code unit, as the tables are written
};

const std::set<std::string> cppReservedWords = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default",
    "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false",
    "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
    "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq",
    // members of S itself
    "of", "maybeOf", "load", "message"};

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

// The C++ name of a key: the key itself, with "_" appended where C++ reserves the word.
std::string identifier(const std::string& key) {
    return cppReservedWords.count(key) ? key + "_" : key;
}

void checkKey(const std::string& key) {
    const bool valid =
        !key.empty() && key[0] >= 'a' && key[0] <= 'z' && std::all_of(key.begin(), key.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
    if (!valid) {
        fail("key \"" + key + "\" is not lower camel case");
    }
}

std::string textOf(const Json& value, const std::string& where) {
    if (!value.is_string()) {
        fail(where + ": a text is expected");
    }
    return value.get<std::string>();
}

Message readMessage(const std::string& key, const Json& value) {
    Message message;
    if (value.is_string()) {
        message.text = value.get<std::string>();
        return message;
    }
    if (!value.is_object() || !value.contains("arg") || !value["arg"].is_string()) {
        fail(key + ": a text or an object with \"arg\" is expected");
    }
    message.argument = value["arg"].get<std::string>();
    checkKey(message.argument);
    const std::string placeholder = "{" + message.argument + "}";
    if (value.contains("text")) {
        message.kind = "Template";
        message.text = textOf(value["text"], key);
        if (message.text.find(placeholder) == std::string::npos) {
            fail(key + ": the text does not hold " + placeholder);
        }
        return message;
    }
    static const std::map<std::string, std::pair<std::string, std::set<std::string>>> caseKinds = {
        {"plural", {"Plural", {"zero", "one", "two", "few", "many", "other"}}},
        {"gender", {"Gender", {"female", "male", "other"}}},
        {"select", {"Select", {}}},
    };
    for (const auto& [field, kind] : caseKinds) {
        if (!value.contains(field)) {
            continue;
        }
        message.kind = kind.first;
        if (!value[field].is_object() || !value[field].contains("other")) {
            fail(key + ": \"" + field + "\" needs an \"other\" case");
        }
        for (const auto& [name, text] : value[field].items()) {
            if (!kind.second.empty() && !kind.second.count(name)) {
                fail(key + ": unknown " + field + " form \"" + name + "\"");
            }
            message.cases.emplace_back(name, textOf(text, key + "." + name));
        }
        return message;
    }
    fail(key + ": unknown kind of message");
}

Locale readLocale(const std::string& name, const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        fail("cannot read " + file.string());
    }
    Json root;
    try {
        root = Json::parse(in);
    } catch (const Json::exception& e) {
        fail(file.string() + ": " + e.what());
    }
    if (!root.is_object()) {
        fail(file.string() + ": a JSON object is expected");
    }
    Locale locale{name, {}};
    for (const auto& [key, value] : root.items()) {
        checkKey(key);
        locale.messages.emplace(key, readMessage(name + ":" + key, value));
    }
    return locale;
}

// A C++ narrow string literal holding the UTF-8 text byte for byte.
std::string literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\%03o", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

bool takesCount(const Message& message) {
    return message.kind == "Plural" || message.argument == "count";
}

std::string englishComment(const Message& message) {
    std::string text = "\"" + message.text + "\"";
    if (!message.cases.empty()) {
        text.clear();
        for (const auto& [name, form] : message.cases) {
            text += (text.empty() ? "" : "; ") + name + ": " + form;
        }
    }
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

void write(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        fail("cannot write " + path.string());
    }
}

const char* header = "// Generated from the message files by message_table_generator. Do not edit.\n";

std::string keysHeader(const Locale& fallback) {
    std::ostringstream out;
    out << header << "#pragma once\n\n#include <array>\n#include <cstddef>\n#include <cstdint>\n\n"
        << "namespace quorvel {\n\n"
        << "// Every message key, in the order the tables are written.\n"
        << "enum class MessageKey : std::uint16_t {\n";
    for (const auto& [key, message] : fallback.messages) {
        out << "    " << identifier(key) << ",\n";
    }
    out << "};\n\n"
        << "inline constexpr std::size_t kMessageKeyCount = " << fallback.messages.size() << ";\n\n"
        << "// The keys as the message files spell them, by MessageKey.\n"
        << "extern const std::array<const char*, kMessageKeyCount> kMessageKeyNames;\n\n"
        << "} // namespace quorvel\n";
    return out.str();
}

std::string tablesSource(const std::vector<Locale>& locales) {
    const Locale& fallback = locales.front();
    std::ostringstream out;
    out << header << "#include \"ui/l10n/message_keys.h\"\n#include \"ui/l10n/message_lookup.h\"\n\n"
        << "namespace quorvel {\n\n"
        << "const std::array<const char*, kMessageKeyCount> kMessageKeyNames = {\n";
    for (const auto& [key, message] : fallback.messages) {
        out << "    \"" << key << "\",\n";
    }
    out << "};\n\nnamespace {\n";
    for (std::size_t index = 0; index < locales.size(); ++index) {
        const Locale& locale = locales[index];
        const std::string ns = "locale_" + locale.name;
        out << "\n// Locale \"" << locale.name << "\"\nnamespace " << ns << " {\n";
        for (const auto& [key, message] : locale.messages) {
            const std::string id = identifier(key);
            if (!message.cases.empty()) {
                out << "constexpr MessageCase " << id << "Cases[] = {";
                for (const auto& [name, text] : message.cases) {
                    out << "{\"" << name << "\", " << literal(text) << "}, ";
                }
                out << "};\n";
            }
            out << "constexpr MessageData " << id << "{MessageKind::" << message.kind << ", "
                << (message.argument.empty() ? std::string("nullptr") : "\"" + message.argument + "\"")
                << ", " << (message.cases.empty() ? literal(message.text) : std::string("nullptr")) << ", "
                << (message.cases.empty() ? std::string("{}") : id + "Cases") << "};\n";
        }
        out << "constexpr std::array<const MessageData*, kMessageKeyCount> table = {\n";
        for (const auto& [key, message] : fallback.messages) {
            out << "    " << (locale.messages.count(key) ? "&" + identifier(key) : std::string("nullptr"))
                << ",\n";
        }
        out << "};\n} // namespace " << ns << "\n";
    }
    out << "\n} // namespace\n\n"
        << "std::span<const MessageLookup> messageCatalogues() {\n"
        << "    // Built at first use, then kept for the life of the process.\n"
        << "    static const MessageLookup catalogues[] = {\n";
    for (std::size_t index = 0; index < locales.size(); ++index) {
        out << "        MessageLookup(\"" << locales[index].name << "\", locale_" << locales[index].name
            << "::table),\n";
    }
    out << "    };\n    return catalogues;\n}\n\n} // namespace quorvel\n";
    return out.str();
}

std::string accessorSignature(const std::string& key, const Message& message, bool qualified) {
    std::string out = "QString " + std::string(qualified ? "S::" : "") + identifier(key) + "(";
    if (!message.argument.empty()) {
        out += (takesCount(message) ? "int " : "const QString& ") + message.argument;
    }
    return out + ") const";
}

std::string sHeader(const Locale& fallback) {
    std::ostringstream out;
    out << header << "#pragma once\n\n#include \"ui/l10n/message.h\"\n#include \"ui/l10n/message_keys.h\"\n\n"
        << "#include <QString>\n\n#include <optional>\n\nclass QObject;\n\nnamespace quorvel {\n\n"
        << "struct Locale;\n\n"
        << "// The texts of the current messages locale, one accessor per message key. Every instance "
           "behaves\n"
        << "// alike: the accessors read the process-wide current locale, not the instance. A key C++ "
           "reserves\n"
        << "// takes a trailing \"_\" (delete_, or_, and_).\n"
        << "class S {\n"
        << "public:\n"
        << "    S() = default;\n\n"
        << "    // The S of the localisation scope above `position`; throws NullValueError without one.\n"
        << "    static S of(const QObject* position);\n"
        << "    static std::optional<S> maybeOf(const QObject* position);\n"
        << "    // Loads the catalogue of `locale` and makes it the current messages locale.\n"
        << "    static S load(const Locale& locale);\n\n";
    for (const auto& [key, message] : fallback.messages) {
        out << "    // " << englishComment(message) << "\n    " << accessorSignature(key, message, false)
            << ";\n";
    }
    out << "\nprivate:\n"
        << "    static QString message(MessageKey key, const MessageArgument& argument = {});\n"
        << "};\n\n} // namespace quorvel\n";
    return out.str();
}

std::string sSource(const Locale& fallback) {
    std::ostringstream out;
    out << header << "#include \"ui/l10n/s.h\"\n\nnamespace quorvel {\n";
    for (const auto& [key, message] : fallback.messages) {
        out << "\n"
            << accessorSignature(key, message, true)
            << " {\n    return message(MessageKey::" << identifier(key);
        if (!message.argument.empty()) {
            out << ", MessageArgument(" << message.argument << ")";
        }
        out << ");\n}\n";
    }
    out << "\n} // namespace quorvel\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc < 3) {
            fail("usage: message_table_generator <output folder> <locale>=<messages file> ...");
        }
        const std::filesystem::path outputDir = argv[1];
        std::vector<Locale> locales;
        for (int i = 2; i < argc; ++i) {
            const std::string argument = argv[i];
            const auto equals = argument.find('=');
            if (equals == std::string::npos) {
                fail("expected <locale>=<messages file>, got " + argument);
            }
            const std::string name = argument.substr(0, equals);
            if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                })) {
                fail("bad locale name \"" + name + "\"");
            }
            locales.push_back(readLocale(name, argument.substr(equals + 1)));
        }
        for (const Locale& locale : locales) {
            for (const auto& [key, message] : locale.messages) {
                if (!locales.front().messages.count(key)) {
                    fail(locale.name + ":" + key + " is not a key of " + locales.front().name);
                }
            }
        }
        std::filesystem::create_directories(outputDir / "ui" / "l10n");
        write(outputDir / "ui/l10n/message_keys.h", keysHeader(locales.front()));
        write(outputDir / "ui/l10n/message_tables.cpp", tablesSource(locales));
        write(outputDir / "ui/l10n/s.h", sHeader(locales.front()));
        write(outputDir / "ui/l10n/s.cpp", sSource(locales.front()));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "message_table_generator: " << e.what() << "\n";
        return 1;
    }
}
