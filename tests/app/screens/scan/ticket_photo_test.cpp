#include "tests/app/screens/scan/scan_screen_fixture.h"

#include "core/platform/work_pools.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/http_client/network_image_loader.h"
#include "tests/support/flat_jpeg.h"
#include "tests/support/global_pool_hold.h"
#include "tests/support/run_task.h"
#include "ui/scan/enlarged_photo_dialog.h"
#include "ui/scan/photo_source.h"
#include "ui/scan/subscription_photo_widget.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

QByteArray photoPng(QColor colour, int side = 40) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A grey JPEG of `size`, in progressive scans or in one.
QByteArray greyJpeg(QSize size, bool progressive) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A quarter of a megabyte that a progressive decoder spreads over 8192 x 8192 pixels: it keeps every
// coefficient of the whole picture at once, whatever size it is read at (more than 128 MB).
const QByteArray& hugeProgressiveJpeg() {
    static const QByteArray bytes = greyJpeg(QSize(8192, 8192), true);
    return bytes;
}

// A grey photo at the bound of pixels made of thousands of scans in 120 kB: each is one more pass of the
// decoder over the whole picture, seconds in all.
const QByteArray& manyScanJpeg() {
    static const QByteArray bytes = test::flatJpeg({QSize(4096, 3072), 1, false, true, 3000});
    return bytes;
}

// Hands the same picture for every address, at once.
class OnePictureLoader final : public ImageLoaderInterface {
public:
    explicit OnePictureLoader(QByteArray bytes) : _bytes(std::move(bytes)) {}
    QCoro::Task<std::optional<QByteArray>> load(std::string) override { co_return _bytes; }

private:
    QByteArray _bytes;
};

// A photo's load as a line of the result panel starts it for `asking`; its outcome is set once it is over.
using PhotoOutcome = std::shared_ptr<std::optional<std::optional<QImage>>>;
PhotoOutcome startPhotoLoad(const QByteArray& picture, const QObject* asking) {
    auto outcome = std::make_shared<std::optional<std::optional<QImage>>>();
    auto loading = [](std::shared_ptr<ImageLoaderInterface> loader, const QObject* asker,
                      PhotoOutcome into) -> QCoro::Task<> {
        auto load = photo_source::load(std::move(loader), QStringLiteral("https://photos.test/1.jpg"), asker);
        *into = co_await load;
    };
    auto running = loading(std::make_shared<OnePictureLoader>(picture), asking, outcome);
    return outcome;
}

bool waitForOutcomes(const std::vector<PhotoOutcome>& outcomes, int msecs) {
    return QTest::qWaitFor(
        [&outcomes] {
            return std::all_of(outcomes.begin(), outcomes.end(),
                               [](const auto& o) { return o->has_value(); });
        },
        msecs);
}

// The peak resident memory of the process, in kB.
std::int64_t peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Under AddressSanitizer every block carries guard zones and a freed one is kept aside for a while: the peak
// measures the sanitizer more than the program, and the budget is checked by the plain build alone.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMeasuresTheProgram = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakMeasuresTheProgram = false;
#else
constexpr bool kPeakMeasuresTheProgram = true;
#endif
#else
constexpr bool kPeakMeasuresTheProgram = true;
#endif

// Brings the peak back to what the process holds now, so that what an earlier test took hides nothing.
bool resetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush();
}

// Subscribers' photos served by the fake server: /photos/<n>.png answers a picture, anything else under
// /photos/ a 404, /photos/big a body of 100 kB, /photos/to-file a redirection to a local file,
// /photos/huge.jpg the huge progressive JPEG.
class TicketPhotoTest : public ScanScreenTest {
protected:
    void SetUp() override {
        ScanScreenTest::SetUp();
        server->addRoute([](const RecordedRequest& request) -> std::optional<FakeAnswer> {
            if (!request.path.startsWith(QStringLiteral("/photos/")))
                return std::nullopt;
            FakeAnswer answer;
            if (request.path == QStringLiteral("/photos/big")) {
                answer.body = QByteArray(100 * 1024, 'x');
                answer.contentType = "image/png";
            } else if (request.path == QStringLiteral("/photos/huge.jpg")) {
                answer.body = hugeProgressiveJpeg();
                answer.contentType = "image/jpeg";
            } else if (request.path == QStringLiteral("/photos/to-file")) {
                answer.status = 302;
                answer.headers.append(qMakePair(QByteArray("Location"), QByteArray("file:///etc/hostname")));
            } else if (request.path.endsWith(QStringLiteral(".png")) &&
                       !request.path.contains(QStringLiteral("missing"))) {
                answer.body = photoPng(Qt::blue);
                answer.contentType = "image/png";
            } else {
                answer.status = 404;
                answer.body = "{}";
            }
            return answer;
        });
    }

