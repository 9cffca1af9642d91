// Code lists of TqvComboBoxValue loaded from a host method.
#include "comboboxvalue.h"

#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <recordset/recordset.h>

namespace {

void reportMissingField(const QString &name)
{
    qvMsgBox(QStringLiteral("未找到字段『") + name + QStringLiteral("』"), QString(), MB_ICONWARNING);
}

// Puts the box's change handler back however the load ends.
class ChangeHandlerRestorer
{
public:
    // The handler is copied into m_saved before the body empties it. One assigned to the box
    // during the load is overwritten when the destructor puts the saved one back.
    explicit ChangeHandlerRestorer(TqvComboBoxValue *box)
        : m_box(box), m_saved(box->changeHandler())
    {
        m_box->setChangeHandler(nullptr);
    }
    ~ChangeHandlerRestorer() { m_box->setChangeHandler(std::move(m_saved)); }
    ChangeHandlerRestorer(const ChangeHandlerRestorer &) = delete;
    ChangeHandlerRestorer &operator=(const ChangeHandlerRestorer &) = delete;

private:
    TqvComboBoxValue *m_box; // Not owned.
    TNotifyEvent m_saved;
};

} // namespace

int TqvComboBoxValue::extraColumnIndex(const QString &Name) const
{
    for (int i = 0; i < ExtraColumns.size(); ++i) {
        if (ExtraColumns.at(i).Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TqvComboBoxValue::AddExtraColumn(const QString &Name)
{
    // The upper-cased name is also the one used to look up the field and to report it missing.
    if (extraColumnIndex(Name) < 0)
        ExtraColumns.append({Name.toUpper(), QStringList()});
}

QString TqvComboBoxValue::GetExtraValue(const QString &Name) const
{
    const int column = extraColumnIndex(Name);
    if (column < 0 || currentIndex() < 0)
        return QString();
    // value() gives "" when the list is shorter than the items, as after AddItemValue calls made
    // without a load.
    return ExtraColumns.at(column).Values.value(currentIndex());
}

int TqvComboBoxValue::IndexOfExtraValue(const QString &Name, const QString &Value) const
{
    const int column = extraColumnIndex(Name);
    if (column < 0)
        return -1;
    const QStringList &values = ExtraColumns.at(column).Values;
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).compare(Value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Adds one value per column for the current row. Columns ahead of a missing one have already taken
// theirs, so the lists may differ in length on failure; LoadItems evens them out.
bool TqvComboBoxValue::readExtraColumns(Recordset &rs)
{
    for (TExtraColumn &column : ExtraColumns) {
        const int field = rs.fieldIndex(column.Name);
        if (field < 0) {
            reportMissingField(column.Name);
            return false;
        }
        column.Values.append(rs.value(field).toString());
    }
    return true;
}

bool TqvComboBoxValue::LoadItems(const QString &MethodName, const QString &Params)
{
    // Declared first so that it is destroyed last, after the items are filled and the selection is
    // cleared.
    const ChangeHandlerRestorer restorer(this);
    // Old items and column values go before the call, so a refused load leaves the box empty
    // rather than with its former list.
    clearItems();
    for (TExtraColumn &column : ExtraColumns)
        column.Values.clear();

    QStringList captions;
    QStringList codes;
    const bool ok = LoadCodeList(MethodName, captions, [this](Recordset &rs) { return readExtraColumns(rs); },
                                 Params, codes);
    // A load ended by a missing column appended the caption and code of the
    // row it could not complete; items and extra lists stay parallel.
    qsizetype rows = qMin(captions.size(), codes.size());
    // Cuts to the shortest list. If the second of two columns is missing, the first row leaves one
    // caption, one code, one value in the first column and none in the second, so rows is 0.
    for (const TExtraColumn &column : std::as_const(ExtraColumns))
        rows = qMin(rows, column.Values.size());
    for (qsizetype i = 0; i < rows; ++i)
        AddItemValue(captions.at(i), codes.at(i));
    for (TExtraColumn &column : ExtraColumns)
        column.Values = column.Values.mid(0, rows);
    {
        // The restorer silences only OnChange; the blocker also keeps other listeners of
        // currentIndexChanged quiet.
        const QSignalBlocker block(this);
        setCurrentIndex(-1);
    }
    return ok;
}

bool TqvComboBoxValue::LoadCodeList(const QString &MethodName, QStringList &Captions,
                                    const TCodeListRowHandler &RowHandler, const QString &Params, QStringList &Codes)
{
    Captions.clear();
    Codes.clear();
    Variant result;
    QString errorText;
    // A negative result means failure, and both lists are already empty by then.
    if (BussinessMethod(MethodName, Params, result, errorText) < 0) {
        if (!errorText.isEmpty())
            qvMsgBox(errorText, QString(), MB_ICONWARNING);
        return false;
    }
    const RecordsetPtr rs = XmlToRecordSet(result.toString());
    // No recordset or no rows counts as a successful, empty list, and the field check is skipped.
    if (!rs || rs->recordCount() == 0)
        return true;
    const int nameField = rs->fieldIndex(QStringLiteral("vc_name"));
    const int codeField = rs->fieldIndex(QStringLiteral("vc_code"));
    if (nameField < 0 || codeField < 0) {
        reportMissingField(nameField < 0 ? QStringLiteral("vc_name") : QStringLiteral("vc_code"));
        return false;
    }
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        Captions.append(rs->value(nameField).toString());
        Codes.append(rs->value(codeField).toString());
        // The row's caption and code are already in the lists when the handler refuses it, so a
        // caller that keeps further lists has to trim.
        if (RowHandler && !RowHandler(*rs))
            return false;
    }
    return true;
}
