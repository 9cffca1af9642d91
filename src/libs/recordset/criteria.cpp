// The criteria of Filter and Find: the parser of their text into a tree of
// comparisons bound to a recordset's fields, and the test of a row against it.
#include "recordset_p.h"

namespace {

// The unit the parser looks at, one at a time. text carries the content of a name, number, quoted
// text or date without its brackets or quotes, and op counts only when kind is Op. Bad marks input
// that no rule accepts, so reaching it always ends the parse with an error.
struct Token
{
    enum Kind { End, Name, Op, Number, Text, Date, LParen, RParen, Bad } kind = End;
    QString text;
    Criterion::Op op = Criterion::Eq;
};

// A recursive descent parser with one token of lookahead: every parse function starts with m_tok
// on its first token and leaves it on the first token it did not use. A null result means failure
// and is passed straight up.
class Parser
{
public:
    // Reads the first token, so the parse functions can look at m_tok at once.
    Parser(const QString &text, const RsShared &sh) : m_s(text), m_sh(sh) { advance(); }

    std::unique_ptr<Criterion> parseAll()
    {
        auto c = parseOr();
        // A complete criterion must use up the text. In "a = 1 b = 2" the first comparison parses,
        // but the left over name b makes the whole text an error.
        if (c && m_tok.kind != Token::End)
            return fail(QStringLiteral("unexpected text after the criterion"));
        return c;
    }
    QString error;

private:
    std::unique_ptr<Criterion> fail(const QString &why)
    {
        // The first reason recorded is kept. The null result lets a caller report and give up in
        // one return statement.
        if (error.isEmpty())
            error = why;
        return nullptr;
    }

