#pragma once

#include <Qt>

// Model roles through which the print and export actions read a grid, as the
// list frame's model serves them:
//   RawValueRole      the cell's value: a Variant wrapped with
//                     QVariant::fromValue, or a plain QVariant number, QDate
//                     or QDateTime; an invalid QVariant when the model has none;
//   DisplayFormatRole the column's Delphi display mask (",0.00;-,0.00"),
//                     a QString, empty for none.
// Without them the actions fall back to Qt::DisplayRole (and a check box
// column to Qt::CheckStateRole).
enum GridRole {
    RawValueRole = Qt::UserRole + 1,
    DisplayFormatRole = Qt::UserRole + 2
};
