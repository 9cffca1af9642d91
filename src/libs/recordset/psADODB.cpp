/*
 * Couples a shared recordset to a list of key field names: the names become the recordset's sort,
 * and row lookup relies on that order to decide which way to go. Names and recordset may be given
 * in either order, because whichever comes second resolves the names to field handles and applies
 * the sort. Lookup compares the wanted keys with the current row, then moves the recordset's own
 * cursor. Long binary values are written through a memory stream that stores its bytes when it is
 * destroyed.
 */
#include "psADODB.h"

#include <values/format.h>

#include <QStringDecoder>
#include <QtDebug>

TpsADOData::TpsADOData(QObject *Owner) : QObject(Owner) {}

QStringList TpsADOData::KeyFields() const
{
    QStringList names;
    for (const KeyField &k : m_keyFields)
        names << k.name;
    return names;
}

QString TpsADOData::KeyFieldsText() const { return KeyFields().join(QLatin1Char(',')); }

void TpsADOData::SetRecordset(const RecordsetPtr &Recordset)
{
    if (Recordset == m_recordset)
        return;
    m_recordset = Recordset;
    if (m_recordset && m_recordset->isOpen())
        ApplyKeyFields();
}

void TpsADOData::SetKeyFields(const QString &Text)
{
    m_keyFields.clear();
    for (const QString &name : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            m_keyFields.push_back({name.trimmed(), nullptr});
    }
    if (m_recordset && m_recordset->isOpen())
        ApplyKeyFields();
}

void TpsADOData::ApplyKeyFields()
{
    for (KeyField &k : m_keyFields) {
        k.field = m_recordset->field(k.name);
        if (k.field)
            k.field->setProperty(QStringLiteral("Optimize"), Variant(true));
        else
            qWarning().noquote() << "TpsADOData: no field" << k.name << "in the recordset; its key compares as Null";
    }
    // Sorting rebuilds the view and puts the cursor on the first row. An empty key list clears the
    // sort.
    m_recordset->setSort(KeyFieldsText());
}

void TpsADOData::GetFieldValue(TADOField *Field, Variant &Value)
{
    // Set first, so that every early return, and binary content of an unexpected type, leaves Null
    // rather than the caller's old value.
    Value = Variant::null();
    if (!Field)
        return;
    const Variant v = Field->value();
    if (v.isEmptyOrNull())
        return;
    if (Field->type() == ftLongVarBinary) {
        if (v.type() == Variant::String) {
            Value = v;
        } else if (v.type() == Variant::Bytes) {
            // Text written by SetFieldValue is UTF-8; other content gives one
            // character a byte.
            const QByteArray bytes = v.toBytes();
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = decoder(bytes);
            // hasError() means something only once the line above has converted the bytes, and
            // Stateless makes a sequence cut off at the end an error too. The bytes C3 A9 give "é"
            // as UTF-8; a lone E9 fails and gives the same "é" as Latin-1.
            Value = Variant(decoder.hasError() ? QString::fromLatin1(bytes) : text);
        }
        return;
    }
    Value = v.type() == Variant::Decimal ? Variant(v.toDouble()) : v;
}

Variant TpsADOData::GetFieldValue(TADOField *Field)
{
    Variant v;
    GetFieldValue(Field, v);
    return v;
}

void TpsADOData::SetFieldValue(TADOField *Field, const Variant &Value)
{
    if (!Field)
        return;
    if (Field->type() == ftLongVarBinary) {
        TpsADOBlobStream stream(Field, true);
        // The bytes reach the field when the stream goes out of scope at the return below, not at
        // this write.
        stream.write(Value.type() == Variant::Bytes ? Value.toBytes() : Value.toString().toUtf8());
        return;
    }
    Field->setValue(Value);
}

int psCompareValues(const Variant &A, const Variant &B)
{
    if (A.isEmpty())
        return B.isEmpty() ? 0 : -1;
    if (A.isNull())
        return B.isNull() ? 0 : -1;
    if (B.isEmptyOrNull())
        return 1;
    if (A.isNumeric() && B.isNumeric()) {
        const double a = A.toDouble(), b = B.toDouble();
        return a == b ? 0 : (a < b ? -1 : 1);
    }
    return QString::localeAwareCompare(A.toString(), B.toString());
}

// Tells where the keys lie from the current row: -1 before it, 1 after it, 0 on it. At bof the
// answer is 1 and at eof -1, so a search heads back to the rows. n may not exceed either list.
int TpsADOData::CompareCurrent(const QVector<Variant> &Keys, int n) const
{
    if (m_recordset->bof())
        return 1;
    if (m_recordset->eof())
        return -1;
    for (int i = 0; i < n; ++i) {
        const int r = psCompareValues(Keys[i], GetFieldValue(m_keyFields[i].field));
        // localeAwareCompare may return any positive or negative number; FindKey tests signs for
        // equality, so they are cut to -1 and 1 here.
        if (r != 0)
            return r < 0 ? -1 : 1;
    }
    return 0;
}

