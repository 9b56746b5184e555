// The SMS composer's rules: the counter as a phone counts, the recipients parse, the history, what
// is shown of a received message, the contact picker's rows and type-ahead, and the sending job
// with its separate waits, cancel, refusals and result texts.

#include "app/language.h"
#include "link/device_state.h"
#include "platform/named_event.h"
#include "support/temp_app_folder.h"
#include "tools/contact_list.h"
#include "tools/sms_job.h"
#include "tools/sms_text.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Builds the long inputs for the boundary cases, such as 161 copies of "a", one more than fits in
// a single part.
QString Repeat(const QString& piece, int times)
{
    return piece.repeated(times);
}

}  // namespace

// Plain-alphabet text fits 160 septets in one part and 153 per part once split, so 306 septets
// still take 2 parts and 307 take 3. Any character outside the alphabet turns the whole message
// into UTF-16 units: 70 fit in one part and 67 per part after that, so 134 = 2 × 67.
TEST(SmsCounter, CountsLikeAPhone)
{
    // One emoji is a surrogate pair and counts as two UTF-16 units, so 35 of them make 70 units,
    // still one part.
    const QString emoji = QString::fromUtf16(u"😀");
    struct Case {
        QString message;
        bool unicode;
        int units;
        int parts;
        const char* text;
    };
    // Characters such as "{" cost two septets: 81 of them make 162, which is over 160 and gives 2
    // parts. In the last case the single 中 makes the message Unicode, and 201 units over parts of
    // 67 gives exactly 3.
    const Case cases[] = {
        {QString(), false, 0, 0, " 0 / 0 "},
        {QStringLiteral("hello"), false, 5, 1, "  5/ 1 "},
        {Repeat(QStringLiteral("a"), 159), false, 159, 1, "159/ 1 "},
        {Repeat(QStringLiteral("a"), 160), false, 160, 1, "160/ 1 "},  // one SMS, whatever the code page
        {Repeat(QStringLiteral("a"), 161), false, 161, 2, "161/ 2 "},
        {Repeat(QStringLiteral("a"), 306), false, 306, 2, "306/ 2 "},
        {Repeat(QStringLiteral("a"), 307), false, 307, 3, "307/ 3 "},
        {QString::fromUtf16(u"Grüße, Ça va? £5 @ 10€"), false, 23, 1, " 23/ 1 "},  // € takes two septets
        {Repeat(QString::fromUtf16(u"€"), 80), false, 160, 1, "160/ 1 "},
        {Repeat(QStringLiteral("{"), 81), false, 162, 2, "162/ 2 "},
        // An escape pair never straddles two parts: 152 + 2 does not fit into the first 153.
        {Repeat(QStringLiteral("a"), 152) + QStringLiteral("[") + Repeat(QStringLiteral("a"), 152), false,
         306, 3, "306/ 3 "},
        {QString::fromUtf16(u"ça"), true, 2, 1, "  2/ 1 "},  // small ç is not in the alphabet
        {Repeat(QString::fromUtf16(u"中"), 70), true, 70, 1, " 70/ 1 "},
        {Repeat(QString::fromUtf16(u"中"), 71), true, 71, 2, " 71/ 2 "},
        {Repeat(emoji, 35), true, 70, 1, " 70/ 1 "},
        // A surrogate pair never straddles two parts: 66 + 2 does not fit into the first 67.
        {Repeat(QStringLiteral("a"), 66) + emoji + Repeat(QStringLiteral("a"), 66), true, 134, 3, "134/ 3 "},
        {Repeat(QStringLiteral("a"), 200) + QString::fromUtf16(u"中"), true, 201, 3, "201/ 3 "},
    };
    // Failures are labelled with the first 20 characters of the message so that long cases stay
    // readable.
    for (const Case& c : cases) {
        const SmsCount count = CountSms(c.message);
        EXPECT_EQ(count.unicode, c.unicode) << c.message.left(20).toStdString();
        EXPECT_EQ(count.units, c.units) << c.message.left(20).toStdString();
        EXPECT_EQ(count.parts, c.parts) << c.message.left(20).toStdString();
        // The text pads units to three places and parts to two, as in "  5/ 1 "; only the empty
        // message differs, showing " 0 / 0 ".
        EXPECT_EQ(SmsCountText(count).toStdString(), c.text);
    }
}

