// Reads a 100,000-row, 8-column workbook with our reader and, in the same
// run, with openpyxl, with the office suite converting to CSV, and with a
// bare inflate-and-tokenize of the sheet part. Prints figures; asserts
// nothing.
#include "workbook.h"
#include "xmlreader_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>

namespace {

constexpr int Rows = 100000;
constexpr int Columns = 8;

bool writeWorkbook(const QString &path)
{
    // Texts go to the shared string table, as the office application writes them.
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "数据");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    const char *titles[Columns] = {"代码", "名称", "金额", "数量", "日期", "备注", "价格", "时间"};
    for (int c = 0; c < Columns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    char code[32], name[64], note[64];
    for (int r = 1; r <= Rows; ++r) {
        std::snprintf(code, sizeof code, "%06d", r);
        std::snprintf(name, sizeof name, "未上市股权投资%d号", r % 977);
        std::snprintf(note, sizeof note, "第%d行 备注", r);
        worksheet_write_string(ws, lxw_row_t(r), 0, code, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, name, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 2, r * 1000.25, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 3, r % 5000, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 4, 43000 + r % 3000, date);
        worksheet_write_string(ws, lxw_row_t(r), 5, note, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 6, 1.0 / (r % 97 + 1), nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 7, 43000 + r % 3000 + 0.4375, dateTime);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

long maxRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Inflates the sheet part through the same tokenizer and does nothing else.
double inflateAndParse(const QString &path, const char *part, long long &tokens)
{
    QElapsedTimer timer;
    timer.start();
    int err = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!zip)
        return -1;
    zip_file_t *file = zip_fopen(zip, part, 0);
    if (!file) {
        zip_discard(zip);
        return -1;
    }
    wssgq::workbook::XmlReader xml([file](char *buf, std::size_t size) {
        return std::ptrdiff_t(zip_fread(file, buf, size));
    });
    tokens = 0;
    for (;;) {
        const auto t = xml.next();
        if (t == wssgq::workbook::XmlReader::EndDocument || t == wssgq::workbook::XmlReader::Error)
            break;
        if (t == wssgq::workbook::XmlReader::Text) {
            std::string_view s;
            xml.text(s);
        }
        ++tokens;
    }
    zip_fclose(file);
    zip_discard(zip);
    return timer.nsecsElapsed() / 1e9;
}

double timeProcess(const QString &program, const QStringList &args, QString *output)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(30 * 60 * 1000) || p.exitCode() != 0) {
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // "--write PATH": only write the workbook. The measuring run has a child
    // write it, so that its own peak memory is the reader's.
    if (argc == 3 && qstrcmp(argv[1], "--write") == 0)
        return writeWorkbook(QString::fromLocal8Bit(argv[2])) ? 0 : 1;

    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    out << "writing " << Rows << " x " << Columns << " workbook... " << Qt::flush;
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--write"), path}) != 0) {
        out << "failed\n";
        return 1;
    }
    out << QFileInfo(path).size() / 1024 << " KiB\n";

    const long rssBefore = maxRssMiB();
    QElapsedTimer timer;
    timer.start();
    QString error;
    const auto book = Workbook::open(path, &error);
    if (!book) {
        out << error << '\n';
        return 1;
    }
    const double openSeconds = timer.nsecsElapsed() / 1e9;
    long long chars = 0;
    const int rows = book->usedRangeRowCount();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= book->usedRangeColumnCount(); ++c)
            chars += book->cells(r, c).size();
    }
    const double ours = timer.nsecsElapsed() / 1e9;
    out << QStringLiteral("ours:              %1 s (open %2 s), %3 rows/s, used range %4 rows, %5 chars; peak RSS %6 MiB (before %7 MiB)\n")
               .arg(ours, 0, 'f', 3).arg(openSeconds, 0, 'f', 3).arg(qRound64(rows / ours)).arg(rows).arg(chars)
               .arg(maxRssMiB()).arg(rssBefore);
    out << "last row: ";
    for (int c = 1; c <= Columns; ++c)
        out << book->cells(rows, c) << (c < Columns ? " | " : "\n");

    long long tokens = 0, sharedTokens = 0;
    const double bare = inflateAndParse(path, "xl/worksheets/sheet1.xml", tokens);
    const double bareShared = inflateAndParse(path, "xl/sharedStrings.xml", sharedTokens);
    out << QStringLiteral("inflate+tokenize:  %1 s the sheet part (%2 tokens); %3 s the shared strings (%4 tokens)\n")
               .arg(bare, 0, 'f', 3).arg(tokens).arg(bareShared, 0, 'f', 3).arg(sharedTokens);

    const QString script = QStringLiteral(
        "import sys, time, openpyxl\n"
        "t = time.time()\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "n = 0\n"
        "for row in wb.worksheets[0].iter_rows(values_only=True):\n"
        "    for v in row:\n"
        "        n += 1\n"
        "print('%d cells %.3f' % (n, time.time() - t))\n");
    QString pyOut;
    const double openpyxl = timeProcess(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}, &pyOut);
    out << QStringLiteral("openpyxl:          %1 s wall (%2)\n").arg(openpyxl, 0, 'f', 3).arg(pyOut);

    const QString profile = QDir::temp().filePath(QStringLiteral("lo-profile-bench-%1").arg(QCoreApplication::applicationPid()));
    QString loOut;
    const double office = timeProcess(QStringLiteral("soffice"),
                                      {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                                       QStringLiteral("--convert-to"), QStringLiteral("csv"), QStringLiteral("--outdir"),
                                       dir.path(), path},
                                      &loOut);
    QDir(profile).removeRecursively();
    out << QStringLiteral("office suite csv:  %1 s wall\n").arg(office, 0, 'f', 3);

    if (openpyxl > 0)
        out << QStringLiteral("openpyxl / ours:          %1x (goal >= 30x)\n").arg(openpyxl / ours, 0, 'f', 1);
    if (office > 0)
        out << QStringLiteral("office suite / ours:      %1x\n").arg(office / ours, 0, 'f', 1);
    if (bare > 0)
        out << QStringLiteral("ours / inflate+tokenize:  %1x of the sheet part (goal <= 2x), %2x of sheet and shared strings\n")
                   .arg(ours / bare, 0, 'f', 2).arg(ours / (bare + bareShared), 0, 'f', 2);
    return 0;
}
