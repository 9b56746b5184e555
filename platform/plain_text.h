#pragma once
// Text from outside (device, task, contact, file and folder names, SMS, the system's error texts)
// is shown as it is: never read as markup, never taken for a placeholder of the program's own.

#include <QString>
#include <QStringList>

// `pattern` with every "%1" … "%9" replaced by the value of that number, in one pass: a value is
// never searched for placeholders itself, so a name holding "%2" stays as it is. Placeholders
// without a value stay as written.
QString FillPlaceholders(const QString& pattern, const QStringList& values);

// A tool tip shows rich text whenever the text looks like markup; this one always shows `text`.
QString PlainToolTip(const QString& text);

// A menu entry reads "&" as the mark of its shortcut letter; this one shows every "&" of `text`.
QString PlainMenuText(const QString& text);
