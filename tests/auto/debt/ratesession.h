#pragma once

// The debt dialog with its rate window, driven as a user drives them, for
// the debt tests over a scripted host and over the store.

#include <debt/ZqjbxxSet.h>
#include <debt/qvGqRateFrm.h>
#include <debt/qvGqRateSetFrm.h>

#include <controls/currencyedit.h>
#include <controls/datetimepicker.h>
#include <controls/modalseam.h>
#include <framework/actionupdate.h>
#include <hostintf/dllinterface.h>
#include <recordset/recordset.h>
#include <values/datetime.h>
#include <values/format.h>

#include <support/dialogdriver.h>

#include <QToolButton>
#include <QtTest>

#include <functional>

// The rows of a rate document in its order: "date rate state", joined by
// "|"; the debt number is checked apart.
inline QString rateList(const QString &xml)
{
    const RecordsetPtr rs = XmlToRecordSet(xml);
    if (!rs)
        return QStringLiteral("<none>");
    QStringList rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const int state = rs->fieldIndex(QStringLiteral("l_xgbz")) >= 0 ? rs->value(QStringLiteral("l_xgbz")).toInt() : -1;
        rows << qvDateToStr(rs->value(QStringLiteral("d_txrq")).toDouble()) + QLatin1Char(' ')
                    + FloatToStr(rs->value(QStringLiteral("en_jxll")).toDouble())
                    + (rs->value(QStringLiteral("l_xgbz")).isNull() ? QString() : QLatin1Char(' ') + QString::number(state));
    }
    return rows.join(QLatin1Char('|'));
}

// A debt dialog whose rate window is opened as a user does: every opening
// of the window runs the next of openings (the rows it was given and its
// mode are kept), every row dialog enters the next of rows and presses OK.
struct RateSession
{
    std::function<void(TZqjbxxSet *)> debt;        // then OK unless it closed the dialog
    QList<std::function<void(TqvGqRateForm *)>> openings;
    QList<std::pair<TDateTime, double>> rows;
    QStringList given;                             // the rows each opening showed
    QList<int> modes;
    int debtResult = mrNone;

    bool run(const std::function<bool()> &command)
    {
        ModalSeam::ScopedHandler seam([this](QDialog *d) {
            if (auto *w = qobject_cast<TqvGqRateForm *>(d)) {
                given << rateList(w->RatesText());
                modes << w->RateMode;
                RunActionUpdates();
                if (!openings.isEmpty())
                    openings.takeFirst()(w);
                w->tsClose->click();
                return ModalSeam::dialogResult(w);
            }
            if (auto *r = qobject_cast<TqvGqRateSetForm *>(d)) {
                if (rows.isEmpty())
                    return int(mrCancel);
                const auto [date, rate] = rows.takeFirst();
                r->dtpTXRQ->SetDate(date);
                r->edtLL->SetValue(rate);
                return DialogDriver::pressOK(r);
            }
            if (auto *s = qobject_cast<TZqjbxxSet *>(d)) {
                if (debt)
                    debt(s);
                debtResult = ModalSeam::dialogResult(s) == mrNone ? DialogDriver::pressOK(s) : ModalSeam::dialogResult(s);
                return debtResult == mrNone ? int(mrCancel) : debtResult;
            }
            QTest::qFail("a dialog of another class", __FILE__, __LINE__);
            return int(mrCancel);
        });
        return command();
    }
};

inline void addRate(TqvGqRateForm *w)
{
    w->tsAdd->click();
}

