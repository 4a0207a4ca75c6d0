#include "common/gui/command_line.h"

#include <QtTest>

using common::CommandLineRequest;
using Action = CommandLineRequest::Action;

Q_DECLARE_METATYPE(CommandLineRequest::Action)

namespace {

const common::ProgramDescription kProgram{QStringLiteral("Выпрямитель"), QStringLiteral("rectifier"),
                                          QStringLiteral("Первая строка.\nВторая строка.")};

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void readsWhatTheArgumentsAskFor_data();
    void readsWhatTheArgumentsAskFor();
    void refusesEveryOtherArgumentByItsName_data();
    void refusesEveryOtherArgumentByItsName();
    void usageNamesTheProgramItsPurposeAndEveryOption();
    void versionIsTheNameAndTheProjectVersion();
    void refusalIsOneLineAndAPointerToTheUsage();
    void noDisplayIsSaidInRussianAndEnglish();
};

void CommandLineTest::readsWhatTheArgumentsAskFor_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("qtOptions");

    const QStringList none;
    QTest::newRow("nothing") << none << Action::StartWindow << none;
    QTest::newRow("end of options only") << QStringList{"--"} << Action::StartWindow << none;
    QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << none;
    QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << none;
    QTest::newRow("-v") << QStringList{"-v"} << Action::ShowVersion << none;
    QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << none;
    QTest::newRow("help before version") << QStringList{"--version", "-h"} << Action::ShowHelp
                                         << none;

    const QStringList offscreen{"-platform", "offscreen"};
    QTest::newRow("-platform x") << offscreen << Action::StartWindow << offscreen;
    QTest::newRow("--platform x") << QStringList{"--platform", "offscreen"} << Action::StartWindow
                                  << offscreen;
    QTest::newRow("-platform=x") << QStringList{"-platform=offscreen"} << Action::StartWindow
                                 << offscreen;
    QTest::newRow("--platform=x") << QStringList{"--platform=offscreen"} << Action::StartWindow
                                  << offscreen;
    QTest::newRow("plugin options") << QStringList{"-platform", "xcb:nograb"}
                                    << Action::StartWindow << QStringList{"-platform", "xcb:nograb"};
    QTest::newRow("the last of two") << QStringList{"-platform", "xcb", "--platform=wayland"}
                                     << Action::StartWindow << QStringList{"-platform", "wayland"};
    QTest::newRow("-display") << QStringList{"-display", ":5"} << Action::StartWindow
                              << QStringList{"-display", ":5"};
    QTest::newRow("--display=") << QStringList{"--display=remote:1.0"} << Action::StartWindow
                                << QStringList{"-display", "remote:1.0"};
    QTest::newRow("both, display first")
        << QStringList{"-display", ":1", "-platform", "xcb"} << Action::StartWindow
        << QStringList{"-platform", "xcb", "-display", ":1"};
}

void CommandLineTest::readsWhatTheArgumentsAskFor() {
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QStringList, qtOptions);
    const CommandLineRequest request = common::ReadCommandLine(arguments);
    QCOMPARE(request.action, action);
    QCOMPARE(request.qtOptions, qtOptions);
    QVERIFY(request.error.isEmpty());
}

