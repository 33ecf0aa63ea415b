/*
 * Converts a window position given in 96-DPI units to the geometry Qt expects. A caller first
 * scales it to device pixels with the monitor's DPI, then passes that rectangle with the screen's
 * ratio and frame margins to get the client area.
 */
#include "host/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellscalingapi.h>
#endif

namespace quorvel {

namespace {

int truncatedProduct(int value, double scale) {
    return static_cast<int>(std::trunc(value * scale));
}

// A point on no screen falls back to the primary one; the result is null when there is no screen.
QScreen* screenNearest(QPoint point) {
    if (QScreen* screen = QGuiApplication::screenAt(point))
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

// At 144 DPI the scale is 1.5, so 1280 x 720 at (10, 10) becomes 1920 x 1080 at (15, 15).
QRect outerRectForDpi(QPoint origin, QSize size, double dpi) {
    const double scale = dpi / 96.0;
    return {truncatedProduct(origin.x(), scale), truncatedProduct(origin.y(), scale),
            truncatedProduct(size.width(), scale), truncatedProduct(size.height(), scale)};
}

QRect clientGeometryFor(const QRect& outerDevicePixels, double devicePixelRatio,
                        const QMargins& frameMargins) {
    // Keeps the division below from meeting a zero or negative ratio.
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const auto logical = [ratio](int devicePixels) { return int(std::lround(devicePixels / ratio)); };
    const QRect outer(logical(outerDevicePixels.x()), logical(outerDevicePixels.y()),
                      logical(outerDevicePixels.width()), logical(outerDevicePixels.height()));
    return outer.marginsRemoved(frameMargins);
}

#ifdef Q_OS_WIN
double monitorDpiAt(QPoint point) {
    const HMONITOR monitor = MonitorFromPoint(POINT{point.x(), point.y()}, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 96;
    UINT dpiY = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96.0;
    return double(dpiX);
}
#else
double monitorDpiAt(QPoint point) {
    return 96.0 * devicePixelRatioAt(point);
}
#endif

double devicePixelRatioAt(QPoint point) {
    const QScreen* screen = screenNearest(point);
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace quorvel
