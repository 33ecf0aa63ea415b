/*
 * Checks the survey part of the scan screen: the panel of answers, the single answer card and the
 * log of past answers. The panel tests build surveys in memory and follow an answer from a press
 * or a key through the callbacks into the fixture. The log tests store answers in a database, read
 * them back with SurveyHistoryLoader and hand the entries to SurveyLogWidget, so storing, reading
 * and showing are checked as one chain. Drawn colours are read from grabbed images. Widgets made
 * with the window as parent belong to it, so most tests never delete them.
 */
#include "core/application/service/survey_history_loader.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/ticket.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/repository/database_repositories.h"
#include "tests/support/await.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/keyboard_reach.h"
#include "tests/support/screen_harness.h"
#include "tests/ui/common/common_widget_fixture.h"
#include "ui/scan/survey_choice_widget.h"
#include "ui/scan/survey_log_widget.h"
#include "ui/scan/survey_option_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>

#include <stdexcept>

namespace quorvel::test {
namespace {

// Ids and texts follow from the arguments: "S1" with 3 options gives S1-O0 to S1-O2, reading
// "Answer 0" to "Answer 2". The tests use this pattern to tell which answer came out.
SurveyPtr panelSurvey(const std::string& id, const std::string& title, int options) {
    auto survey = std::make_shared<Survey>();
    survey->id = id;
    survey->title = title;
    for (int i = 0; i < options; ++i) {
        auto option = std::make_shared<SurveyOption>();
        option->id = id + "-O" + std::to_string(i);
        option->value = "Answer " + std::to_string(i);
        option->type = "CHOICE";
        survey->surveyOptions.push_back(option);
    }
    return survey;
}

// The mode belongs to the zone and not to the survey; it turns up again in the surveyMode of a
// chosen answer.
SurveyZonePtr panelZone(SurveyPtr survey, const std::string& mode) {
    auto zone = std::make_shared<SurveyZone>();
    zone->survey = std::move(survey);
    zone->mode = mode;
    return zone;
}

// Reads at half the width but 8 pixels above the bottom edge, so a card of 200 by 120 is read at
// (100, 112). The position is in widget pixels and fits the image only while one widget pixel is
// one image pixel.
QColor centrePixel(QWidget* widget) {
    return widget->grab().toImage().pixelColor(widget->width() / 2, widget->height() - 8);
}

// Shows a panel and records what it reports. Answers and touches are kept apart because a press
// can end without an answer.
class SurveyPanelTest : public CommonWidgetTest {
protected:
    // The panel alone in the window, at a window size that sets the layout.
    SurveyChoiceWidget* showPanel(SurveyZoneList zones, bool highlighted,
                                  QSize windowSize = ScreenHarness::tablet) {
        // The window is resized first, so that the panel is built and measured for the layout
        // under test.
        window->resize(windowSize);
        // The callbacks write into the fixture through this, so the panel may only be operated
        // while the fixture lives.
        auto* panel = new SurveyChoiceWidget(
            std::move(zones), [this](const SurveyOption& option) { chosen.push_back(option); },
            [this] { ++touches; }, highlighted, window.get());
        // No layout manages the panel, so its size has to be set by hand; the height comes from
        // the panel's own heightForWidth.
        panel->setGeometry(0, 0, std::min(windowSize.width(), 900), panel->heightForWidth(900));
        panel->show();
        return panel;
    }

