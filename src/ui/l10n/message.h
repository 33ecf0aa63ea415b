#pragma once

#include <QString>

#include <cstddef>
#include <span>
#include <variant>

namespace quorvel {

// How a message turns its one argument (if any) into text.
enum class MessageKind {
    Text,     // a fixed text
    Template, // a fixed text with "{argument}" in it
    Plural,   // forms chosen by a count: zero, one, two, few, many, other
    Gender,   // forms female, male, other
    Select,   // named cases, "other" as the fallback
};

// One form of a plural, gender or select message. Texts are UTF-8.
struct MessageCase {
    const char* name;
    const char* text;
};

// One entry of a message table, as generated from the message files.
struct MessageData {
    MessageKind kind = MessageKind::Text;
    const char* argument = nullptr; // name of the argument, without braces; null for a fixed text
    const char* text = nullptr;     // Text and Template
    std::span<const MessageCase> cases;

    const char* caseText(const char* name) const;
};

// The one value a message with an argument is given: a count or a text.
using MessageArgument = std::variant<std::monostate, int, QString>;

// Builds the text of `message` for `argument`; plural categories follow `pluralLocale`.
// Throws std::invalid_argument when the argument does not fit the message (a plural without a number,
// a select without a value or without an "other" case).
QString formatMessage(const MessageData& message, const MessageArgument& argument,
                      const QString& pluralLocale);

// CLDR plural category ("zero", "one", "two", "few", "many", "other") of a whole count in a locale;
// "other" for a locale without rules.
QString pluralCategory(const QString& localeName, int count);

} // namespace quorvel
