#pragma once
// The fuse-wire calculator's only window. Its controls come from form1.ui; the
// code here fills the lists, sets selections, enables and disables, and writes
// texts, but never creates, moves, shows or hides a control.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

QT_BEGIN_NAMESPACE
namespace Ui {
class Form1;
}
class QEvent;
QT_END_NAMESPACE

namespace fuse {

class Form1 : public QWidget {
    Q_OBJECT
public:
    // Creates the controls and runs Form_Load, so the window is complete, with
    // its first result, before anyone can show it.
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // How often Calculate has run since the window was created; lets tests
    // check that start-up computes once and that every change computes once.
    int CalculateRuns() const { return calculateRuns_; }
    std::int16_t IsFormReady() const { return FormReady; }

private:
    void Form_Load();
    void Combo1_Click();
    void Combo2_Click();
    void Combo3_Click();
    void Combo4_Click();
    void Calculate();

    std::unique_ptr<Ui::Form1> ui;
    // The locale's decimal separator as read at start: the lists are written
    // with it, so the window keeps reading them with it for its whole life.
    std::string DecimalSeparator;
    // 0 while Form_Load sets the window up, 1 from then on; the click handlers
    // raised by Form_Load's own selections must not compute.
    std::int16_t FormReady = 0;
    int calculateRuns_ = 0;
};

}  // namespace fuse
