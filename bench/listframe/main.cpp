// Loads 100,000 quote rows into a list frame (recordset to painted grid, the
// user's sort restored and the current key located again), sorts by another
// column and runs finds over every column (one that matches nothing, one of
// digits only). Peers measured in the same run: the parse of the same rows
// from their XML text alone, which every real load pays before the frame sees
// the rows; std::sort of the sort's keys; a plain loop over the texts the
// find tests. Goals: load <= 0.5 s, sort <= 100 ms, find <= 50 ms (no match)
// and <= 150 ms (digits), <= 100 MB for the rows.
#include "../benchfigures.h"
#include <framework/Base_ListFrame.h>
#include <framework/dbgrid.h>
#include <framework/qvFindDialog.h>
#include <recordset/recordset.h>
#include <values/datetime.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>

#include <sys/resource.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 100000;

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
    });
    const TDateTime start = EncodeDate(2019, 1, 1);
    for (int i = 0; i < rows; ++i) {
        rs->appendRow({1000 + i % 50, QStringLiteral("GQ%1").arg(i, 6, 10, QLatin1Char('0')),
                       QStringLiteral("未上市股权%1号").arg(i % 5000), Variant::fromDate(start + i % 1000),
                       Variant::fromDecimal(QStringLiteral("%1.%2").arg(i % 997).arg(i % 100000000, 8, 10, QLatin1Char('0'))),
                       i % 4, "7", i % 3 ? Variant("8") : Variant::null()});
    }
    return rs;
}

