/*
 * Keeps outside text literal: placeholders are filled in one pass, tool tips never render markup,
 * and ampersands in menu texts are escaped.
 */
#include "platform/plain_text.h"

#include <QTextDocument>

QString FillPlaceholders(const QString& pattern, const QStringList& values)
{
    QString filled;
    filled.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size()) {
            // digitValue() gives -1 for a non-digit. That case, "%0", or a number past the list
            // fall through, so the "%" is copied and the next character is handled on its own.
            const int number = pattern[i + 1].digitValue();
            if (number >= 1 && number <= values.size()) {
                filled += values[number - 1];
                ++i;
                continue;
            }
        }
        filled += c;
    }
    return filled;
}

QString PlainToolTip(const QString& text)
{
    // The converted text is escaped HTML, so the tool tip shows the characters as written.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString PlainMenuText(const QString& text)
{
    // A menu shows "&&" as one "&", so "R&D" is given as "R&&D".
    return QString(text).replace(u'&', QStringLiteral("&&"));
}