    QString photoAddress(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(server->port()).arg(path);
    }

    void storeSubscriber(const std::string& n, const QString& photo) {
        Json ticket = ticketJson(n, {"SUB-" + n});
        ticket["subNumber"] = "S-" + n;
        ticket["subImage"] = photo.toStdString();
        ticket["holder"] = Json{{"id", "/api/holders/" + n}, {"firstname", "Ada"}, {"lastname", "Byron"}};
        database->insertOrUpdateAllTickets({Ticket::fromJson(ticket)});
    }

    SubscriptionPhotoWidget* photoOnDisplay() {
        auto* photo = find<SubscriptionPhotoWidget>(QStringLiteral("subscriptionPhoto"));
        if (photo) {
            (void)QTest::qWaitFor(
                [photo] { return photo->state() != SubscriptionPhotoWidget::State::loading; }, 5000);
        }
        return photo;
    }

    std::optional<QByteArray> load(NetworkImageLoader& loader, const QString& address) {
        return runTask(loader.load(address.toStdString()));
    }
    NetworkImageLoader::Trust clientTrust() const {
        auto client = service<AccessControlApiClient>();
        return {[client] { return client->sslConfiguration(); },
                [client](QNetworkReply* reply, const QList<QSslError>& errors) {
                    client->judgeSslErrors(reply, errors);
                }};
    }
};

TEST_F(TicketPhotoTest, APhotoFromTheServerIsShownAndFetchedWithoutTheClientsToken) {
    server->addUser("agent@venue.test", "secret", Json{{"id", "/api/users/7"}, {"roles", {"ROLE_SCAN"}}});
    auto client = service<AccessControlApiClient>();
    runTask(client->connect("agent@venue.test", "secret"));
    const auto& headers = client->defaultHeaders();
    ASSERT_TRUE(std::any_of(headers.begin(), headers.end(),
                            [](const auto& h) { return h.first == "Authorization"; }));

    storeSubscriber("30", photoAddress(QStringLiteral("/photos/30.png")));
    settings->setAutomaticStamp(false);
    ASSERT_TRUE(openScan(tablet));
    server->clearRequests();
    scan(QStringLiteral("SUB-30"));
    auto* photo = photoOnDisplay();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->state(), SubscriptionPhotoWidget::State::shown);
    const QImage drawn = photo->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(QPoint(100, 100) * drawn.devicePixelRatio()), QColor(Qt::blue));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("subscriptionPhotoEnlarge"))->isVisible());

    const auto fetched = server->requestsTo(QStringLiteral("/photos/30.png"));
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_FALSE(fetched[0].hasHeader("Authorization"));
    EXPECT_FALSE(fetched[0].hasHeader("Cookie"));
    EXPECT_FALSE(fetched[0].hasHeader("x-app-info"));

    // A redraw of the same ticket fetches nothing again.
    time->advance(1s);
    settle();
    EXPECT_EQ(server->requestsTo(QStringLiteral("/photos/30.png")).size(), 1u);
}

