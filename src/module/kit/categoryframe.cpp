#include "categoryframe.h"

#include "categorydialog.h"
#include <controls/comboboxvalue.h>
#include <controls/modalseam.h>
#include <controls/repexport.h>
#include <framework/reportactions.h>
#include <import/ImportInterfaceFrm.h>
#include <import/qvDataImportControl.h>

#include <hostintf/dllinterface.h>
#include <hostintf/msgbox.h>
#include <hostintf/xmloperator.h>
#include <services/pubutils.h>

#include <QBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <utility>

TCategoryListFrame::TCategoryListFrame(TListDecl decl, QWidget *owner)
    : TBaseListFrame(owner)
    , m_decl(std::move(decl))
{
    ADODataSet1 = new TADODataSet(this);
    ADODataSet1->setObjectName(QStringLiteral("ADODataSet1"));
    ADODataSet1->SetEnableBCD(false);
    dsData->SetDataSet(ADODataSet1);

    for (const TListColumn &c : std::as_const(m_decl.Columns)) {
        TColumnEh *column = DBGridEh1->Columns()->Add();
        column->SetFieldName(c.Field);
        column->SetTitle(c.Title);
        column->SetWidth(c.Width);
        if (c.Align)
            column->SetAlignment(c.Align);
        if (!c.Keys.isEmpty()) {
            column->SetKeyList(c.Keys);
            column->SetPickList(c.Picks);
        }
        if (!c.CodeListMethod.isEmpty()) {
            QStringList codes;
            QStringList names;
            if (TqvComboBoxValue::LoadCodeList(c.CodeListMethod, names, {}, QString(), codes)) {
                column->SetKeyList(codes);
                column->SetPickList(names);
            }
        }
        if (c.Books == TBookColumn::None)
            continue;
        QStringList codes;
        QStringList names;
        FillDictionary(QStringLiteral("用户账套"), codes, names);
        if (c.Books == TBookColumn::BooksAndGroups)
            FillBookLists(codes, names);
        column->SetKeyList(codes);
        column->SetPickList(names);
    }

    const TReportActions report = CreateReportActions(this, "actPrint", "actExcel");
    actExcel = report.exportExcel;
    actPrint = report.print;
    report.SetTarget(DBGridEh1, m_decl.Title);

    SetLookField(m_decl.LookField);
    OnRefresh = [this](TADODataSet *&ADataSet) { RefreshData(ADataSet); };
    OnAddNode = [this](Variant &NodeID) { return m_decl.AddRecord && m_decl.AddRecord(VerifyFlag, NodeID); };
    const auto open = [this](int mode) {
        return [this, mode](const Variant &NodeID) { return openRecord(NodeID, mode); };
    };
    SetOnOpenNode(open(TCategoryDialog::omView));
    OnEditNode = open(TCategoryDialog::omEdit);
    OnVerifyNode = [this](const Variant &) { return openRecord(GetCurrentKey(), TCategoryDialog::omVerify); };
    OnDelNode = [this](const Variant &NodeID) { return DeleteRecord(NodeID); };
    OnUndoNode = [this](const Variant &NodeID) { return UndoRecord(NodeID); };
    SetVerifyModes(m_decl.VerifyModes);
    SetFindEnabled(false);
    SetSortEnabled(m_decl.SortEnabled);
}

TCategoryListFrame::~TCategoryListFrame() = default;

QAction *TCategoryListFrame::acExcel() const
{
    return actExcel;
}

QAction *TCategoryListFrame::acPrint() const
{
    return actPrint;
}

bool TCategoryListFrame::PrepareListParams(QString &)
{
    return true;
}

void TCategoryListFrame::RefreshData(TADODataSet *&ADataSet)
{
    QString params;
    if (!GetParams || !GetParams(params) || !PrepareListParams(params))
        return;
    RecordsetPtr rows;
    if (!CallRecordsetOrReport(m_decl.ListMethod, params, rows, QStringLiteral("获取数据错误"), MB_ICONSTOP))
        return;
    ADODataSet1->SetRecordset(rows);
    for (const TListColumn &c : std::as_const(m_decl.Columns)) {
        if (c.DisplayFormat.isEmpty())
            continue;
        if (TColumnEh *column = FindColumn(c.Field, false))
            column->SetDisplayFormat(c.DisplayFormat);
    }
    ADataSet = ADODataSet1;
}

QString TCategoryListFrame::KeyParamsWith(const QString &templ, const Variant &key, int parts) const
{
    QVector<Variant> args;
    for (int i = 0; i < parts; ++i) {
        const Variant part = key.isArray() ? key.at(i) : key;
        args.append(part.type() == Variant::Date ? Variant(KeyDate(part)) : part);
    }
    args.append(VerifyFlag);
    return FormatParam(templ, args);
}

