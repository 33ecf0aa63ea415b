/*
 * Builds display values by hand, gives them to the real scan widgets and reads back what these
 * show. A shared fixture makes a display whose ticket is valid and leaves its panel and header
 * unset. The tests then fill in colours, titles, buttons or lines that mostly do not fit such a
 * ticket, so a widget that worked out its own result would give itself away. Widgets are reached
 * through their type or object name, and labels through one helper that takes visibility into
 * account. The search card is the one case that waits, since its second value comes from a
 * coroutine.
 */
#include "core/application/persistence/settings_manager.h"
#include "core/application/scan/scan_display.h"
#include "core/domain/enum/ticket_status.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/ui/common/common_widget_fixture.h"
#include "ui/common/result_icon_widget.h"
#include "ui/scan/result_colour_block.h"
#include "ui/scan/scan_display_ticket_widget.h"
#include "ui/scan/scan_status_widget.h"
#include "ui/scan/scan_ticket_top_details_list_widget.h"
#include "ui/scan/scan_tickets_widget.h"
#include "ui/scan/ticket_result_rules.h"
#include "ui/scan/ticket_search_detail_widget.h"

#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace quorvel::test {
namespace {

using Role = ResultColourRole;
using Title = ScanStatusTitle::Kind;
using Detail = ScanStatusDetail::Kind;

// The result widgets are given the display of a scan and paint it: they decide nothing of their own.
class ScanResultWidgetsPaintTest : public CommonWidgetTest {
protected:
    // The base fixture is set up first. The preferences file lies in this test's own temporary
    // folder, so no run sees the settings of another.
    void SetUp() override {
        CommonWidgetTest::SetUp();
        auto store = std::make_shared<KeyValueStore>(QDir(folder.path()).filePath("prefs.json"));
        settings = std::make_shared<SettingsManager>(std::make_shared<KeyValueStorage>(store));
    }

    // A valid ticket with a passage left, which the rules would show green with "Stamp".
    static ScanDisplay displayOfAValidTicket() {
        Ticket ticket;
        ticket.id = "/api/tickets/1";
        ticket.status = TicketStatus::valid;
        ticket.passRemaining = 1;
        ScanDisplay display;
        // Ready and off the starting screen is what brings the ticket area to its panel page; a
        // test that wants another page changes these flags.
        display.ready = true;
        display.isStartingScreen = false;
        display.ticket = ticket;
        return display;
    }

    // A label that is missing and one that is hidden both read as an empty string, so an expected
    // empty text means "nothing to be seen". Visibility is asked relative to the root, so the
    // answer is right even before the root itself is shown.
    QString text(QWidget* root, const char* name) const {
        auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(root) ? label->text() : QString();
    }

