// Recordset: its fields, view, cursor, bookmarks, clones, filter, sort and
// find over the rows it shares with its clones.
#include "recordset_p.h"

#include <QCollatorSortKey>
#include <QtDebug>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>

// ---------------------------------------------------------------- Field

const QString &Recordset::Field::name() const { return m_rs->d->sh->fields[m_index].name; }
int Recordset::Field::type() const { return m_rs->d->sh->fields[m_index].type; }
int Recordset::Field::index() const { return m_index; }
int Recordset::Field::precision() const { return m_rs->d->sh->fields[m_index].precision; }
int Recordset::Field::numericScale() const { return m_rs->d->sh->fields[m_index].numericScale; }
int Recordset::Field::maxLength() const { return m_rs->d->sh->fields[m_index].maxLength; }
bool Recordset::Field::mayBeNull() const { return m_rs->d->sh->fields[m_index].mayBeNull; }
// A handle is not tied to a row: it reads whichever row its recordset's cursor is on at the time
// of the call.
Variant Recordset::Field::value() const { return m_rs->value(m_index); }
void Recordset::Field::setValue(const Variant &v) { m_rs->setValue(m_index, v); }
bool Recordset::Field::trySetValue(const Variant &v) { return m_rs->trySetValue(m_index, v); }

// Names are matched without regard to case. "Optimize" reads as false until it is set; other unset
// names give an empty Variant. The values live with the shared fields, so clones see them too.
Variant Recordset::Field::property(const QString &name) const
{
    const QString key = name.toLower();
    const auto &props = m_rs->d->sh->props[size_t(m_index)];
    const auto it = props.constFind(key);
    if (it != props.constEnd())
        return *it;
    if (key == QLatin1String("optimize"))
        return Variant(false);
    return Variant();
}

void Recordset::Field::setProperty(const QString &name, const Variant &value)
{
    m_rs->d->sh->props[size_t(m_index)].insert(name.toLower(), value);
}

// ---------------------------------------------------------------- view

