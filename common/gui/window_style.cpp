#include "common/gui/window_style.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <algorithm>

namespace common {
namespace {

// The parts of a captioned group frame, relative to the frame's own rectangle.
struct FrameParts {
    QRect caption;   // the caption's text; empty without a caption
    QRect gap;       // where the top line is broken for the caption
    QRect frame;     // the etched rectangle, its top line through the caption's middle
    QRect contents;  // inside the lines and below the caption
};

// The space left clear of the line on either side of the caption.
constexpr int kCaptionGapMargin = 2;

FrameParts Parts(const QStyleOptionGroupBox& option) {
    const QRect& whole = option.rect;
    const int textHeight = option.fontMetrics.height();
    FrameParts parts;
    int lineTop = 0;
    if (!option.text.isEmpty()) {
        const int textWidth = option.fontMetrics.size(Qt::TextShowMnemonic, option.text).width();
        parts.caption = QRect(whole.left() + kFrameCaptionLeft, whole.top(), textWidth, textHeight) & whole;
        parts.gap = parts.caption.adjusted(-kCaptionGapMargin, 0, kCaptionGapMargin, 0);
        // The dark line of the two lands on the row above the caption's
        // middle and the light one on it, so the pair straddles the middle.
        lineTop = std::max(0, textHeight / 2 - 1);
    }
    parts.frame = whole.adjusted(0, lineTop, 0, 0);
    const int contentsTop = std::max(parts.caption.isEmpty() ? 0 : textHeight, lineTop + 2);
    parts.contents = QRect(whole.left() + 2, whole.top() + contentsTop, whole.width() - 4,
                           whole.height() - contentsTop - 2);
    return parts;
}

// The four one-pixel edges of `rect`, filled rather than stroked so that they
// cover whole device pixels at every scale.
void FillOutline(QPainter* painter, const QRect& rect, const QColor& colour) {
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

// A group box that the style draws itself: a plain captioned frame. A
// checkable or flat one is left to Fusion; neither window has one.
const QStyleOptionGroupBox* PlainFrame(const QStyleOption* option) {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (!box || (box->subControls & QStyle::SC_GroupBoxCheckBox) || (box->features & QStyleOptionFrame::Flat))
        return nullptr;
    return box;
}

// A closed drop-down list, not editable, that has the focus.
const QStyleOptionComboBox* FocusedList(const QStyleOption* option) {
    const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!box || box->editable || !(box->state & QStyle::State_HasFocus) || !(box->state & QStyle::State_Enabled))
        return nullptr;
    return box;
}

// The drop-down of a list: a window whose parent is the list.
QComboBox* ListOfDropDown(QObject* object) {
    const auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->isWindow() ? qobject_cast<QComboBox*>(widget->parentWidget()) : nullptr;
}

class WindowStyle : public QProxyStyle {
public:
    WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Every list's drop-down is polished before it is first shown; from then
    // on each of its shows scrolls it to the selected entry.
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        if (ListOfDropDown(widget)) widget->installEventFilter(this);
    }
    void unpolish(QWidget* widget) override {
        if (ListOfDropDown(widget)) widget->removeEventFilter(this);
        QProxyStyle::unpolish(widget);
    }
    // (polish(QApplication*) and the rest stay Fusion's.)
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The show event comes once the drop-down has its size and the list
        // its current entry, before the list looks whether that entry is in
        // view: it is then, and stays the top row.
        if (event->type() == QEvent::Show) {
            if (QComboBox* list = ListOfDropDown(watched)) {
                QAbstractItemView* view = list->view();
                view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtTop);
            }
        }
        return QProxyStyle::eventFilter(watched, event);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const QStyleOptionComboBox* box = element == CE_ComboBoxLabel ? FocusedList(option) : nullptr;
        if (!box) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The field behind the text filled with the highlight, and the text
        // written over it in the highlighted text's colour.
        painter->fillRect(FocusedTextField(*box, widget), box->palette.brush(QPalette::Highlight));
        QStyleOptionComboBox highlighted = *box;
        highlighted.palette.setBrush(QPalette::ButtonText, box->palette.brush(QPalette::HighlightedText));
        QProxyStyle::drawControl(element, &highlighted, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ComboBox_Popup) return 0;  // a list dropping down below the box
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        if (control == CC_GroupBox) {
            if (const QStyleOptionGroupBox* box = PlainFrame(option)) {
                const FrameParts parts = Parts(*box);
                switch (sub) {
                    case SC_GroupBoxLabel:
                        return parts.caption;
                    case SC_GroupBoxFrame:
                        return parts.frame;
                    case SC_GroupBoxContents:
                        return parts.contents;
                    default:
                        break;
                }
            }
        }
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const QStyleOptionGroupBox* box = control == CC_GroupBox ? PlainFrame(option) : nullptr;
        if (!box) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const FrameParts parts = Parts(*box);
        painter->save();
        if (box->subControls & SC_GroupBoxFrame) {
            QRegion around(box->rect);
            if (!parts.gap.isEmpty()) around -= parts.gap;
            painter->setClipRegion(around);
            // Etched: a light rectangle one pixel right and below a dark one.
            const QRect& frame = parts.frame;
            FillOutline(painter, frame.adjusted(1, 1, 0, 0), box->palette.color(QPalette::Light));
            FillOutline(painter, frame.adjusted(0, 0, -1, -1), box->palette.color(QPalette::Dark));
            painter->setClipping(false);
        }
        if ((box->subControls & SC_GroupBoxLabel) && !parts.caption.isEmpty()) {
            int alignment = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
            if (!proxy()->styleHint(SH_UnderlineShortcut, box, widget)) alignment |= Qt::TextHideMnemonic;
            proxy()->drawItemText(painter, parts.caption, alignment, box->palette, box->state & State_Enabled,
                                  box->text, QPalette::WindowText);
        }
        painter->restore();
    }

private:
    // Where a focused list's text is highlighted: its text field, the part
    // of the box left of the button, less a pixel at the top and bottom so
    // that the highlight keeps clear of the box's outline.
    QRect FocusedTextField(const QStyleOptionComboBox& box, const QWidget* widget) const {
        return proxy()->subControlRect(CC_ComboBox, &box, SC_ComboBoxEditField, widget).adjusted(0, 1, 0, -1);
    }
};

}  // namespace

QStyle* NewWindowStyle() { return new WindowStyle; }

}  // namespace common