TEST_F(TicketPhotoTest, AMissingPhotoShowsThePersonGlyphAndEnlargedSaysSo) {
    storeSubscriber("31", photoAddress(QStringLiteral("/photos/missing.png")));
    settings->setAutomaticStamp(false);
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("SUB-31"));
    auto* photo = photoOnDisplay();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->state(), SubscriptionPhotoWidget::State::failed);
    // The person glyph is drawn in the panel's colour in the middle of the box.
    const QImage drawn = photo->grab().toImage();
    const QColor middle = drawn.pixelColor(QPoint(100, 96) * drawn.devicePixelRatio());
    EXPECT_EQ(middle, QColor(0x27, 0xA8, 0x3C));

    QTest::mouseClick(photo, Qt::LeftButton, {}, QPoint(100, 100));
    settle();
    auto* enlarged = find<EnlargedPhotoDialog>(QStringLiteral("enlargedPhotoDialog"));
    ASSERT_NE(enlarged, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([enlarged] { return !enlarged->isLoading(); }, 5000));
    auto* error = find<QLabel>(QStringLiteral("enlargedPhotoError"));
    ASSERT_TRUE(error && error->isVisible());
    EXPECT_TRUE(error->text().contains(QStringLiteral("Impossible to load image")));
    // A tap anywhere closes it.
    QTest::mouseClick(enlarged, Qt::LeftButton, {}, QPoint(20, 20));
    settle();
    EXPECT_EQ(navigator->openDialogCount(), 0);
}

TEST_F(TicketPhotoTest, OnlyHttpAndHttpsAddressesAreFetchedAndNeverALocalFile) {
    const QString local = tempFile("photo.png");
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photoPng(Qt::red));
    }
    NetworkImageLoader loader(clientTrust(), time);
    struct Case {
        QString address;
        bool fetched;
    };
    const std::vector<Case> cases{
        {photoAddress(QStringLiteral("/photos/7.png")), true},
        {QUrl::fromLocalFile(local).toString(), false},
        {QStringLiteral("qrc:/assets/icones/home.svg"), false},
        {QStringLiteral(":/assets/icones/home.svg"), false},
        {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(photoPng(Qt::red).toBase64()), false},
        {local, false},
        {QStringLiteral("ftp://127.0.0.1/photo.png"), false},
        {photoAddress(QStringLiteral("/photos/to-file")), false},
        {photoAddress(QStringLiteral("/photos/missing.png")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.left(60).toStdString());
        EXPECT_EQ(load(loader, c.address).has_value(), c.fetched);
    }
}

TEST_F(TicketPhotoTest, APhotoTooLargeOrTooSlowIsGivenUp) {
    NetworkImageLoader capped(clientTrust(), time, NetworkImageLoader::defaultTimeout, 10 * 1024);
    EXPECT_FALSE(load(capped, photoAddress(QStringLiteral("/photos/big"))));
    EXPECT_TRUE(load(capped, photoAddress(QStringLiteral("/photos/8.png"))));

    NetworkImageLoader loader(clientTrust(), time);
    server->addFault("GET", QStringLiteral("/photos/slow.png"), Fault::hang());
    server->clearRequests();
    std::optional<std::optional<QByteArray>> result;
    auto waiting = [](NetworkImageLoader& l, QString address,
                      std::optional<std::optional<QByteArray>>& out) -> QCoro::Task<> {
        auto loading = l.load(address.toStdString());
        out = co_await loading;
    };
    auto running = waiting(loader, photoAddress(QStringLiteral("/photos/slow.png")), result);
    ASSERT_TRUE(server->waitForRequests(1));
    time->advance(14s);
    settle();
    EXPECT_FALSE(result.has_value());
    time->advance(1s);
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 3000));
    EXPECT_FALSE(result->has_value());
}

// A photo of many pixels in few bytes is refused before it is decoded: the decoder's own buffers grow with
// the pixels, and no allocation limit covers them. It shows as a photo that cannot be had.
TEST_F(TicketPhotoTest, APhotoOfTooManyPixelsIsRefusedWithinABoundedPeakAndShowsAsNoPhoto) {
    const QByteArray& huge = hugeProgressiveJpeg();
    ASSERT_LT(huge.size(), 1024 * 1024);
    const QString address = photoAddress(QStringLiteral("/photos/huge.jpg"));
    auto loader = std::make_shared<NetworkImageLoader>(clientTrust(), time);

    // Fetched and decoded as the result panel does it.
    ASSERT_TRUE(resetPeakResident()) << "the peak resident memory cannot be measured here";
    const std::int64_t before = peakResidentKb();
    ASSERT_GT(before, 0);
    EXPECT_FALSE(photo_source::decode(huge).has_value());
    const QObject asker;
    EXPECT_FALSE(runTask(photo_source::load(loader, address, &asker)).has_value());
    EXPECT_LT(peakResidentKb() - before, 64 * 1024) << "kB more at the peak";

    storeSubscriber("32", address);
    settings->setAutomaticStamp(false);
    ASSERT_TRUE(openScan(tablet));
    scan(QStringLiteral("SUB-32"));
    auto* photo = photoOnDisplay();
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->state(), SubscriptionPhotoWidget::State::failed);
    EXPECT_FALSE(photo->image().has_value());
}

