#include "sqlrecordset.h"

#include "datetime.h"

#include <QDate>
#include <QVariant>

FieldDef intField(const QString &name)
{
    FieldDef f;
    f.name = name;
    f.type = ftInteger;
    return f;
}

FieldDef textField(const QString &name, int maxLength)
{
    FieldDef f;
    f.name = name;
    f.type = ftVarWChar;
    f.maxLength = maxLength;
    return f;
}

FieldDef decimalField(const QString &name, int precision, int scale)
{
    FieldDef f;
    f.name = name;
    f.type = ftNumeric;
    f.precision = precision;
    f.numericScale = scale;
    return f;
}

FieldDef dateField(const QString &name)
{
    FieldDef f;
    f.name = name;
    f.type = ftDate;
    return f;
}

static Variant toVariant(const QVariant &v, const FieldDef &f)
{
    if (v.isNull())
        return Variant::null();
    switch (f.type) {
    case ftSmallInt:
    case ftInteger:
    case ftBigInt:
        return Variant(qint64(v.toLongLong()));
    case ftDouble:
        return Variant(v.toDouble());
    case ftNumeric:
    case ftDecimal:
        return Variant::fromDecimal(v.toString().trimmed(), f.numericScale);
    case ftDate:
    case ftDBTimeStamp: {
        const QString t = v.toString().trimmed();
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? Variant::fromDate(DateToDateTime(d)) : Variant::null();
    }
    default:
        return Variant(v.toString());
    }
}

RecordsetPtr queryToRecordset(QSqlQuery &q, const QVector<FieldDef> &fields)
{
    RecordsetPtr rs = Recordset::create(fields);
    QVector<Variant> row(fields.size());
    while (q.next()) {
        for (int i = 0; i < fields.size(); ++i)
            row[i] = toVariant(q.value(i), fields[i]);
        rs->appendRow(row);
    }
    rs->moveFirst();
    return rs;
}
