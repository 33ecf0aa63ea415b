/*
 * Walks a window's Tab chain with simulated keys and judges what a keyboard user would meet there.
 * The walk records a stop per newly focused control, with its visibility verdict and a picture
 * taken while focused, and adds the unfocused picture once the focus has moved on. The picture
 * functions then measure the focus mark from that pair, and the button check compares the recorded
 * stops with the clickable buttons of an area. Keys go to the focus as it stands, so the starting
 * focus decides where a walk begins.
 */
#include "tests/support/keyboard_walk.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>

namespace quorvel::test::keyboard_walk {

QWidget* keyTarget(QWidget* window) {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focused = QApplication::focusWidget())
        return focused;
    return window;
}

void press(QWidget* window, Qt::Key key) {
    QTest::keyClick(keyTarget(window), key);
}

// A button "save" inside "footer" in a window "dialog" becomes "QPushButton dialog/footer/save".
// Unnamed widgets and Qt's internal "qt_" ones are skipped without using up the four names, and
// the path ends at the nearest window.
QString nameOf(const QWidget* control) {
    if (!control)
        return QStringLiteral("<gone>");
    QStringList path;
    for (const QWidget* at = control; at && path.size() < 4; at = at->parentWidget()) {
        if (!at->objectName().isEmpty() && !at->objectName().startsWith(QLatin1String("qt_")))
            path.prepend(at->objectName());
        if (at->isWindow())
            break;
    }
    return QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') +
           path.join(QLatin1Char('/'));
}

std::vector<Stop> walk(QWidget* window, const std::function<void()>& settle, int maxStops) {
    std::vector<Stop> stops;
    auto grabOf = [](QWidget* control) { return control ? control->grab().toImage() : QImage(); };
    for (int step = 0; step < maxStops; ++step) {
        press(window, Qt::Key_Tab);
        settle();
        // The previous stop can be pictured without the focus only now, after the key and settle.
        // This runs before the checks that end the loop, so the last stop of a closed chain gets
        // its picture too. When maxStops ends the walk, the last stop's unfocused picture stays
        // empty.
        if (!stops.empty() && stops.back().control)
            stops.back().unfocused = grabOf(stops.back().control);
        QWidget* now = QApplication::focusWidget();
        if (!now)
            break;
        const bool again =
            std::any_of(stops.begin(), stops.end(), [now](const Stop& stop) { return stop.control == now; });
        if (again) {
            // The first stop came back: what it looks like without the focus is still to be seen.
            if (stops.size() == 1) {
                // Alone in its chain, it keeps the focus: seen without it for a moment.
                now->clearFocus();
                settle();
                stops.front().unfocused = grabOf(now);
                // Given back with the Tab reason, as a control may show its mark only for focus
                // that came by keyboard.
                now->setFocus(Qt::TabFocusReason);
                settle();
            } else if (stops.front().control == now) {
                // One more Tab moves the focus off the first stop, and the fresh picture replaces
                // the one taken at the second step. The walk then ends with the focus past that
                // stop.
                press(window, Qt::Key_Tab);
                settle();
                stops.front().unfocused = grabOf(now);
            }
            break;
        }
        stops.push_back({now, nameOf(now), isPressable(*now), whyUnseen(*now, *window), grabOf(now), {}});
    }
    return stops;
}

// The focus is checked before a key is pressed, so a control that already holds it is found
// without moving. The name is the full text nameOf builds, class and path included; the first
// match wins.
bool tabTo(QWidget* window, const QString& name, const std::function<void()>& settle, int maxSteps) {
    for (int step = 0; step <= maxSteps; ++step) {
        if (QWidget* now = QApplication::focusWidget(); now && nameOf(now) == name)
            return true;
        press(window, Qt::Key_Tab);
        settle();
    }
    return false;
}

QStringList unreachedButtons(const QWidget& area, const std::vector<Stop>& stops) {
    QStringList missing;
    for (QAbstractButton* button : area.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !button->isEnabled() || button->visibleRegion().isEmpty() ||
            button->testAttribute(Qt::WA_TransparentForMouseEvents) || coverOf(*button, *area.window()))
            continue;
        const bool reached = std::any_of(stops.begin(), stops.end(), [button](const Stop& stop) {
            auto* option = qobject_cast<QAbstractButton*>(stop.control.data());
            // Buttons outside a group both report a null group, so the group is tested first;
            // otherwise they would pass for one choice.
            const bool sameChoice = option && option->group() && option->group() == button->group() &&
                                    option->group()->exclusive();
            return stop.control &&
                   (stop.control == button || stop.control->isAncestorOf(button) || sameChoice);
        });
        if (!reached)
            missing << nameOf(button);
    }
    return missing;
}

