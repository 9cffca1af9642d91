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

// 'yyyy-MM-dd' read by hand: QDate::fromString with a format costs more
// than the rest of a list row. Anything else, or an impossible date, goes
// through QDate::fromString as before.
static QDate isoDate(const QString &t)
{
    const auto digit = [&t](int i) { return t.at(i).unicode() - u'0'; };
    const auto isDigit = [&t](int i) { return t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'); };
    if (t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-') && isDigit(0) && isDigit(1)
        && isDigit(2) && isDigit(3) && isDigit(5) && isDigit(6) && isDigit(8) && isDigit(9)) {
        const QDate d(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), digit(5) * 10 + digit(6),
                      digit(8) * 10 + digit(9));
        if (d.isValid())
            return d;
    }
    return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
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
        const QDate d = isoDate(t);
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
