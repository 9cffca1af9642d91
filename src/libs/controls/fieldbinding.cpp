/*
 * Both functions find the control's user property at run time and sort it with kindOf by exact
 * type, so writing and comparing agree on which controls are bound. Writing goes through that
 * property; comparing prefers a SameValue method found by signature and otherwise reads the
 * property back. No state is kept between calls.
 */
#include "fieldbinding.h"

#include <QMetaProperty>
#include <QWidget>

namespace {

enum class Kind { None, Text, Value };

Kind kindOf(const QMetaProperty &property)
{
    if (!property.isValid())
        return Kind::None;
    if (property.metaType() == QMetaType::fromType<Variant>())
        return Kind::Value;
    if (property.metaType() == QMetaType::fromType<QString>())
        return Kind::Text;
    return Kind::None;
}

} // namespace

namespace FieldBinding {

bool setValue(QWidget *control, const Variant &value)
{
    if (!control)
        return false;
    const QMetaProperty property = control->metaObject()->userProperty();
    switch (kindOf(property)) {
    case Kind::Value:
        return property.write(control, QVariant::fromValue(value));
    case Kind::Text:
        return property.write(control, value.toString());
    case Kind::None:
        break;
    }
    return false;
}

bool showsValue(const QWidget *control, const Variant &value)
{
    // A null control counts as unbound, so it reads as unchanged.
    if (!control)
        return true;
    const QMetaObject *meta = control->metaObject();
    const QMetaProperty property = meta->userProperty();
    const Kind kind = kindOf(property);
    if (kind == Kind::None)
        return true;
    // The lookup matches Qt's normalized signature, which drops the const and the reference of the
    // declared parameter.
    const int own = meta->indexOfMethod("SameValue(Variant)");
    if (own >= 0) {
        // Stays true if the invocation fails, leaving the control counted as unchanged.
        bool same = true;
        // The control is not changed by its own test; invoke() wants a
        // non-const object.
        meta->method(own).invoke(const_cast<QWidget *>(control), Qt::DirectConnection, Q_RETURN_ARG(bool, same),
                                 Q_ARG(Variant, value));
        return same;
    }
    const QVariant shown = property.read(control);
    if (kind == Kind::Text)
        return shown.toString() == value.toString();
    return VarCompareValue(shown.value<Variant>(), value) == 0;
}

} // namespace FieldBinding
