#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvel {

// The window's outer rectangle in device pixels: origin and size given for a 96-DPI screen, each times
// dpi / 96, truncated toward zero.
QRect outerRectForDpi(QPoint origin, QSize size, double dpi);

// The client geometry Qt places (in device-independent pixels, frame excluded) for an outer rectangle in
// device pixels, on a screen of that device-pixel ratio with these frame margins.
QRect clientGeometryFor(const QRect& outerDevicePixels, double devicePixelRatio,
                        const QMargins& frameMargins);

// The DPI of the monitor nearest to the point (device-independent pixels): the platform's per-monitor DPI
// on Windows, elsewhere 96 times the device-pixel ratio of the screen there.
double monitorDpiAt(QPoint point);

// The device-pixel ratio of the screen nearest to the point; 1 without a screen.
double devicePixelRatioAt(QPoint point);

} // namespace quorvel