// Samples 16 points and returns a cover only when more than half of those inside the window are
// hit by something else: 9 of 16 count as covered, 8 do not. With no point inside, the answer is
// nullptr. If several widgets cover the control, the last one hit is returned.
QWidget* coverOf(const QWidget& control, const QWidget& window) {
    // Where a click would land on a grid of points over the control.
    constexpr int kGrid = 4;
    int inWindow = 0;
    int covered = 0;
    QWidget* cover = nullptr;
    for (int row = 0; row < kGrid; ++row) {
        for (int column = 0; column < kGrid; ++column) {
            // The middles of the grid's cells, which keeps off the edges: a width of 80 gives 10,
            // 30, 50 and 70.
            const QPoint inControl((2 * column + 1) * control.width() / (2 * kGrid),
                                   (2 * row + 1) * control.height() / (2 * kGrid));
            const QPoint at = control.mapTo(&window, inControl);
            if (!window.rect().contains(at))
                continue;
            ++inWindow;
            QWidget* hit = window.childAt(at);
            // The control's own children belong to it, and a hit on one of its parents means
            // nothing lies over it there.
            if (!hit || hit == &control || control.isAncestorOf(hit) || hit->isAncestorOf(&control))
                continue;
            ++covered;
            cover = hit;
        }
    }
    return covered * 2 > inWindow ? cover : nullptr;
}

// The tests run from the plainest reason to the costliest, and the first that applies is returned.
QString whyUnseen(const QWidget& stop, const QWidget& window) {
    if (!stop.isVisible())
        return QStringLiteral("hidden");
    if (stop.width() < 4 || stop.height() < 4)
        return QStringLiteral("no size");
    const QRegion seen = stop.visibleRegion();
    qint64 seenArea = 0;
    for (const QRect& part : seen)
        seenArea += qint64(part.width()) * part.height();
    const qint64 area = qint64(stop.width()) * stop.height();
    // Exactly half is enough: of 3000 pixels, 1500 seen pass and 1499 do not. The areas are 64-bit
    // so that the products cannot overflow.
    if (seenArea * 2 < area)
        return QStringLiteral("mostly covered by its parents (%1 of %2 pixels seen)").arg(seenArea).arg(area);
    // mapTo needs the window to be a parent of the stop.
    const QRect inWindow(stop.mapTo(&window, QPoint(0, 0)), stop.size());
    const QRect inside = inWindow.intersected(window.rect());
    if (qint64(inside.width()) * inside.height() * 2 < area)
        return QStringLiteral("outside the window");
    if (const QWidget* cover = coverOf(stop, window))
        return QStringLiteral("covered by ") + nameOf(cover);
    return {};
}

namespace {

bool clearlyDifferent(QRgb a, QRgb b) {
    constexpr int kQuarter = 64;
    return std::abs(qRed(a) - qRed(b)) >= kQuarter || std::abs(qGreen(a) - qGreen(b)) >= kQuarter ||
           std::abs(qBlue(a) - qBlue(b)) >= kQuarter;
}

} // namespace

double markRings(const QImage& focused, const QImage& unfocused) {
    // Pictures that are missing or differ in size cannot be compared pixel by pixel, so they count
    // as no mark.
    if (focused.isNull() || unfocused.isNull() || focused.size() != unfocused.size())
        return 0;
    // One 32-bit format for both, so that the lines below can be read as QRgb.
    const QImage a = focused.convertToFormat(QImage::Format_RGB32);
    const QImage b = unfocused.convertToFormat(QImage::Format_RGB32);
    qint64 changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            changed += clearlyDifferent(lineA[x], lineB[x]) ? 1 : 0;
    }
    // A 100 by 40 control has a ring of 280. A frame two pixels thick changes 276 + 268 = 544
    // pixels, about 1.9 rings; one of three pixels changes 804, about 2.9.
    const double ring = 2.0 * (a.width() + a.height());
    return ring > 0 ? double(changed) / ring : 0;
}

// Unlike markRings, the smallest colour change counts here, and so does a change of size.
bool differ(const QImage& a, const QImage& b) {
    return a.size() != b.size() ||
           a.convertToFormat(QImage::Format_RGB32) != b.convertToFormat(QImage::Format_RGB32);
}

// Decided by exclusion: a widget of a type not listed here, a custom one included, counts as
// pressable.
bool isPressable(const QWidget& control) {
    return !qobject_cast<const QLineEdit*>(&control) && !qobject_cast<const QTextEdit*>(&control) &&
           !qobject_cast<const QPlainTextEdit*>(&control) &&
           !qobject_cast<const QAbstractSpinBox*>(&control) &&
           !qobject_cast<const QAbstractSlider*>(&control) && !qobject_cast<const QComboBox*>(&control) &&
           !qobject_cast<const QAbstractScrollArea*>(&control);
}

} // namespace quorvel::test::keyboard_walk
