#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TqvComboBoxValue;

// The list frame's find dialog: a text and the column to search. It only
// collects the input; 查找 calls OnFind (the frame's FindNext) and the
// dialog stays open until 取消.
class TqvFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TqvFindDialog(QWidget *parent = nullptr);
    ~TqvFindDialog() override;

    // An item of the range list: the value (a grid column index as decimal
    // text, or "All") and its caption.
    void AddRange(const QString &columnIndexText, const QString &caption);
    void SetFindText(const QString &text);
    // Selects the item with this value; when none has it and the list is not
    // empty, the first item is selected and the find box cleared.
    void SetRange(const QString &value);
    QString GetRange() const;
    QString GetFindText() const;   // trimmed
    // Shows the window modally (through the modal seam).
    int Execute();

    std::function<void(TqvFindDialog *)> OnFind;

    QLabel *lblFindText;
    QLineEdit *edtFindText;
    QLabel *lblRange;
    TqvComboBoxValue *cbbRange;
    QPushButton *btnFind;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void layoutInDialogUnits();
    void findClicked();
};