namespace {

constexpr long double kPowersOf10[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L,
                                       1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L};

// The keys of every row of a field, text through collation keys; made
// again when rows came or went since.
const RsShared::SortKeys &sortKeysOf(RsShared &sh, int field)
{
    // Keys are indexed by row number, deleted rows included, and kept until the version changes or
    // trySetValue drops the field's slot. The returned reference lasts as long as that slot's
    // content; growing the vector moves only the pointers.
    if (sh.sortKeys.size() < size_t(sh.fields.size()))
        sh.sortKeys.resize(size_t(sh.fields.size()));
    std::unique_ptr<RsShared::SortKeys> &slot = sh.sortKeys[size_t(field)];
    if (slot && slot->version == sh.version)
        return *slot;
    auto c = std::make_unique<RsShared::SortKeys>();
    c->version = sh.version;
    const size_t n = sh.rows.size();
    const int t = sh.fields[field].type;
    c->text = isTextType(t);
    c->bytes = t == ftLongVarBinary;
    c->null.resize(n);
    if (!c->text && !c->bytes)
        c->num.resize(n);
    else if (c->text)
        c->coll.reserve(n);
    else
        c->raw.resize(n);
    QCollator collator;
    for (size_t i = 0; i < n; ++i) {
        const Variant v = sh.rows.get(i, field);
        c->null[i] = v.isEmptyOrNull();
        if (c->text) {
            // A Null row still takes an entry, so that coll[i] stays the key of row i.
            c->coll.push_back(collator.sortKey(c->null[i] ? QString() : v.toString()));
        } else if (c->bytes) {
            c->raw[i] = v.toBytes();
        } else if (!c->null[i]) {
            switch (v.type()) {
            case Variant::Int: c->num[i] = (long double)v.toInt64(); break;
            // Currency is held as a whole number of ten-thousandths: 125000 becomes 12.5.
            case Variant::Currency: c->num[i] = (long double)v.currencyScaled() / 10000.0L; break;
            case Variant::Decimal: {
                // From the exact digits, rounded once (no text between).
                const __int128 m = v.decimalMantissa();
                // Negating as unsigned keeps the lowest __int128 value from overflowing. The two
                // 64-bit halves are then joined by way of 2^64.
                const unsigned __int128 a = m < 0 ? (unsigned __int128)0 - (unsigned __int128)m : (unsigned __int128)m;
                long double x = (long double)(quint64)(a >> 64) * 18446744073709551616.0L + (long double)(quint64)a;
                // Divides by at most 10^18 a step: 12345 with scale 2 gives 123.45, and scale 20
                // divides by 10^18, then by 10^2.
                for (int s = v.decimalScale(); s > 0; s -= std::min(s, 18))
                    x /= kPowersOf10[std::min(s, 18)];
                c->num[i] = m < 0 ? -x : x;
                break;
            }
            default: c->num[i] = v.toDouble(); break;
            }
        }
    }
    slot = std::move(c);
    return *slot;
}

// Keeps the cursor's row when the view is rebuilt.
void rebuildView(RsPrivate &d, bool keepCursor)
{
    // The view lists row numbers in display order, and pos indexes it: -1 is before the first row,
    // the view's size is past the last. It is made from the living rows that pass the filter,
    // sorted if a sort is set, and stays empty for a closed recordset. Each recordset has its own
    // view over the shared rows.
    const RsShared &sh = *d.sh;
    const int oldSize = int(d.view.size());
    const int oldPos = d.pos;
    const Bookmark oldRow = (oldPos >= 0 && oldPos < oldSize) ? d.view[size_t(oldPos)] : -1;

    d.view.clear();
    d.view.reserve(sh.rows.size());
    if (d.open) {
        QCollator collator;
        for (size_t r = 0; r < sh.rows.size(); ++r) {
            if (!sh.alive[r])
                continue;
            if (d.filter && !d.filter->matches(sh.rows, r, collator))
                continue;
            d.view.push_back(int(r));
        }
    }

    if (!d.sort.empty() && d.view.size() > 1) {
        std::vector<std::pair<SortKey, const RsShared::SortKeys *>> cols;
        for (const SortKey &k : d.sort)
            cols.emplace_back(k, &sortKeysOf(const_cast<RsShared &>(sh), k.field));
        const auto compare = [&cols](int a, int b) {
            for (const auto &[key, c] : cols) {
                int r;
                // Null sorts first in ascending order and, as the sign is turned below, last in
                // descending order.
                if (c->null[size_t(a)] || c->null[size_t(b)]) {
                    r = c->null[size_t(a)] == c->null[size_t(b)] ? 0 : (c->null[size_t(a)] ? -1 : 1);
                } else if (c->text) {
                    r = c->coll[size_t(a)].compare(c->coll[size_t(b)]);
                } else if (c->bytes) {
                    r = c->raw[size_t(a)] < c->raw[size_t(b)] ? -1 : (c->raw[size_t(b)] < c->raw[size_t(a)] ? 1 : 0);
                } else {
                    r = c->num[size_t(a)] < c->num[size_t(b)] ? -1 : (c->num[size_t(b)] < c->num[size_t(a)] ? 1 : 0);
                }
                if (r != 0)
                    return key.descending ? r > 0 : r < 0;
            }
            return false;
        };
        // The sort is stable over rows pushed in storage order, so rows with equal keys keep that
        // order.
        std::stable_sort(d.view.begin(), d.view.end(), compare);
    }

    d.viewVersion = sh.version;
    d.posValid = false;
    const int size = int(d.view.size());
    if (!keepCursor) {
        d.pos = size > 0 ? 0 : -1;
        return;
    }
    if (oldRow >= 0) {
        const auto it = std::find(d.view.begin(), d.view.end(), int(oldRow));
        if (it != d.view.end()) {
            d.pos = int(it - d.view.begin());
            return;
        }
    }
    // The old row is gone, or there was none. A cursor past the end stays past the end; otherwise
    // the same index is kept, capped at the size: position 5 in a view now 4 rows long becomes 4,
    // which is eof.
    if (oldSize > 0 && oldPos >= oldSize)
        d.pos = size;
    else if (oldPos < 0)
        d.pos = -1;
    else
        d.pos = std::min(oldPos, size);
    if (size == 0)
        d.pos = -1;
}

// Called before the cursor or view is used, since a clone may have added or deleted rows. A
// changed version rebuilds the view; an unchanged one costs a comparison.
void sync(RsPrivate &d)
{
    if (d.viewVersion != d.sh->version)
        rebuildView(d, true);
}

// Needs a synced view. The row-to-position table is built on the first lookup after the view
// changes, so later lookups need no search. Deleted and filtered-out rows give -1.
int positionOf(RsPrivate &d, Bookmark b)
{
    const auto &sh = *d.sh;
    if (b < 0 || b >= qint64(sh.rows.size()) || !sh.alive[size_t(b)])
        return -1;
    if (!d.posValid) {
        d.posOfRow.assign(sh.rows.size(), -1);
        for (size_t i = 0; i < d.view.size(); ++i)
            d.posOfRow[size_t(d.view[i])] = int(i);
        d.posValid = true;
    }
    return d.posOfRow[size_t(b)];
}

bool onRow(const RsPrivate &d)
{
    return d.pos >= 0 && d.pos < int(d.view.size());
}

} // namespace

