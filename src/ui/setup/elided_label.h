#pragma once

#include "ui/common/plain_label.h"

#include <QLabel>

namespace quorvel {

// One line of text cut with an ellipsis when wider than its place; the whole text stays in fullText().
class ElidedLabel : public PlainLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    const QString& fullText() const { return _fullText; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _fullText;
};

} // namespace quorvel
