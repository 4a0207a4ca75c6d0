#pragma once
// The yardstick with the rectifier window's controls: a plain Qt window with
// two group frames, the nine captions and units, three drop-down lists, two
// read-only fields and a picture of 110 x 70, at the same places, with the
// same texts and as many list entries as the window holds after start-up.
// It has nothing of the programs' own: Qt's default style and the system's
// default font, no translation, no icon, no drawing of its own. Whatever
// the programs cost beyond it is theirs.

#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace bench {

// Entry texts like the rectifier's lists: `count` numbers from `first` in
// steps of `step`, with a decimal comma.
inline QStringList Numbers(int count, double first, double step) {
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) texts << QString::number(first + i * step, 'g', 15).replace(u'.', u',');
    return texts;
}

inline std::unique_ptr<QWidget> MakePlainControlsWindow() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Расчёт выпрямителя"));
    window->setFixedSize(298, 178);
    auto place = [](QWidget* control, int x, int y, int w, int h) { control->setGeometry(QRect(x, y, w, h)); };

    auto* picture = new QLabel(window.get());
    place(picture, 184, 5, 113, 73);
    QPixmap bitmap(110, 70);
    bitmap.fill(QColor(192, 192, 192));
    picture->setPixmap(bitmap);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* input = new QGroupBox(QStringLiteral("Исходные данные"), window.get());
    place(input, 0, 0, 177, 73);
    auto label = [](QWidget* parent, const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromUtf8(text), parent);
        l->setGeometry(QRect(x, y, w, 13));
    };
    label(input, "Напряжение, Uн", 8, 20, 84);
    label(input, "Ток нагрузки, Iн", 8, 44, 83);
    label(input, "В", 164, 20, 7);
    label(input, "А", 164, 44, 7);
    auto* voltage = new QComboBox(input);
    place(voltage, 99, 16, 62, 21);
    voltage->addItems(Numbers(241, 0.5, 0.5));
    voltage->setCurrentIndex(22);
    auto* current = new QComboBox(input);
    place(current, 99, 40, 62, 21);
    current->addItems(Numbers(119, 0.05, 0.05));
    current->setCurrentIndex(19);

    auto* result = new QGroupBox(QStringLiteral("Результат расчёта"), window.get());
    place(result, 0, 80, 297, 97);
    label(result, "Входное напряжение, Uвх", 8, 20, 132);
    label(result, "Рекомендуемый тип диодов, D", 8, 70, 157);
    label(result, "Ёмкость конденсатора фильтра, C", 8, 45, 177);
    label(result, "В", 264, 21, 7);
    label(result, "мкф", 264, 45, 22);
    auto* field1 = new QLineEdit(QStringLiteral("15,6"), result);
    place(field1, 192, 16, 65, 21);
    field1->setReadOnly(true);
    auto* field2 = new QLineEdit(QStringLiteral("2666"), result);
    place(field2, 192, 41, 65, 21);
    field2->setReadOnly(true);
    auto* types = new QComboBox(result);
    place(types, 192, 66, 97, 21);
    QStringList typeNames;
    for (int i = 0; i < 40; ++i) typeNames << QStringLiteral("2Д2%1А").arg(i, 2, 10, QLatin1Char('0'));
    types->addItems(typeNames);
    types->setCurrentIndex(0);
    voltage->setFocus();
    return window;
}

}  // namespace bench
