// Stands in for the application library and reports on stdout what the program did with it. The first
// argument picks what it does: "--probe-stay" builds a focused field and waits, "--probe-fail" refuses to
// start, "--probe-focus" checks where typed keys land after the window lost and regained activation;
// anything else prints the arguments and the window, then closes the window.
#include "engine/app_entry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void printLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

#ifndef PROBE_WITHOUT_ENTRY
std::string rectText(const QRect& rect) {
    return std::to_string(rect.x()) + " " + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
           " " + std::to_string(rect.height());
}

// Runs `then` once `condition` holds, polling the event loop; gives up after a few seconds with exit 2.
void probeWhen(std::function<bool()> condition, std::function<void()> then, const char* what,
               std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() +
                                                                std::chrono::seconds(10)) {
    if (condition()) {
        then();
        return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
        printLine(std::string("probe timed out waiting for ") + what);
        std::exit(2);
    }
    QTimer::singleShot(5, [condition, then, what, deadline] { probeWhen(condition, then, what, deadline); });
}

void reportAndClose(QWidget* view, int argc, const char* const* argv) {
    printLine("args: " + std::to_string(argc));
    for (int i = 0; i < argc; ++i)
        printLine(std::string("arg: ") + argv[i]);
    QTimer::singleShot(0, view, [view] {
        QWidget* window = view->window();
        printLine("title: " + window->windowTitle().toStdString());
        printLine("visible: " + std::to_string(int(window->isVisible())));
        printLine("frame: " + rectText(window->frameGeometry()));
        printLine("view fills: " + std::to_string(int(view->geometry() == window->rect())));
        window->close();
    });
}

// The keyboard-wedge case: the agent's field has the focus, another window takes the activation and gives
// it back, then a scanner types.
void checkFocusAfterReactivation(QLineEdit* field) {
    QPointer<QWidget> window = field->window();
    auto* other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    auto* otherField = new QLineEdit(other);
    otherField->setObjectName(QStringLiteral("otherField"));
    probeWhen([window] { return window && QApplication::activeWindow() == window; },
              [=] {
                  other->show();
                  other->activateWindow();
                  probeWhen([other] { return QApplication::activeWindow() == other; },
                            [=] {
                                window->activateWindow();
                                probeWhen([window] { return QApplication::activeWindow() == window; },
                                          [=] {
                                              for (const char key : std::string("4006381333931"))
                                                  QTest::keyClick(window->windowHandle(), key);
                                              QWidget* focused = QApplication::focusWidget();
                                              printLine("focus: " + (focused
                                                                         ? focused->objectName().toStdString()
                                                                         : std::string("none")));
                                              printLine("typed: " + field->text().toStdString());
                                              printLine("other typed: " + otherField->text().toStdString());
                                              other->close();
                                              window->close();
                                          },
                                          "the window active again");
                            },
                            "the other window active");
              },
              "the window active");
}
#endif

} // namespace

#ifndef PROBE_WITHOUT_ENTRY
PROBE_EXPORT int quorvel_app_main(QWidget* view, int argc, const char* const* argv) {
    const std::string mode = argc > 0 ? argv[0] : "";
    if (mode == "--probe-fail")
        return 7;
    auto* layout = new QVBoxLayout(view);
    auto* field = new QLineEdit(view);
    field->setObjectName(QStringLiteral("probeField"));
    layout->addWidget(field);
    field->setFocus();
    if (mode == "--probe-focus")
        QTimer::singleShot(0, field, [field] { checkFocusAfterReactivation(field); });
    else if (mode != "--probe-stay")
        reportAndClose(view, argc, argv);
    return 0;
}
#endif

#ifndef PROBE_WITHOUT_RELEASE
PROBE_EXPORT void quorvel_app_release(QWidget* view) {
    // In-process tests read the count from the application object, which the test and the probe share.
    const int releases = qApp->property("probeReleases").toInt() + 1;
    qApp->setProperty("probeReleases", releases);
    printLine(
        "release: loop level " + std::to_string(QThread::currentThread()->loopLevel()) + ", view " +
        std::string(view && view->findChild<QLineEdit*>(QStringLiteral("probeField")) ? "whole" : "gone"));
}
#endif
