#pragma once

#include "recordset.h"

#include <QBuffer>
#include <QObject>
#include <QStringList>

#include <functional>

using TADOField = Recordset::Field;

// Reads and writes field values in the form the user interface needs, keeps
// a recordset sorted by a list of key fields and finds rows by key values.
// The recordset is shared: this object never opens, closes or frees it; the
// sort and "Optimize" properties it sets stay on the recordset.
class TpsADOData : public QObject
{
    Q_OBJECT

public:
    explicit TpsADOData(QObject *Owner = nullptr); // Create

    RecordsetPtr Recordset() const { return m_recordset; }
    QStringList KeyFields() const;                 // names, in sort order
    QString KeyFieldsText() const;                 // joined by ","

    void SetRecordset(const RecordsetPtr &Recordset);
    void SetKeyFields(const QString &Text);

    // Null for Null; long binary content as text; decimals as doubles.
    static void GetFieldValue(TADOField *Field, Variant &Value);
    static Variant GetFieldValue(TADOField *Field);
    static void SetFieldValue(TADOField *Field, const Variant &Value);

    // Keys in key-field order. Binary: the rows must be sorted by the key
    // fields (as SetKeyFields leaves them). On success the matching row is
    // current.
    bool FindKey(const QVector<Variant> &Keys, bool Binary);

private:
    struct KeyField
    {
        QString name;
        TADOField *field = nullptr; // owned by m_recordset; nullptr when no field has the name
    };
    void ApplyKeyFields();
    int CompareCurrent(const QVector<Variant> &Keys, int n) const;

    RecordsetPtr m_recordset;
    QVector<KeyField> m_keyFields;
};

// Order of a key value A against a field value B: Empty and Null first,
// numbers (decimals as doubles) numerically, everything else by the
// locale-aware, case-sensitive order of their texts.
int psCompareValues(const Variant &A, const Variant &B);

// A memory stream whose content replaces a long binary field's content when
// the stream is destroyed. A failure to store is never thrown: it goes to
// the handler set with SetBlobStoreErrorHandler (the host interface routes
// it to the application's error reporter), and is only logged without one.
using TBlobStoreErrorHandler = std::function<void(const QString &text)>;
void SetBlobStoreErrorHandler(TBlobStoreErrorHandler handler);

class TpsADOBlobStream : public QBuffer
{
public:
    // WriteMode true (the module's only use): starts empty and Modified.
    // WriteMode false: starts with the field's content, read-only.
    TpsADOBlobStream(TADOField *Field, bool WriteMode);
    ~TpsADOBlobStream() override;

    TADOField *Field() const { return m_field; } // not owned
    const QByteArray &Content() const { return buffer(); }
    bool Modified() const { return m_modified; }
    void SetSize(qint64 Size);

private:
    TADOField *m_field;
    bool m_modified;
};
