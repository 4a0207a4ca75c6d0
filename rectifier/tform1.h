#pragma once
// Form1, the rectifier calculator's only window. Its controls come from
// form1.ui; this class only binds the events to the handlers, fills the input
// lists, sets selections, writes the results and copies the recommended type.
// The handlers keep the names of the control and the event that raise them.

#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QComboBox;
class QStringListModel;
namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // How many recalculations have started, so that a test can see that one
    // choice of the user runs exactly one.
    int countRuns() const { return countRuns_; }

protected:
    bool event(QEvent* event) override;

private:
    // Handlers; each takes the object that raised the event and ignores it.
    void FormActivate(QObject* sender);
    void ComboBox1Change(QObject* sender);
    void ComboBox2Change(QObject* sender);

    // The recalculation: reads the selected load voltage and current, writes
    // Edit1, Edit2 and the recommended types of ComboBox3.
    void Count();

    void LocaleChange();
    void CopyRecommendedType();
    void OnUserSelectionChange(QComboBox* box, void (TForm1::*handler)(QObject*));

    std::unique_ptr<Ui::TForm1> ui_;
    QStringListModel* recommendedTypes_ = nullptr;  // ComboBox3's entries, owned by ComboBox3
    std::string decimalSeparator_;
    // FormActivate has run: at the first show or activation, once per run.
    bool activated_ = false;
    // Per input list, the selection that the user last saw take effect.
    std::map<const QComboBox*, int> userSelection_;
    int countRuns_ = 0;
};
