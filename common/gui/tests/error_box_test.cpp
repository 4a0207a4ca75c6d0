#include "common/gui/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

class ErrorBoxTest : public QObject {
    Q_OBJECT
private slots:
    void addsAFullStopOnlyAfterCharactersAboveIt_data();
    void addsAFullStopOnlyAfterCharactersAboveIt();
    void guardShowsTheStandardBoxAndSwallowsTheError();
};

void ErrorBoxTest::addsAFullStopOnlyAfterCharactersAboveIt_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "'0,1' is not a valid floating point value"
                            << "'0,1' is not a valid floating point value.";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("quote") << "'x'" << "'x'";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("slash") << "a/" << "a/.";
    QTest::newRow("cyrillic") << QString::fromUtf8("Ошибка") << QString::fromUtf8("Ошибка.");
}

void ErrorBoxTest::addsAFullStopOnlyAfterCharactersAboveIt() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(common::ErrorBoxText(message), shown);
}

void ErrorBoxTest::guardShowsTheStandardBoxAndSwallowsTheError() {
    QApplication::setApplicationDisplayName(QStringLiteral("Caption"));
    QWidget owner;
    owner.show();
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        parent = box->parentWidget();
        buttons = box->buttons().size();
        box->accept();
    });
    auto guarded = common::Guard(&owner, [] { throw std::runtime_error("'a' is bad"); });
    guarded();
    QCOMPARE(text, QStringLiteral("'a' is bad."));
    QCOMPARE(caption, QStringLiteral("Caption"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(parent, &owner);
    QCOMPARE(buttons, 1);
}

QTEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
