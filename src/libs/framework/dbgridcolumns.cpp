// The list grid's columns and their collection: every change is told to
// the grid, at once or, inside BeginUpdate / EndUpdate, once at the end.
#include "dbgridcolumns.h"

#include <algorithm>

#include <utility>

// ---------------------------------------------------------------- TColumnEh

void TColumnEh::changed(bool layout)
{
    // A column without an owner changes silently.
    if (m_owner)
        m_owner->notifyColumn(this, layout);
}

void TColumnEh::SetFieldName(const QString &name)
{
    m_fieldName = name;
    changed(false);
}

void TColumnEh::SetTitle(const QString &title)
{
    m_title = title;
    changed(false);
}

void TColumnEh::SetTitleAlignment(Qt::Alignment a)
{
    m_titleAlignment = a;
    changed(false);
}

// Leaves the user's mark alone: on a column the user has sized, the new width is shown as given,
// without widening to the fit.
void TColumnEh::SetWidth(int width)
{
    if (width < 0 || width == m_width)
        return;
    m_width = width;
    changed(true);
}

// A declared width of 64 with a fitted width of 90 shows 90; once the user drags the column to 40
// it shows 40.
int TColumnEh::ShownWidth() const
{
    return m_userSized ? m_width : std::max(m_width, m_fitWidth);
}

void TColumnEh::SetUserWidth(int width)
{
    // An equal width is skipped only if the user has sized the column before. Dragging a column
    // shown at 90 back to its declared 64 must still set the mark, or the fit would widen it
    // again.
    if (width < 0 || (m_userSized && width == m_width))
        return;
    m_userSized = true;
    m_width = width;
    changed(true);
}

void TColumnEh::ClearUserWidth()
{
    m_userSized = false;
}

// Reports only a change that can be seen: with a declared width of 64, a fit of 50 changes nothing
// shown, a fit of 90 does. A column sized by the user never reports here.
void TColumnEh::SetFitWidth(int width)
{
    const int shown = ShownWidth();
    m_fitWidth = width;
    if (ShownWidth() != shown)
        changed(true);
}

void TColumnEh::SetAlignment(Qt::Alignment a)
{
    m_alignment = a;
    // Stays set even if the value equals the default, so an explicit left can be told from an
    // unset alignment.
    m_alignmentAssigned = true;
    changed(false);
}

void TColumnEh::SetVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    changed(true);
}

void TColumnEh::SetWordWrap(bool on)
{
    m_wordWrap = on;
    changed(false);
}

void TColumnEh::SetCheckbox(bool on)
{
    m_checkbox = on;
    changed(false);
}

void TColumnEh::SetAutoFitColWidth(bool on)
{
    m_autoFit = on;
    changed(false);
}

void TColumnEh::SetKeyList(const QStringList &keys)
{
    m_keyList = keys;
    changed(false);
}

void TColumnEh::SetPickList(const QStringList &captions)
{
    m_pickList = captions;
    changed(false);
}

void TColumnEh::SetDisplayFormat(const QString &mask)
{
    m_displayFormat = mask;
    changed(false);
}

void TColumnEh::SetSortMarker(TSortMarker marker)
{
    if (marker == m_sortMarker)
        return;
    m_sortMarker = marker;
    changed(false);
}

int TColumnEh::Index() const
{
    return m_owner ? m_owner->IndexOf(this) : -1;
}

void TColumnEh::SetIndex(int index)
{
    if (m_owner)
        m_owner->Move(Index(), index);
}

// ---------------------------------------------------------------- TColumnsEh

TColumnsEh::TColumnsEh(QObject *parent)
    : QObject(parent)
{
}

TColumnsEh::~TColumnsEh() = default;

TColumnEh *TColumnsEh::Items(int index) const
{
    return index >= 0 && index < Count() ? m_columns[size_t(index)].get() : nullptr;
}

TColumnEh *TColumnsEh::Add()
{
    // The vector holds pointers, so a returned column stays valid when others are added or moved,
    // until Delete or Clear destroys it. Outside BeginUpdate the notice goes out before the caller
    // has filled the column in.
    m_columns.push_back(std::make_unique<TColumnEh>(this));
    TColumnEh *c = m_columns.back().get();
    notifyStructure();
    return c;
}

void TColumnsEh::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_columns.erase(m_columns.begin() + index);
    notifyStructure();
}

void TColumnsEh::Clear()
{
    if (m_columns.empty())
        return;
    m_columns.clear();
    notifyStructure();
}

void TColumnsEh::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    auto column = std::move(m_columns[size_t(from)]);
    m_columns.erase(m_columns.begin() + from);
    // The target index counts after the removal, so it is the column's final place: Move(0, 2)
    // turns A, B, C, D into B, C, A, D.
    m_columns.insert(m_columns.begin() + to, std::move(column));
    notifyStructure();
}

int TColumnsEh::IndexOf(const TColumnEh *column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].get() == column)
            return int(i);
    }
    return -1;
}

void TColumnsEh::BeginUpdate()
{
    ++m_updateCount;
}

// Calls nest: after two BeginUpdate calls only the second EndUpdate emits. A surplus EndUpdate is
// ignored and the count never falls below zero.
void TColumnsEh::EndUpdate()
{
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    if (m_structurePending) {
        // Cleared before the signal, so a receiver that runs a batch of its own does not emit the
        // same change again.
        m_structurePending = false;
        emit structureChanged();
    }
}

void TColumnsEh::notifyStructure()
{
    if (m_updateCount > 0) {
        m_structurePending = true;
        return;
    }
    emit structureChanged();
}

// Inside a batch the column's index and the layout flag are dropped and the change becomes a
// structureChanged, so receivers of that signal have to read all columns anew.
void TColumnsEh::notifyColumn(const TColumnEh *column, bool layout)
{
    if (m_updateCount > 0) {
        m_structurePending = true;
        return;
    }
    emit columnChanged(IndexOf(column), layout);
}
