// Times TGQLL_Update of a 100,000-row rate schedule on a fresh SQLite demo
// store: once accepted (check and write), once refused by a duplicate date
// in its last row (the check alone, nothing written).

#include "../benchfigures.h"

#include <recordset/recordset.h>
#include <store/businessstore.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kDebt = 5; // a demo debt with a floating rate, book 1000 of user 1

// The document as the debt dialog sends it; with duplicateLast the last row
// repeats the first row's date.
QString scheduleDocument(bool duplicateLast)
{
    const RecordsetPtr rs = Recordset::create({FieldDef{.name = "l_mainbh", .type = ftInteger},
                                               FieldDef{.name = "d_txrq", .type = ftDate},
                                               FieldDef{.name = "en_jxll", .type = ftDouble}});
    const int firstDay = int(QDate(1800, 1, 1).toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    for (int i = 0; i < kRows; ++i) {
        const int day = duplicateLast && i == kRows - 1 ? firstDay : firstDay + i;
        rs->appendRow({Variant(qint64(kDebt)), Variant::fromDate(day), Variant(3.5 + (i % 4) * 0.25)});
    }
    QString xml = recordsetToXml(*rs);
    xml.replace(QStringLiteral("<xml "), QStringLiteral("<xml mainbh=\"%1\" verify=\"1\" ").arg(kDebt));
    return xml;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString error;
    auto store = BusinessStore::open(dir.filePath(QStringLiteral("bench.db")), &error);
    if (!store || !store->migrate(&error) || !store->writeDemoData(&error, QDate(2019, 12, 27))) {
        std::fprintf(stderr, "store: %s\n", qPrintable(error));
        return 1;
    }
    const struct
    {
        const char *name;
        bool duplicateLast;
        int expectedRc;
    } runs[] = {{"accepted (check and write)", false, 0}, {"refused, duplicate in the last row (check only)", true, -1}};
    for (const auto &run : runs) {
        const QString doc = scheduleDocument(run.duplicateLast);
        QString result;
        int rc = 0;
        const double ms = milliseconds([&] { rc = store->call(1, QStringLiteral("TGQLL_Update"), doc, result, error); });
        if (rc != run.expectedRc) {
            std::fprintf(stderr, "%s: rc %d %s\n", run.name, rc, qPrintable(error));
            return 1;
        }
        std::printf("TGQLL_Update %s: %d rows checked, %.0f ms%s%s\n", run.name, kRows, ms,
                    rc < 0 ? ", answer: " : "", rc < 0 ? qPrintable(error) : "");
    }
    return 0;
}