    // Declared before the settings, so it is destroyed after them: the folder is removed only once
    // the fixture has let go of its settings.
    QTemporaryDir folder;
    std::shared_ptr<SettingsManager> settings;
};

// One panel takes all the cases in turn, so anything left over from the case before would show.
// The last case relies on this: it follows one with a stamp button, a count and a detail, and
// expects none of them.
TEST_F(ScanResultWidgetsPaintTest, ThePanelAndItsHeaderPaintExactlyTheValueTheyAreGiven) {
    struct Case {
        const char* name;
        Role panelColour;
        ResultPanelButton action;
        Role headerColour;
        ScanStatusTitle title;
        ScanStatusDetail detail;
        Role detailColour;
        ResultIcon icon;
        QString titleText;
        QString detailText;
    };
    ScanStatusDetail gate;
    gate.kind = Detail::gateExcluded;
    ScanStatusDetail external;
    external.kind = Detail::externalInfo;
    external.text = "Seen at the north door";
    // In each case the panel's colour differs from the header's, so a widget that took the other's
    // colour would fail. In the second, the 3 beside the title's kind must come out in the text as
    // "3 times today".
    const std::vector<Case> cases{
        {"values no rule makes of a valid ticket",
         Role::warning,
         ResultPanelButton::validateOfflineEntry,
         Role::notValid,
         {Title::markedDown},
         gate,
         Role::notValid,
         ResultIcon::restore,
         QStringLiteral("Marked down"),
         QStringLiteral("Gate excluded")},
        {"a count in the title and an orange detail",
         Role::notValid,
         ResultPanelButton::stamp,
         Role::valid,
         {Title::warningPassagesNb, 3},
         external,
         Role::warning,
         ResultIcon::checkCircle,
         QStringLiteral("Already stamped\n3 times today"),
         QStringLiteral("Seen at the north door")},
        {"no action and no detail",
         Role::valid,
         ResultPanelButton::none,
         Role::warning,
         {Title::none},
         {},
         Role::warning,
         ResultIcon::none,
         QString(),
         QString()},
    };
    auto* panel = new ScanDisplayTicketWidget(nullptr, {}, window.get());
    panel->resize(700, 500);
    panel->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh display each time: the ticket is the same in every case, and only the values set
        // below can account for a difference.
        ScanDisplay display = displayOfAValidTicket();
        display.panel.colour = c.panelColour;
        display.panel.action = c.action;
        display.header.colour = c.headerColour;
        display.header.title = c.title;
        display.header.detail = c.detail;
        display.header.detailColour = c.detailColour;
        display.header.icon = c.icon;
        panel->setDisplay(display);

        EXPECT_EQ(panel->statusColor(), QColor::fromRgba(resultColour(c.panelColour)));
        EXPECT_EQ(panel->findChild<ResultColourBlock*>()->colour(),
                  QColor::fromRgba(resultColour(c.panelColour)));
        EXPECT_EQ(panel->button(), c.action);
        // Each button is checked both ways: with the action "stamp" the offline entry button must
        // be hidden, and with "none" both must be.
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("scanStampButton"))->isVisibleTo(panel),
                  c.action == ResultPanelButton::stamp);
        EXPECT_EQ(
            panel->findChild<QWidget*>(QStringLiteral("scanValidateOfflineEntryButton"))->isVisibleTo(panel),
            c.action == ResultPanelButton::validateOfflineEntry);
        auto* header = panel->findChild<ScanStatusWidget*>();
        EXPECT_EQ(header->statusColor(), QColor::fromRgba(resultColour(c.headerColour)));
        EXPECT_EQ(text(header, "scanResultStatus"), c.titleText);
        EXPECT_EQ(text(header, "scanResultDetail"), c.detailText);
        EXPECT_EQ(header->findChild<ResultIconWidget*>()->icon(), c.icon);
        // The label is looked up directly, not through text(), because its style is checked even
        // in the case where it has no text. The colour is compared by name, which leaves out its
        // alpha.
        const QString detailStyle =
            header->findChild<QLabel*>(QStringLiteral("scanResultDetail"))->styleSheet();
        EXPECT_TRUE(detailStyle.contains(QColor::fromRgba(resultColour(c.detailColour)).name()));
        EXPECT_EQ(detailStyle.contains(QStringLiteral("bold")), c.detailColour == Role::warning);
    }
}

// The flags are changed one at a time on one display, which shows their precedence: the starting
// screen wins although the ticket is ready, and so does the search message.
TEST_F(ScanResultWidgetsPaintTest, TheTicketAreaShowsThePageTheValueCallsFor) {
    auto* area = new ScanTicketsWidget({{}, nullptr}, window.get());
    area->resize(700, 500);
    area->show();
    auto* pages = area->findChild<QStackedWidget*>();
    // The display is taken by value, so the caller can go on changing its own. The page is read
    // straight after setConfig, with no event loop between, so the switch must happen within that
    // call.
    const auto shown = [&](ScanDisplay display) {
        ScanTicketsWidget::Config config;
        config.display = std::move(display);
        area->setConfig(std::move(config));
        return pages->currentWidget();
    };
    ScanDisplay display = displayOfAValidTicket();
    display.isStartingScreen = true;
    EXPECT_EQ(shown(display)->objectName(), QStringLiteral("scanInstructions"));
    display.isStartingScreen = false;
    display.isSearchTicket = true;
    EXPECT_EQ(shown(display)->objectName(), QStringLiteral("scanMessage"));
    display.isSearchTicket = false;
    display.ready = false;
    // The display still holds its ticket here: the ready flag alone keeps the panel away. Which
    // page stands in for it is left open.
    EXPECT_NE(shown(display), area->panel());
    EXPECT_FALSE(area->isLoaded());
    display.ready = true;
    display.panel.colour = Role::notValid;
    EXPECT_EQ(shown(display), area->panel());
    EXPECT_EQ(area->panel()->statusColor(), QColor::fromRgba(result_colors::kRed));
}