    // Keywords are ordinary Name tokens compared without regard to case, so the grammar decides by
    // position whether a word is a keyword or a field.
    bool keyword(const char *kw) const
    {
        return m_tok.kind == Token::Name && m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    std::unique_ptr<Criterion> parseOr()
    {
        auto left = parseAnd();
        // OR is handled outside AND and so binds more loosely: "a=1 OR b=2 AND c=3" becomes Or(a,
        // And(b, c)). Each further OR takes the tree built so far as its left side.
        while (left && keyword("OR")) {
            advance();
            auto right = parseAnd();
            if (!right)
                return nullptr;
            auto node = std::make_unique<Criterion>();
            node->kind = Criterion::Or;
            node->left = std::move(left);
            node->right = std::move(right);
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Criterion> parseAnd()
    {
        auto left = parsePrimary();
        while (left && keyword("AND")) {
            advance();
            auto right = parsePrimary();
            if (!right)
                return nullptr;
            auto node = std::make_unique<Criterion>();
            node->kind = Criterion::And;
            node->left = std::move(left);
            node->right = std::move(right);
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Criterion> parsePrimary()
    {
        // Parentheses restart at the loosest level, so a whole OR expression can stand as one
        // operand of AND.
        if (m_tok.kind == Token::LParen) {
            advance();
            auto inner = parseOr();
            if (!inner)
                return nullptr;
            if (m_tok.kind != Token::RParen)
                return fail(QStringLiteral("missing )"));
            advance();
            return inner;
        }
        if (m_tok.kind != Token::Name)
            return fail(QStringLiteral("a field name is expected"));
        auto c = std::make_unique<Criterion>();
        // The field is bound by index here, so testing a row needs no lookup by name. A negative
        // index means the recordset has no such field.
        c->field = m_sh.indexOf(m_tok.text);
        if (c->field < 0)
            return fail(QStringLiteral("unknown field %1").arg(m_tok.text));
        const FieldDef &f = m_sh.fields[c->field];
        advance();
        if (keyword("LIKE")) {
            advance();
            // The pattern must be quoted and is kept as text. It is not converted to the field's
            // type, because matches compares it with the text of the field's value.
            if (m_tok.kind != Token::Text)
                return fail(QStringLiteral("LIKE needs a quoted pattern"));
            c->op = Criterion::Like;
            c->pattern = m_tok.text;
            advance();
            return c;
        }
        if (keyword("IS")) {
            advance();
            // IS NULL and IS NOT NULL are stored as Eq and Ne with nullValue set, the same form
            // that "= NULL" and "<> NULL" produce below.
            c->op = Criterion::Eq;
            if (keyword("NOT")) {
                c->op = Criterion::Ne;
                advance();
            }
            if (!keyword("NULL"))
                return fail(QStringLiteral("IS needs NULL"));
            advance();
            c->nullValue = true;
            return c;
        }
        if (m_tok.kind != Token::Op)
            return fail(QStringLiteral("an operator is expected after %1").arg(f.name));
        c->op = m_tok.op;
        advance();
        // NULL has to be tested before readLiteral, which would refuse this name as a value.
        if (keyword("NULL")) {
            c->nullValue = true;
            advance();
            return c;
        }
        Variant literal;
        if (!readLiteral(f, literal))
            return nullptr;
        // readLiteral only looks at the token, so it is consumed here.
        advance();
        // The literal is converted once, at parse time, by the same rules that apply to stored
        // values. One that converts to null, such as ' ' for an integer field, is refused, since
        // the null test has its own syntax.
        if (!convertToField(f, literal, c->value) || c->value.isNull())
            return fail(QStringLiteral("value does not fit field %1").arg(f.name));
        return c;
    }

    // The value token after an operator, for field f: a date token is a
    // date unless the field holds text.
    bool readLiteral(const FieldDef &f, Variant &literal)
    {
        switch (m_tok.kind) {
        case Token::Number:
            // The digits stay text until the field's type is known, so 9007199254740993 reaches a
            // big integer field without passing through a double.
            literal = Variant(m_tok.text);
            return true;
        case Token::Text:
            literal = Variant(m_tok.text);
            return true;
        case Token::Date: {
            // A text field gets the characters between the # marks unchanged, with no check that
            // they form a date.
            if (isTextType(f.type)) {
                literal = Variant(m_tok.text);
                return true;
            }
            TDateTime t = 0;
            if (!parseDateText(m_tok.text, t)) {
                fail(QStringLiteral("not a date: %1").arg(m_tok.text));
                return false;
            }
            literal = Variant::fromDate(t);
            return true;
        }
        case Token::Name:
            if (keyword("TRUE") || keyword("FALSE")) {
                literal = Variant(keyword("TRUE"));
                return true;
            }
            [[fallthrough]];
        default:
            fail(QStringLiteral("a value is expected after the operator"));
            return false;
        }
    }

    void advance()
    {
        const qsizetype n = m_s.size();
        while (m_i < n && m_s[m_i].isSpace())
            ++m_i;
        // A fresh token has kind End, so running out of text needs no further step, and calling
        // advance again at the end is harmless.
        m_tok = Token();
        if (m_i >= n)
            return;
        const QChar c = m_s[m_i];
        if (c == QLatin1Char('(')) {
            m_tok.kind = Token::LParen;
            ++m_i;
        } else if (c == QLatin1Char(')')) {
            m_tok.kind = Token::RParen;
            ++m_i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
            readOperator(c);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('#')) {
            readQuoted(c);
        } else if (c == QLatin1Char('[')) {
            // Brackets allow names with spaces or punctuation. The name ends at the first ], so it
            // cannot contain one itself.
            const qsizetype close = m_s.indexOf(QLatin1Char(']'), m_i + 1);
            if (close < 0) {
                m_tok.kind = Token::Bad;
                m_i = n;
                return;
            }
            m_tok.kind = Token::Name;
            m_tok.text = m_s.mid(m_i + 1, close - m_i - 1);
            m_i = close + 1;
        } else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) {
            const qsizetype start = m_i++;
            // A sign continues the number only right after e or E: "1e-5" is one token, while
            // "5-3" stops after 5. The shape is not checked here, so "1.2.3" is a Number token too
            // and is left to the conversion.
            while (m_i < n && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.') || m_s[m_i] == QLatin1Char('e')
                               || m_s[m_i] == QLatin1Char('E')
                               || ((m_s[m_i] == QLatin1Char('-') || m_s[m_i] == QLatin1Char('+'))
                                   && (m_s[m_i - 1] == QLatin1Char('e') || m_s[m_i - 1] == QLatin1Char('E')))))
                ++m_i;
            m_tok.kind = Token::Number;
            m_tok.text = m_s.mid(start, m_i - start);
        } else if (c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80) {
            const qsizetype start = m_i++;
            // Characters from 0x80 up count as letters, so Chinese field names need no brackets.
            while (m_i < n && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_') || m_s[m_i].unicode() >= 0x80))
                ++m_i;
            m_tok.kind = Token::Name;
            m_tok.text = m_s.mid(start, m_i - start);
        } else {
            m_tok.kind = Token::Bad;
            // Moving to the end stops the scan: nothing after an unreadable character is looked
            // at.
            m_i = n;
        }
    }

    // An operator token from its first character c, at m_i.
    void readOperator(QChar c)
    {
        const qsizetype n = m_s.size();
        // At the end of the text next is a null character, which matches none of the second
        // characters tested below.
        const QChar next = m_i + 1 < n ? m_s[m_i + 1] : QChar();
        m_tok.kind = Token::Op;
        m_i += 1;
        if (c == QLatin1Char('=')) {
            m_tok.op = Criterion::Eq;
        } else if (c == QLatin1Char('!')) {
            if (next != QLatin1Char('=')) {
                m_tok.kind = Token::Bad;
                return;
            }
            m_tok.op = Criterion::Ne;
            ++m_i;
        } else if (c == QLatin1Char('<') && next == QLatin1Char('>')) {
            m_tok.op = Criterion::Ne;
            ++m_i;
        } else if (next == QLatin1Char('=')) {
            // Only < and > can get here, as = and ! were dealt with above, so testing for < is
            // enough to tell the two apart.
            m_tok.op = c == QLatin1Char('<') ? Criterion::Le : Criterion::Ge;
            ++m_i;
        } else {
            m_tok.op = c == QLatin1Char('<') ? Criterion::Lt : Criterion::Gt;
        }
    }

    // Quoted text (a doubled quote stands for itself) or #date#, its opening
    // quote q at m_i.
    void readQuoted(QChar q)
    {
        const qsizetype n = m_s.size();
        ++m_i;
        QString text;
        bool closed = false;
        while (m_i < n) {
            if (m_s[m_i] == q) {
                // 'O''Brien' yields O'Brien. The doubling does not apply to #, where the next #
                // always closes the date.
                if (q != QLatin1Char('#') && m_i + 1 < n && m_s[m_i + 1] == q) {
                    text += q;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                closed = true;
                break;
            }
            text += m_s[m_i++];
        }
        m_tok.kind = closed ? (q == QLatin1Char('#') ? Token::Date : Token::Text) : Token::Bad;
        m_tok.text = text;
    }

    // Both are references, so the text and the recordset's shared data must outlive the parser.
    const QString &m_s;
    const RsShared &m_sh;
    qsizetype m_i = 0;
    Token m_tok;
};

// '*' or '%' any run of characters, '_' or '?' one character.
bool likeMatch(QStringView text, QStringView pattern)
{
    // starP is the last wildcard seen and starT the text position where what follows it is
    // currently tried; starP is -1 until there is one.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('_') || pattern[p] == QLatin1Char('?') || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('*') || pattern[p] == QLatin1Char('%'))) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // On a mismatch the last wildcard takes one more character and the rest of the pattern
            // is tried again. For "abcb" and "*b" the first b matches too early, so the wildcard
            // grows to "abc" and the last b completes the match. Going back to the last wildcard
            // only keeps this free of recursion.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Wildcards left over after the text has ended match the empty run.
    while (p < pattern.size() && (pattern[p] == QLatin1Char('*') || pattern[p] == QLatin1Char('%')))
        ++p;
    return p == pattern.size();
}

} // namespace

// Returns null on failure and then fills error, if one was given. Empty text is a failure too, as
// a field name is expected.
std::shared_ptr<Criterion> Criterion::parse(const QString &text, const RsShared &sh, QString *error)
{
    Parser parser(text, sh);
    std::shared_ptr<Criterion> c = parser.parseAll();
    if (!c && error)
        *error = parser.error.isEmpty() ? QStringLiteral("cannot read the criterion") : parser.error;
    return c;
}

// Evaluates the tree for one row; AND and OR skip the right side when the left one settles the
// result.
bool Criterion::matches(const RowStore &rows, size_t row, const QCollator &collator) const
{
    switch (kind) {
    case And:
        return left->matches(rows, row, collator) && right->matches(rows, row, collator);
    case Or:
        return left->matches(rows, row, collator) || right->matches(rows, row, collator);
    case Compare:
        break;
    }
    const Variant v = rows.get(row, field);
    if (nullValue)
        return (op == Eq) == v.isNull();
    // A field without a value fails every comparison, <> included, so "a <> 1" does not select
    // rows where a is null. The null test above has to come first for that reason.
    if (v.isEmptyOrNull())
        return false;
    if (op == Like)
        return likeMatch(v.toString(), pattern);
    // Gives the answer compareFieldValues would give, as that returns 0 only for identical
    // strings, but spares the collation.
    if ((op == Eq || op == Ne) && v.type() == Variant::String && value.type() == Variant::String)
        return (v.toString() == value.toString()) == (op == Eq);
    const int c = compareFieldValues(v, value, collator);
    switch (op) {
    case Eq: return c == 0;
    case Ne: return c != 0;
    case Lt: return c < 0;
    case Gt: return c > 0;
    case Le: return c <= 0;
    case Ge: return c >= 0;
    case Like: break;
    }
    return false;
}
