#pragma once

#include <QColor>
#include <QHash>
#include <QWidget>

namespace quorvel {

class SafeHtmlDocument;

// Simple HTML from the server, drawn and nothing more: reduced to the few tags a proof needs (ProofHtml), no
// resource is loaded, no link reacts, no text is selectable. Its height follows its width.
class HtmlTextWidget : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor color{0x33, 0x33, 0x33};
        qreal pixelSize = 14;
        qreal lineHeight = 1.4;
        bool bold = false;
    };

    explicit HtmlTextWidget(QWidget* parent = nullptr);

    void setHtml(const QString& html, const Style& style);
    QString plainText() const;
    // Whether the text was beyond what the HTML of a proof may be, and is shown as plain text.
    bool showsPlainText() const { return _plain; }
    SafeHtmlDocument* document() const { return _document; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _layOutAt(int width) const;

    SafeHtmlDocument* _document;
    bool _plain = false;
    mutable QHash<int, int> _heights; // by width, for the text shown
};

} // namespace quorvel
