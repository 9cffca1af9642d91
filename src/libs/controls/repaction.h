// The base of the report actions (print and export): the grid they report
// on, the report title and whether it is shown.
#pragma once

#include <QAction>
#include <QString>

class QAbstractItemView;

// The maker's report actions: a target grid, a report title and on/off
// options. The target is a QAbstractItemView, or any widget that holds one
// (the first QTableView among its descendants, e.g. a list frame). Triggering
// the action calls execute().
//
// Option ShowTitle (both actions): the report title is written as the first
// row of the sheet / printed above the table. Option OpenAfterExport (export
// only): the written file is opened with the desktop's handler afterwards
// (never on the offscreen platform). The lists turn both export options on
// and the print option on.
class TRepExportAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool ShowTitle READ ShowTitle WRITE SetShowTitle)
public:
    explicit TRepExportAction(QObject *parent = nullptr);

    QWidget *Target() const { return m_target; }
    void SetTarget(QWidget *target);     // Not owned; cleared when the target is destroyed.
    QAbstractItemView *view() const;     // the grid reached through the target; null when none
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    bool ShowTitle() const { return m_showTitle; }
    void SetShowTitle(bool on) { m_showTitle = on; }

    // The update-time check: a target grid with at least one row.
    bool canExecute() const;
    virtual void execute() = 0;

private:
    QWidget *m_target = nullptr;
    QString m_title;
    bool m_showTitle = false;
};
