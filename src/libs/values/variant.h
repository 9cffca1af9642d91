#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <cstdint>
#include <initializer_list>

// A date-time is a count of days since 1899-12-30 (the zero date); the
// fraction is the time of day.
using TDateTime = double;

// The value type every layer exchanges: recordset fields, keys, request
// values and control values. Empty (never assigned) and Null (a known
// absence, as in a database) are distinct. A key of several fields is an
// Array of variants.
class Variant
{
public:
    enum Type : std::uint8_t {
        Empty,
        Null,
        Int,      // 64-bit signed integer
        Double,
        Currency, // fixed point, 4 decimals (value * 10000 kept as an integer)
        Decimal,  // exact decimal: up to 38 digits with its own scale (0..28)
        Date,     // TDateTime
        Bool,
        String,
        Bytes,
        Array
    };

    Variant() noexcept;                 // Empty
    Variant(int v) noexcept;
    Variant(qint64 v) noexcept;
    Variant(long v) noexcept;            // qsizetype and friends, else ambiguous
    Variant(double v) noexcept;
    Variant(bool v) noexcept;
    Variant(const QString &v);
    Variant(const char *utf8);           // text
    Variant(const QVector<Variant> &items); // Array
    Variant(std::initializer_list<Variant> items); // Array

    Variant(const Variant &other);
    Variant(Variant &&other) noexcept;
    Variant &operator=(const Variant &other);
    Variant &operator=(Variant &&other) noexcept;
    ~Variant();

    static Variant null();
    static Variant fromDate(TDateTime d);
    static Variant fromCurrency(double v);          // rounded to 4 decimals, halves away from zero
    static Variant fromCurrencyScaled(qint64 v10000);
    // Decimal from its text ("-12.3400"); the scale is the number of digits
    // after the point as written, unless scale >= 0 is given, in which case
    // the value is rounded (halves away from zero) or padded to it.
    // Text that is not a decimal number, or more than 38 digits, gives Null;
    // scales above 28 are rounded to 28.
    static Variant fromDecimal(const QString &text, int scale = -1);
    // The same from UTF-8 text of n bytes, without building a QString.
    static Variant fromDecimalUtf8(const char *text, qsizetype n, int scale = -1);
    // mantissa * 10^-scale; scale 0..28, others give Null.
    static Variant fromDecimalScaled(qint64 mantissa, int scale);
    // From the double's 15-digit decimal text; scale < 0 keeps that text's.
    static Variant fromDecimal(double v, int scale);
    static Variant fromBytes(const QByteArray &bytes);

    Type type() const noexcept;
    bool isEmpty() const noexcept;
    bool isNull() const noexcept;
    bool isEmptyOrNull() const noexcept;   // Delphi VarIsNull(v) or VarIsEmpty(v)
    bool isNumeric() const noexcept;       // Int, Double, Currency, Decimal, Date, Bool
    bool isArray() const noexcept;

    // Conversions. Empty and Null convert to 0, false and empty text.
    // A text converts to a number only when it is one in full (the C locale,
    // leading and trailing blanks allowed); *ok tells whether it did.
    // toInt64/toInt round fractions half away from zero (12.5 gives 13), not
    // the banker's rounding of Delphi; a text with a fraction ("12.7") is not
    // an integer. Bool True is 1.
    qint64 toInt64(bool *ok = nullptr) const;
    int toInt(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;
    bool toBool() const;
    TDateTime toDate(bool *ok = nullptr) const;   // a text is read with qvStrToDateTime
    QByteArray toBytes() const;
    // Text as the host interface and the grids use it:
    //   Int "123"; Double and Currency the plain decimal text (FloatToStr);
    //   Decimal its digits with its scale ("12.3400"); Bool "True"/"False";
    //   Date "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss" when it has a time;
    //   Bytes as Latin-1 text (one character a byte); Array its items joined by ",".
    QString toString() const;

    int decimalScale() const noexcept;    // Decimal: its scale; Currency: 4; others 0
    // Decimal: the value as mantissa * 10^-decimalScale(); 0 for others.
    __int128 decimalMantissa() const noexcept { return m_type == Decimal ? decMantissa() : 0; }
    qint64 currencyScaled() const noexcept; // Currency: value * 10000

    // Array access; a non-array has count() 0.
    int count() const noexcept;
    const Variant &at(int i) const;
    Variant &operator[](int i);
    const QVector<Variant> &items() const;

    // Same type and same value (Decimal compared by value, not by scale).
    bool operator==(const Variant &other) const;
    bool operator!=(const Variant &other) const { return !(*this == other); }

private:
    // The decimal mantissa is kept as two 64-bit halves so the union stays
    // 8-byte aligned: sizeof(Variant) is 32 bytes.
    struct Dec {
        quint64 lo;
        qint64 hi;
    };
    __int128 decMantissa() const noexcept;
    void setDecimal(__int128 mantissa, int scale) noexcept;
    void destroy() noexcept;
    void copyFrom(const Variant &other);
    void moveFrom(Variant &other) noexcept;

    union {
        qint64 i;
        double d;
        bool b;
        Dec dec;
        QString s;
        QByteArray bytes;
        QVector<Variant> arr;
    };
    Type m_type = Empty;
    std::uint8_t m_scale = 0;   // Decimal only

    friend int VarCompareValue(const Variant &a, const Variant &b);
};

// Order of two values: negative, 0 or positive. Empty and Null sort before
// every other value (Empty before Null); numbers compare numerically across
// the numeric kinds (exactly among Int, Bool, Currency and Decimal); two
// arrays compare item by item, a shorter one first when it is a prefix;
// other values compare by their text, case-sensitively.
int VarCompareValue(const Variant &a, const Variant &b);

Q_DECLARE_METATYPE(Variant)

class QDebug;
QDebug operator<<(QDebug debug, const Variant &v);

inline Variant IIF(bool condition, const Variant &ifTrue, const Variant &ifFalse)
{
    return condition ? ifTrue : ifFalse;
}
