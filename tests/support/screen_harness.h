#pragma once

#include "ui/shell/navigator.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QImage;

namespace quorvel {
class LocalizationScope;
}

namespace quorvel::test {

// A screen in a window of its own, as the screen tests build it: the window and its navigator, the
// messages of one language, the event loop run until the screen has settled, controls found by objectName
// and pictures of the window when QUORVEL_SCREENSHOTS names a folder. The fixture brings the services.
class ScreenHarness {
public:
    // The window sizes screens are checked at: the smallest desktop window (it has the mobile layout), a
    // tablet's screen and a desktop's.
    static constexpr QSize mobile{1000, 700};
    static constexpr QSize tablet{1280, 720};
    static constexpr QSize desktop{1920, 1080};
    static constexpr QSize windowSizes[] = {mobile, tablet, desktop};

    ScreenHarness();
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // Fresh message tables in `language` for the application, until endLanguage().
    void useLanguage(const QString& language = QStringLiteral("en"));
    void endLanguage();

    // The window and a navigator that holds `routes` (the program's own, Routes::getRoutes(), for a screen
    // reached as the program reaches it).
    void buildWindow(QList<Route> routes, const QString& fallback, const QString& objectName = {});
    // The window's shared services as the fixture registered them (those it did not register stay empty).
    static WindowServices windowServicesFromLocator();
    // Dialogs are closed before the window goes, so that none answers into a screen already deleted.
    void closeWindow();
    // The window destroyed as the program's end destroys it, with its dialogs still open: each closes as the
    // window goes, after the screens under it, and calls back whoever opened it.
    void destroyWindowWithDialogsOpen();

    // Shows `route` alone in the window at `size`, and lets it read what it reads after its first frame.
    QWidget* showRoute(const QString& route, QSize size, const QVariantMap& arguments = {});
    // Shows `screen`, built by the test with what it is handed, alone under the name `route`.
    QWidget* showScreen(QWidget* screen, const QString& route, QSize size);

    // Runs what is posted, deferred deletions included, a few rounds over.
    static void settle(int rounds = 8);

    // Anywhere in the window: the screen, its bars and the dialogs over it.
    template <class T> T* find(const QString& name = {}) const {
        return window ? window->findChild<T*>(name) : nullptr;
    }
    // In the current screen only.
    template <class T> T* findOnScreen(const QString& name = {}) const {
        QWidget* screen = navigator ? navigator->currentScreen() : nullptr;
        return screen ? screen->findChild<T*>(name) : nullptr;
    }
    // Clicks the visible control of that objectName in the window, and settles.
    void click(const QString& name);

    // The folder of QUORVEL_SCREENSHOTS, made ready; empty while the switch is off.
    static QString screenshotFolder();
    // The window as <folder>/<name>.png once it has settled; true when saved or the switch is off.
    bool saveScreenshot(const QString& name) const;
    // `widget` as <folder>/<name>.png; true when saved or the switch is off.
    static bool saveScreenshot(QWidget* widget, const QString& name);
    // A picture made of several grabs (a sheet is a window of its own) as <folder>/<name>.png.
    static bool saveScreenshot(const QImage& image, const QString& name);

    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;

private:
    std::unique_ptr<LocalizationScope> _scope;
};

} // namespace quorvel::test
