#pragma once

#include <QTextDocument>

namespace quorvel {

// A document for HTML that comes from the server: it reads no resource at all, so an image, a style sheet or
// a background named in the text (a file:, qrc: or network address) is never loaded.
class SafeHtmlDocument : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

    // How many resources the text asked for; none of them was read.
    int refusedResources() const { return _refused; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    int _refused = 0;
};

} // namespace quorvel
