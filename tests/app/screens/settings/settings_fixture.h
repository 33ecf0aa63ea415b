#pragma once

#include "infrastructure/persistence/backup_manager.h"
#include "infrastructure/persistence/backup_trigger.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "tests/app/screens/shell/menu_fixture.h"
#include "ui/common/bottom_sheet.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/snack_bar.h"
#include "ui/common/styled_action_button.h"
#include "ui/common/warning_dialog_widget.h"
#include "ui/settings/advanced_settings_screen.h"
#include "ui/settings/advanced_settings_widget.h"
#include "ui/settings/process_exit.h"
#include "ui/settings/setting_card.h"
#include "ui/settings/settings_choice_labels.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/settings_widget.h"
#include "ui/shell/alert_sound_player.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSlider>

#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

// The exit codes the program was asked to end with.
class RecordingProcessExit final : public ProcessExit {
public:
    void exit(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// The settings pages in a window whose navigator holds the program's routes, over the start-up's own
// services on temporary folders and virtual time: the real backup trigger and backups, a sound player and
// an exit hook that record.
class SettingsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        SettingsChoiceLabels::resetForTesting();
        auto& locator = ServiceLocator::instance();
        locator.registerSingleton<BackupTriggerInterface>(locator.get<BackupTrigger>());
        locator.registerFactory<AlertSoundPlayer>(
            [record = sounds] { return std::make_shared<RecordingSoundPlayer>(record, false); });
        locator.registerSingleton<ProcessExit>(exits);
        // The window shares the recording sound and exit from now on.
        navigator->setServices(windowServicesFromLocator());
    }

    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<BottomSheet*>(widget))
                sheet->reject();
        }
        SettingsChoiceLabels::resetForTesting();
        MenuTest::TearDown();
    }

    // Shows `route` alone, lets it fill its labels after the first frame.
    QWidget* openPage(const QString& route, QSize size = mobile) { return showRoute(route, size); }
    SettingsWidget* settingsPage() const {
        auto* screen = qobject_cast<SettingsScreen*>(navigator->currentScreen());
        return screen ? screen->page() : nullptr;
    }
    AdvancedSettingsWidget* advancedPage() const {
        auto* screen = qobject_cast<AdvancedSettingsScreen*>(navigator->currentScreen());
        return screen ? screen->page() : nullptr;
    }

    // The open bottom sheet, wherever the sheet put itself.
    static BottomSheet* openSheet() {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* sheet = qobject_cast<BottomSheet*>(widget);
            if (sheet && sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }
    // Taps the card `row` (a child of the current screen), then the choice at `position` of its sheet.
    void choose(const QString& row, int position) {
        auto* card = find<QWidget>(row);
        ASSERT_NE(card, nullptr) << row.toStdString();
        auto* chooser = card->findChild<SettingCard*>() ? card->findChild<SettingCard*>() : nullptr;
        QTest::mouseClick(chooser ? chooser : card, Qt::LeftButton);
        settle();
        BottomSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        auto* option = sheet->findChild<QRadioButton*>(QStringLiteral("settingChoice%1").arg(position));
        ASSERT_NE(option, nullptr);
        QTest::mouseClick(option, Qt::LeftButton);
        settle();
    }
    void tap(const QString& name) {
        auto* widget = find<QWidget>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    void tapInDialog(const QString& name) {
        QWidget* dialog = navigator->topDialog();
        ASSERT_NE(dialog, nullptr);
        auto* button = dialog->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Moves virtual time and lets what it fired run.
    void advance(std::chrono::milliseconds by) {
        time->advance(by);
        settle();
    }

    std::shared_ptr<KeyValueStore> store() const {
        return std::static_pointer_cast<KeyValueStorage>(service<KeyValueStorageInterface>())->store();
    }
    QByteArray documentBytes() const {
        QFile file(documentPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    Json documentJson() const { return Json::parse(documentBytes().toStdString()); }
    QStringList backupFiles() const {
        return QDir(supportFolder()).entryList({QStringLiteral("quorvel_prefs_backup_*.json")}, QDir::Files);
    }

    std::shared_ptr<std::vector<std::string>> sounds = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<RecordingProcessExit> exits = std::make_shared<RecordingProcessExit>();
};

} // namespace quorvel::test
