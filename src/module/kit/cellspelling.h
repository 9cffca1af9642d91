#pragma once

// The spellings an import cell may use that the kit's row reader takes as
// the value they stand for: thousands separators in a figure, full-width
// punctuation in a choice's caption.

#include <QString>
#include <QStringList>

// "2,000" and "-1,234,567.5" without their separators; a text whose commas
// are not every three digits left of the point ("2,00", "1,2345") is given
// back as it is, so that it stays no number.
QString FigureWithoutSeparators(const QString &text);

// The caption a cell names: the one it spells exactly, else the only one it
// spells but for full-width against ASCII punctuation ("（" for "(");
// -1 when it names none, or more than one that way.
int ChoiceIndex(const QStringList &captions, const QString &cell);