bool TpsADOData::FindKey(const QVector<Variant> &Keys, bool Binary)
{
    const int n = int(std::min<qsizetype>(m_keyFields.size(), Keys.size()));
    if (n == 0 || !m_recordset || !m_recordset->isOpen())
        return false;
    ::Recordset &rs = *m_recordset;
    if (rs.recordCount() == 0)
        return false;

    if (n == 1) {
        const int c = CompareCurrent(Keys, 1);
        if (c == 0)
            return true;
        QString name = m_keyFields[0].name;
        if (name.contains(QLatin1Char(' ')))
            name = QLatin1Char('[') + name + QLatin1Char(']');
        const QString criterion = Keys[0].isEmptyOrNull() ? name + QStringLiteral(" = Null")
                                                          : Format(QStringLiteral("%s=#%s#"), {name, Keys[0]});
        // find() starts on the current row and leaves the cursor at bof or eof on a miss, so that
        // end tells the result.
        if (c < 0) {
            rs.find(criterion, 0, adSearchBackward);
            return !rs.bof();
        }
        rs.find(criterion, 0, adSearchForward);
        return !rs.eof();
    }

    qint64 p = rs.absolutePosition() - 1;
    if (p < 0) {
        rs.moveFirst();
        p = 0;
    }
    if (Binary) {
        const Bookmark bm = rs.bookmark();
        // lo, hi and m are offsets from the starting row, not positions. With 10 rows and the
        // cursor on the fourth, p is 3, lo -3 and hi 6; a key after that row makes lo 1 and m 3,
        // the seventh row. Moving from the fixed bookmark keeps the offsets true.
        qint64 hi = rs.recordCount() - p - 1, lo = -p, m = 0;
        for (;;) {
            if (hi < lo)
                return false;
            if (m != 0)
                rs.move(m, bm);
            const int c = CompareCurrent(Keys, n);
            if (c == 0)
                return true;
            if (c < 0)
                hi = m - 1;
            else
                lo = m + 1;
            m = (lo + hi) / 2;
        }
    }

    int c = CompareCurrent(Keys, n);
    if (c == 0)
        return true;
    // The walk goes one way only: once the comparison changes sign, the keys' place in the sorted
    // rows has been passed.
    const int direction = c;
    for (;;) {
        if (direction < 0) {
            rs.movePrevious();
            if (rs.bof())
                return false;
        } else {
            rs.moveNext();
            if (rs.eof())
                return false;
        }
        c = CompareCurrent(Keys, n);
        if (c == 0)
            return true;
        if (c != direction)
            return false;
    }
}

TpsADOBlobStream::TpsADOBlobStream(TADOField *Field, bool WriteMode) : m_field(Field), m_modified(WriteMode)
{
    if (WriteMode) {
        open(QIODevice::ReadWrite);
    } else {
        // QBuffer refuses setData() while it is open, so the content goes in first.
        if (m_field)
            setData(m_field->value().toBytes());
        open(QIODevice::ReadOnly);
    }
}

namespace {
TBlobStoreErrorHandler &blobStoreErrorHandler()
{
    static TBlobStoreErrorHandler handler;
    return handler;
}
} // namespace

void SetBlobStoreErrorHandler(TBlobStoreErrorHandler handler)
{
    blobStoreErrorHandler() = std::move(handler);
}

TpsADOBlobStream::~TpsADOBlobStream()
{
    if (!m_modified)
        return;
    // The handler runs inside a destructor, so it must not throw: an exception leaving it would
    // end the program.
    const TBlobStoreErrorHandler &report = blobStoreErrorHandler();
    if (!m_field) {
        if (report)
            report(QStringLiteral("没有可保存长二进制内容的字段，%1 字节的内容未保存").arg(buffer().size()));
        else
            qWarning("TpsADOBlobStream: no field to store the content in; content dropped");
        return;
    }
    if (m_field->trySetValue(Variant::fromBytes(buffer())))
        return;
    const bool readOnly = m_field->recordset() && m_field->recordset()->isReadOnly();
    if (report)
        report(QStringLiteral("无法把 %1 字节的内容保存到字段“%2”：%3")
                   .arg(buffer().size())
                   .arg(m_field->name(), readOnly ? QStringLiteral("记录集是只读的") : QStringLiteral("没有当前记录")));
    else
        qWarning().noquote() << "TpsADOBlobStream: could not store" << buffer().size() << "bytes in field" << m_field->name()
                             << (readOnly ? "(read-only recordset)" : "(no current row)");
}

void TpsADOBlobStream::SetSize(qint64 Size)
{
    if (!isWritable())
        return;
    buffer().resize(qsizetype(std::max<qint64>(Size, 0)));
    if (pos() > buffer().size())
        seek(buffer().size());
}