// Entries are split on ";" outside quotation marks. Each entry is either a bare number (digits
// with an optional leading "+", at most 30 of them) or "name"<number>, and empty entries are
// skipped. At the first entry that is neither, parsing stops: the entries before it are kept and
// stoppedAt holds just that entry. An unclosed quotation mark swallows the rest, so all of
// "\"Ann;<1>;2" is reported.
TEST(SmsRecipients, ParseKeepsWhatComesBeforeAWrongEntry)
{
    struct Case {
        QString text;
        QStringList numbers;
        QStringList names;
        bool stopped;
        QString stoppedAt;
    };
    // The longest number accepted; one digit more stops the parse.
    const QString digits30 = Repeat(QStringLiteral("1"), 30);
    const Case cases[] = {
        {QStringLiteral("123"), {"123"}, {""}, false, {}},
        {QStringLiteral("\"Ann\"<123>;+4477"), {"123", "+4477"}, {"Ann", ""}, false, {}},
        {QStringLiteral("123;abc;456"), {"123"}, {""}, true, QStringLiteral("abc")},
        {QStringLiteral("abc;123"), {}, {}, true, QStringLiteral("abc")},
        {digits30, {digits30}, {""}, false, {}},
        {digits30 + QStringLiteral("1"), {}, {}, true, digits30 + QStringLiteral("1")},
        {QStringLiteral("12 3"), {}, {}, true, QStringLiteral("12 3")},
        {QStringLiteral("12-3"), {}, {}, true, QStringLiteral("12-3")},
        {QStringLiteral("\"Ann<123>"), {}, {}, true, QStringLiteral("\"Ann<123>")},
        {QStringLiteral("\"Ann\"<123"), {}, {}, true, QStringLiteral("\"Ann\"<123")},
        {QStringLiteral("\"Ann\"<>"), {}, {}, true, QStringLiteral("\"Ann\"<>")},
        {QStringLiteral("123;;456;"), {"123", "456"}, {"", ""}, false, {}},
        {QStringLiteral("none"), {}, {}, true, QStringLiteral("none")},
        // A ";" inside the quotation marks belongs to the name.
        {QStringLiteral("\"Smith; John\"<+41795550102>;7"), {"+41795550102", "7"}, {"Smith; John", ""}, false, {}},
        {QStringLiteral("\"Ann;<1>;2"), {}, {}, true, QStringLiteral("\"Ann;<1>;2")},
    };
    // names runs parallel to numbers, with an empty name for each bare number.
    for (const Case& c : cases) {
        const RecipientParse parse = ParseRecipients(c.text);
        EXPECT_EQ(parse.list.numbers, c.numbers) << c.text.toStdString();
        EXPECT_EQ(parse.list.names, c.names) << c.text.toStdString();
        EXPECT_EQ(parse.stopped, c.stopped) << c.text.toStdString();
        EXPECT_EQ(parse.stoppedAt, c.stoppedAt) << c.text.toStdString();
    }
}

