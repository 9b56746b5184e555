#pragma once
// The pure rules of the SMS composer: how long a message is in SMS, the recipients text and its
// parse, and the recipient history kept in the setting RecipientsHistory.

#include <QString>
#include <QStringList>

class QFont;

// A phone's count of one message: units are GSM septets (the extension characters count two) or,
// when a character is outside the GSM default alphabet, UTF-16 code units (a character outside
// the basic plane counts two). One SMS carries 160 septets or 70 units; a longer message is split
// into parts of 153 septets or 67 units, and a character is never split between two parts.
struct SmsCount {
    bool unicode = false;
    int units = 0;
    int parts = 0;
};
SmsCount CountSms(const QString& message);
// "Char" or "Unicode" key, then ":", then IDS_SENDSMS_SMSNUM with the count ("%3d/ %d ", or
// " 0 / 0 " for an empty message).
QString SmsCountText(const SmsCount& count);
QString SmsCountLabel(const SmsCount& count);

// Numbers with their display names (a name may be empty), in the order of the text; as a send job
// it also carries the message.
struct RecipientList {
    QStringList numbers;
    QStringList names;
    QString message;

    qsizetype size() const { return numbers.size(); }
    bool empty() const { return numbers.isEmpty(); }
    // The name, or the number when the name is empty.
    QString DisplayName(qsizetype i) const { return names[i].isEmpty() ? numbers[i] : names[i]; }
};

// The recipients text of one entry: the number alone, or "name"<number>. Quotation marks in a name
// would end it early; they are left out.
QString RecipientEntry(const QString& name, const QString& number);
// A phone number as written in a contact ("+41 79 555-01 00", "(044) 555.0100") without the
// separators that people write between digit groups; anything else is kept as it is.
QString DialableNumber(const QString& phone);
// Appends an entry to a recipients text, with ";" in between when the text is not empty.
QString AppendRecipient(const QString& text, const QString& entry);

// The parse of a recipients text. Entries end at a ";" outside quotation marks. It stops at the
// first entry that is not a valid number (the entries before it are kept); `stoppedAt` is then that
// entry's text. Empty entries (as after a trailing ";") are passed over.
struct RecipientParse {
    RecipientList list;
    bool stopped = false;
    QString stoppedAt;
};
RecipientParse ParseRecipients(const QString& text);

// The history as stored: entries joined with ";", or "none" when there are none.
QString JoinHistory(const RecipientList& history);
// A parsed recipient list merged into the history in its order: a number already in the history is
// passed over, any other goes to the front, and the history keeps at most ten entries.
void MergeIntoHistory(RecipientList& history, const RecipientList& recipients);
inline constexpr int kHistorySize = 10;

// What a stranger sent, made fit to show: control characters become spaces (line breaks stay, CR LF
// becomes one), and a text longer than `limit` characters is cut with "…". Shown as plain text.
QString ShownSmsText(const QString& text, qsizetype limit);

// A shown text laid out for a box `width` pixels wide in `font`: broken at spaces where it can be
// and anywhere where it cannot (a link, a long number), at most `maxLines` lines, the last one
// ended with "…" when text is left over. The text's own line breaks are kept.
QStringList WrapSmsText(const QString& text, const QFont& font, int width, int maxLines);
