/*
 * Refuses a debt record at the first rule it breaks: rate, then dates, then payment frequency, the
 * only step that queries the database. A column absent from the record reads as null or empty, so
 * the rules on it pass.
 */
#include "storedebts.h"

#include "storebatchreads.h"
#include "storevalues.h"

bool checkDebt(StoreContext &ctx, const QHash<QString, QVariant> &record, QString &error)
{
    const auto text = [&](const char *column) { return record.value(QLatin1String(column)).toString(); };
    if (record.value(QStringLiteral("l_jxfs")).toInt() == 2 && !text("en_nll").isEmpty()
        && compareDecimal(text("en_nll"), QStringLiteral("0")) != 0) {
        error = QStringLiteral("浮息债权的年利率只能为0");
        return false;
    }
    // 'yyyy-MM-dd' texts compare as the days they name.
    const struct
    {
        const char *later;
        const char *earlier;
        const char *message;
    } orders[] = {{"d_qxr", "d_fxrq", "起息日期不能小于发行日期"},
                  {"d_dqr", "d_qxr", "到期日期不能小于起息日期"},
                  {"d_scfxr", "d_qxr", "首次付息日不能小于起息日期"}};
    // Row order decides which message wins when several pairs are wrong. Issue 2025-01-11 with
    // interest start 2025-01-10 fails on the first row.
    for (const auto &o : orders)
        if (!text(o.later).isEmpty() && !text(o.earlier).isEmpty() && text(o.later) < text(o.earlier)) {
            error = QString::fromUtf8(o.message);
            return false;
        }
    const QVariant frequency = record.value(QStringLiteral("l_fxpl"));
    // Without a frequency the calculation method below goes unchecked too.
    if (frequency.isNull())
        return true;
    bool found = false;
    QSqlRecord q;
    // A false return is a failed read; an unknown code reads successfully but leaves found false.
    if (!readOnce(ctx, QStringLiteral("SELECT vc_name FROM pay_frequencies WHERE l_code = ?"), {frequency},
                  {"pay_frequencies"}, found, q, error))
        return false;
    if (!found) {
        error = QStringLiteral("付息频率%1不存在").arg(frequency.toInt());
        return false;
    }
    const int method = record.value(QStringLiteral("l_lxjsff")).toInt();
    // Frequency 1 with method 10 is refused; frequency 3 with method 10 passes.
    if ((frequency.toInt() == 1 || frequency.toInt() == 2) && (method == 10 || method == 27)) {
        error = QStringLiteral("付息频率为%1时，利息计算方法不能是%2")
                    .arg(q.value(0).toString(), method == 10 ? QStringLiteral("按付息频率计息（2.29计息）")
                                                             : QStringLiteral("按付息频率计息（2.29不计息）"));
        return false;
    }
    return true;
}
