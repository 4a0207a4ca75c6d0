#include "common/gui/command_line.h"

#include <QCommandLineParser>
#include <QMessageLogContext>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#ifndef CALC_PROJECT_VERSION
#error "CALC_PROJECT_VERSION must name the project's version"
#endif

namespace common {
namespace {

const QString kPlatform = QStringLiteral("platform");
const QString kDisplay = QStringLiteral("display");

bool TakesValue(const QString& name) { return name == kPlatform || name == kDisplay; }

bool IsKnown(const QString& name) {
    return TakesValue(name) || name == QStringLiteral("h") || name == QStringLiteral("help") ||
           name == QStringLiteral("v") || name == QStringLiteral("version");
}

QString Quoted(const QString& text) { return u'«' + text + u'»'; }

// The first thing wrong in arguments that the parser has refused, said the
// way the user wrote it. The parser decides what is valid; this only finds
// the words for it.
QString DescribeRefusal(const QStringList& arguments, const QString& parserError) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            if (i + 1 < arguments.size())
                return QStringLiteral("лишний аргумент ") + Quoted(arguments[i + 1]);
            break;
        }
        if (argument.size() < 2 || !argument.startsWith(u'-')) {
            return QStringLiteral("лишний аргумент ") + Quoted(argument);
        }
        QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        const bool hasValue = equals >= 0;
        if (hasValue) name.truncate(equals);
        if (!IsKnown(name)) return QStringLiteral("неизвестный параметр ") + Quoted(argument);
        if (!TakesValue(name)) {
            if (hasValue)
                return QStringLiteral("параметр ") + Quoted(argument.left(argument.indexOf(u'='))) +
                       QStringLiteral(" пишется без значения");
            continue;
        }
        const QString option = hasValue ? argument.left(argument.indexOf(u'=')) : argument;
        QString value;
        if (hasValue) {
            value = argument.mid(argument.indexOf(u'=') + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        }
        if (value.isEmpty())
            return QStringLiteral("после ") + Quoted(option) + QStringLiteral(" нужно значение");
    }
    return parserError;  // not reached with the options above
}

void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    // Through the formatted call, which the fortified C library checks at
    // run time (__fprintf_chk); the texts hold no NUL.
    std::fprintf(stream, "%s", bytes.constData());
    std::fflush(stream);
}

// While the QApplication is being made, Qt's messages are held back: when no
// platform plugin can open a display, Qt reports it as a fatal message and
// aborts, after warnings of its own that mean nothing to the user. The
// handler answers the fatal message with NoDisplayText and a plain exit;
// when the application comes up, the held messages go on to the handler that
// was in place before, in their order.
class StartUpMessages {
public:
    explicit StartUpMessages(const QString& noDisplayText) {
        const std::lock_guard lock(mutex_);
        noDisplayText_ = noDisplayText.toLocal8Bit().toStdString();
        previous_ = qInstallMessageHandler(&StartUpMessages::Handle);
    }

    ~StartUpMessages() {
        std::vector<Held> held;
        QtMessageHandler previous;
        {
            const std::lock_guard lock(mutex_);
            qInstallMessageHandler(previous_);
            previous = previous_;
            held.swap(held_);
        }
        if (!previous) return;
        for (const Held& message : held) {
            const QMessageLogContext context(message.file.constData(), message.line,
                                             message.function.constData(),
                                             message.category.constData());
            previous(message.type, context, message.text);
        }
    }

    StartUpMessages(const StartUpMessages&) = delete;
    StartUpMessages& operator=(const StartUpMessages&) = delete;

private:
    struct Held {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        const std::lock_guard lock(mutex_);
        if (type == QtFatalMsg) {
            std::fputs(noDisplayText_.c_str(), stderr);
            std::fflush(stderr);
            // Qt aborts once a fatal message's handler returns; nothing is
            // left to clean up, as the application object never came to be.
            std::_Exit(kNoDisplayExitCode);
        }
        held_.push_back({type, QByteArray(context.file), QByteArray(context.function),
                         QByteArray(context.category), context.line, text});
    }

    static inline std::mutex mutex_;
    static inline std::string noDisplayText_;
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<Held> held_;
};

}  // namespace

