/*
 * Measures messages in SMS units and parts, reads and writes the recipients text, keeps the
 * recipient history, and prepares received text for display. CountSms first counts the message in
 * GSM septets using GsmSeptets. At the first character outside both GSM tables it recounts in
 * UTF-16 code units, and either way it hands per-character widths to Parts. ParseRecipients cuts
 * the text with SplitEntries, and RecipientEntry writes entries in the form ParseRecipients reads
 * back. ShownSmsText cleans and cuts a received text, and WrapSmsText breaks such a text into at
 * most a given number of lines.
 */
#include "tools/sms_text.h"

#include "app/language.h"
#include "link/requests.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>

namespace {

// The GSM 03.38 default alphabet; code 0x1B (the escape to the extension table) is left out.
constexpr char16_t kGsmBasic[] =
    u"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
    u"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà";
// Characters of the extension table: escape plus one septet each.
constexpr char16_t kGsmExtension[] = u"\f^{}\\[~]|€";

constexpr int kSingleSeptets = 160;
constexpr int kPartSeptets = 153;
constexpr int kSingleUnits = 70;
constexpr int kPartUnits = 67;

int GsmSeptets(char16_t c)
{
    // Each table is a string literal whose last element is its terminating zero, so the search
    // ends at size - 1; a zero character is therefore not counted as a septet.
    const auto in = [c](const char16_t* table, std::size_t size) {
        return std::find(table, table + size - 1, c) != table + size - 1;
    };
    if (in(kGsmBasic, std::size(kGsmBasic)))
        return 1;
    if (in(kGsmExtension, std::size(kGsmExtension)))
        return 2;
    return 0;
}

// Parts for characters of the given widths: one message up to `single` units, otherwise parts of
// `part` units, with no character split over two parts.
int Parts(const std::vector<int>& widths, int total, int single, int part)
{
    // A message that fits one SMS is one part. For example, 160 single septets give 1 part, while
    // 161 give 2 (153 in the first part and 8 in the second).
    if (total <= single)
        return 1;
    int parts = 1;
    int used = 0;
    for (int w : widths) {
        // A character that would overflow the current part starts the next one whole: with 152
        // septets used, a two-septet extension character opens a new part rather than taking the
        // last septet.
        if (used + w > part) {
            ++parts;
            used = 0;
        }
        used += w;
    }
    return parts;
}

// The entries of a recipients text: separated by ";" outside quotation marks, so that a quoted
// name may hold one.
QStringList SplitEntries(const QString& text)
{
    QStringList entries;
    QString entry;
    bool quoted = false;
    // A quotation mark flips the quoted state and stays in the entry, so "A;B"<1>;2 gives the two
    // entries "A;B"<1> and 2. The text after the last ';' is always appended, so a trailing ';'
    // leaves an empty last entry.
    for (const QChar c : text) {
        if (c == u';' && !quoted) {
            entries.append(entry);
            entry.clear();
            continue;
        }
        quoted = c == u'"' ? !quoted : quoted;
        entry.append(c);
    }
    entries.append(entry);
    return entries;
}

}  // namespace

SmsCount CountSms(const QString& message)
{
    SmsCount count;
    if (message.isEmpty())
        return count;
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(message.size()));
    for (char16_t c : message.toStdU16String()) {
        const int septets = GsmSeptets(c);
        if (septets == 0) {
            count.unicode = true;
            // The septets counted so far are dropped below, and the whole message is recounted in
            // UTF-16 units.
            break;
        }
        widths.push_back(septets);
        count.units += septets;
    }
    if (!count.unicode) {
        count.parts = Parts(widths, count.units, kSingleSeptets, kPartSeptets);
        return count;
    }
    widths.clear();
    const std::u16string units = message.toStdU16String();
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A high surrogate followed by a low one is one character of width 2, so Parts never
        // splits the pair; a lone surrogate has width 1.
        const bool pair =
            QChar::isHighSurrogate(units[i]) && i + 1 < units.size() && QChar::isLowSurrogate(units[i + 1]);
        widths.push_back(pair ? 2 : 1);
        if (pair)
            ++i;
    }
    // The unit count is all code units, so a pair adds 2. For example, 71 units give parts of 67
    // and 4, that is, 2 parts.
    count.units = static_cast<int>(units.size());
    count.parts = Parts(widths, count.units, kSingleUnits, kPartUnits);
    return count;
}

QString SmsCountText(const SmsCount& count)
{
    if (count.units == 0)
        return QStringLiteral(" 0 / 0 ");
    // %3d pads the count to three columns, so 5 units in 1 part give "  5/ 1 ".
    return QString::asprintf("%3d/ %d ", count.units, count.parts);
}

QString SmsCountLabel(const SmsCount& count)
{
    const QString key =
        count.unicode ? QStringLiteral("IDS_SENDSMS_UNICODE") : QStringLiteral("IDS_SENDSMS_CHAR");
    return theLanguage.GetString(key) + QLatin1Char(':') +
           theLanguage.GetStringFormat(QStringLiteral("IDS_SENDSMS_SMSNUM"), SmsCountText(count));
}

QString RecipientEntry(const QString& name, const QString& number)
{
    QString clean = name;
    clean.remove(QLatin1Char('"'));
    // A name that is empty once its quotation marks are removed gives the bare number, which
    // ParseRecipients reads back with an empty name.
    if (clean.isEmpty())
        return number;
    return QLatin1Char('"') + clean + QStringLiteral("\"<") + number + QLatin1Char('>');
}

