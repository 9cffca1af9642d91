// Reads a 1,000,000-row, 8-column workbook with our reader and, in the same
// run, with openpyxl (read-only mode), and with a bare inflate-and-tokenize
// of the sheet part; then opens hostile workbooks (bombs) and prints the
// peak memory each one costs. Every reader runs in a child process of its
// own, so that each peak is that reader's alone. Prints figures; asserts
// nothing.
//
//   bench_workbook_read [--rows N] [--office]
//
// --office adds the office suite converting the workbook to CSV (slow).
#include <workbook/sheetdump.h>
#include <workbook/workbook.h>
#include <workbook/xmlreader_p.h>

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
#include <string>

namespace {

// Shared by the writer, which fills titles[Columns] and cells 0 to 7 by hand, and by readAll,
// which prints this many cells of the last row. Changing it means changing the per-row writes too.
constexpr int Columns = 8;
// Only labels the printed line of a bomb that goes over it; the exit code does not depend on it.
constexpr long BombLimitMiB = 200;

bool writeWorkbook(const QString &path, int rows)
{
    // Texts go to the shared string table, as the office application writes them.
    lxw_workbook_options options{};
    // In constant-memory mode the library writes texts inline in the sheet, and main would then
    // have no shared-string part to tokenize on its own.
    options.constant_memory = LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(path.toUtf8().constData(), &options);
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
    // Row 0 holds the titles, so the file has rows + 1 rows: the default 1,000,000 gives
    // 1,000,001, still under the sheet limit of 1,048,576.
    for (int r = 1; r <= rows; ++r) {
        std::snprintf(code, sizeof code, "%06d", r);
        // Names repeat after 977 values while codes and notes differ in each row. A million rows
        // thus leave 1,000,000 + 1,000,000 + 977 names + 8 titles = 2,000,985 distinct shared
        // strings, so the table weighs heavily in the reader's time and memory.
        std::snprintf(name, sizeof name, "未上市股权投资%d号", r % 977);
        std::snprintf(note, sizeof note, "第%d行 备注", r);
        worksheet_write_string(ws, lxw_row_t(r), 0, code, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, name, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 2, r * 1000.25, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 3, r % 5000, nullptr);
        // A date is a plain day number made a date by its cell format alone: 43000 shows as
        // 2017-09-22.
        worksheet_write_number(ws, lxw_row_t(r), 4, 43000 + r % 3000, date);
        worksheet_write_string(ws, lxw_row_t(r), 5, note, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 6, 1.0 / (r % 97 + 1), nullptr);
        // The fraction is the time of day: 0.4375 * 24 = 10.5 hours, shown as 10:30:00.
        worksheet_write_number(ws, lxw_row_t(r), 7, 43000 + r % 3000 + 0.4375, dateTime);
    }
    // The file is written only here, and the call also frees wb, so neither wb nor its sheet and
    // formats may be used afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A minimal package around one sheet part and, when given, a shared-string part.
bool writePackage(const QString &path, const std::string &sheet, const std::string &shared = std::string())
{
    const std::string ns = "http://schemas.openxmlformats.org/";
    std::string rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"" + ns + "package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + ns + "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // Goes together with the skipped empty part below: without shared strings the package has
    // neither the part nor a relationship that points at it.
    if (!shared.empty())
        rels += "<Relationship Id=\"rId2\" Type=\"" + ns + "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    // The array holds copies of sheet and shared, so a large bomb is in memory at least twice
    // while it is written. That cost falls on the writing child, not on a measured reader.
    const std::string parts[][2] = {
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + ns + "package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + ns + "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns
                                + "officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", shared},
    };
    QFile::remove(path);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &part : parts) {
        if (part[1].empty())
            continue;
        // The last argument, 0, leaves the buffer with us: libzip neither copies nor frees it.
        zip_source_t *src = zip_source_buffer(zip, part[1].data(), part[1].size(), 0);
        const zip_int64_t index = zip_file_add(zip, part[0].c_str(), src, ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source belongs to the archive only once zip_file_add has succeeded; after a
            // failure it must be freed here, before the archive is dropped unwritten.
            zip_source_free(src);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    return zip_close(zip) == 0;   // reads the buffers, which live until here
}

// Puts no dimension element before the cells, so the extent of the sheet has to come from the
// cells themselves.
std::string sheetXml(const std::string &sheetData)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + sheetData + "</sheetData></worksheet>";
}

// The name does three jobs: writeBomb selects its branch by it, main names the file after it, and
// it is printed. The other text is for display only.
struct Bomb {
    const char *name;
    const char *what;
};

// Each name needs its branch in writeBomb; a name without one makes the writing child exit with 1,
// and main prints "cannot be written".
const Bomb bombs[] = {
    {"shared-strings", "100,000,000 empty shared strings, compressed below the ratio limit"},
    {"blank-ratio", "1 GiB of blanks inside the sheet part (ratio ~1000:1)"},
    {"cell-ratio", "a sheet of tiny cells without positions (ratio ~1000:1)"},
    {"cells", "40,000,000 cells below the ratio limit"},
    {"sparse", "cells at A1 and XFD1048576 only"},
};

// The bombs, each small on disk. A few states of a linear congruential
// generator keep the compression ratio below the limit where it should be.
bool writeBomb(const QString &path, const QByteArray &name)
{
    const std::string one = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    std::uint32_t state = 12345;
    // Callers take the top byte (>> 24) because the low bits of such a generator repeat after very
    // short periods. The fixed start gives the same file in each run.
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    if (name == "shared-strings") {
        std::string sst = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // One allocation is enough: "<si/>" has 5 bytes and about 1 entry in 32 has 9, on average
        // 5.125, so some 512.5 million bytes against 545 million reserved.
        sst.reserve(520u << 20);
        // Both spellings mean an empty string. Mixing in the long one (8 of 256 values) breaks the
        // repetition that deflate would otherwise shrink towards 1000:1.
        for (int i = 0; i < 100'000'000; ++i)
            sst += (next() >> 24) < 8 ? "<si></si>" : "<si/>";
        sst += "</sst>";
        return writePackage(path, sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"), sst);
    }
    if (name == "blank-ratio")
        return writePackage(path, sheetXml(one + std::string(1u << 30, ' ')));
    // 4000 identical rows of 16,384 cells make 65,536,000 cells and about 983 MB of XML. Without r
    // attributes the reader has to count positions itself; 16,384 is the full width of a sheet, so
    // no row runs past it.
    if (name == "cell-ratio") {
        std::string row = "<row>";
        for (int c = 0; c < 16384; ++c)
            row += "<c><v>1</v></c>";
        row += "</row>";
        std::string data;
        data.reserve(row.size() * 4000);
        for (int r = 0; r < 4000; ++r)
            data += row;
        return writePackage(path, sheetXml(data));
    }
    // One cell in 16 holds 2 instead of 1, which keeps the ratio down, so here the number of cells
    // is the load and not the ratio. The million rows stay within the sheet limit.
    if (name == "cells") {
        std::string data;
        data.reserve(460u << 20);
        for (int r = 0; r < 1'000'000; ++r) {
            data += "<row>";
            for (int c = 0; c < 40; ++c)
                data += (next() >> 24) < 16 ? "<c><v>2</v></c>" : "<c><v>1</v></c>";
            data += "</row>";
        }
        return writePackage(path, sheetXml(data));
    }
    // Two cells span 1,048,576 * 16,384, about 17 billion positions, so storage or output sized by
    // the used range instead of by the filled cells would explode.
    if (name == "sparse")
        return writePackage(path, sheetXml(one + "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>"));
    return false;
}

// Linux gives ru_maxrss in KiB. It is a high-water mark that never falls, so memory already
// released still counts, and two readers in one process could not be told apart.
long maxRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Child: opens the file and reads every cell of the used range.
int readAll(const QString &path)
{
    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    QString error;
    const auto book = Workbook::open(path, &error);
    if (!book) {
        out << "error " << error << '\n';
        return 1;
    }
    const double openSeconds = timer.nsecsElapsed() / 1e9;
    // Summing the lengths makes use of each cell that is read and gives a figure to compare
    // between runs.
    long long chars = 0;
    const int rows = book->usedRangeRowCount();
    const int columns = book->usedRangeColumnCount();
    // Starts at 1 and takes the counts as last indexes, which holds because writeWorkbook fills
    // the sheet from A1.
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c)
            chars += book->cells(r, c).size();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Time and peak are taken before the last row is fetched again for display.
    out << seconds << ' ' << openSeconds << ' ' << rows << ' ' << chars << ' ' << maxRssMiB() << '\n';
    for (int c = 1; c <= Columns; ++c)
        out << book->cells(rows, c) << (c < Columns ? " | " : "\n");
    return 0;
}

// Child: opens the file only (a bomb), or prints it as the sheet command does.
int openOnly(const QString &path, bool print)
{
    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    if (print) {
        // The rows are formatted in full but thrown away, so neither a terminal nor a pipe slows
        // the figure.
        QFile null(QStringLiteral("/dev/null"));
        null.open(QIODevice::WriteOnly);
        QTextStream sink(&null);
        QString err;
        QTextStream errStream(&err);
        outcome = printSheet(path, sink, errStream) == 0 ? QStringLiteral("printed") : err.trimmed();
    } else {
        QString error;
        const auto book = Workbook::open(path, &error);
        outcome = book ? QStringLiteral("read, %1 rows").arg(book->usedRangeRowCount()) : error;
    }
    // The book is already out of scope here, so the time includes releasing it, while the peak
    // still covers it. The outcome stands last because it contains spaces.
    out << timer.nsecsElapsed() / 1e9 << ' ' << maxRssMiB() << ' ' << outcome << '\n';
    return 0;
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
        // The text is fetched although nobody uses it, so that its cost is part of the bound.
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

// Runs a child to its end (at most timeoutSeconds); its output, trimmed.
double timeProcess(const QString &program, const QStringList &args, QString *output, int timeoutSeconds = 30 * 60)
{
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    // Brings error messages, such as a Python traceback, into the same output text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool finished = p.waitForStarted() && p.waitForFinished(timeoutSeconds * 1000);
    if (!finished) {
        p.kill();
        p.waitForFinished();
        if (output)
            *output = QStringLiteral("did not finish in %1 s").arg(timeoutSeconds);
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitCode() == 0 ? timer.nsecsElapsed() / 1e9 : -1;
}

// The children are this same program, started with one of the child modes of main.
QString self()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Child modes: the measuring run has children write and read, so that
    // each peak memory is one reader's.
    if (args.size() == 3 && args[0] == QLatin1String("--write"))
        return writeWorkbook(args[1], args[2].toInt()) ? 0 : 1;
    // Bombs are built in a child as well: their XML reaches 1 GiB, and on Linux a process started
    // by a parent that has grown large can inherit that peak in ru_maxrss.
    if (args.size() == 3 && args[0] == QLatin1String("--write-bomb"))
        return writeBomb(args[1], args[2].toLatin1()) ? 0 : 1;
    if (args.size() == 2 && args[0] == QLatin1String("--read"))
        return readAll(args[1]);
    if (args.size() == 2 && (args[0] == QLatin1String("--open") || args[0] == QLatin1String("--sheet")))
        return openOnly(args[1], args[0] == QLatin1String("--sheet"));

    int rows = 1'000'000;
    bool office = false;
    // Unknown arguments are ignored, as is a --rows without a value. A value that is not a number
    // becomes 0, which leaves the title row only.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rows = args[++i].toInt();
        else if (args[i] == QLatin1String("--office"))
            office = true;
    }

    QTextStream out(stdout);
    // Removed with its contents when main returns, on the early failures too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    out << "writing " << rows << " x " << Columns << " workbook... " << Qt::flush;
    if (QProcess::execute(self(), {QStringLiteral("--write"), path, QString::number(rows)}) != 0) {
        out << "failed\n";
        return 1;
    }
    out << QFileInfo(path).size() / 1024 << " KiB\n";

    QString oursOut;
    // The returned wall time serves only to detect failure; the figures used below come from the
    // child's own timer and leave out process start.
    if (timeProcess(self(), {QStringLiteral("--read"), path}, &oursOut) < 0) {
        out << "our reader failed: " << oursOut << '\n';
        return 1;
    }
    // Positions as readAll prints them: 0 total seconds, 1 open seconds, 2 rows, 3 characters, 4
    // peak MiB.
    const QStringList figures = oursOut.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
    const double ours = figures.value(0).toDouble();
    const long oursMiB = figures.value(4).toLong();
    out << QStringLiteral("ours:              %1 s (open %2 s), %3 rows/s, used range %4 rows, %5 chars; peak RSS %6 MiB (goal <= 150 MiB)\n")
               .arg(ours, 0, 'f', 3).arg(figures.value(1).toDouble(), 0, 'f', 3)
               .arg(qRound64(figures.value(2).toDouble() / ours)).arg(figures.value(2), figures.value(3)).arg(oursMiB);
    out << "last row: " << oursOut.section(QLatin1Char('\n'), 1) << '\n';

    long long tokens = 0, sharedTokens = 0;
    const double bare = inflateAndParse(path, "xl/worksheets/sheet1.xml", tokens);
    const double bareShared = inflateAndParse(path, "xl/sharedStrings.xml", sharedTokens);
    out << QStringLiteral("inflate+tokenize:  %1 s the sheet part (%2 tokens); %3 s the shared strings (%4 tokens)\n")
               .arg(bare, 0, 'f', 3).arg(tokens).arg(bareShared, 0, 'f', 3).arg(sharedTokens);

    const QString script = QStringLiteral(
        "import sys, time, resource, openpyxl\n"
        "t = time.time()\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "n = 0\n"
        "for row in wb.worksheets[0].iter_rows(values_only=True):\n"
        "    for v in row:\n"
        "        n += 1\n"
        "print('%d cells %.3f s peak %d MiB' % (n, time.time() - t, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024))\n");
    QString pyOut;
    const double openpyxl = timeProcess(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}, &pyOut);
    // Takes the last word but one: "8000008 cells 60.000 s peak 45 MiB" gives 45. Where that word
    // is no number the result is 0, and the memory comparison below is left out.
    const long pyMiB = pyOut.section(QLatin1Char(' '), -2, -2).toLong();
    out << QStringLiteral("openpyxl:          %1 s wall (%2)\n").arg(openpyxl, 0, 'f', 3).arg(pyOut);

