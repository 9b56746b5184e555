/*
 * Turns wire contact records into rows, picks the row whose name best matches typed text, and maps
 * a phone number back to a contact name. Names are trimmed only at the start, phones at both ends.
 */
#include "tools/contact_list.h"

#include "tools/sms_text.h"

#include <cstdlib>

namespace {

QString TrimmedStart(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return text.mid(start);
}

}  // namespace

std::vector<ContactRow> ContactRows(std::span<const wire::ContactRecord> records)
{
    std::vector<ContactRow> rows;
    rows.reserve(records.size());
    for (const wire::ContactRecord& record : records)
        rows.push_back({TrimmedStart(wire::ReadText(record.name)), wire::ReadText(record.phone).trimmed(),
                        record.flag != 0});
    return rows;
}

int64_t TypeAheadScore(const QString& typed, const QString& name)
{
    int64_t score = 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // Code units are read as signed 16-bit values; positions past the end of the name count
        // against 0, so typed "ab" against name "a" scores 0 + 98.
        const int t = static_cast<int16_t>(typed[i].unicode());
        const int s = i < name.size() ? static_cast<int16_t>(name[i].unicode()) : 0;
        score += std::abs(t - s);
    }
    return score;
}

int BestTypeAheadRow(const QString& typed, const std::vector<ContactRow>& rows)
{
    if (typed.isEmpty() || rows.empty())
        return -1;
    int best = 0;
    int64_t bestScore = TypeAheadScore(typed, rows[0].name);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const int64_t score = TypeAheadScore(typed, rows[i].name);
        // Strict less-than keeps the earliest row among equal scores.
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

QString ContactNameOf(const QString& number, const std::vector<ContactRow>& rows)
{
    const QString dialable = DialableNumber(number);
    if (dialable.isEmpty())
        return number;
    for (const ContactRow& row : rows) {
        // Rows with blank names are skipped, so a later row with the same number can still match.
        const QString name = row.name.trimmed();
        if (!name.isEmpty() && DialableNumber(row.phone) == dialable)
            return name;
    }
    return number;
}
