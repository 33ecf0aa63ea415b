// quorvel-demo-server: the fake access-control server over TLS on 127.0.0.1 with a generated venue, the two
// demo accounts and a stamp file, for trying the program by hand on one machine.

#include "tools/demo_server/demo_venue.h"
#include "tools/demo_server/online_ticket_lookup.h"
#include "tools/demo_server/stamp_file.h"

#include "core/platform/clock.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/fake_server/fake_stamp_endpoints.h"
#include "tests/support/fake_server/fake_ticket_endpoints.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

namespace {

using namespace quorvel;

// readOptions assigns every field here, so from the command line the defaults in effect are the
// strings given to the parser, and a changed default has to be changed in both places.
struct DemoServerOptions {
    quint16 port = 8443;
    demo::DemoVenueOptions venue;
    QString stampFile;
    QString tlsFolder;
    int samplesPerKind = 2;
};

// Raised before the server exists, for an option out of range or a missing TLS file; main prints
// its text and ends with status 1.
class DemoOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both bounds are inclusive, and the callers rely on them: they narrow the result with a cast that
// checks nothing. Empty text, trailing letters as in "80x" and a number too large for 64 bits
// leave ok false, so they get the same message as a value outside the range.
std::int64_t numberOption(const QCommandLineParser& parser, const QString& name, std::int64_t low,
                          std::int64_t high) {
    bool ok = false;
    const qlonglong value = parser.value(name).toLongLong(&ok);
    if (!ok || value < low || value > high) {
        throw DemoOptionError("--" + name.toStdString() + " takes a whole number from " +
                              std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                              parser.value(name).toStdString() + "\"");
    }
    return value;
}

DemoServerOptions readOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription("The access-control server of the quorvel demo, on 127.0.0.1.");
    parser.addHelpOption();
    parser.addOptions({
        {"port", "Port to listen on.", "port", "8443"},
        {"seed", "Seed of the generated venue.", "seed", "1"},
        {"tickets", "Number of tickets of the venue.", "count", "20000"},
        {"events", "Number of events (the last one is checked externally from 3 on).", "count", "3"},
        {"stamps", "JSON file keeping the stamps received.", "file", "quorvel-demo-stamps.json"},
        {"samples", "Sample barcodes printed for each kind of decision.", "count", "2"},
        {"tls", "Folder of ca.pem, server.pem and server.key (made by make-demo-tls.sh).", "folder",
         QStringLiteral(QUORVEL_DEMO_TLS_DIR)},
    });
    // Ends the process by itself on --help or an unknown option; the lines below run only for a
    // command line the parser accepts.
    parser.process(app);
    DemoServerOptions options;
    // 65535 is the largest value a quint16 holds, so the cast loses nothing. Port 0 is refused
    // because it conventionally lets the system choose a port, while printStart prints the number
    // held in the options.
    options.port = static_cast<quint16>(numberOption(parser, "port", 1, 65535));
    // Read through a signed 64-bit number, so only the lower half of the unsigned seed range can
    // be given; a negative seed is refused rather than wrapped.
    options.venue.seed =
        static_cast<std::uint64_t>(numberOption(parser, "seed", 0, std::numeric_limits<std::int64_t>::max()));
    options.venue.tickets = numberOption(parser, "tickets", 1, 2'000'000);
    options.venue.events = static_cast<int>(numberOption(parser, "events", 1, 50));
    // Made absolute against the current folder, so that the start text and any error name the full
    // path.
    options.stampFile = QFileInfo(parser.value("stamps")).absoluteFilePath();
    options.tlsFolder = QFileInfo(parser.value("tls")).absoluteFilePath();
    options.samplesPerKind = static_cast<int>(numberOption(parser, "samples", 1, 10'000));
    return options;
}

// Checks all three files before anything is generated, although the identity holds only the
// certificate and its key: ca.pem is what a client needs to trust the server, and printStart
// points to it. The first unreadable file ends the check, so a message names one file at a time.
test::TlsIdentity demoIdentity(const QString& folder) {
    const QDir dir(folder);
    for (const char* name : {"ca.pem", "server.pem", "server.key"}) {
        if (!QFileInfo(dir.filePath(name)).isReadable()) {
            throw DemoOptionError("missing " + dir.filePath(name).toStdString() +
                                  ": run tools/demo_server/make-demo-tls.sh " + folder.toStdString());
        }
    }
    return {dir.filePath("server.pem"), dir.filePath("server.key")};
}

void printStart(const DemoServerOptions& options, const test::GeneratedVenue& venue, int restored,
                const std::vector<demo::SampleBarcode>& samples) {
    std::printf("quorvel demo server listening on https://127.0.0.1:%u\n", unsigned(options.port));
    std::printf("  host setting: 127.0.0.1:%u, trusted through %s/ca.pem\n", unsigned(options.port),
                qPrintable(options.tlsFolder));
    // front() needs a venue with at least one zone. The casts match the printf formats, since the
    // width of the fixed-size integer types differs between platforms.
    std::printf("  venue: seed %llu, %lld tickets, %d events, main zone \"%s\"\n",
                static_cast<unsigned long long>(options.venue.seed),
                static_cast<long long>(options.venue.tickets), options.venue.events,
                venue.records(test::venue_endpoint::zones).front().value("name", "").c_str());
    std::printf("  stamps kept in %s (%d restored)\n", qPrintable(options.stampFile), restored);
    std::printf("Accounts (e-mail / password):\n");
    std::printf("  %s / %s: every screen\n", demo::demoAgent().email.c_str(),
                demo::demoAgent().password.c_str());
    std::printf("  %s / %s: refused by the login's role check\n", demo::refusedAgent().email.c_str(),
                demo::refusedAgent().password.c_str());
    std::printf("Sample barcodes (main zone, Gate A, today):\n");
    for (const auto& sample : samples) {
        std::printf("  %s  %s: %s\n", sample.barcode.c_str(), sample.kind.c_str(), sample.note.c_str());
    }
    // Standard output is usually buffered in full when it goes to a pipe or a file, and main then
    // stays in the event loop, so without the flush this text could stay unseen while the server
    // runs.
    std::fflush(stdout);
}

} // namespace

// The order of the locals matters: the lookup keeps pointers into the venue, and the callbacks
// hold references to the lookup and the stamp file, so all of them live in the block that runs the
// event loop. An exception thrown during the setup ends in the catch below with status 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    app.setApplicationName("quorvel-demo-server");
    try {
        const DemoServerOptions options = readOptions(app);
        const test::TlsIdentity identity = demoIdentity(options.tlsFolder);
        // Read once and used both to generate the venue and to pick the samples, so that a
        // ticket's validity is judged at the moment it was generated for, even when generating
        // takes a while.
        const DateTime now = DateTime::now(SystemClock());
        const test::GeneratedVenue venue = demo::generateDemoVenue(options.venue, now);
        const demo::OnlineTicketLookup lookup(venue);

        test::FakeAccessControlServer server(identity, options.port);
        venue.serveOn(server);
        server.setCollection("/api/scan/devices", {});
        server.setCollection("/api/scan/zone_access_rights", {});
        test::FakeStampEndpoints stamps(server);
        demo::StampFile stampFile(options.stampFile);
        // Comes before the recording callback is set: add rewrites the whole file from the
        // document that restoreInto fills, so a stamp added first would overwrite those already on
        // disk.
        const int restored = stampFile.restoreInto(stamps);
        stamps.onRecorded([&stampFile](const QString& endpoint, const test::Json& record) {
            // A failed write is only reported, and the server goes on. The stamp stays in the
            // document in memory, so the next write that succeeds includes it.
            try {
                stampFile.add(endpoint, record);
            } catch (const demo::StampFileError& error) {
                std::cerr << "quorvel-demo-server: " << error.what() << std::endl;
            }
        });
        test::FakeTicketEndpoints tickets(server);
        tickets.answerOnlineWith([&lookup](const std::string& zone, const std::string& barcode) {
            return lookup.find(zone, barcode);
        });
        for (const demo::DemoAccount* account : {&demo::demoAgent(), &demo::refusedAgent()}) {
            server.addUser(account->email, account->password, account->user);
        }
        // The server records every request for the tests; a long demo has no use for them.
        QTimer forget;
        // The server given as context ends the connection when it is destroyed. The timer fires
        // only while the event loop runs, so up to about 30 seconds of requests are held at a
        // time.
        QObject::connect(&forget, &QTimer::timeout, &server, [&server] { server.clearRequests(); });
        forget.start(std::chrono::seconds(30));

        // The choice looks at the generated venue alone; stamps restored from the file play no
        // part in it. With 2 samples per kind, ten kinds and the one unknown barcode give at most
        // 21 lines.
        printStart(options, venue, restored, demo::pickSampleBarcodes(venue, now, options.samplesPerKind));
        return app.exec();
    } catch (const std::exception& error) {
        std::cerr << "quorvel-demo-server: " << error.what() << std::endl;
        return 1;
    }
}