long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Resident set now, from /proc/self/statm (0 when unreadable).
long currentRssKb()
{
    malloc_trim(0);   // freed transients back to the system first
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TBaseListFrame frame;
    TADODataSet dataSet;
    dataSet.SetEnableBCD(false);
    frame.dsData->SetDataSet(&dataSet);
    struct Col { const char *field; const char *title; int width; };
    for (const Col &c : {Col{"L_ZTBH", "账套", 146}, Col{"VC_ZQDM", "股权市场代码", 101}, Col{"VC_ZQJC", "股权市场名称", 137},
                         Col{"D_HQRQ", "行情日期", 144}, Col{"EN_HQJG", "行情价格", 98}}) {
        TColumnEh *column = frame.FindColumn(QString::fromUtf8(c.field), true);
        column->SetTitle(QString::fromUtf8(c.title));
        column->SetWidth(c.width);
    }
    frame.FindColumn("EN_HQJG", false)->SetDisplayFormat("#,##0.########");
    frame.SetLookField(QStringLiteral("L_ZTBH;D_HQRQ;VC_ZQDM"));
    frame.SetSortEnabled(true);
    frame.resize(1000, 600);
    frame.show();
    QCoreApplication::processEvents();

    // Rows for the loads: parsed from XML beforehand, the parse timed alone.
    const QString xml = recordsetToXml(*makeQuotes(kRows));
    const long rssBefore = maxRssKb();
    const long currentBefore = currentRssKb();
    RecordsetPtr next;
    double parseMs = 1e300;
    for (int r = 0; r < 3; ++r) {
        RecordsetPtr parsed;
        parseMs = std::min(parseMs, milliseconds([&] { parsed = recordsetFromXml(xml); }));
        next = parsed;
    }
    frame.OnRefresh = [&](TADODataSet *&ds) { ds->SetRecordset(next); };

    // First load, the user's sort (name, descending) and a current row in the middle.
    frame.RefreshList();
    const int nameColumn = frame.FindColumn("VC_ZQJC", false)->Index();
    frame.SortByColumn(nameColumn);
    frame.SortByColumn(nameColumn);
    dataSet.SetRecNo(kRows / 2);
    const Variant key = frame.GetCurrentKey();

    double loadMs = 1e300;
    for (int r = 0; r < 3; ++r) {
        next = recordsetFromXml(xml);
        loadMs = std::min(loadMs, milliseconds([&] {
            frame.RefreshList();
            frame.DBGridEh1->viewport()->repaint();
        }));
    }
    next.reset();
    const long currentLoaded = currentRssKb();   // one recordset, held by the dataset and shown
    const bool located = frame.GetCurrentKey() == key;
    const QString sortAfterLoad = dataSet.Sort();
    const long rssAfter = maxRssKb();

    // Sort and find, RUNS times each on a fresh load: the first after the
    // load (its keys or texts made then) and once more; the peers measured
    // here too: std::sort of the same keys, a plain loop over the same texts.
    constexpr int kRuns = 5;
    const int priceColumn = frame.FindColumn("EN_HQJG", false)->Index();
    TqvFindDialog dialog;
    dialog.AddRange(QStringLiteral("All"), QStringLiteral("<全部>"));
    dialog.SetRange(QStringLiteral("All"));
    Figures sortFirst, sortAgain, sortPeer, findFirst, findAgain, findPeer, digitsFirst, digitsAgain, digitsPeer;
    bool returned = true;
    const DataSetModel *model = frame.DBGridEh1->dataModel();
    std::vector<int> searched;
    for (int c = 0; c < frame.DBGridEh1->Columns()->Count(); ++c)
        searched.push_back(c);
    // A plain loop: does text occur in any of the rows' texts (every row, every column)?
    const auto plainLoop = [&](const std::vector<std::vector<QString>> &texts, const QString &text) {
        int found = 0;
        for (size_t r = 0; r < texts.front().size(); ++r)
            for (const auto &column : texts)
                found += column[r].contains(text, Qt::CaseSensitive) ? 1 : 0;
        return found;
    };
    for (int r = 0; r < kRuns; ++r) {
        next = recordsetFromXml(xml);
        frame.RefreshList();
        sortFirst.add(milliseconds([&] { frame.SortByColumn(priceColumn); }));
        sortAgain.add(milliseconds([&] { frame.SortByColumn(priceColumn); }));
        // The peer: the same keys, the prices as numbers, sorted.
        std::vector<long double> keys;
        keys.reserve(size_t(model->rowCount()));
        for (int row = 0; row < model->rowCount(); ++row)
            keys.push_back(model->cellValue(row, priceColumn).toDouble());
        sortPeer.add(milliseconds([&] { std::sort(keys.begin(), keys.end()); }));

        dataSet.SetRecNo(kRows / 2);
        const int start = dataSet.RecNo();
        dialog.SetFindText(QStringLiteral("不存在的内容"));
        findFirst.add(milliseconds([&] { frame.FindNext(&dialog); }));
        findAgain.add(milliseconds([&] { frame.FindNext(&dialog); }));
        returned = returned && dataSet.RecNo() == start;
        dialog.SetFindText(QStringLiteral("123456789"));
        digitsFirst.add(milliseconds([&] { frame.FindNext(&dialog); }));
        dataSet.SetRecNo(start);
        digitsAgain.add(milliseconds([&] { frame.FindNext(&dialog); }));
        dataSet.SetRecNo(start);
        // The peer: the texts the grid shows (and the plain numbers), every row and column.
        std::vector<std::vector<QString>> shown, withPlain;
        for (int c : searched) {
            std::vector<QString> texts, plain;
            const DataSetModel::CellTexts &cells = model->findTexts(c);
            for (int row = 0; row < model->rowCount(); ++row) {
                texts.push_back(cells.shown[size_t(model->rowBookmark(row))]);
                plain.push_back(cells.plain[size_t(model->rowBookmark(row))]);
            }
            shown.push_back(texts);
            withPlain.push_back(texts);
            withPlain.push_back(plain);
        }
        findPeer.add(milliseconds([&] { plainLoop(shown, QStringLiteral("不存在的内容")); }));
        digitsPeer.add(milliseconds([&] { plainLoop(withPlain, QStringLiteral("123456789")); }));
    }

    std::printf("rows                          %d\n", kRows);
    std::printf("parse from XML alone (peer)   %8.1f ms\n", parseMs);
    std::printf("load to painted grid          %8.1f ms   goal <= 500 ms  (sort \"%s\" kept, key %s)\n", loadMs,
                qPrintable(sortAfterLoad), located ? "located" : "NOT located");
    const auto line = [](const char *what, const Figures &f, const Figures *peer, const char *goal) {
        std::printf("%-30s min %7.1f ms  median %7.1f ms", what, f.min(), f.median());
        if (peer)
            std::printf("   /peer %5.2f (median %5.2f)", f.min() / peer->min(), f.median() / peer->median());
        std::printf("  %s\n", goal);
    };
    std::printf("sort by another column, %d runs on fresh loads\n", kRuns);
    line("  first after the load", sortFirst, &sortPeer, "goal <= 100 ms");
    line("  again", sortAgain, &sortPeer, "");
    line("  std::sort of the keys (peer)", sortPeer, nullptr, "");
    std::printf("find, all columns, %d runs on fresh loads (%s)\n", kRuns, returned ? "no match: back at the start row" : "MOVED");
    line("  no match, first after load", findFirst, &findPeer, "");
    line("  no match, again", findAgain, &findPeer, "goal <= 50 ms");
    line("  plain loop, same texts (peer)", findPeer, nullptr, "");
    line("  digits, first after load", digitsFirst, &digitsPeer, "");
    line("  digits, again", digitsAgain, &digitsPeer, "goal <= 150 ms");
    line("  plain loop, same texts (peer)", digitsPeer, nullptr, "");
    std::printf("peak RSS before rows          %8.1f MB\n", rssBefore / 1024.0);
    std::printf("peak RSS after loads          %8.1f MB   (+%.1f MB: parser transients and two recordsets alive during a reload)\n",
                rssAfter / 1024.0, (rssAfter - rssBefore) / 1024.0);
    std::printf("resident, rows loaded         %8.1f MB   (+%.1f MB for the shown rows, goal <= 100 MB)\n",
                currentLoaded / 1024.0, (currentLoaded - currentBefore) / 1024.0);
    return 0;
}
