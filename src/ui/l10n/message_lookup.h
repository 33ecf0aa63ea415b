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
        : localeName_(localeName), table_(table) {}

    QString localeName() const { return QString::fromLatin1(localeName_); }
    const MessageData* find(MessageKey key) const { return table_[static_cast<std::size_t>(key)]; }

private:
    const char* localeName_;
    const std::array<const MessageData*, kMessageKeyCount>& table_;
};

// Every catalogue of the program (generated), the fallback one (English) first.
std::span<const MessageLookup> messageCatalogues();

} // namespace quorvel
