#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvel {

// Shows what the builder of the layout in force gives. The layout follows the longest side of the window
// (not of this widget's place), so orientation plays no part:
//   desktop: L >= 1784, tablet: 1024 <= L < 1784, mobile: L < 1024.
// When a resize of the window changes the layout, the new builder runs before the old content is deleted,
// so a builder may move widgets that outlive the switch (a screen's content) into what it builds.
class ResponsiveLayout : public QWidget {
    Q_OBJECT
public:
    enum class Kind { mobile, tablet, desktop };
    // Builds what to show; the returned widget is owned by the layout.
    using Builder = std::function<QWidget*(QWidget* parent)>;

    ResponsiveLayout(Builder mobileBuilder, Builder tabletBuilder, Builder desktopBuilder,
                     QWidget* parent = nullptr);

    Kind kind() const { return _kind; }
    QWidget* current() const { return _current; }

    static Kind kindFor(const QSizeF& windowSize);
    static Kind kindOf(const QWidget* widget);
    static bool isMobile(const QWidget* widget) { return kindOf(widget) == Kind::mobile; }
    static bool isTablet(const QWidget* widget) { return kindOf(widget) == Kind::tablet; }
    static bool isDesktop(const QWidget* widget) { return kindOf(widget) == Kind::desktop; }
    // The base size times 1.4 on the desktop layout, 1.2 on the tablet layout, unchanged on mobile.
    static qreal getResponsiveFontSize(const QWidget* widget, qreal baseSize);

signals:
    void kindChanged(quorvel::ResponsiveLayout::Kind kind);

private:
    void rebuildIfNeeded(bool force);

    Builder _mobile;
    Builder _tablet;
    Builder _desktop;
    Kind _kind = Kind::mobile;
    bool _built = false;
    QPointer<QWidget> _current;
};

} // namespace quorvel