QString DialableNumber(const QString& phone)
{
    QString number;
    for (QChar c : phone) {
        if (!c.isSpace() && c != u'-' && c != u'(' && c != u')' && c != u'.' && c != u'/')
            number.append(c);
    }
    return number;
}

QString AppendRecipient(const QString& text, const QString& entry)
{
    return text.isEmpty() ? entry : text + QLatin1Char(';') + entry;
}

RecipientParse ParseRecipients(const QString& text)
{
    constexpr int kMaxEntries = 1002;
    RecipientParse parse;
    const QStringList entries = SplitEntries(text);
    int taken = 0;
    for (const QString& entry : entries) {
        // The cap counts every entry examined, empty ones included, and the entries past it are
        // dropped without setting stopped.
        if (taken++ == kMaxEntries)
            break;
        if (entry.isEmpty())
            continue;
        QString name;
        QString rest = entry;
        bool ok = true;
        if (entry.contains(QLatin1Char('"'))) {
            // The name runs from after the first character to the next quotation mark.
            const qsizetype close = entry.indexOf(QLatin1Char('"'), 1);
            // indexOf from 1 returns -1 when there is no second quotation mark, which fails the
            // entry.
            ok = close > 0;
            if (ok) {
                name = entry.mid(1, close - 1);
                rest = entry.mid(close + 1);
            }
        }
        QString number = rest;
        // Without '<' the whole rest is the number. With '<', a missing '>' gives close -1, which
        // is below open, so the entry fails.
        if (ok && rest.contains(QLatin1Char('<'))) {
            const qsizetype open = rest.indexOf(QLatin1Char('<'));
            const qsizetype close = rest.lastIndexOf(QLatin1Char('>'));
            ok = close > open;
            number = rest.mid(open + 1, close - open - 1);
        }
        // The recipients before the failing entry stay in the list, and nothing after it is looked
        // at.
        if (!ok || !IsValidSmsNumber(number)) {
            parse.stopped = true;
            parse.stoppedAt = entry;
            break;
        }
        parse.list.numbers.append(number);
        parse.list.names.append(name);
    }
    return parse;
}

QString JoinHistory(const RecipientList& history)
{
    QStringList entries;
    for (qsizetype i = 0; i < history.size(); ++i)
        entries.append(RecipientEntry(history.names[i], history.numbers[i]));
    return entries.isEmpty() ? QStringLiteral("none") : entries.join(QLatin1Char(';'));
}

void MergeIntoHistory(RecipientList& history, const RecipientList& recipients)
{
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        // This check also skips a number repeated within recipients, since its first copy was
        // already prepended. Because each new number goes to the front, the last new recipient
        // ends up first.
        if (history.numbers.contains(recipients.numbers[i]))
            continue;
        history.numbers.prepend(recipients.numbers[i]);
        history.names.prepend(recipients.names[i]);
        // Trimming after each insert drops the oldest entries from the back and keeps names and
        // numbers the same length.
        while (history.numbers.size() > kHistorySize) {
            history.numbers.removeLast();
            history.names.removeLast();
        }
    }
}

QString ShownSmsText(const QString& text, qsizetype limit)
{
    QString shown = text;
    // CR LF is joined first, so the loop below does not turn its CR into a space and the limit
    // counts the joined text; a lone CR still becomes a space.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : shown) {
        if (c != u'\n' && (c.category() == QChar::Other_Control ||
                           (c.category() == QChar::Other_Format && c.unicode() != 0x200D) ||
                           c == QChar::LineSeparator || c == QChar::ParagraphSeparator))
            c = u' ';
    }
    if (shown.size() > limit) {
        qsizetype cut = limit;
        // The cut backs off one unit rather than keep a high surrogate without its low half; the
        // ellipsis then follows the shorter text.
        if (cut > 0 && shown[cut - 1].isHighSurrogate())
            --cut;
        shown = shown.left(cut) + QChar(0x2026);
    }
    return shown;
}

QStringList WrapSmsText(const QString& text, const QFont& font, int width, int maxLines)
{
    QString flowing = text;
    // Each Unicode line separator forces a new line in QTextLayout, so the text's own breaks
    // survive the layout.
    flowing.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    qsizetype lastStart = 0;
    bool more = false;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A line is created before the count is checked, so more is set only when text really
        // remains after maxLines lines.
        if (lines.size() == maxLines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        lastStart = line.textStart();
        QString shown = flowing.mid(lastStart, line.textLength());
        // lastStart keeps the start of the last kept line, from which the leftover text is elided
        // below.
        while (!shown.isEmpty() && (shown.back().isSpace() || shown.back() == QChar::LineSeparator))
            shown.chop(1);
        lines.append(shown);
    }
    layout.endLayout();
    if (more && !lines.isEmpty()) {
        // The rest runs on in the last line, which ends where the box does.
        const QString rest = flowing.mid(lastStart).replace(QChar::LineSeparator, u' ');
        const QString last = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
        // elidedText returns the rest unchanged when it fits the width; in that case the ellipsis
        // is appended to the last line as it was laid out.
        lines.back() = last.endsWith(QChar(0x2026)) ? last : lines.back() + QChar(0x2026);
    }
    return lines;
}
