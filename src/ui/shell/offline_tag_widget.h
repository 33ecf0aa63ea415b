#pragma once

#include "ui/common/plain_label.h"

#include <QLabel>

namespace quorvel {

// The red strip that says the server cannot be reached, shown on the navigation bars while offline.
class OfflineTagWidget : public PlainLabel {
    Q_OBJECT
public:
    static constexpr int kHeight = 12;
    explicit OfflineTagWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kPadding = 2;
    static constexpr int kTightestSpacing = 70;
    QFont naturalFont() const;
    void fitText();
};

} // namespace quorvel