// RecipientEntry writes a bare number when the name is empty and otherwise "name"<number>.
// AppendRecipient joins entries with ";" starting from an empty text, so the joined text parses
// back to the same numbers and names.
TEST(SmsRecipients, EntriesFromContactsParseBack)
{
    EXPECT_EQ(RecipientEntry(QString(), QStringLiteral("123")), "123");
    EXPECT_EQ(RecipientEntry(QStringLiteral("Ann"), QStringLiteral("123")), "\"Ann\"<123>");
    // Quotation marks in a name would end it early; a ";" stays.
    const QString entry = RecipientEntry(QStringLiteral("Bob \"B\"; Jr"), QStringLiteral("+41"));
    EXPECT_EQ(entry, "\"Bob B; Jr\"<+41>");
    const RecipientParse parse =
        ParseRecipients(AppendRecipient(AppendRecipient({}, entry), QStringLiteral("7")));
    EXPECT_EQ(parse.list.numbers, QStringList({"+41", "7"}));
    EXPECT_EQ(parse.list.names, QStringList({"Bob B; Jr", ""}));
    // DialableNumber drops blanks, "-", "(", ")", "." and "/" but keeps other characters: the "0"
    // inside "(0)" stays, giving ...012, and letters survive, as in "ext12".
    EXPECT_EQ(DialableNumber(QStringLiteral("+41 79 555-01 (0) 00.1/2")), "+41795550100012");
    EXPECT_EQ(DialableNumber(QStringLiteral("ext 12")), "ext12");
}

// Merging keeps numbers already in the history where they are, with their stored names, and puts
// unknown ones in front: 1;2;3 merged with 2;4;1 gives 4;1;2;3, and Ann's name stays on 1. The
// history holds at most 10. Adding 1 to 10 one at a time leaves 10 down to 1; then 11 goes in
// front while 1, the oldest, drops off, leaving 2 last.
TEST(SmsHistory, KnownNumbersKeepTheOrderAndTheEleventhPushesTheOldestOut)
{
    RecipientList history = ParseRecipients(QStringLiteral("\"Ann\"<1>;2;3")).list;
    MergeIntoHistory(history, ParseRecipients(QStringLiteral("2;\"Bo\"<4>;1")).list);
    EXPECT_EQ(history.numbers, QStringList({"4", "1", "2", "3"}));
    EXPECT_EQ(JoinHistory(history), "\"Bo\"<4>;\"Ann\"<1>;2;3");

    RecipientList full;
    for (int i = 1; i <= 10; ++i)
        MergeIntoHistory(full, ParseRecipients(QString::number(i)).list);
    EXPECT_EQ(full.size(), 10);
    MergeIntoHistory(full, ParseRecipients(QStringLiteral("11")).list);
    EXPECT_EQ(full.numbers.front(), "11");
    EXPECT_EQ(full.numbers.back(), "2");
    EXPECT_EQ(full.size(), 10);

    // An empty history joins to "none", where the parser stops, so it reads back as an empty list.
    EXPECT_EQ(JoinHistory({}), "none");
    EXPECT_TRUE(ParseRecipients(JoinHistory({})).list.empty());
}

TEST(SmsShownText, ControlCharactersAndLengthAreTamed)
{
    // A "\r\n" pair becomes one "\n", a tab becomes a blank, and each other control character
    // becomes one blank, which is why "\x01\x1b" leaves two blanks before "[31md". The direction
    // override U+202E is likewise shown as a blank.
    EXPECT_EQ(ShownSmsText(QStringLiteral("a\r\nb\tc\x01\x1b[31md"), 100), "a\nb c  [31md");
    // Markup stays text: nothing here interprets it, and nothing is taken out.
    EXPECT_EQ(ShownSmsText(QStringLiteral("<b>x</b>"), 100), "<b>x</b>");
    EXPECT_EQ(ShownSmsText(QString::fromUtf16(u"a\u202Eb"), 100), "a b");
    // The limit counts UTF-16 units and an ellipsis marks the cut, so ten "x" with limit 4 show
    // "xxxx…". For "abc" plus an emoji, a cut at 4 would fall inside the pair, so it is made at 3.
    EXPECT_EQ(ShownSmsText(Repeat(QStringLiteral("x"), 10), 4), QString::fromUtf16(u"xxxx…"));
    // A character outside the basic plane is not cut in half.
    EXPECT_EQ(ShownSmsText(QStringLiteral("abc") + QString::fromUtf16(u"😀"), 4), QString::fromUtf16(u"abc…"));
}

