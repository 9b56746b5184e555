// Requests and answers on the single-instance channel: what a word may hold survives the trip, and
// a malformed line is refused whole.

#include "platform/channel_request.h"

#include <gtest/gtest.h>

TEST(ChannelRequest, WordsSurviveTheLine)
{
    const QStringList words{QStringLiteral("send-sms"), QStringLiteral("+49 170 1234567; 0815"),
                            QStringLiteral("two\nlines, 100 % and ünïcødé 短信"), QStringLiteral("/tmp/a b/%41.png")};
    const QByteArray line = channel::EncodeRequest(words);
    EXPECT_FALSE(line.contains('\n'));
    // Four words give exactly three spaces, so any space inside a word must travel escaped, never
    // raw.
    EXPECT_EQ(line.count(' '), words.size() - 1);
    EXPECT_EQ(channel::ParseRequest(line), words);
}

TEST(ChannelRequest, EncodingRefusesWhatCannotTravel)
{
    // Encoding refuses by returning an empty line: no words, an empty word, or a result that would
    // be too long.
    EXPECT_TRUE(channel::EncodeRequest({}).isEmpty());
    EXPECT_TRUE(channel::EncodeRequest({QStringLiteral("push"), QString()}).isEmpty());
    // The long word alone is kMaxLine characters, so with "push" and its separator the line is
    // already longer than kMaxLine.
    EXPECT_TRUE(channel::EncodeRequest({QStringLiteral("push"), QString(channel::kMaxLine, QLatin1Char('a'))}).isEmpty());
    QStringList many(channel::kMaxWords + 1, QStringLiteral("x"));
    EXPECT_TRUE(channel::EncodeRequest(many).isEmpty());
    // Exactly kMaxWords words still travel, which pins the limit at its boundary from both sides.
    many.removeLast();
    EXPECT_EQ(channel::ParseRequest(channel::EncodeRequest(many)), many);
}

TEST(ChannelRequest, MalformedLinesAreRefused)
{
    // The last case builds kMaxWords + 1 words: one "w" followed by kMaxWords copies of " w".
    const struct {
        const char* name;
        QByteArray line;
    } cases[] = {
        {"empty", ""},
        {"leading space", " status"},
        {"trailing space", "status "},
        {"two spaces", "tap  1 2"},
        {"tab", "tap\t1"},
        {"control byte", "sta\x01tus"},
        {"raw high byte", "snapshot \xC3\xA4.png"},
        {"stray percent", "snapshot 100%"},
        {"short escape", "snapshot a%4"},
        {"bad hex", "snapshot a%G1"},
        {"encoded NUL", "snapshot a%00b"},
        {"not UTF-8", "snapshot %C3%28"},
        {"overlong UTF-8", "snapshot %C0%AF"},
        {"too long", QByteArray(channel::kMaxLine + 1, 'a')},
        {"too many words", QByteArray("w").append(QByteArray(" w").repeated(channel::kMaxWords))},
    };
    for (const auto& c : cases) {
        QString problem;
        // Each refusal must also explain itself, so a caller always has problem text to pass back.
        EXPECT_FALSE(channel::ParseRequest(c.line, &problem).has_value()) << c.name;
        EXPECT_FALSE(problem.isEmpty()) << c.name;
    }
}

TEST(ChannelRequest, AnswersCarryTheirOutcomeAndText)
{
    // An empty text, a JSON-like text and a two-line failure text must each come back with the
    // same outcome and text.
    for (const channel::Answer& a : {channel::Answer{true, QString()},
                                     channel::Answer{true, QStringLiteral("{\"connected\":true}")},
                                     channel::Answer{false, QStringLiteral("+4917: sent\n0815: failed")}}) {
        const std::optional<channel::Answer> back = channel::ParseAnswer(channel::EncodeAnswer(a));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ok, a.ok);
        EXPECT_EQ(back->text, a.text);
    }
    // An overlong text is cut, never split into a second line.
    const QByteArray cut = channel::EncodeAnswer({true, QString(3000, QChar(0x77ED))});
    EXPECT_LE(cut.size(), channel::kMaxLine);
    ASSERT_TRUE(channel::ParseAnswer(cut));
    // A bare "ok", an unknown leading word and "error" followed by two raw words are all refused.
    for (const QByteArray& bad : {QByteArray("ok"), QByteArray("fine text"), QByteArray("error a b")}) {
        EXPECT_FALSE(channel::ParseAnswer(bad).has_value()) << bad.constData();
    }
}
