#pragma once
// The command line both programs share, read before the application object
// exists. --help and --version answer on standard output; the only options
// handed on to Qt are the two that choose where the window appears,
// -platform and -display. Every other argument, Qt's own -reverse,
// -qwindowtitle or -style among them, is refused: the window's look and
// layout are the program's, not the caller's.

#include <QApplication>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace common {

// What the usage and the messages say about the program.
struct ProgramDescription {
    QString name;     // the program's name as a person reads it, "Выпрямитель"
    QString command;  // the installed file name: "rectifier" on Linux, "Выпрямитель" on Windows
    QString purpose;  // what the program computes: lines of at most 78 columns
};

// What a command line asks for.
struct CommandLineRequest {
    enum class Action { StartWindow, ShowHelp, ShowVersion, Refuse };
    Action action = Action::StartWindow;
    // StartWindow: the display options for Qt, each as "-name" and its value.
    QStringList qtOptions;
    // Refuse: what is wrong, in one line without the program's name.
    QString error;
};

// `arguments` without the program's own path. Options may be written with
// one dash or two, and a value after a blank or an "=".
CommandLineRequest ReadCommandLine(const QStringList& arguments);

// The texts, each ending in a newline: the usage for --help, the name and
// version for --version, and the refusal (the error, then where the usage
// is) for standard error.
QString UsageText(const ProgramDescription& program);
QString VersionText(const ProgramDescription& program);
QString RefusalText(const ProgramDescription& program, const QString& error);

// What is said, in Russian and in English, when Qt finds no display to
// open the window on.
QString NoDisplayText(const ProgramDescription& program);

// The exit codes besides 0.
inline constexpr int kNoDisplayExitCode = 1;
inline constexpr int kUsageExitCode = 2;

// The outcome of StartApplication: the application object, or no object and
// the code the program ends with.
class Start {
public:
    QApplication* application() const { return application_.get(); }
    int exitCode() const { return exitCode_; }

private:
    friend Start StartApplication(int argc, char* argv[], const ProgramDescription& program);
    // Qt keeps referring to the argument count and vector it was built
    // with, so they live here, and are declared first to outlive the object.
    struct QtArguments {
        std::vector<QByteArray> strings;
        std::vector<char*> pointers;
        int count = 0;
    };
    std::unique_ptr<QtArguments> arguments_;
    std::unique_ptr<QApplication> application_;
    int exitCode_ = 0;
};

// Reads the command line and answers --help, --version and wrong arguments
// (exit codes 0, 0 and 2, with no application object made); otherwise
// creates the QApplication with the display options only. When Qt can open
// no display (none set, or the one set cannot be reached) the program prints
// NoDisplayText and ends here with kNoDisplayExitCode, instead of Qt's abort.
Start StartApplication(int argc, char* argv[], const ProgramDescription& program);

}  // namespace common
