/*
 * Builds a column of buttons that run actions against the services, and shows the reader's state,
 * the last text read and a spinner. The state lives in _readerActive, _lastRead and _busy:
 * handlers change it and call redraw, which copies it to the widgets and makes sure the reader's
 * signals are connected. The longer actions are coroutines started by a click and not awaited
 * there. They may outlive the page, so those that touch it after a wait first check a QPointer.
 */
#include "ui/maintenance/tests_widget.h"

#include "core/application/downloader/downloaders.h"
#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/persistence/database_browser_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/current_device_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/application/service/synchronization_manager.h"
#include "core/config/deployment_config.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/l10n/localization.h"
#include "ui/maintenance/database_browser_widget.h"
#include "ui/maintenance/maintenance_heading.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <iostream>

namespace quorvel {

namespace {

constexpr const char* kPmpBarcode = "PMP222222222";
constexpr const char* kPmpMode = "check";
constexpr std::int64_t kTestStampSource = 10;
// Printed on standard output before and after the ticket lines of _testPmp, to set them apart from
// other output.
constexpr const char* kTestsRule = "==========================TICKETS==========================";

QLabel* testsText(const QString& text, const QString& name, bool bold, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 16px; color: #333333;%1")
                             .arg(bold ? QStringLiteral(" font-weight: 700;") : QString()));
    return label;
}

} // namespace

TestsWidget::TestsWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("testsWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 0);
    layout->addWidget(maintenanceHeading(S::of(this).pageTestTitle(), this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("testsList"));
    // The scroll area resizes the list to its own width, and this stops the growth at 600.
    list->setMaximumWidth(600);
    auto* column = new QVBoxLayout(list);
    column->setSpacing(10);
    column->addWidget(
        testsText(QStringLiteral("Manage Cipherlab driver"), QStringLiteral("testsDriverTitle"), true, list));
    column->addWidget(button(QStringLiteral("testsInitReader"), QStringLiteral("Init Scan Reader"),
                             [this] { _initScanReader(); }));
    // Made without a text: redraw, called at the end of the constructor, writes Activate or
    // Deactivate.
    _activate = button(QStringLiteral("testsActivateReader"), QString(), [this] { _activateScanReader(); });
    column->addWidget(_activate);
    _readerState = testsText(QString(), QStringLiteral("testsReaderState"), false, list);
    column->addWidget(_readerState);
    _barcodeRead = testsText(QString(), QStringLiteral("testsBarcodeRead"), false, list);
    column->addWidget(_barcodeRead);
    auto* divider = new QFrame(list);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #D8D8D8;"));
    column->addWidget(divider);
    column->addWidget(button(QStringLiteral("testsAccessDatabase"), QStringLiteral("Access database"),
                             [this] { _accessDatabase(); }));
    // The task object goes away when the click handler ends, but the coroutine runs on by itself.
    // The same holds for the three other buttons below that start one.
    column->addWidget(button(QStringLiteral("testsConnect"), QStringLiteral("Connect"),
                             [this] { auto connecting = _connect(); }));
    column->addWidget(button(QStringLiteral("testsSynchro"), QStringLiteral("Test Synchro"),
                             [this] { auto synchronizing = _testSynchro(); }));
    column->addWidget(button(QStringLiteral("testsUploadStamp"), QStringLiteral("Test Upload Stamp"),
                             [this] { auto uploading = _testUpload(); }));
    // The order of the two pages matters: redraw picks them by index, 0 for the button and 1 for
    // the spinner.
    _pmp = new QStackedWidget(list);
    _pmp->addWidget(button(QStringLiteral("testsPmp"), QStringLiteral("Test PMP"),
                           [this] { auto checking = _testPmp(); }));
    auto* busy = new QWidget(_pmp);
    busy->setObjectName(QStringLiteral("testsPmpBusy"));
    auto* busyLayout = new QVBoxLayout(busy);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new CircularProgressIndicator(CustomTheme::teal, CustomTheme::border, 3, busy);
    spinner->setFixedSize(24, 24);
    busyLayout->addWidget(spinner, 0, Qt::AlignCenter);
    _pmp->addWidget(busy);
    column->addWidget(_pmp);
    column->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    // Has to come last, since it writes to _activate, both labels and _pmp, which are null until
    // made above. It also makes the first subscription to the reader, so reads are shown without a
    // press on Init Scan Reader.
    redraw();
}

// QObject would cut these connections only in its own destructor, after this class's members are
// gone. Cutting them here keeps a reader signal from reaching a page that is partly destroyed.
TestsWidget::~TestsWidget() {
    for (const QMetaObject::Connection& connection : _subscription)
        disconnect(connection);
}

// The button is made without a parent, and the layout or stack it is added to gives it one, so a
// caller must add the result. The page is the context of the connection, so an action that
// captured it can't run after the page is destroyed.
QPushButton* TestsWidget::button(const QString& name, const QString& label, std::function<void()> action) {
    auto* pushButton = new QPushButton(label);
    pushButton->setObjectName(name);
    pushButton->setMinimumHeight(44);
    pushButton->setCursor(Qt::PointingHandCursor);
    pushButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #0F999A; color: white; font-size: 16px;"
                       " font-weight: 700; border: none; border-radius: 8px; }"
                       "QPushButton:disabled { background: #B2E0E1; }"
                       "QPushButton:focus { border: 2px solid #333333; }"));
    connect(pushButton, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    return pushButton;
}

