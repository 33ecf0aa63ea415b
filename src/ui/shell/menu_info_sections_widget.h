#pragma once

#include <QWidget>

namespace quorvel {

// One section of the information page: a white card, its title in bold dark grey and its content under it.
// objectNames: menuInfoSection, menuInfoSectionTitle.
class MenuInfoSectionsWidget : public QWidget {
    Q_OBJECT
public:
    MenuInfoSectionsWidget(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QString title() const { return _title; }
    QWidget* content() const { return _content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _title;
    QWidget* _content;
};

} // namespace quorvel
