/*
 * Produces the final text of a message from its data, an optional argument and a locale for plural
 * rules. formatMessage branches on the message kind: plain text is returned as it is, templates
 * get their argument filled in, and plural, gender and select messages first choose one of their
 * cases. Those choices look for a specific case and then fall back to "other", which must exist
 * when it is reached. Plural categories come from ICU rules cached per locale.
 */
#include "ui/l10n/message.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace quorvel {

// Scans in order, so the first of two cases with the same name wins. Null tells the caller to try
// its next choice.
const char* MessageData::caseText(const char* name) const {
    for (const MessageCase& c : cases) {
        if (std::strcmp(c.name, name) == 0) {
            return c.text;
        }
    }
    return nullptr;
}

namespace {

// Replaces every occurrence of the placeholder: "{count} files" with argument name "count" and
// value "3" gives "3 files". A null argument name leaves the text untouched.
QString withArgument(const char* text, const char* argument, const QString& value) {
    QString result = QString::fromUtf8(text);
    if (argument != nullptr) {
        result.replace(QLatin1Char('{') + QString::fromUtf8(argument) + QLatin1Char('}'), value);
    }
    return result;
}

// Called once no specific case fits, so a message lacking "other" throws just for the values that
// need it.
const char* requireOther(const MessageData& message) {
    const char* other = message.caseText("other");
    if (other == nullptr) {
        throw std::invalid_argument("A select message needs an 'other' case");
    }
    return other;
}

// Exact 0, 1 and 2 win over the locale's categories, so French 0 takes the zero form, not "one".
const char* pluralForm(const MessageData& message, int count, const QString& locale) {
    static constexpr const char* exactNames[] = {"zero", "one", "two"};
    // The range check keeps the index inside exactNames; negative and larger counts go straight to
    // the locale's category.
    if (count >= 0 && count <= 2) {
        if (const char* exact = message.caseText(exactNames[count])) {
            return exact;
        }
    }
    const QString category = pluralCategory(locale, count);
    const char* form = nullptr;
    // A message without a "two" case may still serve this category with its "few" case before
    // "other" is used.
    if (category == u"two") {
        form = message.caseText("two");
        if (form == nullptr) {
            form = message.caseText("few");
        }
    } else if (category != u"other") {
        form = message.caseText(category.toLatin1().constData());
    }
    // Serves the "other" category as well as a category for which the message has no case.
    return form != nullptr ? form : requireOther(message);
}

const char* selectForm(const MessageData& message, const QString& value) {
    // The full value is tried before the part after the last dot, so a case named exactly like the
    // value takes precedence.
    if (const char* exact = message.caseText(value.toUtf8().constData())) {
        return exact;
    }
    // An enumeration value such as "Role.admin" selects the case of its name.
    const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        if (const char* named = message.caseText(value.mid(dot + 1).toUtf8().constData())) {
            return named;
        }
    }
    return requireOther(message);
}

const char* genderForm(const MessageData& message, const QString& value) {
    const char* form = nullptr;
    // Values other than these two take "other", even if the message has a case of that name. A
    // missing argument arrives as empty text and ends there too.
    if (value == u"female" || value == u"male") {
        form = message.caseText(value.toLatin1().constData());
    }
    return form != nullptr ? form : requireOther(message);
}

// No argument gives empty text, so a template's placeholder then disappears from the result.
QString argumentText(const MessageArgument& argument) {
    if (const int* count = std::get_if<int>(&argument)) {
        return QString::number(*count);
    }
    if (const QString* text = std::get_if<QString>(&argument)) {
        return *text;
    }
    return {};
}

} // namespace

QString pluralCategory(const QString& localeName, int count) {
    // Rules are built once per locale; everything runs on the UI thread.
    static std::map<QString, std::unique_ptr<icu::PluralRules>> rulesByLocale;
    auto found = rulesByLocale.find(localeName);
    if (found == rulesByLocale.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale(localeName.toUtf8().constData()), status));
        // A failed build is stored as a null entry, so it is not tried again for that locale; each
        // lookup then answers "other".
        if (U_FAILURE(status)) {
            rules.reset();
        }
        found = rulesByLocale.emplace(localeName, std::move(rules)).first;
    }
    if (!found->second) {
        return QStringLiteral("other");
    }
    const icu::UnicodeString category = found->second->select(static_cast<int32_t>(count));
    // The length is passed because an ICU string buffer need not end in a null character.
    // fromUtf16 copies the text before the local `category` goes away.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(category.getBuffer()), category.length());
}

QString formatMessage(const MessageData& message, const MessageArgument& argument,
                      const QString& pluralLocale) {
    switch (message.kind) {
    case MessageKind::Text:
        return QString::fromUtf8(message.text);
    case MessageKind::Template:
        return withArgument(message.text, message.argument, argumentText(argument));
    case MessageKind::Plural: {
        // The argument must hold an int; the text "3" is refused like a missing argument.
        const int* count = std::get_if<int>(&argument);
        if (count == nullptr) {
            throw std::invalid_argument("A plural message needs a number");
        }
        // The count serves twice: it selects the form and fills the placeholder. With cases "one"
        // and "other", French 0 has no "zero" case, falls in category "one" and uses that form.
        return withArgument(pluralForm(message, *count, pluralLocale), message.argument,
                            argumentText(argument));
    }
    case MessageKind::Gender:
        return QString::fromUtf8(genderForm(message, argumentText(argument)));
    case MessageKind::Select:
        // A number is accepted as well as text: 2 is matched against a case named "2".
        if (std::holds_alternative<std::monostate>(argument)) {
            throw std::invalid_argument("A select message needs a value");
        }
        return QString::fromUtf8(selectForm(message, argumentText(argument)));
    }
    return {};
}

} // namespace quorvel
