// The accessible objects of the picker's levels and the warning dialog,
// which the main window's accessibility factory hands on to.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The interface of a picker level or the warning, or null for another window.
QAccessibleInterface* DialogAccessibleFor(const QString& className, QObject* object);