// Rows drop leading blanks from names but keep trailing ones, trim phones on both sides, and are
// flagged for any nonzero flag, such as 5.
TEST(ContactPicker, RowsAndTypeAheadScores)
{
    std::vector<wire::ContactRecord> records(4);
    wire::WriteText(records[0].name, QStringLiteral("  Anna "));
    wire::WriteText(records[0].phone, QStringLiteral(" 123 "));
    wire::WriteText(records[1].name, QStringLiteral("Anne"));
    wire::WriteText(records[2].name, QStringLiteral("Bob"));
    records[2].flag = 5;
    wire::WriteText(records[3].name, QString::fromUtf16(u"Σοφία"));
    const std::vector<ContactRow> rows = ContactRows(records);
    EXPECT_EQ(rows[0].name, "Anna ");  // leading blanks go, trailing ones stay
    EXPECT_EQ(rows[0].phone, "123");
    EXPECT_TRUE(rows[2].flagged);
    EXPECT_FALSE(rows[1].flagged);

    struct Case {
        const char16_t* typed;
        int64_t scores[3];
        int best;
    };
    // The score sums the absolute differences of code units over the typed length, with a missing
    // character counting as 0. So "Ann" against "Bob" is 1 + 1 + 12 = 14, and "Anne" adds 101 for
    // its "e", making 115. The best row has the lowest score, and the first one wins a tie, so
    // "Ann" picks "Anna" over "Anne".
    const Case cases[] = {
        {u"Ann", {0, 0, 14}, 0},
        {u"Anne", {4, 0, 115}, 1},
        {u"Σο", {0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        // Scores are listed only for the three Latin rows, so the Greek case checks just its best
        // row.
        if (typed.startsWith(u'A')) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(TypeAheadScore(typed, rows[static_cast<std::size_t>(i)].name.trimmed()),
                          c.scores[i]);
        }
        EXPECT_EQ(BestTypeAheadRow(typed, rows), c.best) << typed.toStdString();
    }
    // "John" and "Jo" both score 0 for "Jo", so the earlier row wins; empty typing picks no row,
    // giving -1.
    const std::vector<ContactRow> jo = {{QStringLiteral("John"), {}, false},
                                        {QStringLiteral("Jo"), {}, false}};
    EXPECT_EQ(BestTypeAheadRow(QStringLiteral("Jo"), jo), 0);
    EXPECT_EQ(BestTypeAheadRow(QString(), jo), -1);
    // Code units count as signed 16-bit values.
    EXPECT_EQ(TypeAheadScore(QString(QChar(0x8000)), QStringLiteral("a")), 32768 + 97);
}

// A sender is matched on dialable forms, so blanks and dashes don't matter, but "0795550100" is
// not taken for "+41795550100". The shown name is trimmed, so "Ben " gives "Ben", and rows with a
// blank name are passed over. With no match, an empty sender or a non-numeric one, the sender is
// shown as given.
TEST(ContactPicker, SenderNamedFromContacts)
{
    const std::vector<ContactRow> rows = {{QStringLiteral("Anna"), QStringLiteral("+41 79 555-01 00"), false},
                                          {QStringLiteral("  "), QStringLiteral("0445550100"), false},
                                          {QStringLiteral("Ben "), QStringLiteral("(044) 555.0100"), false}};
    const struct {
        const char* sender;
        const char* shown;
    } cases[] = {
        {"+41795550100", "Anna"},
        {"+41 79 555 01 00", "Anna"},
        {"0445550100", "Ben"},  // a contact without a name does not hide the next one
        {"0795550100", "0795550100"},
        {"", ""},
        {"Bank", "Bank"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactNameOf(QString::fromLatin1(c.sender), rows), QString::fromLatin1(c.shown)) << c.sender;
}

// The sending job against a scripted device: each request is answered (or not) by a thread of
// its own, as the receiver would, through DeviceState and the named event.
class SmsJobTest : public ::testing::Test {
protected:
    // Records every status line and percent the job reports, under a lock; one test swaps
    // cancelled to end a job on demand.
    struct Reporter : ProgressReporter {
        std::mutex lock;
        QStringList statuses;
        std::vector<int> percents;
        std::function<bool()> cancelled = [] { return false; };
        bool preview = false;
        void SetStatusText(const QString& text) override
        {
            std::lock_guard g(lock);
            statuses.append(text);
        }
        void SetPreview(const QImage&) override { preview = true; }
        void SetProgress(int percent) override
        {
            std::lock_guard g(lock);
            percents.push_back(percent);
        }
        bool IsCancelled() override { return cancelled(); }
    };

    TempAppFolder folder_{true};
    Reporter progress_;
    QStringList sent_;
    // Atomic because a device thread clears it while the job reads it through the connected hook.
    std::atomic<bool> connected_{true};
    // Each thread plays the device: it sleeps, then signals or changes state. All are joined in
    // TearDown, before the fixture members they touch go away.
    std::vector<std::thread> device_;
    // Answer per request in order; 0: no answer.
    std::vector<int32_t> answers_;

    void SetUp() override
    {
        theLanguage.LoadLanguages();
        // Clears any signal left set by an earlier test, so that waits here end only on this
        // test's answers.
        OpenNamedEvent(kEventSms)->Reset();
    }
    void TearDown() override
    {
        for (std::thread& t : device_)
            t.join();
    }

    SmsJobHooks Hooks()
    {
        SmsJobHooks hooks;
        hooks.pace = {0, 0, 0, 150, 100, 100, 100, 0};
        // A number of "refused" fails the request before anything is logged. Every other request
        // is logged as "index number text" and, when answers_ holds a nonzero code at that index,
        // is answered 20 ms later from a thread.
        hooks.send = [this](const QString& number, const QString& text, uint32_t index) {
            if (number == u"refused")
                return false;
            sent_.append(QStringLiteral("%1 %2 %3").arg(index).arg(number, text));
            const int32_t answer = index < answers_.size() ? answers_[index] : 0;
            if (answer != 0) {
                device_.emplace_back([answer] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    // The result code is stored before the event is set, so the waiting job finds
                    // it once woken.
                    DeviceState.smsResult = answer;
                    OpenNamedEvent(kEventSms)->Set();
                });
            }
            return true;
        };
        hooks.connected = [this] { return connected_.load(); };
        return hooks;
    }

    // The message defaults to "hi", which shows in the logged requests.
    static RecipientList Job(const QString& recipients, const QString& message = QStringLiteral("hi"))
    {
        RecipientList job = ParseRecipients(recipients).list;
        job.message = message;
        return job;
    }
    // Expected texts come from the loaded language, so the tests hold whatever the translation
    // says.
    static QString T(const char* key) { return theLanguage.GetString(QString::fromLatin1(key)); }
    static QString T(const char* key, const QString& arg)
    {
        return theLanguage.GetStringFormat(QString::fromLatin1(key), arg);
    }
};

TEST_F(SmsJobTest, EachRecipientWaitsForItsOwnResult)
{
    // The first result is in before the second request leaves; the second never comes, and the
    // second wait must not end on the first one.
    answers_ = {wire::sms::Sent, 0};
    const SmsJobResult result = RunSmsJob(Job(QStringLiteral("\"Ann\"<+4477>;555")), progress_, Hooks());
    EXPECT_EQ(sent_, QStringList({"0 +4477 hi", "1 555 hi"}));
    EXPECT_EQ(result.requested, 2);
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.end, SmsJobEnd::Completed);
    ASSERT_EQ(result.recipients.size(), 2u);
    EXPECT_EQ(result.recipients[0].fate, SmsFate::Sent);
    EXPECT_EQ(result.recipients[1].fate, SmsFate::NotConfirmed);
    EXPECT_EQ(result.recipients[1].reason, T("IDS_SENDSMS_SENDING_TIMEOUT"));
    // One INIT line comes first, then for each recipient a sending line, naming the contact or
    // else the number, followed by that recipient's result line.
    EXPECT_EQ(progress_.statuses,
              QStringList({T("IDS_SENDSMS_INIT"), T("IDS_SENDSMS_SENDING", "Ann"),
                           T("IDS_SENDSMS_SENDING_FINISH", "Ann"), T("IDS_SENDSMS_SENDING", "555"),
                           T("IDS_SENDSMS_SENDING_TIMEOUT")}));
    EXPECT_TRUE(std::is_sorted(progress_.percents.begin(), progress_.percents.end()));
    EXPECT_EQ(progress_.percents.front(), 0);
    EXPECT_EQ(progress_.percents.back(), 100);  // the steps between the waits: 20 + 40 + 30 + 20/2
}