void CommandLineTest::refusesEveryOtherArgumentByItsName_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    // Qt's own options reach Qt no more: they change the window's layout,
    // caption, style or behaviour.
    for (const char* qtOption : {"-reverse", "-qwindowtitle", "--qwindowgeometry", "-style",
                                 "-stylesheet", "-platformtheme", "-plugin", "-session", "-nograb",
                                 "-widgetcount", "-qmljsdebugger=port:1234"}) {
        QTest::newRow(qtOption) << QStringList{qtOption, "Foo"}
                                << QStringLiteral("неизвестный параметр «%1»").arg(qtOption);
    }
    QTest::newRow("one letter") << QStringList{"-x"} << QStringLiteral("неизвестный параметр «-x»");
    QTest::newRow("two letters") << QStringList{"-hv"}
                                 << QStringLiteral("неизвестный параметр «-hv»");
    QTest::newRow("with a value") << QStringList{"--style=fusion"}
                                  << QStringLiteral("неизвестный параметр «--style=fusion»");
    QTest::newRow("after help") << QStringList{"--help", "-reverse"}
                                << QStringLiteral("неизвестный параметр «-reverse»");
    QTest::newRow("a file") << QStringList{"схема.txt"}
                            << QStringLiteral("лишний аргумент «схема.txt»");
    QTest::newRow("a dash") << QStringList{"-"} << QStringLiteral("лишний аргумент «-»");
    QTest::newRow("empty") << QStringList{""} << QStringLiteral("лишний аргумент «»");
    QTest::newRow("after --") << QStringList{"--", "-h"} << QStringLiteral("лишний аргумент «-h»");
    QTest::newRow("after a platform") << QStringList{"-platform", "xcb", "12"}
                                      << QStringLiteral("лишний аргумент «12»");
    QTest::newRow("no platform") << QStringList{"-platform"}
                                 << QStringLiteral("после «-platform» нужно значение");
    QTest::newRow("empty platform") << QStringList{"--platform", ""}
                                    << QStringLiteral("после «--platform» нужно значение");
    QTest::newRow("empty display") << QStringList{"--display="}
                                   << QStringLiteral("после «--display» нужно значение");
    QTest::newRow("help with a value") << QStringList{"--help=all"}
                                       << QStringLiteral("параметр «--help» пишется без значения");
}

void CommandLineTest::refusesEveryOtherArgumentByItsName() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const CommandLineRequest request = common::ReadCommandLine(arguments);
    QCOMPARE(request.action, Action::Refuse);
    QCOMPARE(request.error, error);
    QVERIFY(request.qtOptions.isEmpty());
}

void CommandLineTest::usageNamesTheProgramItsPurposeAndEveryOption() {
    const QString usage = common::UsageText(kProgram);
    // The command to type, then the name the program is known by.
    QVERIFY(usage.startsWith(QStringLiteral("Использование: rectifier [")));
    QVERIFY(usage.contains(QStringLiteral("\n           или rectifier --help | --version\n")));
    QVERIFY(usage.contains(QStringLiteral("\n\nВыпрямитель\nПервая строка.\nВторая строка.\n\n")));
    for (const char* option : {"-h, --help", "-v, --version", "-platform ПЛАТФОРМА",
                               "-display ДИСПЛЕЙ"}) {
        QVERIFY2(usage.contains(QStringLiteral("\n  ") + QString::fromUtf8(option)), option);
    }
    QVERIFY(usage.endsWith(u'\n'));
    // Readable on an 80-column terminal.
    for (const QString& line : usage.split(u'\n')) QVERIFY2(line.size() <= 80, qPrintable(line));
}

void CommandLineTest::versionIsTheNameAndTheProjectVersion() {
    QCOMPARE(common::VersionText(kProgram), QStringLiteral("Выпрямитель " CALC_PROJECT_VERSION "\n"));
}

void CommandLineTest::refusalIsOneLineAndAPointerToTheUsage() {
    QCOMPARE(common::RefusalText(kProgram, QStringLiteral("неизвестный параметр «-x»")),
             QStringLiteral("rectifier: неизвестный параметр «-x»\n"
                            "Справка о параметрах: «rectifier --help»\n"));
}

void CommandLineTest::noDisplayIsSaidInRussianAndEnglish() {
    const QStringList lines = common::NoDisplayText(kProgram).split(u'\n');
    QCOMPARE(lines.size(), 3);  // two lines, each ended
    QVERIFY(lines[0].startsWith(QStringLiteral("rectifier: не найден графический дисплей")));
    QVERIFY(lines[1].startsWith(QStringLiteral("rectifier: no graphical display")));
    QVERIFY(lines[2].isEmpty());
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
