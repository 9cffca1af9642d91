#pragma once

#include <QDialog>
#include <QStringList>
#include <QTextEdit>

class TBitBtn;
class TImage;
class TLabel;
class TPanel;
class TRichEdit;

// The lines of a TRichEdit, as plain text, one paragraph a line.
class TStrings
{
public:
    explicit TStrings(TRichEdit *owner) : m_owner(owner) {}
    void Clear();
    void Add(const QString &text);
    int Count() const { return int(m_lines.size()); }
    QString Strings(int index) const { return m_lines.value(index); }
    QString Text() const;          // the lines, each followed by "\r\n"
    const QStringList &lines() const { return m_lines; }

private:
    TRichEdit *m_owner; // Not owned: the edit owns its lines.
    QStringList m_lines;
};

// A read-only rich text box whose text callers fill line by line.
class TRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent = nullptr);
    TStrings *Lines() { return &m_lines; }

private:
    TStrings m_lines;
};

// The import instructions window: a business list frame clears the lines
// of RichEdit1, adds its own and shows the window through ShowModalDialog;
// 关闭 or Esc closes it.
class TInterfaceFrom : public QDialog
{
    Q_OBJECT
public:
    explicit TInterfaceFrom(QWidget *parent = nullptr);
    ~TInterfaceFrom() override;

    // Every component is a child of the window.
    TPanel *Panel3;
    TImage *Image1;
    TLabel *lb_Caption;
    TLabel *lb_Content;
    TPanel *pnl4;
    TBitBtn *btnClose;
    TPanel *pnl2;
    TRichEdit *RichEdit1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_positioned = false;
};
