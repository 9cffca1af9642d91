// Writes and reads a 100,000-row quote recordset in the XML rowset form and
// measures the read against a bare pugixml parse of the same text, and the
// sort and filter of the read rows.
#include <recordset/recordset.h>
#include <values/datetime.h>

#include <QElapsedTimer>
#include <QStringList>

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <functional>
#include <vector>

namespace {

RecordsetPtr makeQuotes(int rows)
{
    auto rs = Recordset::create({
        {QStringLiteral("L_ZTBH"), ftInteger},
        {QStringLiteral("VC_ZQDM"), ftVarChar, 20},
        {QStringLiteral("VC_ZQJC"), ftVarWChar, 50},
        {QStringLiteral("D_HQRQ"), ftDate},
        {QStringLiteral("EN_HQJG"), ftDecimal, 0, 18, 8},
        {QStringLiteral("L_XGBZ"), ftInteger},
        {QStringLiteral("VC_MAKER"), ftVarChar, 20},
        {QStringLiteral("VC_FHR"), ftVarChar, 20},
        {QStringLiteral("EN_SL"), ftDouble},
        {QStringLiteral("EN_JE"), ftCurrency},
    });
    const TDateTime start = EncodeDate(2019, 1, 1);
    for (int i = 0; i < rows; ++i) {
        rs->appendRow({1000 + i % 50, QStringLiteral("GQ%1").arg(i % 5000, 4, 10, QLatin1Char('0')),
                       QStringLiteral("未上市股权%1号").arg(i % 5000), Variant::fromDate(start + i % 1000),
                       Variant::fromDecimal(QStringLiteral("%1.%2").arg(i % 997).arg(i % 100000000, 8, 10, QLatin1Char('0'))),
                       i % 4, "admin", i % 3 ? Variant("checker") : Variant::null(), (i % 10007) * 1.25,
                       Variant::fromCurrencyScaled(qint64(i) * 12345)});
    }
    return rs;
}

double best(int runs, const std::function<void()> &f)
{
    double bestMs = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        bestMs = std::min(bestMs, t.nsecsElapsed() / 1e6);
    }
    return bestMs;
}

} // namespace

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // Freed memory stays with the process: otherwise each timed run pays page
    // faults for its buffers depending on what the run before it freed, and
    // the figures measure the allocator's trimming, not the reader or pugixml.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
    const bool profileRead = argc > 1 && QByteArray(argv[1]) == "--read-only"; // for a profiler
    const int rows = 100000;
    auto rs = makeQuotes(rows);

    QByteArray xml;
    const double writeMs = best(3, [&] { xml = recordsetToXmlUtf8(*rs); });

    RecordsetPtr back;
    if (profileRead) {
        for (int r = 0; r < 20; ++r)
            back = recordsetFromXml(xml);
        return 0;
    }
    // The read and its peer take turns, so that both see the same state of
    // the machine; five rounds, min and median of each.
    std::vector<double> reads, bares;
    for (int r = 0; r < 5; ++r) {
        back.reset(); // freeing the previous rows is not part of the read
        reads.push_back(best(1, [&] { back = recordsetFromXml(xml); }));
        bares.push_back(best(1, [&] {
            pugi::xml_document doc;
            doc.load_buffer(xml.constData(), size_t(xml.size()));
        }));
        if (!back || back->recordCount() != rows) {
            std::fprintf(stderr, "read back failed\n");
            return 1;
        }
    }
    const auto minOf = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    const auto medianOf = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double readMs = minOf(reads), bareMs = minOf(bares);

    const double sortMs = best(3, [&] { back->setSort(QStringLiteral("VC_ZQDM,D_HQRQ DESC")); });
    const double sortNumMs = best(3, [&] { back->setSort(QStringLiteral("EN_HQJG")); });
    back->setSort(QString());
    const double filterMs = best(3, [&] { back->setFilter(QStringLiteral("l_xgbz>0")); });

    std::printf("rows %d, fields 10, text %.1f MB\n", rows, xml.size() / 1048576.0);
    std::printf("write          %8.1f ms  %10.0f rows/s\n", writeMs, rows / (writeMs / 1000));
    std::printf("read           %8.1f ms  %10.0f rows/s  (median %.1f ms)\n", readMs, rows / (readMs / 1000), medianOf(reads));
    std::printf("bare pugixml   %8.1f ms  (load_buffer, parse_default; median %.1f ms)\n", bareMs, medianOf(bares));
    std::printf("read / bare    %8.2f  (medians %.2f; goal <= 2)\n", readMs / bareMs, medianOf(reads) / medianOf(bares));
    std::printf("sort text,date %8.1f ms\n", sortMs);
    std::printf("sort decimal   %8.1f ms\n", sortNumMs);
    std::printf("filter         %8.1f ms  (%d rows kept)\n", filterMs, back->recordCount());
    return 0;
}
