#include "common/gui/form_support.h"

#include "common/gui/window_background.h"
#include "common/gui/window_placement.h"
#include "common/gui/x11_window.h"

#include <QByteArray>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QResource>
#include <QLocale>
#include <QWidget>

#include <vector>

namespace common {
namespace {

// Qt shows where the focus is (the focus frames of its styles) only once the
// focus has moved by the keyboard in the window, which it marks with
// Qt::WA_KeyboardFocusChange and clears at every show. These windows are
// worked from the keyboard and show their focus from the moment they appear,
// as classic dialog windows do: the mark is set again at every show.
class FocusShownFromTheStart : public QObject {
public:
    explicit FocusShownFromTheStart(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            static_cast<QWidget*>(watched)->setAttribute(Qt::WA_KeyboardFocusChange);
        return false;
    }
};

}  // namespace

std::string LocaleDecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

QImage ResourcePicture(QStringView path) {
    const QResource resource(path.toString());
    if (!resource.isValid()) return {};
    const QByteArray text = resource.uncompressedData();
    // The picture's lines are the file's string literals, in order; comments
    // lie between them, and a quote inside a comment or a literal never
    // occurs in the files this reads (the drawing tool writes none).
    std::vector<QByteArray> lines;
    for (qsizetype at = 0; at < text.size();) {
        if (text.at(at) == '/' && at + 1 < text.size() && text.at(at + 1) == '*') {
            const qsizetype end = text.indexOf("*/", at + 2);
            if (end < 0) break;
            at = end + 2;
        } else if (text.at(at) == '"') {
            const qsizetype end = text.indexOf('"', at + 1);
            if (end < 0) return {};
            lines.push_back(text.mid(at + 1, end - at - 1));
            at = end + 1;
        } else {
            ++at;
        }
    }
    if (lines.empty()) return {};
    std::vector<const char*> array;
    array.reserve(lines.size());
    for (const QByteArray& line : lines) array.push_back(line.constData());
    return QImage(array.data());
}

void SetUpMainWindow(QWidget* window, QStringView iconFolder) {
    const QString folder = iconFolder.toString();
    QIcon icon;
    // On a scaled screen the window's icons are asked for at 16 and 32 times
    // the scale (Windows: 24 and 48 at 1.5); where the folder holds those
    // sizes drawn, they are given too, so that no size is made by smoothing
    // a drawn one. Only the scale's sizes are decoded.
    const qreal ratio = window->devicePixelRatioF();
    for (const int size : {16, 32}) {
        icon.addPixmap(QPixmap::fromImage(ResourcePicture(folder + QStringLiteral("/icon_%1.xpm").arg(size))));
        const int scaled = qRound(size * ratio);
        if (scaled == 16 || scaled == 32 || scaled <= size) continue;
        const QImage picture = ResourcePicture(folder + QStringLiteral("/icon_%1.xpm").arg(scaled));
        if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
    }
    window->setWindowIcon(icon);
    UseButtonFaceBackground(window);
    CentreWhenFirstShown(window);
    new FocusShownFromTheStart(window);  // owned by the window
    SetUpX11Window(window);
}

}  // namespace common