TEST_F(SmsJobTest, ResultCodesGiveTheirLines)
{
    // Sent, SendFailed and ServiceUnavailable give the finish, fail and init-fail lines, and the
    // unknown code 9 gives the internal-error line.
    answers_ = {wire::sms::Sent, wire::sms::SendFailed, wire::sms::ServiceUnavailable, 9};
    const RecipientList job = Job(QStringLiteral("1;2;\"Cy\"<3>;4"));
    const SmsJobResult result = RunSmsJob(job, progress_, Hooks());
    EXPECT_EQ(result.sent, 1);
    const QStringList expected = {T("IDS_SENDSMS_SENDING_FINISH", "1"), T("IDS_SENDSMS_SENDING_FAIL", "2"),
                                  T("IDS_SENDSMS_SENDING_INITFAIL"), T("IDS_SENDSMS_SENDING_INTERROR")};
    // Status 0 is the INIT line and each recipient adds a sending line and then its result, so
    // recipient i's result sits at index 2 + 2i.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(progress_.statuses[2 + 2 * i], expected[i]);
    EXPECT_EQ(progress_.percents.back(), 100);
    // The failures are kept for the summary, with the device's reason where it gave more than "failed".
    EXPECT_EQ(SmsJobSummary(job, result),
              T("IDS_SENDSMS_SUMMARY") + "\n\n1 \u2192 " + T("IDS_SENDSMS_RESULT_SENT") + "\n2 \u2192 " +
                  T("IDS_SENDSMS_RESULT_FAILED") + "\nCy <3> \u2192 " + T("IDS_SENDSMS_RESULT_FAILED") + " (" +
                  T("IDS_SENDSMS_SENDING_INITFAIL") + ")\n4 \u2192 " + T("IDS_SENDSMS_RESULT_FAILED") + " (" +
                  T("IDS_SENDSMS_SENDING_INTERROR") + ")");
    // Every recipient not sent is written back in recipient syntax, with names quoted, so the text
    // parses as a new job.
    EXPECT_EQ(UnsentRecipients(job, result), QStringLiteral("2;\"Cy\"<3>;4"));
}

