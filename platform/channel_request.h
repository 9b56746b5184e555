#pragma once
// The words of a request on the single-instance channel, and its answer, as one line each. Every
// word is percent-encoded UTF-8, words are separated by one space, so a line never holds a line
// end or an empty word. A request comes from outside the program: the parser bounds the line, the
// number of words and their characters, and refuses anything else whole.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace channel {

// The longest request or answer line, without its line end: room for an SMS text of a few
// thousand characters in any script.
inline constexpr int kMaxLine = 48 * 1024;
// The most words one request may hold.
inline constexpr int kMaxWords = 64;

// The line for `words`; empty when the words are empty, hold an empty word, or do not fit kMaxLine.
QByteArray EncodeRequest(const QStringList& words);
// The words of `line`; nullopt, with the reason in *problem, when the line is malformed.
std::optional<QStringList> ParseRequest(const QByteArray& line, QString* problem = nullptr);

struct Answer {
    bool ok = false;
    QString text;  // may hold line ends
};
// The answer line; an overlong text is cut so that the line fits kMaxLine.
QByteArray EncodeAnswer(const Answer& answer);
std::optional<Answer> ParseAnswer(const QByteArray& line);

}  // namespace channel