bool TCategoryListFrame::askFirst(const QString &question, const QString &caption) const
{
    return question.isEmpty() || qvMsgBox(question, caption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

bool TCategoryListFrame::DeleteRecord(const Variant &NodeID)
{
    if (!askFirst(m_decl.DeleteQuestion, m_decl.DeleteQuestionCaption))
        return false;
    Variant result;
    return CallOrReport(m_decl.DeleteMethod, KeyParams(NodeID), result, QStringLiteral("删除失败"), MB_ICONWARNING);
}

bool TCategoryListFrame::UndoRecord(const Variant &NodeID)
{
    if (!askFirst(m_decl.UndoQuestion, m_decl.UndoQuestionCaption))
        return false;
    Variant result;
    const QString &templ = m_decl.UndoKeyTemplate.isEmpty() ? m_decl.KeyTemplate : m_decl.UndoKeyTemplate;
    const int parts = m_decl.UndoKeyParts > 0 ? m_decl.UndoKeyParts : m_decl.KeyParts;
    return CallOrReport(m_decl.UndoMethod, KeyParamsWith(templ, NodeID, parts), result, QString(), MB_ICONWARNING);
}

void TCategoryListFrame::ImportData()
{
    TImportControl::Import(m_decl.ImportDialog, VerifyFlag);
}

void TCategoryListFrame::ShowImportInstructions()
{
    const auto window = std::make_unique<TInterfaceFrom>();
    window->RichEdit1->Lines()->Clear();
    for (const QString &line : std::as_const(m_decl.Instructions))
        window->RichEdit1->Lines()->Add(line);
    ShowModalDialog(window.get());
}

bool TCategoryListFrame::CopyRecord()
{
    Variant copied;
    const bool saved = openRecord(GetCurrentKey(), TCategoryDialog::omCopy, &copied);
    // The window reloads the list after a copy: it goes to the copy then.
    m_copiedKey = saved ? copied : Variant::null();
    return saved;
}

bool TCategoryListFrame::openRecord(const Variant &key, int mode, Variant *newKey)
{
    Variant made;
    const bool saved = m_decl.OpenRecord && m_decl.OpenRecord(VerifyFlag, key, mode, made);
    if (newKey)
        *newKey = made;
    return saved;
}

void TCategoryListFrame::LoadData(const Variant &LocateKey)
{
    const Variant copied = std::exchange(m_copiedKey, Variant::null());
    TBaseListFrame::LoadData(LocateKey.isEmptyOrNull() ? copied : LocateKey);
}

static QBoxLayout *columnLayout(QWidget *frame)
{
    auto *box = qobject_cast<QBoxLayout *>(frame->layout());
    if (box)
        box->setDirection(QBoxLayout::TopToBottom);
    return box;
}

void TCategoryListFrame::PlaceAboveGrid(QWidget *widget)
{
    if (QBoxLayout *box = columnLayout(this))
        box->insertWidget(box->indexOf(DBGridEh1), widget);
}

void TCategoryListFrame::PlaceBelowGrid(QWidget *widget, int height)
{
    widget->setFixedHeight(height);
    if (QBoxLayout *box = columnLayout(this))
        box->insertWidget(box->indexOf(DBGridEh1) + 1, widget);
}

QToolBar *MakeFrameToolBar(QWidget *parent, const QList<QAction *> &items)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(16, 16));
    bar->setFixedHeight(37);
    bar->setStyleSheet(QStringLiteral("QToolBar { border-bottom: 1px solid palette(mid); }"
                                      " QToolButton { min-width: 31px; min-height: 36px; }"));
    for (QAction *item : items) {
        if (!item) {
            bar->addSeparator();
            continue;
        }
        bar->addAction(item);
        if (item->menu())
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(item)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return bar;
}

QToolBar *TCategoryListFrame::AddFrameToolBar(const QList<QAction *> &items)
{
    QToolBar *bar = MakeFrameToolBar(this, items);
    PlaceAboveGrid(bar);
    return bar;
}

void InstallCategoryFrame(TCategoryListFrame *frame, QWidget *Owner, int Verify, TGetQueryParams GetParams)
{
    frame->VerifyFlag = Verify;
    frame->SetVerifyEnabled(Verify == 1);
    frame->setObjectName(QString());
    frame->GetParams = std::move(GetParams);
    frame->setParent(Owner);
    if (Owner) {
        frame->setGeometry(Owner->contentsRect());
        frame->show();
    }
}