// Has to follow each change of _readerActive, _lastRead or _busy, as nothing else brings the
// widgets up to date. Calling it again without a change is harmless to the subscription, which is
// made only once.
void TestsWidget::redraw() {
    _activate->setText(_readerActive ? QStringLiteral("Deactivate") : QStringLiteral("Activate"));
    _readerState->setText(_readerActive ? QStringLiteral("Lazer active") : QStringLiteral("Lazer inactive"));
    _barcodeRead->setText(QStringLiteral("Barcode read: ") + _lastRead);
    _pmp->setCurrentIndex(_busy ? 1 : 0);
    _pmp->widget(0)->setEnabled(!_busy);
    _initScanReader();
}

// A filled _subscription ends the call early, so the button and each redraw can come here without
// connecting twice. With a second set of connections, one barcode would call _onBarcodeRead twice.
void TestsWidget::_initScanReader() {
    log::i("Test screen Init Barcode Reader");
    if (!_subscription.isEmpty())
        return;
    ScanReaderManager* reader = _services.scanReader.get();
    _subscription << connect(reader, &ScanReaderManager::barcodeRead, this, &TestsWidget::_onBarcodeRead);
    _subscription << connect(reader, &ScanReaderManager::streamError, this, [](const QString& error) {
        log::e("Test screen - ScanReaderManager stream error", error.toStdString());
    });
    _subscription << connect(reader, &ScanReaderManager::streamDone, this,
                             [] { log::i("Test screen - ScanReaderManager stream done"); });
}

// The text stays until the next read replaces it, even when the reader is deactivated in between.
void TestsWidget::_onBarcodeRead(const QString& text) {
    _lastRead = text;
    redraw();
}

// _readerActive records what the page last asked for, not a state queried from the reader. It
// flips only after the start or stop call has returned. If either throws, it becomes false, so the
// button shows Activate and the next press calls startBarcodeReader.
void TestsWidget::_activateScanReader() {
    try {
        if (_readerActive)
            _services.scanReader->stopBarcodeReader();
        else
            _services.scanReader->startBarcodeReader();
        _readerActive = !_readerActive;
    } catch (const std::exception& error) {
        log::e("Test screen - the reader refused", error.what());
        _readerActive = false;
    }
    redraw();
}

void TestsWidget::_accessDatabase() {
    // Checked before the browser widget is made, so without a navigator no widget is left over
    // that nobody owns.
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto* browser = new DatabaseBrowserWidget(_services.databaseBrowser);
    showMessage(this, QStringLiteral("Access database"), browser, {{S::of(this).ok()}},
                {.objectName = QStringLiteral("databaseBrowserDialog")});
}

// Logs in first and asks for the current device afterwards, so a failed login skips the device
// lookup. connectEnded follows success and failure alike as long as the page exists, and so tells
// only that the attempt is over.
QCoro::Task<> TestsWidget::_connect() {
    QPointer<TestsWidget> self(this);
    // Read at each press; a deployment without a test account leaves the button idle.
    const TestPageConfig config = _services.deployment->testPage;
    if (!config.hasAccount()) {
        log::i("Test screen - no test account in this deployment");
        emit connectEnded();
        co_return;
    }
    try {
        // Taken before the wait: the page may be gone after it.
        const auto client = _services.client;
        const auto devices = _services.currentDevice;
        auto connecting = client->connect(config.login, config.password);
        co_await connecting;
        auto finding = devices->getCurrentDevice();
        co_await finding;
    } catch (const std::exception& error) {
        // The error carries the server's answer, never the password.
        log::e("Test screen - the test login failed", error.what());
    }
    if (self)
        emit connectEnded();
}

// The manager is held by the coroutine, so it lives through the wait even if the page doesn't.
// Nothing of the page is used afterwards, which is why no QPointer is kept. The end is not
// signalled: only a failure leaves a log line here.
QCoro::Task<> TestsWidget::_testSynchro() {
    const std::shared_ptr<SynchronizationManager> synchronization = _services.newSynchronization();
    try {
        auto synchronizing = synchronization->synchronize();
        co_await synchronizing;
    } catch (const std::exception& error) {
        log::e("Test screen - the synchronisation failed", error.what());
    }
}