    double officeSeconds = -1;
    if (office) {
        // With a profile of its own the suite starts afresh instead of handing the job to an
        // instance already running, and the user's settings stay untouched.
        const QString profile = QDir::temp().filePath(QStringLiteral("lo-profile-bench-%1").arg(QCoreApplication::applicationPid()));
        QString loOut;
        officeSeconds = timeProcess(QStringLiteral("soffice"),
                                    {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                                     QStringLiteral("--convert-to"), QStringLiteral("csv"), QStringLiteral("--outdir"),
                                     dir.path(), path},
                                    &loOut);
        QDir(profile).removeRecursively();
        out << QStringLiteral("office suite csv:  %1 s wall\n").arg(officeSeconds, 0, 'f', 3);
    }

    // A reader that failed has -1 here and gets no ratio.
    if (openpyxl > 0) {
        out << QStringLiteral("openpyxl / ours:          %1x the time\n").arg(openpyxl / ours, 0, 'f', 1);
        if (pyMiB > 0)
            out << QStringLiteral("ours / openpyxl:          %1x the peak memory (%2 / %3 MiB)\n")
                       .arg(double(oursMiB) / pyMiB, 0, 'f', 2).arg(oursMiB).arg(pyMiB);
    }
    if (officeSeconds > 0)
        out << QStringLiteral("office suite / ours:      %1x\n").arg(officeSeconds / ours, 0, 'f', 1);
    if (bare > 0)
        out << QStringLiteral("ours / inflate+tokenize:  %1x of the sheet part, %2x of sheet and shared strings\n")
                   .arg(ours / bare, 0, 'f', 2).arg(ours / (bare + bareShared), 0, 'f', 2);

