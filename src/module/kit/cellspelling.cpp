// The figure and choice spellings of the kit's row reader.
#include "cellspelling.h"

#include <QRegularExpression>

QString FigureWithoutSeparators(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (!text.contains(QLatin1Char(',')) || !grouped.match(text).hasMatch())
        return text;
    QString plain = text;
    return plain.remove(QLatin1Char(','));
}

namespace {

// Full-width punctuation (U+FF01 to U+FF5E less the letters and digits) and
// the ideographic space as their ASCII forms.
QString asciiPunctuation(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u == 0x3000) {
            c = QLatin1Char(' ');
        } else if (u >= 0xFF01 && u <= 0xFF5E) {
            const QChar ascii(char16_t(u - 0xFEE0));
            if (!ascii.isLetterOrNumber())
                c = ascii;
        }
    }
    return out;
}

} // namespace

int ChoiceIndex(const QStringList &captions, const QString &cell)
{
    if (cell.isEmpty())
        return -1;
    const int exact = int(captions.indexOf(cell));
    if (exact >= 0)
        return exact;
    const QString folded = asciiPunctuation(cell);
    int found = -1;
    for (int i = 0; i < captions.size(); ++i) {
        if (asciiPunctuation(captions.at(i)) != folded)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}