// ---------------------------------------------------------------- shared rows

void Recordset::Shared::setFields(const QVector<FieldDef> &defs)
{
    fields = defs;
    nameIndex.clear();
    for (int i = 0; i < fields.size(); ++i) {
        const QString key = fields[i].name.toLower();
        // Of fields whose names differ only in case, the first is the one found by name; the
        // others are reachable by index.
        if (!nameIndex.contains(key))
            nameIndex.insert(key, i);
    }
    props.assign(size_t(fields.size()), {});
    rows.setFields(fields);
}

int Recordset::Shared::indexOf(const QString &name) const
{
    return nameIndex.value(name.trimmed().toLower(), -1);
}

RsShared &RecordsetAccess::shared(Recordset &rs) { return *rs.d->sh; }
const RsShared &RecordsetAccess::shared(const Recordset &rs) { return *rs.d->sh; }

const std::vector<int> &RecordsetAccess::view(const Recordset &rs)
{
    sync(*rs.d);
    return rs.d->view;
}

void RecordsetAccess::resetView(Recordset &rs)
{
    rs.d->sh->rows.squeeze();
    rs.d->sh->alive.shrink_to_fit();
    // The new version makes cached sort keys and the clones' views stale; each clone rebuilds at
    // its next use.
    rs.d->sh->version++;
    rebuildView(*rs.d, false);
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset(std::shared_ptr<Shared> shared, bool readOnly) : d(std::make_unique<Private>())
{
    d->sh = std::move(shared);
    d->readOnly = readOnly;
    // Sized once here, so the pointers field() hands out stay good for the life of this recordset,
    // but no longer.
    d->handles.resize(size_t(d->sh->fields.size()));
    for (int i = 0; i < d->sh->fields.size(); ++i) {
        d->handles[size_t(i)].m_rs = this;
        d->handles[size_t(i)].m_index = i;
    }
    rebuildView(*d, false);
}

Recordset::~Recordset() = default;

RecordsetPtr Recordset::create(const QVector<FieldDef> &fields)
{
    auto sh = std::make_shared<Shared>();
    sh->setFields(fields);
    return RecordsetPtr(new Recordset(std::move(sh), false));
}

bool Recordset::isOpen() const { return d->open; }

void Recordset::close()
{
    // Closes only this recordset: the shared rows and open clones are untouched, and a later
    // rebuild keeps the view empty because open is false.
    d->open = false;
    d->view.clear();
    d->pos = -1;
    d->posValid = false;
}

int Recordset::fieldCount() const { return int(d->sh->fields.size()); }

Recordset::Field *Recordset::field(int index)
{
    if (index < 0 || index >= int(d->handles.size()))
        return nullptr;
    return &d->handles[size_t(index)];
}

Recordset::Field *Recordset::field(const QString &name) { return field(fieldIndex(name)); }

int Recordset::fieldIndex(const QString &name) const { return d->sh->indexOf(name); }

const FieldDef &Recordset::fieldDef(int index) const { return d->sh->fields[index]; }

bool Recordset::tryAppendRow(const QVector<Variant> &values)
{
    if (d->readOnly || !d->open)
        return false;
    sync(*d);
    Shared &sh = *d->sh;
    // Converted in full before anything is stored, so a value that does not fit leaves the rows as
    // they were. Missing values stay Null and surplus ones are ignored.
    QVector<Variant> row(sh.fields.size(), Variant::null());
    for (int i = 0; i < values.size() && i < sh.fields.size(); ++i) {
        if (!convertToField(sh.fields[i], values[i], row[i]))
            return false;
    }
    sh.rows.append(row.constData());
    sh.alive.push_back(1);
    sh.version++;
    // The new row goes last and becomes current whatever the filter or sort says. Taking over the
    // new version spares this view a rebuild; the next one puts the row in its place or drops it.
    d->view.push_back(int(sh.rows.size() - 1));
    d->viewVersion = sh.version;
    d->posValid = false;
    d->pos = int(d->view.size()) - 1;
    return true;
}

void Recordset::appendRow(const QVector<Variant> &values)
{
    // Checked first, so that a failure of tryAppendRow below can only mean a value that does not
    // fit; the second pass then turns such values to Null and keeps the row.
    if (d->readOnly || !d->open) {
        qWarning("Recordset::appendRow: the recordset is read-only or closed; no row added");
        return;
    }
    if (tryAppendRow(values))
        return;
    Shared &sh = *d->sh;
    QVector<Variant> row(sh.fields.size(), Variant::null());
    for (int i = 0; i < values.size() && i < sh.fields.size(); ++i) {
        if (!convertToField(sh.fields[i], values[i], row[i])) {
            qWarning().noquote() << "Recordset::appendRow: value" << values[i].toString() << "does not fit field"
                                 << sh.fields[i].name << "; stored as Null";
            row[i] = Variant::null();
        }
    }
    tryAppendRow(row);
}

void Recordset::addNew() { appendRow({}); }

void Recordset::deleteCurrent()
{
    sync(*d);
    if (d->readOnly || !onRow(*d))
        return;
    Shared &sh = *d->sh;
    const size_t row = size_t(d->view[size_t(d->pos)]);
    // The row is marked and emptied, not removed: row numbers serve as bookmarks and view entries,
    // so removal would shift the ones after it.
    sh.alive[row] = 0;
    for (int i = 0; i < sh.rows.width(); ++i)
        sh.rows.set(row, i, Variant());
    sh.version++;
    // pos keeps its number and so lands on the following row, or at eof when the last row went.
    d->view.erase(d->view.begin() + d->pos);
    d->viewVersion = sh.version;
    d->posValid = false;
}

Variant Recordset::value(int fieldIndex) const
{
    sync(*d);
    if (!onRow(*d) || fieldIndex < 0 || fieldIndex >= d->sh->fields.size())
        return Variant::null();
    return d->sh->rows.get(size_t(d->view[size_t(d->pos)]), fieldIndex);
}

Variant Recordset::value(const QString &fieldName) const { return value(fieldIndex(fieldName)); }

bool Recordset::trySetValue(int fieldIndex, const Variant &v)
{
    sync(*d);
    if (d->readOnly || !onRow(*d) || fieldIndex < 0 || fieldIndex >= d->sh->fields.size())
        return false;
    Variant converted;
    if (!convertToField(d->sh->fields[fieldIndex], v, converted))
        return false;
    d->sh->rows.set(size_t(d->view[size_t(d->pos)]), fieldIndex, converted);
    // The version is left alone, so an edit neither re-sorts nor re-filters a view and the cursor
    // does not jump. The cached keys must then be dropped by hand, or the next sort would use the
    // old value.
    if (size_t(fieldIndex) < d->sh->sortKeys.size())
        d->sh->sortKeys[size_t(fieldIndex)].reset();
    return true;
}

void Recordset::setValue(int fieldIndex, const Variant &v)
{
    if (trySetValue(fieldIndex, v))
        return;
    const QString name = fieldIndex >= 0 && fieldIndex < d->sh->fields.size() ? d->sh->fields[fieldIndex].name : QString::number(fieldIndex);
    qWarning().noquote() << "Recordset::setValue: value" << v.toString() << "not stored in field" << name
                         << (d->readOnly ? "(read-only clone)" : onRow(*d) ? "(does not fit the field's type)" : "(no current row)");
}

bool Recordset::bof() const
{
    sync(*d);
    return d->view.empty() || d->pos < 0;
}

bool Recordset::eof() const
{
    sync(*d);
    return d->view.empty() || d->pos >= int(d->view.size());
}

void Recordset::moveFirst()
{
    sync(*d);
    d->pos = d->view.empty() ? -1 : 0;
}

void Recordset::moveLast()
{
    sync(*d);
    d->pos = int(d->view.size()) - 1;
}

void Recordset::moveNext()
{
    sync(*d);
    if (d->pos < int(d->view.size()))
        d->pos++;
}

void Recordset::movePrevious()
{
    sync(*d);
    if (d->pos >= 0)
        d->pos--;
}

// Counts from the bookmark, or from the current row when start is negative. The target is held
// between bof and eof: in 5 rows, 4 steps on from index 3 gives 5, which is eof. A bookmark
// outside the view leaves the cursor in place.
void Recordset::move(qint64 n, Bookmark start)
{
    sync(*d);
    qint64 base = d->pos;
    if (start >= 0) {
        base = positionOf(*d, start);
        if (base < 0) {
            qWarning("Recordset::move: the bookmark is not in the view");
            return;
        }
    }
    const qint64 size = qint64(d->view.size());
    d->pos = size == 0 ? -1 : int(std::clamp<qint64>(base + n, -1, size));
}

Bookmark Recordset::bookmark() const
{
    sync(*d);
    // A row number, not a position, so it survives sorting, filtering and the deletion of other
    // rows, and holds for clones as well.
    return onRow(*d) ? d->view[size_t(d->pos)] : -1;
}

bool Recordset::setBookmark(Bookmark b)
{
    sync(*d);
    const int p = positionOf(*d, b);
    if (p < 0)
        return false;
    d->pos = p;
    return true;
}

int Recordset::recordCount() const
{
    sync(*d);
    return int(d->view.size());
}

int Recordset::absolutePosition() const
{
    sync(*d);
    if (d->view.empty())
        return adPosUnknown;
    if (d->pos < 0)
        return adPosBOF;
    if (d->pos >= int(d->view.size()))
        return adPosEOF;
    return d->pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    sync(*d);
    const int size = int(d->view.size());
    d->pos = size == 0 ? -1 : std::clamp(position - 1, -1, size);
}

RecordsetPtr Recordset::clone(bool readOnly) const
{
    // The clone shares the rows and field properties but starts with its own cursor on the first
    // row, no filter and no sort.
    return RecordsetPtr(new Recordset(d->sh, readOnly));
}

bool Recordset::isReadOnly() const { return d->readOnly; }

bool Recordset::setFilter(const QString &filter)
{
    const QString text = filter.trimmed();
    std::shared_ptr<Criterion> c;
    if (!text.isEmpty()) {
        QString error;
        // Parsed before anything changes, so bad text leaves the old filter, view and cursor in
        // place. Empty text clears the filter. Success moves to the first row.
        c = Criterion::parse(text, *d->sh, &error);
        if (!c) {
            qWarning().noquote() << "Recordset::setFilter:" << error << "in" << filter;
            return false;
        }
    }
    d->filter = std::move(c);
    d->filterText = text;
    rebuildView(*d, false);
    return true;
}

QString Recordset::filter() const { return d->filterText; }

bool Recordset::setSort(const QString &sort)
{
    // Keys are gathered aside, so one unknown name refuses the whole list and keeps the earlier
    // sort. "Price DESC,[Order No]" gives Price descending, then Order No ascending.
    std::vector<SortKey> keys;
    QStringList parts;
    const QStringList items = sort.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        QString t = item.trimmed();
        if (t.isEmpty())
            continue;
        SortKey k;
        if (t.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
            k.descending = true;
            t.chop(5);
        } else if (t.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
            t.chop(4);
        }
        t = t.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
            t = t.mid(1, t.size() - 2);
        k.field = d->sh->indexOf(t);
        if (k.field < 0) {
            qWarning().noquote() << "Recordset::setSort: unknown field" << t;
            return false;
        }
        keys.push_back(k);
        parts << item.trimmed();
    }
    d->sort = std::move(keys);
    d->sortText = parts.join(QLatin1Char(','));
    rebuildView(*d, false);
    return true;
}

