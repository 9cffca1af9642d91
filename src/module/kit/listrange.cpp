// The filter bar's date range and books read from a list document, and the scope that collects the dates of saved records.
#include "listrange.h"

#include <values/datetime.h>

#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace {

QDate dayOf(const QString &text)
{
    // NaN marks unreadable text, since 0 is itself a date in TDateTime.
    const TDateTime day = qvStrToDateTime(text.trimmed(), std::numeric_limits<double>::quiet_NaN());
    return std::isnan(day) ? QDate() : DateTimeToDate(day);
}

// Returns a reference, so the scopes can both read and replace the one shared pointer.
TSavedDates *&innermost()
{
    static TSavedDates *scope = nullptr;
    return scope;
}

} // namespace

// Reads the first element only; a missing or unreadable date leaves that side open.
TListRange TListRange::Of(const QString &params)
{
    TListRange range;
    QXmlStreamReader xml(params);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        range.Begin = dayOf(a.value(QLatin1String("begin")).toString());
        range.End = dayOf(a.value(QLatin1String("end")).toString());
        range.Books = a.value(QLatin1String("FundID")).toString();
        break;
    }
    return range;
}

// Both ends are included, and an invalid end sets no limit.
bool TListRange::Contains(const QDate &day) const
{
    return (!Begin.isValid() || day >= Begin) && (!End.isValid() || day <= End);
}

// An open side stays open. The 5th to the 10th with the 2nd added becomes the 2nd to the 10th.
TListRange TListRange::WidenedTo(const QList<QDate> &days) const
{
    TListRange wide = *this;
    for (const QDate &day : days) {
        if (wide.Begin.isValid() && day < wide.Begin)
            wide.Begin = day;
        if (wide.End.isValid() && day > wide.End)
            wide.End = day;
    }
    return wide;
}

// Remembers the enclosing scope before taking its place; scopes must end in reverse order, as
// locals do.
TSavedDates::TSavedDates(QString field)
    : m_field(std::move(field))
    , m_outer(innermost())
{
    innermost() = this;
}

TSavedDates::~TSavedDates()
{
    innermost() = m_outer;
}

// Only the innermost scope collects; without a scope, or for another field, the day is dropped.
void TSavedDates::Note(const QString &field, const QDate &day)
{
    TSavedDates *scope = innermost();
    if (scope && day.isValid() && !scope->m_field.isEmpty() && field.compare(scope->m_field, Qt::CaseInsensitive) == 0)
        scope->m_dates << day;
}

QString TSavedDates::Field()
{
    return innermost() ? innermost()->m_field : QString();
}