    out << "\nhostile workbooks (peak memory limit " << BombLimitMiB << " MiB):\n" << Qt::flush;
    for (const Bomb &bomb : bombs) {
        const QString bombPath = dir.filePath(QStringLiteral("%1.xlsx").arg(QLatin1String(bomb.name)));
        if (QProcess::execute(self(), {QStringLiteral("--write-bomb"), bombPath, QLatin1String(bomb.name)}) != 0) {
            out << "  " << bomb.name << ": cannot be written\n";
            continue;
        }
        // Printing walks the used range, and this is the bomb whose range is huge while its cells
        // are few, so it runs a second time through the sheet command's code.
        const bool sparse = qstrcmp(bomb.name, "sparse") == 0;
        for (const QString &mode : sparse ? QStringList{QStringLiteral("--open"), QStringLiteral("--sheet")}
                                          : QStringList{QStringLiteral("--open")}) {
            QString result;
            // Two minutes per run instead of the default 30. After a failure the loop goes on with
            // the next mode, and the file is still removed below.
            if (timeProcess(self(), {mode, bombPath}, &result, 120) < 0) {
                out << "  " << bomb.name << ": " << result << '\n' << Qt::flush;
                continue;
            }
            const long peak = result.section(QLatin1Char(' '), 1, 1).toLong();
            // The outcome is substituted last, so a percent sign with a digit in an error text is
            // not taken for a placeholder.
            out << QStringLiteral("  %1 (%2, %3 KiB)%4: %5 s, peak %6 MiB%7 — %8\n")
                       .arg(QLatin1String(bomb.name), QLatin1String(bomb.what))
                       .arg(QFileInfo(bombPath).size() / 1024)
                       .arg(mode == QLatin1String("--sheet") ? QStringLiteral(" printed as the sheet command does") : QString())
                       .arg(result.section(QLatin1Char(' '), 0, 0), QString::number(peak))
                       .arg(peak > BombLimitMiB ? QStringLiteral(" OVER THE LIMIT") : QString())
                       .arg(result.section(QLatin1Char(' '), 2))
                << Qt::flush;
        }
        // Removed at once, so that only one bomb lies on disk at a time.
        QFile::remove(bombPath);
    }
    return 0;
}