// A JPEG's cost is read from its markers before it is decoded: a decoder passes over the whole picture for
// each scan, and keeps every coefficient of it when there is more than one. What passes the bounds is
// refused as no photo; every colour model stays inside the memory budget; a camera's photo is kept.
TEST_F(TicketPhotoTest, AJpegIsDecodedOnlyWithinBoundsOfWorkAndMemoryInEveryColourModel) {
    const QSize bound(4096, 3072);
    ASSERT_EQ(qint64(bound.width()) * bound.height(), photo_source::kMaximumPixels);
    // Progressive colour, subsampled: 1 DC scan and 3 AC scans, the first component's repeated.
    const int scansBesidesTheRepeated = 3;
    struct Case {
        std::string name;
        test::FlatJpegShape shape;
        bool decoded;
    };
    const std::vector<Case> cases{
        {"grey, one scan", {bound, 1, false, false}, true},
        {"colour subsampled, one scan", {bound, 3, true, false}, true},
        {"colour, one scan", {bound, 3, false, false}, true},
        {"CMYK, one scan", {bound, 4, false, false}, true},
        {"grey, progressive", {bound, 1, false, true}, true},
        {"colour subsampled, progressive (a camera's)", {bound, 3, true, true}, true},
        {"colour, progressive: 6 bytes a pixel", {bound, 3, false, true}, false},
        {"CMYK, progressive: 8 bytes a pixel", {bound, 4, false, true}, false},
        {"CMYK, progressive, within the memory", {QSize(2048, 2304), 4, false, true}, true},
        {"the most scans",
         {bound, 3, true, true, photo_source::kMaximumScans - scansBesidesTheRepeated},
         true},
        {"one scan too many",
         {bound, 3, true, true, photo_source::kMaximumScans - scansBesidesTheRepeated + 1},
         false},
    };
    ASSERT_TRUE(resetPeakResident()) << "the peak resident memory cannot be measured here";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = test::flatJpeg(c.shape);
        ASSERT_TRUE(resetPeakResident());
        const std::int64_t before = peakResidentKb();
        const auto image = photo_source::decode(bytes);
        if (kPeakMeasuresTheProgram) {
            EXPECT_LT(peakResidentKb() - before, 64 * 1024) << "kB more at the peak";
        }
        EXPECT_EQ(image.has_value(), c.decoded);
        if (image) {
            EXPECT_EQ(image->size(), c.shape.size.scaled(photo_source::kMaximumSide,
                                                         photo_source::kMaximumSide, Qt::KeepAspectRatio));
            EXPECT_EQ(image->pixelColor(7, 7).lightness(), c.shape.components == 4 ? 64 : 128);
        }
    }

    // Thousands of scans in a few hundred kB keep a decoder busy for seconds, at this size for minutes.
    EXPECT_LT(manyScanJpeg().size(), 200 * 1024);
    EXPECT_FALSE(photo_source::decode(manyScanJpeg()).has_value());
}

// A photo decodes on a thread of its own, never on the global pool that the window's painting waits for.
TEST_F(TicketPhotoTest, APhotoDecodesWhileTheGlobalPoolIsTaken) {
    QObject asker;
    PhotoOutcome outcome;
    {
        test::GlobalPoolHold hold;
        outcome = startPhotoLoad(greyJpeg(QSize(640, 480), true), &asker);
        EXPECT_TRUE(waitForOutcomes({outcome}, 5000));
    }
    ASSERT_TRUE(waitForOutcomes({outcome}, 5000));
    ASSERT_TRUE(outcome->value().has_value());
    EXPECT_EQ(outcome->value()->size(), QSize(640, 480));
}

