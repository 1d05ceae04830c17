#include "controls.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace desktop {

void PlaceLabel(QLabel* label, QRect geometry) {
    const QSize fits = label->sizeHint();
    geometry.setWidth(std::max(geometry.width(), fits.width()));
    geometry.setHeight(std::max(geometry.height(), fits.height()));
    label->setGeometry(geometry);
}

QLabel* AddStaticText(QWidget* parent, int id, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    if (id != -1) label->setObjectName(QString::number(id));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceLabel(label, geometry);
    return label;
}

QPushButton* AddPushButton(QWidget* parent, int id, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setGeometry(geometry);
    return button;
}

}  // namespace desktop
