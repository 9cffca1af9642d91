// The bulk review's window.
#include "bulkreviewform.h"

#include "bulkreview.h"
#include <controls/controlstyle.h>
#include <controls/qvcontrols.h>
#include <values/format.h>

#include <QHeaderView>
#include <QTreeWidget>

namespace {
// These positions must follow the order of the header labels and of the cells ShowPlan fills.
enum Column { cRecord, cKind, cField, cOld, cNew };
} // namespace

TBulkReviewForm::TBulkReviewForm(QWidget *parent)
    : TBaseDialogForm(parent)
{
    SetClientSize(720, 480);
    LabelCount = Place<TLabel>("LabelCount", QString(), 12, 56, 0);
    Rows = new QTreeWidget(this);
    Rows->setObjectName(QStringLiteral("Rows"));
    Rows->setGeometry(12, 80, 696, 480 - 80 - 41 - 8);
    Rows->setColumnCount(5);
    Rows->setHeaderLabels({QStringLiteral("记录"), QStringLiteral("类型"), QStringLiteral("字段"), QStringLiteral("原值"),
                           QStringLiteral("新值")});
    Rows->setRootIsDecorated(false);
    // Spares the tree from measuring each row, which counts when a plan holds many records.
    Rows->setUniformRowHeights(true);
    Rows->setSelectionMode(QAbstractItemView::NoSelection);
    Rows->header()->resizeSection(cRecord, 220);
    Rows->header()->resizeSection(cKind, 50);
    Rows->header()->resizeSection(cField, 110);
    Rows->header()->resizeSection(cOld, 150);
    BBtnOK->setText(QStringLiteral("确定"));
    BBtnCancel->setText(QStringLiteral("取消"));
}

TBulkReviewForm::~TBulkReviewForm() = default;

// Fills the window from a plan and keeps no reference to it; a further call replaces the earlier
// rows.
void TBulkReviewForm::ShowPlan(const TReviewPlan &plan)
{
    const bool verify = plan.Action == TReviewAction::Verify;
    SetHeader(verify ? QStringLiteral("批量复核") : QStringLiteral("批量撤销"),
              verify ? QStringLiteral("复核所选的记录") : QStringLiteral("撤销所选记录的修改"));
    // The count is of rows to be sent, not of items selected. With 10 selected and 3 left out of a
    // verify it reads 所选10条，其中3条不能由您复核，共7条; with none left out, just 共10条.
    QString count = Format(QStringLiteral("共%d条"), {int(plan.Rows.size())});
    if (plan.LeftOut > 0)
        count = Format(QStringLiteral("所选%d条，"), {plan.Selected}) + plan.LeftOutText() + QStringLiteral("，") + count;
    LabelCount->setText(count);
    LabelCount->adjustSize();

    const QBrush changed(TColorToQColor(TColor(ChangedColor)));
    QList<QTreeWidgetItem *> items;
    items.reserve(plan.Rows.size());
    for (const TReviewRow &row : plan.Rows) {
        auto *record = new QTreeWidgetItem({row.Caption, row.Kind});
        for (const TChangedField &field : row.Fields) {
            // The two empty cells move the field's texts to columns 2 to 4, under their headers,
            // while the record keeps columns 0 and 1. Making the child with its parent also hands
            // over its ownership.
            auto *child = new QTreeWidgetItem(record, {QString(), QString(), field.Caption, field.Old, field.New});
            child->setForeground(cNew, changed);
        }
        items << record;
    }
    Rows->clear();
    // The records are built outside the tree and added in one step; from here the tree owns them.
    Rows->addTopLevelItems(items);
    Rows->expandAll();
}