TEST_F(ScanResultWidgetsPaintTest, TheTopDetailsPaintTheLinesTheyAreGivenNotTheTicket) {
    auto* panel = new ScanDisplayTicketWidget(nullptr, {}, window.get());
    panel->resize(700, 500);
    panel->show();
    auto* list = panel->findChild<ScanTicketTopDetailsListWidget*>();
    ASSERT_NE(list, nullptr);
    // Puts each line in one string, "title|subtitle", or "--" for a divider, so a line without a
    // title starts with the bar.
    const auto titles = [list] {
        QStringList shown;
        for (const auto& line : list->lines()) {
            shown.append(line.isDivider ? QStringLiteral("--")
                                        : line.title + QLatin1Char('|') + line.subtitle);
        }
        return shown;
    };

    // The ticket has a show and a proof to ask for, but the value decided no line: none is drawn.
    ScanDisplay display = displayOfAValidTicket();
    display.ticket->isPriceProofRequired = true;
    display.ticket->show = std::make_shared<Show>();
    display.ticket->show->name = "Night";
    panel->setDisplay(display);
    EXPECT_TRUE(list->lines().empty());

    TopDetail proof;
    proof.kind = TopDetail::Kind::proof;
    proof.proofRequired = true;
    TopDetail seat;
    seat.kind = TopDetail::Kind::seat;
    seat.place = {{SeatPlacePart::Label::block, "B"}, {SeatPlacePart::Label::number, "9"}};
    TopDetail previous;
    previous.kind = TopDetail::Kind::previousSurveyAnswer;
    previous.title = "Origin";
    previous.value = "Lyon";
    // Four details give four lines in the same order, and the default one in second place becomes
    // the divider. Each part of the seat is written as label, value and a space: block B and
    // number 9 give "Block B Place 9 ", with the space at the end.
    display.panel.topDetails = {proof, TopDetail{}, seat, previous};
    panel->setDisplay(display);
    EXPECT_EQ(titles(), (QStringList{"Check price proof|", "--", "|Block B Place 9 ",
                                     "Sondage: Origin|Previous response: Lyon"}));
}

// The manual search's card paints the ticket and the verdict it is given, then those of the card it is
// handed once its ticket is read again, and nothing decided of its own.
TEST_F(ScanResultWidgetsPaintTest, TheSearchCardPaintsExactlyTheTicketAndVerdictItIsGiven) {
    // Both tickets share an id, as one ticket read twice would; the first name and the barcode
    // tell which of the two is painted.
    const auto ticketOf = [](const char* first, const char* barcode) {
        Ticket ticket;
        ticket.id = "/api/tickets/7";
        // A stored status the card's stripe must not follow.
        ticket.status = TicketStatus::canceled;
        ticket.holder = std::make_shared<Holder>();
        ticket.holder->firstname = first;
        ticket.holder->lastname = "Moreau";
        ticket.holder->email = "lea@example.org";
        auto code = std::make_shared<Barcode>();
        code->value = barcode;
        code->status = 0;
        ticket.barcodes = BarcodeList{code};
        return ticket;
    };
    TicketSearchDetailWidget::Config config;
    config.card = {ticketOf("Lea", "111"), ResultDisplayStatus::warning};
    config.currentSearch = QStringLiteral("Moreau");
    std::optional<TicketSearchCard> readAgain =
        TicketSearchCard{ticketOf("Léa", "222"), ResultDisplayStatus::valid};
    std::string askedId;
    bool askedWithStatus = false;
    // The lambda captures by reference, so the answer and the two recorded arguments must outlive
    // the load; the wait further down keeps the test here until the card says it is loaded. The id
    // is taken by value and so lives in the coroutine itself.
    auto load = [&](std::string id, bool withStatus) -> QCoro::Task<std::optional<TicketSearchCard>> {
        askedId = id;
        askedWithStatus = withStatus;
        co_return readAgain;
    };
    auto* card = new TicketSearchDetailWidget(config, load, {}, window.get());
    const auto stripe = [card] { return card->property("stripeColor").toString(); };

    // Read before the card is shown, while it must still have the ticket and the orange verdict of
    // its config.
    EXPECT_EQ(text(card, "ticketSearchCardName"), QStringLiteral("Lea Moreau"));
    EXPECT_EQ(text(card, "ticketSearchCardBarcodes"), QStringLiteral("111"));
    EXPECT_EQ(stripe(), QColor::fromRgba(result_colors::kOrange).name());

    card->show();
    // The wait runs the event loop for up to two seconds and ends as soon as the card is loaded.
    // It is an assertion because the checks on the second ticket mean nothing without it.
    ASSERT_TRUE(QTest::qWaitFor([card] { return card->isLoaded(); }, 2000));
    EXPECT_EQ(askedId, "/api/tickets/7");
    EXPECT_TRUE(askedWithStatus);
    EXPECT_EQ(text(card, "ticketSearchCardName"), QStringLiteral("Léa Moreau"));
    // Only the end is compared, which leaves open what the label puts before the address.
    EXPECT_TRUE(text(card, "ticketSearchCardMail").endsWith(QStringLiteral("lea@example.org")));
    EXPECT_EQ(text(card, "ticketSearchCardBarcodes"), QStringLiteral("222"));
    EXPECT_EQ(stripe(), QColor::fromRgba(result_colors::kGreen).name());
    EXPECT_EQ(card->ticket().status, TicketStatus::canceled) << "the status is painted, not decided";
}

} // namespace
} // namespace quorvel::test
