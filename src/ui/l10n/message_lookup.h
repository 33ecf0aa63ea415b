#pragma once

#include "ui/l10n/message.h"
#include "ui/l10n/message_keys.h"

#include <QString>

#include <array>
#include <span>

namespace quorvel {

// The message table of one locale: for each key, its message, or none when the table lacks it.
class MessageLookup {
public:
    MessageLookup(const char* localeName, const std::array<const MessageData*, kMessageKeyCount>& table)
        : _localeName(localeName), _table(table) {}

    QString localeName() const { return QString::fromLatin1(_localeName); }
    const MessageData* find(MessageKey key) const { return _table[static_cast<std::size_t>(key)]; }

private:
    const char* _localeName;
    const std::array<const MessageData*, kMessageKeyCount>& _table;
};

// Every catalogue of the program (generated), the fallback one (English) first.
std::span<const MessageLookup> messageCatalogues();

} // namespace quorvel
