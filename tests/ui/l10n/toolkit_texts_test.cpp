// Qt's own texts follow the language of the messages.
#include "ui/l10n/localization.h"

#include "tests/ui/l10n/fresh_messages.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

using ToolkitTextsTest = FreshMessagesTest;

// The texts of a text field's context menu (without their shortcut marks) and of a standard Cancel button.
QStringList toolkitTexts() {
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    texts << buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
    return texts;
}

TEST_F(ToolkitTextsTest, TextFieldMenusAndStandardButtonsFollowTheChosenLanguage) {
    const QLocale defaultBefore;
    const QStringList english = toolkitTexts();
    ASSERT_TRUE(english.contains("Copy")) << english.join(", ").toStdString();
    ASSERT_TRUE(english.contains("Cancel"));

    QObject root;
    QList<Locale> preferred = {Locale::fromLanguageTag("fr-FR")};
    {
        LocalizationScope scope(&root, [&preferred] { return preferred; });
        const QStringList french = toolkitTexts();
        EXPECT_TRUE(french.contains("Copier")) << french.join(", ").toStdString();
        EXPECT_TRUE(french.contains("Coller"));
        EXPECT_TRUE(french.contains("Annuler"));

        // Back to English when the system's languages change.
        preferred = {Locale::fromLanguageTag("en-GB")};
        scope.refresh();
        EXPECT_EQ(toolkitTexts(), english);

        preferred = {Locale::fromLanguageTag("fr-CA")};
        scope.refresh();
        EXPECT_TRUE(toolkitTexts().contains("Copier"));
    }
    EXPECT_EQ(toolkitTexts(), english) << "the scope's texts go with it";
    QLocale::setDefault(defaultBefore);
}

} // namespace
} // namespace quorvel
