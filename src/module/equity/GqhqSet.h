#pragma once

#include "Base_DlgForm.h"
#include "qvDataImportControl.h"
#include "recordset.h"
#include "variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TCurrencyEdit;
class TEdit;
class TLabel;
class TqvComboBook;
class TqvComboBoxValue;
class TqvfDateTimePicker;

// The equity quote dialog (category 1106): adds, shows, edits, copies and
// verifies one quote, and imports spreadsheet rows as quotes.
//
// A quote is keyed by (book code, quote date, market code); edit mode can
// change only its price.
class TGqhqSetFrm : public TBaseDialogForm, public IImportTarget
{
    Q_OBJECT
    Q_INTERFACES(IImportTarget)

public:
    explicit TGqhqSetFrm(QWidget *parent = nullptr);
    ~TGqhqSetFrm() override;

    // Components; every one is a child widget of the dialog.
    TLabel *Label2;
    TqvComboBook *cmbZT;
    TLabel *Label1;
    TqvComboBoxValue *cbbGqdm;
    TLabel *Label9;
    TEdit *edtGqmc;
    TLabel *Label3;
    TqvfDateTimePicker *dtpHqrq;
    TLabel *Label4;
    TCurrencyEdit *edtHqjg;

    int VerifyFlag = 0;
    int DialogMode = 1;        // 1 add, 2 edit, 3 view or verify, 4 copy
    RecordsetPtr ViewData;     // both versions of a pending edit, while compared
    Variant RecordKey;         // [book code, quote date, market code]

    struct InputProblem
    {
        QWidget *control = nullptr;
        QString message;       // empty: the input is complete
    };

    void FormCreate(QObject *Sender) override;
    void cmbZTChange(QObject *Sender);
    void cbbGqdmChange(QObject *Sender);
    void RadioButton1Click(QObject *Sender);
    InputProblem CheckInput() const;

    // The business name, also the caption's stem.
    static QString BusinessName();

    // The controls a record is shown in and compared with, paired with
    // RecordFields.
    QList<QWidget *> RecordControls() const;
    static QStringList RecordFields();
    // Selects a book and makes sure the code list follows it, also when
    // the selection was already that book.
    void SelectBook(const QString &codes);

    // IImportTarget
    void SetImportMode(int Verify) override;
    int GetStartRow() override { return 2; }
    QString GetCaption() override { return BusinessName(); }
    bool ReadRow(QStringList &Errors, const Workbook &Sheet, int Row) override;
    bool ImportRow(QStringList &Errors, const Workbook &Sheet, int Row) override;

protected:
    void BBtnOKClick() override;

private:
    // The Gqhq_Add / Gqhq_Edit parameters from the controls.
    QString EntryParams() const;
    int SendEntry(const QString &method, QString &error) const;

    // Loads the code list of the selected books; during an import each
    // book's list is read from the host once and then put back from memory.
    void LoadCodeList(const QString &codes);

    QString m_codesLoadedFor;  // the book codes the code list was last loaded for
    bool m_codesLoaded = false;

    struct CodeList
    {
        QStringList captions;
        QStringList codes;
        QList<QStringList> extraValues; // parallel to cbbGqdm->ExtraColumns
    };
    bool m_importing = false;
    QHash<QString, CodeList> m_importCodeLists; // by book codes
};

// The dialog unit's entry points; true when the dialog ended with OK.
bool AddRecord(int Verify);
// Mode: 1 view, 2 edit, 3 verify, 4 copy.
bool OpenRecord(int Verify, const Variant &Key, int Mode);