    // Copies in the order they were sent, so back() is the latest answer.
    std::vector<SurveyOption> chosen;
    int touches = 0;
};

// The second zone has five answers, so finding just three cards shows that it was not drawn. The
// test's options carry neither mode nor survey name, so the values checked in the answer were
// filled in by the panel from the zone and its survey.
TEST_F(SurveyPanelTest, OnlyTheFirstSurveyZoneIsShownAndAnAnswerCarriesItsModeAndTitle) {
    auto* panel = showPanel({panelZone(panelSurvey("S1", "Free entry?", 3), "CREATE"),
                             panelZone(panelSurvey("S2", "Second", 5), "CANCEL")},
                            false);
    auto* title = panel->findChild<QLabel*>(QStringLiteral("textWithBorderText"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Free entry?"));
    // Children are listed in the order they were added, so the index of a card is the number of
    // its answer.
    const auto options = panel->findChildren<SurveyOptionWidget*>(QStringLiteral("surveyOption"));
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[2]->text(), QStringLiteral("Answer 2"));

    // Press runs the touch action; the answer goes out on release, not before.
    QTest::mousePress(options[1], Qt::LeftButton);
    EXPECT_EQ(touches, 1);
    EXPECT_TRUE(chosen.empty());
    QTest::mouseRelease(options[1], Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1U);
    EXPECT_EQ(chosen[0].id, "S1-O1");
    EXPECT_EQ(chosen[0].surveyMode, "CREATE");
    EXPECT_EQ(chosen[0].surveyName, "Free entry?");

    // Released elsewhere: no answer.
    QTest::mousePress(options[0], Qt::LeftButton);
    // The point is relative to the card, so (-20, -20) lies above and to the left of it. The press
    // still counted, which makes two touches against one answer.
    QTest::mouseRelease(options[0], Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(chosen.size(), 1U);
    EXPECT_EQ(touches, 2);
}

// At a door station without a mouse: each answer is reached by Tab, shows its ring and is chosen by Enter or
// Space as by a tap, the touch action included.
TEST_F(SurveyPanelTest, AnswersAreReachedByTabAndChosenByEnterOrSpace) {
    // Gives Tab a known place to start from. It is made before the panel and so comes before the
    // answers in the tab order.
    auto* start = new QLineEdit(window.get());
    start->show();
    auto* panel = showPanel({panelZone(panelSurvey("S1", "Free entry?", 3), "CREATE")}, true);
    const auto options = panel->findChildren<SurveyOptionWidget*>(QStringLiteral("surveyOption"));
    ASSERT_EQ(options.size(), 3);
    start->setFocus(Qt::OtherFocusReason);
    // The second round starts from answer 0, where the first left the focus, and tabs on to answer
    // 2. Between them the rounds cover both keys.
    for (const auto& [index, key] : {std::pair{0, Qt::Key_Space}, std::pair{2, Qt::Key_Return}}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(reachByTab(*options[index], 4));
        EXPECT_TRUE(showsFocusRing(*options[index]));
        QTest::keyClick(options[index], key);
        // Ends the test before back() is called on an empty vector.
        ASSERT_FALSE(chosen.empty());
        EXPECT_EQ(chosen.back().id, "S1-O" + std::to_string(index));
        EXPECT_EQ(chosen.back().surveyMode, "CREATE");
    }
    EXPECT_EQ(chosen.size(), 2U);
    EXPECT_EQ(touches, 2);
    // The focus has moved on to answer 2, so the ring must have left answer 0.
    EXPECT_FALSE(showsFocusRing(*options[0]));
}

// Without zones the title falls back to "Survey" and no cards are made. The frame is compared on
// two panels that differ only in the highlighted flag.
TEST_F(SurveyPanelTest, WithoutSurveyOnlyTheTitleAndAWaitingSurveyTurnsTheFrameOrange) {
    auto* empty = showPanel({}, false);
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("textWithBorderText"))->text(),
              QStringLiteral("Survey"));
    EXPECT_TRUE(empty->findChildren<SurveyOptionWidget*>().isEmpty());

    auto* quiet = showPanel({panelZone(panelSurvey("S1", "Q", 1), "CREATE")}, false);
    auto* waiting = showPanel({panelZone(panelSurvey("S1", "Q", 1), "CREATE")}, true);
    // Both panels lie at the same place in the window. grab() renders one widget with its
    // children, so the upper panel does not cover the lower one in its image.
    const QImage calm = quiet->grab().toImage();
    const QImage held = waiting->grab().toImage();
    // One pixel in from the left edge, at half the height, is where the frame is drawn.
    const QColor calmEdge = calm.pixelColor(1, calm.height() / 2);
    const QColor heldEdge = held.pixelColor(1, held.height() / 2);
    // Bounds are used instead of an exact colour: orange has much red, some green and little blue,
    // while in a grey red and blue nearly agree.
    EXPECT_GT(heldEdge.red(), 200);
    EXPECT_GT(heldEdge.green(), 100);
    EXPECT_LT(heldEdge.blue(), 80) << heldEdge.name().toStdString();
    EXPECT_LT(std::abs(calmEdge.red() - calmEdge.blue()), 20) << calmEdge.name().toStdString(); // grey
    EXPECT_FALSE(quiet->isMobileLayout());

    // The mobile layout has two columns and no frame.
    auto* mobile = showPanel({panelZone(panelSurvey("S1", "Q", 3), "CREATE")}, true, ScreenHarness::mobile);
    EXPECT_TRUE(mobile->isMobileLayout());
    const auto options = mobile->findChildren<SurveyOptionWidget*>();
    ASSERT_EQ(options.size(), 3);
    // Answers 0 and 1 share the first row and answer 2 begins the second.
    EXPECT_EQ(options[0]->y(), options[1]->y());
    EXPECT_GT(options[2]->y(), options[0]->y());
}

// A colour may come with or without the leading #, as six digits or as eight with the alpha first.
// Other strings and an absent value give the fallback, which is white for a card.
TEST_F(SurveyPanelTest, AnswerColoursWeightsAndLabel) {
    struct Row {
        std::string name;
        std::optional<std::string> background;
        QColor drawn;
    };
    const QColor white = Qt::white;
    // The half red has alpha 0x80, 128 of 255 or about 0.502, over the border colour (15, 153,
    // 154). Red is 0.502 x 255 + 0.498 x 15, about 135, green 0.498 x 153, about 76, and blue
    // 0.498 x 154, about 77. The signed row matters because a lenient number parser would accept
    // the plus.
    for (const Row& row : std::vector<Row>{{"opaque red", "#ff0000", QColor(255, 0, 0)},
                                           {"opaque red without sign", "FF0000", QColor(255, 0, 0)},
                                           // over the card's border colour, as the box is drawn on it
                                           {"half red", "80FF0000", QColor(135, 76, 77)},
                                           {"not hexadecimal", "zz", white},
                                           {"seven digits", "#1234567", white},
                                           {"signed", "+FF0000", white},
                                           {"empty", "", white},
                                           {"absent", std::nullopt, white}}) {
        SCOPED_TRACE(row.name);
        SurveyOption option;
        option.id = "O1";
        option.value = "";
        option.config = std::make_shared<SurveyOptionConfig>();
        option.config->backgroundColor = row.background;
        auto* button = new SurveyOptionWidget(option, {}, {}, window.get());
        // Away from the pointer, whose hover would tint it.
        // Away from the pointer, whose hover would tint it.
        button->setGeometry(400, 400, 200, 120);
        button->show();
        const QColor pixel = centrePixel(button);
        // Three steps of tolerance per channel absorb the rounding of the blending.
        EXPECT_NEAR(pixel.red(), row.drawn.red(), 3) << pixel.name().toStdString();
        EXPECT_NEAR(pixel.green(), row.drawn.green(), 3) << pixel.name().toStdString();
        EXPECT_NEAR(pixel.blue(), row.drawn.blue(), 3) << pixel.name().toStdString();
        // The next card takes the same place in the window, so this one is removed first.
        delete button;
    }
    // The image shows only the blended colour, so the alpha is checked on the function's own
    // result, as is a fallback other than white.
    EXPECT_EQ(SurveyOptionWidget::colorOf("80FF0000", Qt::white).alpha(), 0x80);
    EXPECT_EQ(SurveyOptionWidget::colorOf("zz", QColor(1, 2, 3)), QColor(1, 2, 3));

    // Weight names are matched with their case: "Bold" is not known and gets 400 like an absent
    // weight, while "bold" gives 700.
    for (const auto& [text, weight] :
         std::vector<std::pair<std::optional<std::string>, int>>{{"Bold", 400},
                                                                 {"bold", 700},
                                                                 {"semi-bold", 600},
                                                                 {"thin", 100},
                                                                 {"black", 900},
                                                                 {std::nullopt, 400}}) {
        SurveyOption option;
        option.id = "O-weight";
        option.config = std::make_shared<SurveyOptionConfig>();
        option.config->fontWeight = text;
        // On the stack, without a parent and never shown: the font is asked for directly, so
        // nothing has to be drawn. Empty callbacks will do because nothing is pressed.
        SurveyOptionWidget button(option, {}, {});
        EXPECT_EQ(button.labelFont().weight(), weight) << text.value_or("-");
    }

    // Without a value the id serves as the text, and without a config the size and colours are the
    // defaults. The default border is the colour that the half red was blended over above.
    SurveyOption bare;
    bare.id = "/api/survey_options/42";
    SurveyOptionWidget noValue(bare, {}, {});
    EXPECT_EQ(noValue.text(), QStringLiteral("/api/survey_options/42"));
    EXPECT_EQ(noValue.labelFont().pixelSize(), 20);
    EXPECT_EQ(noValue.textColor(), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(noValue.borderColor(), QColor(0x0F, 0x99, 0x9A));
}

// A real database in a temporary folder, its stamps read through the database layer.
class SurveyLogTest : public CommonWidgetTest {
protected:
    // The order matters: the repositories are registered on the open database, and stamps can be
    // fetched from the locator only after that.
    void SetUp() override {
        CommonWidgetTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(folder.isValid());
        database = std::make_shared<MyDatabase>(folder.path());
        db::registerDatabaseRepositories(locator, database);
        stamps = locator.get<BarcodeAuditRepositoryInterface>("database");
        // A stored answer names its option by id alone; the survey title and the answer's text in
        // the log come from this survey. O2 has an empty text, which the log shows as "None".
        auto survey = Survey::fromJson(Json{
            {"id", "SV"},
            {"title", "Free entry?"},
            {"surveyOptions", {Json{{"id", "O1"}, {"value", "Child"}}, Json{{"id", "O2"}, {"value", ""}}}}});
        await(locator.get<SurveyRepositoryInterface>("database")->insertOrUpdateAll({survey}));
    }

    // A person passed as nullopt leaves the key out of the row altogether, instead of writing a
    // null.
    void storeTicket(const std::string& id, std::optional<Json> holder, std::optional<Json> owner) {
        Json row{{"id", id}, {"status", 0}};
        if (holder) {
            row["holder"] = *holder;
        }
        if (owner) {
            row["owner"] = *owner;
        }
        await(locator.get<TicketRepositoryInterface>("database")->insertOrUpdateAll({Ticket::fromJson(row)}));
    }

    // The second is an offset from a fixed start, so a larger one makes a newer answer. The
    // barcode is "B" and the id, which lets a test recognise an answer in the log, and an empty
    // ticket stands for an answer given without one.
    BarcodeAudit answer(const std::string& id, std::int64_t second, const std::string& ticket = "",
                        const std::string& option = "O1") {
        return BarcodeAudit::fromJson(
            Json{{"id", id},
                 {"ticket", ticket},
                 {"device", "d1"},
                 {"barcode", "B" + id},
                 {"type", BarcodeAuditType::surveyAnswer},
                 {"status", 0},
                 {"compostedAt", DateTime::fromSeconds(1'780'000'000 + second, true).toIso8601String()},
                 {"surveyOption", option}});
    }

    // Each call makes a new loader, so it sees what was stored up to then. A coroutine member
    // keeps using its object, so the loader has to live until await has run the task to its end.
    std::vector<SurveyLogEntry> load() {
        SurveyHistoryLoader loader(stamps, time);
        return await(loader.load());
    }

    // Declared first and so destroyed last: the folder is removed after the members below have let
    // go of the database in it.
    QTemporaryDir folder;
    // The fixture's own locator, so the repositories registered here stay out of
    // ServiceLocator::instance().
    ServiceLocator locator;
    std::shared_ptr<MyDatabase> database;
    std::shared_ptr<BarcodeAuditRepositoryInterface> stamps;
};

// Offsets 0 to 59 give the barcodes B1000 to B1059. The newest fifty run from B1059 down to B1010,
// and the ten oldest drop out.
TEST_F(SurveyLogTest, SixtyAnswersListTheNewestFiftyWithTheirNames) {
    std::vector<BarcodeAudit> answers;
    for (int i = 0; i < 60; ++i) {
        answers.push_back(answer(std::to_string(1000 + i), i));
    }
    // An entry with its option is not an answer of its own.
    BarcodeAudit entry = answer("900", 100);
    // At offset 100 this stamp is newer than the sixty answers. If it counted, B900 would come
    // first instead of B1059.
    entry.type = BarcodeAuditType::marked;
    answers.push_back(entry);
    await(stamps->insertOrUpdateAll(answers));

    const auto entries = load();
    // front() and back() below need a list that is not empty, so a wrong size ends the test here.
    ASSERT_EQ(entries.size(), 50U);
    EXPECT_EQ(entries.front().barcode, "B1059");
    EXPECT_EQ(entries.back().barcode, "B1010");
    EXPECT_EQ(entries.front().surveyName, "Free entry?");
    EXPECT_EQ(entries.front().answer, "Child");

    window->resize(ScreenHarness::tablet);
    auto* log = new SurveyLogWidget(entries, std::nullopt, window.get());
    // Fifty entries do not fit into a height of 250, yet all of them must exist as widgets.
    log->setGeometry(0, 0, 400, 250);
    log->show();
    EXPECT_EQ(log->findChildren<QWidget*>(QStringLiteral("surveyLogEntry")).size(), 50);
    EXPECT_EQ(log->findChild<QLabel*>(QStringLiteral("surveyLogTitle"))->text(),
              QStringLiteral("Survey Activity"));
}

// T-holder has both persons and shows the holder, T-owner has no holder and falls back to the
// owner, and an answer without a ticket shows the survey title and barcode alone.
TEST_F(SurveyLogTest, NamesOfHolderOwnerAndNoTicket) {
    storeTicket("T-holder", Json{{"id", "H1"}, {"firstname", "Ann"}, {"lastname", "Lee"}},
                Json{{"id", "W1"}, {"firstname", "Olga"}, {"lastname", "Berg"}});
    storeTicket("T-owner", std::nullopt, Json{{"id", "W2"}, {"firstname", "Olga"}, {"lastname", "Berg"}});
    await(stamps->insertOrUpdateAll(
        {answer("1", 1, "T-holder"), answer("2", 2, "T-owner"), answer("3", 3), answer("4", 4, "", "O2")}));

    window->resize(ScreenHarness::tablet);
    auto* log = new SurveyLogWidget(load(), std::nullopt, window.get());
    log->setGeometry(0, 0, 500, 400);
    log->show();
    QStringList names;
    QStringList responses;
    for (auto* label : log->findChildren<QLabel*>(QStringLiteral("surveyLogEntryName"))) {
        // The name label holds rich text, so its text() contains markup. The document turns it
        // into the plain words that are compared.
        QTextDocument text;
        text.setHtml(label->text());
        names << text.toPlainText();
    }
    for (auto* label : log->findChildren<QLabel*>(QStringLiteral("surveyLogEntryResponse"))) {
        responses << label->text();
    }
    // The newest answer leads, so the names run from offset 4 down to offset 1.
    EXPECT_EQ(names, (QStringList{"Free entry? (B4)", "Free entry? (B3)", "Free entry? - Olga Berg (B2)",
                                  "Free entry? - Ann Lee (B1)"}));
    EXPECT_EQ(responses,
              (QStringList{"Response: None", "Response: Child", "Response: Child", "Response: Child"}));
}

// Entries and pending survey are handed over when the log is built, so each state needs a widget
// of its own.
TEST_F(SurveyLogTest, EmptyBlockingAndFailedStates) {
    window->resize(ScreenHarness::tablet);
    auto* empty = new SurveyLogWidget(load(), std::nullopt, window.get());
    EXPECT_EQ(empty->findChild<QLabel*>(QStringLiteral("surveyLogEmpty"))->text(),
              QStringLiteral("No survey activity recorded"));

    // One answer is stored before the blocking case. The missing entries at its end therefore show
    // that a pending survey hides the log, and not that there was nothing to list.
    await(stamps->insertOrUpdateAll({answer("1", 1)}));
    SurveyLogEntry pending{"Ann", "Lee", "Free entry?", "", true, DateTime::now(*time), std::nullopt};
    auto* blocking = new SurveyLogWidget(load(), pending, window.get());
    // The lines below call through this pointer, so a missing notice has to end the test here.
    ASSERT_NE(blocking->findChild<QWidget*>(QStringLiteral("surveyLogBlocking")), nullptr);
    QStringList texts;
    for (auto* label :
         blocking->findChild<QWidget*>(QStringLiteral("surveyLogBlocking"))->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Blocking Survey Active")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Please respond to continue")));
    EXPECT_TRUE(blocking->findChildren<QWidget*>(QStringLiteral("surveyLogEntry")).isEmpty());

    // A failing reading empties the log and says why in the log file.
    class FailingStamps final : public BarcodeAuditRepositoryInterface {
        // The body has no co_await or co_return, so this is no coroutine: the exception leaves the
        // call itself, before there is a task to await. The loader's handling has to cover the
        // call as well.
        QCoro::Task<std::vector<BarcodeAudit>> findWithSurveys(std::optional<std::int64_t>) override {
            throw std::runtime_error("disk I/O error");
        }
    };
    // Must exist before the load to catch its record. One error is expected, with the fixed
    // message and the exception's text kept in separate fields.
    CapturedLog captured(LogLevel::error);
    SurveyHistoryLoader loader(std::make_shared<FailingStamps>(), time);
    EXPECT_TRUE(await(loader.load()).empty());
    ASSERT_EQ(captured.records().size(), 1U);
    EXPECT_EQ(captured.records()[0].message,
              "ScanTicketsScreen - Error loading survey history from database");
    EXPECT_EQ(captured.records()[0].error, "disk I/O error");
}

// Screens to look at: QUORVEL_SCREENSHOTS=<folder> writes the panel and the log at the three sizes.
TEST_F(SurveyLogTest, Screenshots) {
    if (ScreenHarness::screenshotFolder().isEmpty()) {
        GTEST_SKIP() << "set QUORVEL_SCREENSHOTS to a folder to write them";
    }
    storeTicket("T-holder", Json{{"id", "H1"}, {"firstname", "Ann"}, {"lastname", "Lee"}}, std::nullopt);
    // The three answers give three kinds of line: one with a person's name, one without a ticket
    // and one whose response is "None".
    await(stamps->insertOrUpdateAll({answer("1", 1, "T-holder"), answer("2", 2), answer("3", 3, "", "O2")}));
    auto survey = panelSurvey("S1", "Free entry?", 5);
    // Answers 0 to 2 get an opaque colour, a half transparent one and a string that is no colour;
    // answers 3 and 4 have no config and show the defaults.
    survey->surveyOptions[0]->config = std::make_shared<SurveyOptionConfig>();
    survey->surveyOptions[0]->config->backgroundColor = "#ff0000";
    survey->surveyOptions[0]->config->textColor = "#ffffff";
    survey->surveyOptions[1]->config = std::make_shared<SurveyOptionConfig>();
    survey->surveyOptions[1]->config->backgroundColor = "80FF0000";
    survey->surveyOptions[1]->config->fontWeight = "semi-bold";
    survey->surveyOptions[2]->config = std::make_shared<SurveyOptionConfig>();
    survey->surveyOptions[2]->config->backgroundColor = "zz";
    for (QSize size : ScreenHarness::windowSizes) {
        for (bool held : {false, true}) {
            window->resize(size);
            auto* column = new QWidget(window.get());
            column->setGeometry(0, 0, size.width(), size.height());
            QPalette screen = column->palette();
            screen.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
            column->setPalette(screen);
            // A child widget does not paint its background by default, so without this the grey
            // set in the palette would not appear.
            column->setAutoFillBackground(true);
            auto* panel = new SurveyChoiceWidget({panelZone(survey, "CREATE")}, {}, {}, held, column);
            // Below 1024 the panel takes the full width and from there on two fifths of it, so
            // 1280 gives 512.
            const int width = size.width() < 1024 ? size.width() : size.width() * 2 / 5;
            panel->setGeometry(0, 0, width, panel->heightForWidth(width));
            // Set only when held, so the orange frame of the panel and the blocking notice of the
            // log appear in the same picture.
            std::optional<SurveyLogEntry> pending;
            if (held) {
                pending =
                    SurveyLogEntry{"Ann", "Lee", "Free entry?", "", true, DateTime::now(*time), std::nullopt};
            }
            auto* log = new SurveyLogWidget(load(), pending, column);
            // The panel's height changes with its width, so the log is placed by the actual height
            // and a gap of 10.
            log->setGeometry(0, panel->height() + 10, width, 250);
            column->show();
            // The state is part of the name, as in survey-1280x720-held, so the two pictures of
            // one size do not overwrite each other.
            const QString name = QStringLiteral("survey-%1x%2-%3")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(held ? "held" : "idle");
            EXPECT_TRUE(ScreenHarness::saveScreenshot(column, name));
            // Takes the panel and the log with it, so the next picture does not start on top of
            // this one.
            delete column;
        }
    }
}

} // namespace
} // namespace quorvel::test