// The photo of a scan that is gone is not decoded: a decode waiting its turn is dropped with its asker.
TEST_F(TicketPhotoTest, APhotoWhoseAskerIsGoneBeforeItsDecodeIsDropped) {
    const QByteArray picture = greyJpeg(QSize(64, 48), false);
    QObject staying;
    auto leaving = std::make_unique<QObject>();
    // The photos' thread busy with another decode meanwhile.
    auto busy = std::make_shared<QSemaphore>();
    work_pools::photos().start([busy] { busy->acquire(); });
    const std::vector<PhotoOutcome> outcomes{startPhotoLoad(picture, &staying),
                                             startPhotoLoad(picture, leaving.get())};
    leaving.reset();
    busy->release();
    ASSERT_TRUE(waitForOutcomes(outcomes, 5000));
    EXPECT_TRUE(outcomes[0]->value().has_value());
    EXPECT_FALSE(outcomes[1]->value().has_value());
}

// Photos being decoded on a PC of two cores leave the window free: the next verdict, a subscriber's with a
// photo that the window draws scaled (in slices on the global pool), is painted at once.
TEST_F(TicketPhotoTest, WithPhotosDecodingTheNextVerdictIsPaintedWithinASecondOnAPoolOfTwoThreads) {
    QThreadPool* global = QThreadPool::globalInstance();
    const int threads = global->maxThreadCount();
    global->setMaxThreadCount(2);
    const auto restore = qScopeGuard([global, threads] { global->setMaxThreadCount(threads); });
    storeSubscriber("33", photoAddress(QStringLiteral("/photos/33.png")));
    settings->setAutomaticStamp(false);
    ASSERT_TRUE(openScan(desktop));

    QObject asker;
    const std::vector<PhotoOutcome> outcomes{startPhotoLoad(manyScanJpeg(), &asker),
                                             startPhotoLoad(manyScanJpeg(), &asker)};
    QElapsedTimer painting;
    painting.start();
    scan(QStringLiteral("SUB-33"));
    auto* photo = photoOnDisplay();
    const QImage painted = window->grab().toImage();
    EXPECT_LT(painting.elapsed(), 1000) << "ms to the verdict on screen";
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->state(), SubscriptionPhotoWidget::State::shown);
    const QPoint middle = photo->mapTo(window.get(), QPoint(100, 100)) * painted.devicePixelRatio();
    EXPECT_EQ(painted.pixelColor(middle), QColor(Qt::blue));

    // Nothing is left running for the next test.
    EXPECT_TRUE(waitForOutcomes(outcomes, 60000));
}

// A photo is decoded only as the raster formats a photo comes in: a vector picture could draw a local file in
// the photo's place, or hold a thread reading a pipe.
TEST_F(TicketPhotoTest, OnlyRasterPhotosAreDecoded) {
    const QString local = tempFile("local.png");
    {
        QFile file(local);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(photoPng(Qt::red));
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(&buffer, "JPEG");
    }
    const QByteArray svgNamingAFile =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='40' "
        "height='40'><image width='40' height='40' xlink:href='" +
        QUrl::fromLocalFile(local).toEncoded() + "'/></svg>";
    struct Case {
        std::string name;
        QByteArray bytes;
        bool decoded;
    };
    const std::vector<Case> cases{
        {"png", photoPng(Qt::blue), true},
        {"jpeg", jpeg, true},
        {"svg naming a local file", svgNamingAFile, false},
        {"plain svg",
         "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>",
         false},
        {"not a picture", "hello", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(photo_source::decode(c.bytes).has_value(), c.decoded);
    }
}

// A photo as large as a phone camera's is kept, read at the size it is shown; one pixel row more is not.
TEST_F(TicketPhotoTest, APhotoIsDecodedUpToTheBoundOfPixelsAtMostAtTheShownSize) {
    const QSize bound(4096, photo_source::kMaximumPixels / 4096);
    const auto kept = photo_source::decode(greyJpeg(bound, false));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->size(),
              bound.scaled(photo_source::kMaximumSide, photo_source::kMaximumSide, Qt::KeepAspectRatio));
    EXPECT_FALSE(photo_source::decode(greyJpeg(bound + QSize(0, 1), false)).has_value());
}

} // namespace
} // namespace quorvel::test