QString Recordset::sort() const { return d->sortText; }

// Tests the starting row itself, so finding the next match takes skipRows 1: from index 1, a
// forward search then begins at 2 and a backward one at 0. A bad criterion or a bookmark outside
// the view returns false without moving the cursor.
bool Recordset::find(const QString &criterion, qint64 skipRows, int direction, Bookmark start)
{
    QString error;
    const std::shared_ptr<Criterion> c = Criterion::parse(criterion, *d->sh, &error);
    if (!c) {
        qWarning().noquote() << "Recordset::find:" << error << "in" << criterion;
        return false;
    }
    sync(*d);
    const qint64 size = qint64(d->view.size());
    qint64 p = d->pos;
    if (start >= 0) {
        p = positionOf(*d, start);
        if (p < 0)
            return false;
    }
    const bool forward = direction != adSearchBackward;
    p += forward ? skipRows : -skipRows;
    QCollator collator;
    if (forward) {
        for (p = std::max<qint64>(p, 0); p < size; ++p) {
            if (c->matches(d->sh->rows, size_t(d->view[size_t(p)]), collator)) {
                d->pos = int(p);
                return true;
            }
        }
        // A miss is left visible in the cursor: eof here, bof after a backward search. FindKey
        // reads its result from that.
        d->pos = size == 0 ? -1 : int(size);
    } else {
        for (p = std::min<qint64>(p, size - 1); p >= 0; --p) {
            if (c->matches(d->sh->rows, size_t(d->view[size_t(p)]), collator)) {
                d->pos = int(p);
                return true;
            }
        }
        d->pos = -1;
    }
    return false;
}
