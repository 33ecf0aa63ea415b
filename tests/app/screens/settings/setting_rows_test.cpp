/*
 * Puts one settings row at a time on an empty screen, works it by mouse or keyboard and checks
 * what it shows against what it reports. A row gets its stored value and a callback when it is
 * built; the tests collect the callback's values in a vector, so missing, doubled or misordered
 * reports show up as well. Choices and texts are entered in a sheet or dialog opened by the row,
 * so those tests settle the window before they look for it.
 */
#include "tests/app/screens/settings/settings_fixture.h"
#include "tests/ui/settings/slider_drag.h"
#include "ui/common/custom_toggle_switch.h"
#include "ui/common/text_input_dialog_widget.h"
#include "ui/settings/setting_bool_widget.h"
#include "ui/settings/setting_edit_widget.h"
#include "ui/settings/setting_enum_widget.h"
#include "ui/settings/setting_slider_widget.h"
#include "ui/settings/settings_modal_selector_widget.h"
#include "ui/theme/custom_theme.h"

#include <QVBoxLayout>

namespace quorvel::test {
namespace {

class SettingRowsTest : public SettingsTest {
protected:
    // Puts `row` alone on a screen of the window.
    template <class Row> Row* place(Row* row) {
        // The layout hands the row to the host, and the navigator takes the host as its one
        // screen. A further place() replaces that screen, so a row from an earlier call must not
        // be used again.
        auto* host = new QWidget;
        auto* layout = new QVBoxLayout(host);
        layout->addWidget(row);
        // Takes up the spare height, so the row keeps its own size at the top and is not stretched
        // over the screen.
        layout->addStretch(1);
        window->resize(mobile);
        window->show();
        navigator->resetTo(host, QStringLiteral("/rows"));
        settle();
        return row;
    }
};

TEST_F(SettingRowsTest, ABoolCardTappedTwiceReportsTrueThenFalseAndEndsAsItStarted) {
    std::vector<bool> reported;
    auto* row = place(new SettingBoolWidget(false, "Automatic stamp", QString("Description"),
                                            [&](bool value) { reported.push_back(value); }));
    // The clicks land on the card, not on its switch; the switch has to follow all the same.
    QTest::mouseClick(row, Qt::LeftButton);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_FALSE(row->currentValue());
    EXPECT_FALSE(row->findChild<CustomToggleSwitch*>("settingSwitch")->value());
}

TEST_F(SettingRowsTest, AStoredIndexOutsideTheLabelsShowsNoLabelMarksNoRowAndAChoiceStoresAValidIndex) {
    std::vector<int> reported;
    // Four labels allow the indexes 0 to 3, so the stored 7 fits none. The row must still open and
    // let the agent pick a valid one: settingChoice2 is index 2, "Counter".
    auto* row =
        place(new SettingEnumWidget({"Zone", "Gauge", "Counter", "Title"}, 7, "Section", "Scan top bar",
                                    std::nullopt, [&](int index) { reported.push_back(index); }));
    EXPECT_EQ(row->selector()->shownLabel(), "");
    QTest::mouseClick(row->selector(), Qt::LeftButton);
    settle();
    BottomSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    for (QRadioButton* option : sheet->findChildren<QRadioButton*>())
        EXPECT_FALSE(option->isChecked()) << option->text().toStdString();
    QTest::mouseClick(sheet->findChild<QRadioButton*>("settingChoice2"), Qt::LeftButton);
    settle();
    EXPECT_EQ(reported, std::vector<int>{2});
    EXPECT_EQ(row->selectedValue(), 2);
    EXPECT_EQ(row->selector()->shownLabel(), "Counter");
    EXPECT_EQ(openSheet(), nullptr);
}

TEST_F(SettingRowsTest, EscapeOnTheChooserSheetReportsNothingAndKeepsTheSelection) {
    std::vector<int> reported;
    auto* row =
        place(new SettingEnumWidget({"Disabled", "Beep", "Buzzer"}, 1, "Alerts", "Alert pop-up sound",
                                    QString("Choose"), [&](int index) { reported.push_back(index); }));
    QTest::mouseClick(row->selector(), Qt::LeftButton);
    settle();
    BottomSheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->findChild<QRadioButton*>("settingChoice1")->isChecked());
    // Leaving the sheet is not a choice: index 1, "Beep", stays selected and the callback is not
    // called, not even with the old value.
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_EQ(openSheet(), nullptr);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(row->selectedValue(), 1);
    EXPECT_EQ(row->selector()->shownLabel(), "Beep");
}

TEST_F(SettingRowsTest, ASliderStartsOnItsStoredValueOrOnTheFirstPositionWithTheValueInTheBadge) {
    struct Case {
        QList<int> values;
        int stored;
        QString badge;
        int position;
        QColor colour;
    };
    // 45 is not in its list, so the handle falls back to position 0 while badge and selected value
    // keep 45; merely showing the row must not change the setting. 30 is the fourth entry, hence
    // position 3. A value of 0 turns the badge grey.
    const Case cases[] = {
        {{5, 10, 20, 30, 60}, 45, "45", 0, CustomTheme::teal},
        {{5, 10, 20, 30, 60}, 30, "30", 3, CustomTheme::teal},
        {{0, 1, 3, 7, 15, 30, 60, 400}, 0, "0", 0, QColor(0x9E, 0x9E, 0x9E)},
    };
    for (const Case& given : cases) {
        auto* row = place(new SettingSliderWidget(given.values, given.stored, "Title", "Description", {}));
        SCOPED_TRACE(given.stored);
        EXPECT_EQ(row->badgeText(), given.badge);
        EXPECT_EQ(row->slider()->value(), given.position);
        EXPECT_EQ(row->badgeColor(), given.colour);
        EXPECT_EQ(row->selectedValue(), given.stored);
    }
}

TEST_F(SettingRowsTest, DraggingASliderEndToEndReportsEveryValueOnTheWayInOrder) {
    std::vector<int> reported;
    auto* row = place(new SettingSliderWidget({5, 10, 20, 30, 60}, 45, "Title", "Description",
                                              [&](int value) { reported.push_back(value); }));
    dragSliderTo(row->slider(), 4);
    // The unlisted 45 puts the handle on position 0, the place of 5. Dragging to position 4 passes
    // 1, 2, 3 and 4, so 10, 20, 30 and 60 are reported; 5 is not, as the handle never moves onto
    // it.
    EXPECT_EQ(reported, (std::vector<int>{10, 20, 30, 60}));
    EXPECT_EQ(row->badgeText(), "60");
}

TEST_F(SettingRowsTest, AnEmptyTextRowShowsEmptyValueAndAnEmptyConfirmationReportsAnEmptyText) {
    std::vector<QString> reported;
    auto* row = place(new SettingEditWidget("Bob", "Agent name", "Agent name", "A default agent will be set",
                                            [&](const QString& text) { reported.push_back(text); }));
    EXPECT_EQ(row->shownText(), "Bob");
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    auto* dialog = qobject_cast<TextInputDialogWidget*>(navigator->topDialog());
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->clear();
    EXPECT_EQ(dialog->shownHint(), "A default agent will be set");
    QTest::mouseClick(dialog->findChild<QPushButton*>("mainActionButton"), Qt::LeftButton);
    // The report may come only after the dialog has closed, so it is awaited. An empty text counts
    // as an answer and must arrive as "", not be dropped like a cancel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.empty(); }, 5000));
    EXPECT_EQ(reported, std::vector<QString>{""});
    // The page gives the stored value back.
    row->setValue("");
    EXPECT_EQ(row->shownText(), "Empty value");
}

} // namespace
} // namespace quorvel::test