TEST_F(SmsJobTest, AJobWithEveryRecipientSentHasNoSummary)
{
    answers_ = {wire::sms::Sent, wire::sms::Sent};
    const RecipientList job = Job(QStringLiteral("1;2"));
    const SmsJobResult result = RunSmsJob(job, progress_, Hooks());
    EXPECT_TRUE(result.AllSent());
    EXPECT_TRUE(SmsJobSummary(job, result).isEmpty());
    EXPECT_TRUE(UnsentRecipients(job, result).isEmpty());
}

// A cancel or the link's end while the first of three waits for its result: the job ends without
// waiting the wait out; the one under way is not confirmed, the others are not sent.
TEST_F(SmsJobTest, CancelOrLinkEndDuringTheFirstOfThreeEndsTheJobAtOnce)
{
    std::atomic<bool> cancel{false};
    for (const SmsJobEnd end : {SmsJobEnd::Cancelled, SmsJobEnd::LinkLost}) {
        sent_.clear();
        connected_ = true;
        cancel = false;
        answers_ = {0, wire::sms::Sent, wire::sms::Sent};
        progress_.cancelled = [&] { return cancel.load(); };
        SmsJobHooks hooks = Hooks();
        // A one-minute first wait: finishing in under two seconds shows the job stopped on the
        // cancel or the lost link, not on the wait running out.
        hooks.pace.firstWait = 60000;
        const auto send = hooks.send;
        hooks.send = [&](const QString& number, const QString& text, uint32_t index) {
            const bool sent = send(number, text, index);
            // 100 ms after each request, this thread sets the cancel flag or marks the link as
            // gone. end is copied because the thread may outlive this round's loop variable.
            device_.emplace_back([&, end] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (end == SmsJobEnd::Cancelled)
                    cancel = true;
                else
                    connected_ = false;
            });
            return sent;
        };
        const auto started = std::chrono::steady_clock::now();
        const SmsJobResult result = RunSmsJob(Job(QStringLiteral("1;2;3")), progress_, hooks);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(sent_, QStringList{"0 1 hi"});
        EXPECT_EQ(result.end, end);
        ASSERT_EQ(result.recipients.size(), 3u);
        EXPECT_EQ(result.recipients[0].fate, SmsFate::NotConfirmed);
        EXPECT_EQ(result.recipients[1].fate, SmsFate::NotSent);
        EXPECT_EQ(result.recipients[2].fate, SmsFate::NotSent);
        progress_.cancelled = [] { return false; };
    }
}

