#pragma once

// The filter bar's date range as a list's document carries it, and the
// dates of the records the dialogs saved while a list command ran.

#include <QDate>
#include <QList>
#include <QString>

// The range of a list document (begin, end as the filter bar writes them);
// a null end is open.
struct TListRange
{
    QDate Begin;
    QDate End;
    QString Books;  // the document's FundID: the books the list shows

    static TListRange Of(const QString &params);
    bool Contains(const QDate &day) const;
    // The range that holds this one and every day given.
    TListRange WidenedTo(const QList<QDate> &days) const;
};

// Collects, while it lives, the date of each record a category dialog saved
// (OK in add, copy and edit mode, each imported row the add accepted): the
// value of the record pair named Field. Scopes nest; the innermost collects.
class TSavedDates
{
public:
    explicit TSavedDates(QString field);
    ~TSavedDates();
    TSavedDates(const TSavedDates &) = delete;
    TSavedDates &operator=(const TSavedDates &) = delete;

    // From a dialog: the record saved had this value in field (compared
    // without regard to case). Nothing collects outside a scope.
    static void Note(const QString &field, const QDate &day);
    // The scope's field, so a dialog looks for one pair only; "" outside one.
    static QString Field();

    const QList<QDate> &Dates() const { return m_dates; }

private:
    QString m_field;
    QList<QDate> m_dates;
    TSavedDates *m_outer;
};
