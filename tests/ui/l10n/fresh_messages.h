#pragma once

#include "ui/l10n/localization.h"

#include <gtest/gtest.h>

namespace quorvel {

// Every test starts as the process does: no catalogue registered, "en_US" current; and leaves it so.
class FreshMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { messages::resetForTesting(); }
    void TearDown() override { messages::resetForTesting(); }

    static S loadLanguage(const char* tag) {
        return S::load(Locale::fromLanguageTag(QString::fromLatin1(tag)));
    }
};

} // namespace quorvel