TEST_F(SmsJobTest, ARefusedRequestEndsTheJob)
{
    RecipientList job = Job(QStringLiteral("1;2"));
    // numbers and names are parallel lists, so a name is inserted along with the number to keep
    // their lengths equal.
    job.numbers.insert(1, QStringLiteral("refused"));
    job.names.insert(1, QString());
    answers_ = {wire::sms::Sent};
    const SmsJobResult result = RunSmsJob(job, progress_, Hooks());
    // The refused request is not logged, and the third recipient is never tried.
    EXPECT_EQ(sent_, QStringList{"0 1 hi"});
    ASSERT_EQ(result.recipients.size(), 3u);
    EXPECT_EQ(result.recipients[1].fate, SmsFate::Failed);
    EXPECT_EQ(result.recipients[1].reason, T("IDS_SENDSMS_FAIL", "refused"));
    EXPECT_EQ(result.recipients[2].fate, SmsFate::NotSent);
}

TEST_F(SmsJobTest, LongMessagesGetTheLongerWait)
{
    // Three parts and more: 160 × 3 characters wait three times the per-part time more; the result
    // arrives inside that time.
    SmsJobHooks hooks = Hooks();
    // 480 characters make 3 parts of 160, so the wait grows by 3 × 400 = 1200 ms, well past the
    // answer at 600 ms.
    hooks.pace.longWaitPer160 = 400;
    const auto send = hooks.send;
    // The wrapper answers each request itself at 600 ms; answers_ is empty, so the base hook adds
    // no answer of its own.
    hooks.send = [&](const QString& number, const QString& text, uint32_t index) {
        device_.emplace_back([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            DeviceState.smsResult = wire::sms::Sent;
            OpenNamedEvent(kEventSms)->Set();
        });
        return send(number, text, index);
    };
    const SmsJobResult result =
        RunSmsJob(Job(QStringLiteral("1"), Repeat(QStringLiteral("x"), 480)), progress_, hooks);
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(progress_.statuses.back(), T("IDS_SENDSMS_SENDING_FINISH", "1"));
}
