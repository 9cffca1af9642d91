#pragma once

#include <values/variant.h>

class QWidget;

// How a control takes a record field's value and tells whether it shows
// one: through its user property (Q_PROPERTY ... USER true, the property
// QDataWidgetMapper binds), so the edit dialogs bind any control without
// knowing its class.
//
//  - A user property of type Variant takes the field's value as it is; a
//    QString one (an edit box's text) takes the value's text (Null: "").
//    A control with a user property of any other type (a check box's
//    checked state, a plain date edit) is not bound.
//  - The same-value test: the control's own
//        Q_INVOKABLE bool SameValue(const Variant &value) const
//    when it has one; else its user property read back equals the value
//    (text: exactly, Variant: VarCompareValue).
namespace FieldBinding {

// False when the control has no bindable user property (nothing is set).
bool setValue(QWidget *control, const Variant &value);
// True when the control shows the value, and for controls that are not
// bound (they are never marked as changed).
bool showsValue(const QWidget *control, const Variant &value);

} // namespace FieldBinding