// Makes one stamp from the current device, the first local ticket and the first local zone rule,
// then starts storing and sending it. When the barcode, the tickets or the rules are missing,
// nothing is stored. uploadStarted is emitted on those paths too, and after a caught failure, so
// it doesn't prove that a stamp exists.
QCoro::Task<> TestsWidget::_testUpload() {
    QPointer<TestsWidget> self(this);
    // Kept by the run, which goes on after the page is gone.
    const Services services = _services;
    const TestPageConfig config = _services.deployment->testPage;
    try {
        if (config.stampBarcode.empty()) {
            log::i("Test screen - no test stamp barcode in this deployment");
            if (self)
                emit uploadStarted();
            co_return;
        }
        auto findingDevice = services.currentDevice->getCurrentDevice();
        const Device device = co_await findingDevice;
        // An empty criteria map: the first tickets, whatever they are.
        auto findingTickets =
            services.localTickets->find(FindArgs{Json::object(), std::nullopt, std::nullopt});
        const std::vector<Ticket> foundTickets = co_await findingTickets;
        auto findingRules = services.localZoneRules->find(FindArgs{});
        const std::vector<ZoneRule> foundRules = co_await findingRules;
        // front() below is undefined on an empty vector, so both lists must hold at least one
        // entry.
        if (foundTickets.empty() || foundRules.empty()) {
            if (self)
                emit uploadStarted();
            co_return;
        }
        // The clock is read once, so the three times of the stamp are equal.
        const DateTime now = DateTime::now(*services.clock);
        BarcodeAudit stamp;
        // The stamp gets its own shared copies, independent of the vectors and the device, which
        // end with this coroutine.
        stamp.ticket = std::make_shared<Ticket>(foundTickets.front());
        stamp.zoneRule = std::make_shared<ZoneRule>(foundRules.front());
        stamp.device = std::make_shared<Device>(device);
        stamp.barcode = config.stampBarcode;
        stamp.type = BarcodeAuditType::marked;
        stamp.status = barcode_audit_status::waiting;
        stamp.agent = "agent";
        stamp.compostedAt = now;
        stamp.createdAt = now;
        stamp.updatedAt = now;
        stamp.source = kTestStampSource;
        stamp.nbPostHttp = 0;
        // Neither is awaited: the page goes on while the stamp is stored and sent.
        auto storing = services.localStamps->insertOrUpdateAll({stamp});
        auto sending = services.newStampUploader()->upload();
    } catch (const std::exception& error) {
        log::e("Test screen - the test stamp failed", error.what());
    }
    if (self)
        emit uploadStarted();
}

// Only one check runs at a time: _busy is set before the first wait, and a call made meanwhile
// returns without a signal. The flag is cleared and redrawn before pmpEnded, so a slot connected
// to it finds isBusy() false and can start another check.
QCoro::Task<> TestsWidget::_testPmp() {
    if (_busy)
        co_return;
    QPointer<TestsWidget> self(this);
    _busy = true;
    redraw();
    // The configuration and the check are copied into the coroutine, so neither depends on the
    // page's _services during the wait.
    const TestPageConfig config = _services.deployment->testPage;
    const PmpCheck check = _services.externalCheck;
    try {
        auto checking =
            check(_services.settings->getAgent(), kPmpBarcode, config.deviceId, kPmpMode, config.zoneId);
        const std::vector<Ticket> tickets = co_await checking;
        std::cout << kTestsRule << std::endl;
        for (const Ticket& ticket : tickets) {
            std::string barcodes;
            // A ticket without a barcode list counts as one with an empty list. value_or returns a
            // copy, which the loop keeps alive until it ends.
            for (const BarcodePtr& barcode : ticket.barcodes.value_or(BarcodeList{})) {
                if (!barcode)
                    continue;
                // A null entry is skipped, but one without a value still takes its place: "A", no
                // value and "B" give "A, , B".
                barcodes += (barcodes.empty() ? "" : ", ") + barcode->value.value_or("");
            }
            std::cout << "ID: " << ticket.id << ", Status: "
                      << (ticket.status ? std::to_string(*ticket.status) : std::string("null"))
                      << ", Barcodes: [" << barcodes << "]" << std::endl;
        }
        std::cout << kTestsRule << std::endl;
    } catch (const std::exception& error) {
        // Only the busy flag tells; the rest is for the developer's log.
        log::w("Test screen - the external check failed", error.what());
    }
    if (!self)
        co_return;
    // Reached after a failure as well, so an exception caught above can't leave the spinner
    // showing.
    _busy = false;
    redraw();
    emit pmpEnded();
}

} // namespace quorvel
