/*
 * Turns request words into one line and back, and does the same for an ok or error answer.
 * Encoding percent-encodes each word's UTF-8, so no space or line end survives inside a word;
 * parsing refuses the whole line at the first problem, checking its length and word count before
 * splitting and each word's characters before decoding.
 */
#include "platform/channel_request.h"

#include <QStringDecoder>

namespace channel {
namespace {

std::optional<QStringList> Refuse(QString* problem, const char* reason)
{
    if (problem != nullptr) {
        *problem = QString::fromLatin1(reason);
    }
    return std::nullopt;
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A percent-encoded word back to text; nullopt for a stray '%', a character outside printable
// ASCII, or bytes that are not UTF-8 or hold a NUL.
std::optional<QString> DecodeWord(QByteArrayView word)
{
    // Percent-encoded text holds only printable ASCII, so any space, control or non-ASCII byte
    // means the word was not made by the encoder.
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c <= ' ' || c > '~') {
            return std::nullopt;
        }
        // A trailing "%4" (i + 2 equals the size 2) is refused, while "%41" passes.
        if (c == '%' && (i + 2 >= word.size() || !IsHex(word[i + 1]) || !IsHex(word[i + 2]))) {
            return std::nullopt;
        }
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(word.toByteArray());
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    // hasError reports bytes that are not valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

QByteArray EncodeRequest(const QStringList& words)
{
    if (words.isEmpty() || words.size() > kMaxWords) {
        return {};
    }
    QByteArray line;
    for (const QString& word : words) {
        // The parser refuses empty words, so none is encoded.
        if (word.isEmpty()) {
            return {};
        }
        if (!line.isEmpty()) {
            line += ' ';
        }
        line += word.toUtf8().toPercentEncoding();
    }
    return line.size() <= kMaxLine ? line : QByteArray();
}

std::optional<QStringList> ParseRequest(const QByteArray& line, QString* problem)
{
    if (line.isEmpty()) {
        return Refuse(problem, "empty request");
    }
    if (line.size() > kMaxLine) {
        return Refuse(problem, "request too long");
    }
    // n spaces make n + 1 words: 63 spaces allow 64 words, and 64 spaces are refused before
    // splitting.
    if (line.count(' ') >= kMaxWords) {
        return Refuse(problem, "too many words");
    }
    QStringList words;
    for (const QByteArray& part : line.split(' ')) {
        // Leading, trailing or doubled spaces produce empty parts.
        if (part.isEmpty()) {
            return Refuse(problem, "empty word");
        }
        std::optional<QString> word = DecodeWord(part);
        if (!word || word->isEmpty()) {
            return Refuse(problem, "malformed word");
        }
        words.append(*word);
    }
    return words;
}

QByteArray EncodeAnswer(const Answer& answer)
{
    const QByteArray head = answer.ok ? QByteArrayLiteral("ok ") : QByteArrayLiteral("error ");
    QString text = answer.text;
    QByteArray body = text.toUtf8().toPercentEncoding();
    // Cut whole characters until the line fits.
    while (head.size() + body.size() > kMaxLine) {
        // Chops an eighth of the remaining text, at least one unit, and re-encodes; an empty text
        // always fits, since the head is at most 6 bytes.
        text.chop(qMax<qsizetype>(1, text.size() / 8));
        body = text.toUtf8().toPercentEncoding();
    }
    return head + body;
}

std::optional<Answer> ParseAnswer(const QByteArray& line)
{
    const qsizetype space = line.indexOf(' ');
    if (line.size() > kMaxLine || space < 0) {
        return std::nullopt;
    }
    const QByteArrayView head = QByteArrayView(line).first(space);
    if (head != "ok" && head != "error") {
        return std::nullopt;
    }
    const QByteArrayView body = QByteArrayView(line).sliced(space + 1);
    // The body decodes as a single word, so an empty body gives an empty text and a body holding a
    // space is refused.
    std::optional<QString> text = body.isEmpty() ? QString() : DecodeWord(body);
    if (!text) {
        return std::nullopt;
    }
    return Answer{head == "ok", *text};
}

}  // namespace channel
