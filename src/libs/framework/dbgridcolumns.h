// The list grid's columns: each column's field, title and look, and the
// collection that owns them in grid order and tells the grid of changes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum TSortMarker { smNoneEh, smUpEh, smDownEh };

class TColumnsEh;

// One grid column: its field, title and look.
class TColumnEh
{
public:
    explicit TColumnEh(TColumnsEh *owner) : m_owner(owner) {}

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    QString Title() const { return m_title; }
    void SetTitle(const QString &title);
    Qt::Alignment TitleAlignment() const { return m_titleAlignment; }
    void SetTitleAlignment(Qt::Alignment a);
    int Width() const { return m_width; }
    void SetWidth(int width);
    // What the grid shows: the width the user gave by dragging the title
    // (kept, narrower or wider), else the declared width widened to the
    // fitted one (its title and values as the grid measured them).
    int ShownWidth() const;
    bool UserSized() const { return m_userSized; }
    void SetUserWidth(int width);
    void ClearUserWidth();
    int FitWidth() const { return m_fitWidth; }
    void SetFitWidth(int width);
    // Left unless set; numeric fields right until set.
    Qt::Alignment Alignment() const { return m_alignment; }
    bool AlignmentAssigned() const { return m_alignmentAssigned; }
    void SetAlignment(Qt::Alignment a);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);
    bool Checkbox() const { return m_checkbox; }
    void SetCheckbox(bool on);
    bool AutoFitColWidth() const { return m_autoFit; }
    void SetAutoFitColWidth(bool on);
    // Codes stored in the field, shown as the caption at the same index of
    // PickList; a value not in KeyList shows nothing.
    QStringList KeyList() const { return m_keyList; }
    void SetKeyList(const QStringList &keys);
    QStringList PickList() const { return m_pickList; }
    void SetPickList(const QStringList &captions);
    // A Delphi display mask for numeric fields ("#,##0.00").
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &mask);
    TSortMarker SortMarker() const { return m_sortMarker; }
    void SetSortMarker(TSortMarker marker);
    int Index() const;
    void SetIndex(int index);   // moves the column; ignored out of range
    TColumnsEh *Collection() const { return m_owner; }

    // Made from the dataset's fields (the grid had no columns of its own).
    bool IsAuto() const { return m_auto; }
    void SetAuto(bool on) { m_auto = on; }

private:
    void changed(bool layout);

    TColumnsEh *m_owner; // Not owned; owns this column.
    QString m_fieldName;
    QString m_title;
    Qt::Alignment m_titleAlignment = Qt::AlignCenter;
    int m_width = 64;
    int m_fitWidth = 0;
    bool m_userSized = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_alignmentAssigned = false;
    bool m_visible = true;
    bool m_wordWrap = false;
    bool m_checkbox = false;
    bool m_autoFit = false;
    QStringList m_keyList;
    QStringList m_pickList;
    QString m_displayFormat;
    TSortMarker m_sortMarker = smNoneEh;
    bool m_auto = false;
};

// The grid's columns, in grid order. Owns its columns.
class TColumnsEh : public QObject
{
    Q_OBJECT
public:
    explicit TColumnsEh(QObject *parent = nullptr);
    ~TColumnsEh() override;

    int Count() const { return int(m_columns.size()); }
    TColumnEh *Items(int index) const;        // nullptr when out of range
    TColumnEh *operator[](int index) const { return Items(index); }
    TColumnEh *Add();
    void Delete(int index);
    void Clear();
    void Move(int from, int to);
    int IndexOf(const TColumnEh *column) const;

    // Batch changes: one structureChanged() at the end.
    void BeginUpdate();
    void EndUpdate();

signals:
    void structureChanged();
    // layout: width or visibility changed (the view adjusts), else only the look.
    void columnChanged(int index, bool layout);

private:
    friend class TColumnEh;
    void notifyStructure();
    void notifyColumn(const TColumnEh *column, bool layout);

    std::vector<std::unique_ptr<TColumnEh>> m_columns;
    int m_updateCount = 0;
    bool m_structurePending = false;
};
