#pragma once

// Request values as the store reads and compares them. Every error text
// quotes an offending value by a short prefix only (shortValue).

#include <QString>
#include <QVariant>

class ParamDoc;
struct CategoryColumn;

// At most a few dozen characters of text, with "…" when cut.
QString shortValue(const QString &text);

// 'yyyy-MM-dd' from an eight-digit or a dashed date; false when neither.
bool parseDate(const QString &text, QString &iso);

// The exact decimal text with scale digits, rounded never: more digits than
// the column keeps is an error, not a silent change of the value.
bool parseDecimal(const QString &text, int precision, int scale, QString &canonical);

// Compares two decimal texts exactly: < 0, 0, > 0.
int compareDecimal(const QString &a, const QString &b);

// A required whole-number attribute in int range, with the store's texts
// ("缺少参数%1", "参数%1不是有效的整数：%2").
bool requestInt(const ParamDoc &p, const QString &name, int &value, QString &error);

// One value of a column, from the text of attribute (named in messages):
// checked against the column's type, size, emptiness and rules. An empty
// optional value gives NULL ('' for a key column).
bool parseColumnValue(const CategoryColumn &c, const QString &attribute, const QString &text, QVariant &out,
                      QString &error);

// A date a change stores must be one the dialogs' pickers show: before the
// first of them it is refused as "<caption>格式不正确" (a declared rule of
// the column, with its own words, comes first).
bool checkShownDate(const CategoryColumn &c, const QVariant &value, QString &error);

// What a code is compared by for uniqueness: its compatibility
// normalisation (NFKC), case folded, so look-alikes are one code.
QString codeKey(const QString &code);

// Whether two values of a column are the same (decimals by value, NULL only
// equal to NULL).
bool sameColumnValue(const CategoryColumn &c, const QVariant &a, const QVariant &b);

// A typed NULL for binding.
QVariant nullValue(const CategoryColumn &c);