CommandLineRequest ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // "-platform" is one option, as Qt itself writes it, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption platform(kPlatform, QString(), QStringLiteral("platform"));
    const QCommandLineOption display(kDisplay, QString(), QStringLiteral("display"));
    parser.addOptions({help, version, platform, display});

    CommandLineRequest request;
    // The parser takes the first entry for the program's path.
    const bool parsed = parser.parse(QStringList{QString()} + arguments);
    const bool emptyValue = (parser.isSet(platform) && parser.value(platform).isEmpty()) ||
                            (parser.isSet(display) && parser.value(display).isEmpty());
    if (!parsed || !parser.positionalArguments().isEmpty() || emptyValue) {
        request.action = CommandLineRequest::Action::Refuse;
        request.error = DescribeRefusal(arguments, parser.errorText());
        return request;
    }
    if (parser.isSet(help)) {
        request.action = CommandLineRequest::Action::ShowHelp;
    } else if (parser.isSet(version)) {
        request.action = CommandLineRequest::Action::ShowVersion;
    } else {
        // Given twice, the last one counts, as it would for Qt.
        if (parser.isSet(platform))
            request.qtOptions << QStringLiteral("-platform") << parser.value(platform);
        if (parser.isSet(display))
            request.qtOptions << QStringLiteral("-display") << parser.value(display);
    }
    return request;
}

// The usage shows the command to type; the name the program is known by
// heads its description.
QString UsageText(const ProgramDescription& program) {
    const QString& command = program.command;
    return QStringLiteral("Использование: ") + command +
           QStringLiteral(
               " [-platform ПЛАТФОРМА] [-display ДИСПЛЕЙ]\n"
               "           или ") +
           command + QStringLiteral(" --help | --version\n\n") + program.name +
           QStringLiteral("\n") + program.purpose +
           QStringLiteral(
               "\n\n"
               "Параметры (с одним или двумя дефисами):\n"
               "  -h, --help            показать эту справку и выйти\n"
               "  -v, --version         показать название и версию программы и выйти\n"
               "  -platform ПЛАТФОРМА   платформа Qt для окна: xcb (X11) или wayland;\n"
               "                        по умолчанию её выбирает Qt\n"
               "  -display ДИСПЛЕЙ      дисплей X11 для окна, например :0; по умолчанию\n"
               "                        берётся из переменной DISPLAY\n");
}

QString VersionText(const ProgramDescription& program) {
    return program.name + u' ' + QStringLiteral(CALC_PROJECT_VERSION) + u'\n';
}

// Messages on standard error begin with the command, as a terminal user
// typed it.
QString RefusalText(const ProgramDescription& program, const QString& error) {
    return program.command + QStringLiteral(": ") + error + u'\n' +
           QStringLiteral("Справка о параметрах: ") +
           Quoted(program.command + QStringLiteral(" --help")) + u'\n';
}

QString NoDisplayText(const ProgramDescription& program) {
    return program.command +
           QStringLiteral(": не найден графический дисплей (X11 или Wayland) для окна.\n") +
           program.command +
           QStringLiteral(": no graphical display (X11 or Wayland) was found for the window.\n");
}

Start StartApplication(int argc, char* argv[], const ProgramDescription& program) {
    Start start;
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Without arguments there is nothing to answer or refuse, so the parser is
    // not run: its first run takes about half a millisecond of processor
    // time, which a start-up from the menu, with no arguments, is spared.
    const CommandLineRequest request = arguments.isEmpty() ? CommandLineRequest{} : ReadCommandLine(arguments);
    switch (request.action) {
        case CommandLineRequest::Action::ShowHelp:
            Print(stdout, UsageText(program));
            return start;
        case CommandLineRequest::Action::ShowVersion:
            Print(stdout, VersionText(program));
            return start;
        case CommandLineRequest::Action::Refuse:
            Print(stderr, RefusalText(program, request.error));
            start.exitCode_ = kUsageExitCode;
            return start;
        case CommandLineRequest::Action::StartWindow:
            break;
    }

    auto qtArguments = std::make_unique<Start::QtArguments>();
    qtArguments->strings.push_back(argc > 0 ? QByteArray(argv[0]) : program.command.toLocal8Bit());
    for (const QString& option : request.qtOptions) {
        qtArguments->strings.push_back(option.toLocal8Bit());
    }
    for (QByteArray& string : qtArguments->strings) qtArguments->pointers.push_back(string.data());
    qtArguments->pointers.push_back(nullptr);
    qtArguments->count = static_cast<int>(qtArguments->strings.size());
    {
        const StartUpMessages messages(NoDisplayText(program));
        start.application_ =
            std::make_unique<QApplication>(qtArguments->count, qtArguments->pointers.data());
    }
    start.arguments_ = std::move(qtArguments);
    return start;
}

}  // namespace common
