/*
 * Turns the program's arguments into one of five results: the window start, help, version, a usage
 * error or a list of request words, and sends that list to the running copy. ParseCommandLine
 * walks the arguments once. The two flags are gathered wherever they stand, only one command
 * option may appear, and each option takes the arguments up to the next "--" one as its values.
 * File names are made absolute, and the whole request must encode to a non-empty channel line.
 * RunRequest encodes the words, waits for one answer and maps the outcome to the ScriptExit codes.
 */
#include "app/command_line.h"

#include "platform/channel_request.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

// Connecting, pushing and installing wait on the device; the running copy ends each of them itself.
constexpr int kAnswerWaitMs = 10 * 60 * 1000;

// Each character of a word takes at most nine bytes on the line (three of UTF-8, each written as
// "%XX"): the longest text leaves room for the recipients and the rest of the request.
static_assert(qint64{kMaxSmsTextLength} * 9 <= channel::kMaxLine * 3 / 4);

// Compared with the lower-cased suffix, so shot.PNG passes, while shot.tiff or a name without a
// dot does not.
const QStringList kSnapshotSuffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("bmp"), QStringLiteral("pcx")};

// A Usage result carries only the kind and the problem; its request words stay empty, so nothing
// is sent.
CommandLine Usage(const QString& problem)
{
    CommandLine line;
    line.kind = CommandLine::Kind::Usage;
    line.problem = problem;
    return line;
}

// An exact, case-sensitive match against kDeviceKeyNames: "home" passes, "Home" does not.
bool IsDeviceKey(const QString& name)
{
    return std::any_of(std::begin(kDeviceKeyNames), std::end(kDeviceKeyNames),
                       [&](const char* key) { return name == QLatin1String(key); });
}

// Accepts a whole number of zero or more, so "-3", "1.5" and "x" fail; no upper bound is checked
// here.
bool IsCoordinate(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingFolder,
                             const QString& environmentPassword)
{
    const QDir here(workingFolder);
    // absoluteFilePath leaves an absolute path as it is, and cleanPath removes "." and "..": with
    // the working folder /home/u, "pics/../a.png" becomes /home/u/a.png.
    const auto absolute = [&](const QString& path) { return QDir::cleanPath(here.absoluteFilePath(path)); };
    CommandLine line;
    QStringList flags;  // --with-skin, --with-drawings
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        // Non-option arguments are skipped while no command has been seen, so the window start can
        // read them; after a command they end parsing with a usage error.
        if (!option.startsWith(QLatin1String("--")) && option != QLatin1String("-h")) {
            if (line.kind == CommandLine::Kind::Window) {
                continue;  // not ours: the window's start takes it as before
            }
            return Usage(QStringLiteral("unexpected argument \"%1\"").arg(option));
        }
        // The flags may stand before or after the command and do not count as one; they are
        // checked against the command once all arguments are read.
        if (option == QLatin1String("--with-skin") || option == QLatin1String("--with-drawings")) {
            flags.append(option.mid(2));
            continue;
        }
        // A second command, e.g. "--status --copy", ends parsing with a usage error.
        if (line.kind != CommandLine::Kind::Window) {
            return Usage(QStringLiteral("one command at a time (\"%1\")").arg(option));
        }
        // The values that follow the option, up to the next option.
        QStringList values;
        // Everything up to the next argument that begins with "--" is a value, so a value cannot
        // itself begin with "--", and a "-h" after an option counts as a value.
        while (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--"))) {
            values.append(arguments[++i]);
        }
        const auto want = [&](qsizetype count) { return values.size() == count; };
        // The SMS checks run before the general empty-value check so that the message names the
        // empty part. The length is counted in UTF-16 code units, so a text of 4001 of them is
        // refused.
        if (option == QLatin1String("--send-sms") && want(2)) {
            if (values[0].isEmpty() || values[1].isEmpty()) {
                return Usage(values[0].isEmpty() ? QStringLiteral("the SMS's recipients are empty")
                                                 : QStringLiteral("the SMS's text is empty"));
            }
            if (values[1].size() > kMaxSmsTextLength) {
                return Usage(QStringLiteral("the SMS's text has %1 characters; at most %2 characters go in one call")
                                 .arg(values[1].size())
                                 .arg(kMaxSmsTextLength));
            }
        }
        // Refuses an empty string among the values for every option, e.g. --key "".
        if (values.contains(QString())) {
            return Usage(QStringLiteral("%1 takes no empty value").arg(option));
        }
        // Set before the chain; help and version overwrite it, and a usage return discards the
        // whole line.
        line.kind = CommandLine::Kind::Request;
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            line.kind = CommandLine::Kind::Help;
        } else if (option == QLatin1String("--version") && want(0)) {
            line.kind = CommandLine::Kind::Version;
        } else if (option == QLatin1String("--status") && want(0)) {
            line.request = {QStringLiteral("status")};
        } else if (option == QLatin1String("--disconnect") && want(0)) {
            line.request = {QStringLiteral("disconnect")};
        } else if (option == QLatin1String("--copy") && want(0)) {
            line.request = {QStringLiteral("copy")};
        } else if (option == QLatin1String("--snapshot") && want(1)) {
            if (!kSnapshotSuffixes.contains(QFileInfo(values[0]).suffix().toLower())) {
                return Usage(QStringLiteral("the snapshot's name must end in .png, .jpg, .bmp or .pcx"));
            }
            line.request = {QStringLiteral("snapshot"), absolute(values[0])};
        } else if (option == QLatin1String("--key") && want(1)) {
            if (!IsDeviceKey(values[0])) {
                return Usage(QStringLiteral("unknown key \"%1\"").arg(values[0]));
            }
            line.request = {QStringLiteral("key"), values[0]};
        } else if (option == QLatin1String("--tap") && want(2)) {
            if (!IsCoordinate(values[0]) || !IsCoordinate(values[1])) {
                return Usage(QStringLiteral("--tap takes two whole numbers, X and Y"));
            }
            line.request = {QStringLiteral("tap"), values[0], values[1]};
        } else if (option == QLatin1String("--connect-usb") && want(0)) {
            line.request = {QStringLiteral("connect-usb")};
        } else if (option == QLatin1String("--send-sms") && want(2)) {
            line.request = {QStringLiteral("send-sms"), values[0], values[1]};
        } else if ((option == QLatin1String("--push") || option == QLatin1String("--install")) && !values.isEmpty()) {
            line.request = {option.mid(2)};
            for (const QString& file : values) {
                line.request.append(absolute(file));
            }
        } else if (option == QLatin1String("--record") && want(1)) {
            const QString suffix = QFileInfo(values[0]).suffix().toLower();
            if (suffix != QLatin1String("mp4") && suffix != QLatin1String("webm")) {
                return Usage(QStringLiteral("the recording's name must end in .mp4 or .webm"));
            }
            line.request = {QStringLiteral("record"), absolute(values[0])};
        } else if (option == QLatin1String("--stop-record") && want(0)) {
            line.request = {QStringLiteral("stop-record")};
        } else if (option == QLatin1String("--connect") && want(1)) {
            line.request = {QStringLiteral("connect"), values[0]};
            // The password becomes a third word only when the environment gives a non-empty one;
            // otherwise the request holds the address alone.
            if (!environmentPassword.isEmpty()) {
                line.request.append(environmentPassword);
            }
        } else {
            // Reached for unknown options and for known ones with the wrong number of values, e.g.
            // "--tap 5" or "--status now".
            return Usage(QStringLiteral("\"%1\" is not an option, or takes other values").arg(option));
        }
    }
    // Flags without a command leave the request empty, so its first word is empty and this check
    // rejects them too.
    if (!flags.isEmpty()) {
        const QString command = line.request.value(0);
        if (command != QLatin1String("snapshot") && command != QLatin1String("copy")) {
            return Usage(QStringLiteral("--with-skin and --with-drawings go with --snapshot or --copy"));
        }
        // Repeated flags are sent once, after the command's own words: --copy --with-skin
        // --with-skin gives copy, with-skin.
        flags.removeDuplicates();
        line.request.append(flags);
    }
    // An empty encoding means the words do not fit on one channel line. Only requests are checked,
    // since help, version and the window send nothing.
    if (line.kind == CommandLine::Kind::Request && channel::EncodeRequest(line.request).isEmpty()) {
        return Usage(QStringLiteral("the command is too long"));
    }
    return line;
}

QString CommandLineHelp()
{
    // The 4000-character limit is written out in this text and must be kept equal to
    // kMaxSmsTextLength by hand; the options listed should match the chain in ParseCommandLine.
    return QStringLiteral(
        "Usage: orvanta [OPTION [VALUE...]]\n"
        "Without an option Orvanta opens its window. With one it asks the Orvanta of this user that\n"
        "is already running, prints the answer and ends.\n"
        "\n"
        "  --status                  the connection, the device and the recording as one line of JSON\n"
        "  --connect ADDRESS         connects over TCP/IP; the password comes from ORVANTA_PASSWORD\n"
        "                            or is the remembered one\n"
        "  --connect-usb             connects over USB\n"
        "  --disconnect              ends the connection\n"
        "  --snapshot FILE           saves a snapshot; the format follows the name's ending\n"
        "                            (.png, .jpg, .bmp, .pcx); an existing file is never replaced\n"
        "  --copy                    places a snapshot on the clipboard\n"
        "  --with-skin               with --snapshot or --copy: the skin around the screen\n"
        "  --with-drawings           with --snapshot or --copy: the drawings on the screen\n"
        "  --key NAME                presses a button: soft1 soft2 talk end home back action record\n"
        "                            flip power volume-down volume-up\n"
        "  --tap X Y                 taps the screen at X, Y in device pixels\n"
        "  --send-sms NUMBERS TEXT   sends TEXT as an SMS to each of the numbers, separated by \";\"\n"
        "                            (entries as in the composer: a number or \"name\"<number>);\n"
        "                            TEXT holds at most 4000 characters; prints one result line\n"
        "                            per recipient\n"
        "  --push FILE...            sends pictures to the device's picture folder (USB only)\n"
        "  --install CAB...          copies cabinets to the device and installs them (USB only);\n"
        "                            prints one line per cabinet: installed, refused or not copied\n"
        "  --record FILE             records the screen into FILE (.mp4 or .webm), never replacing it\n"
        "  --stop-record             ends the recording\n"
        "  --help                    shows this text\n"
        "  --version                 shows the version, the licence and the third-party software\n"
        "\n"
        "Exit codes: 0 done, 1 Orvanta reported a failure, 2 wrong options, 3 Orvanta is not running.\n");
}

int RunRequest(const SingleInstance& instance, const QStringList& request, std::FILE* out, std::FILE* err)
{
    bool listening = false;
    // Blocks for up to ten minutes. The listening flag tells "no running copy" apart from a copy
    // that took the request but returned nothing usable.
    const std::optional<QByteArray> line = instance.Ask(channel::EncodeRequest(request), kAnswerWaitMs, &listening);
    if (!listening) {
        std::fputs("orvanta: Orvanta is not running\n", err);
        return kExitNotRunning;
    }
    // A missing line and a line that does not parse both count as no answer.
    const std::optional<channel::Answer> answer = line ? channel::ParseAnswer(*line) : std::nullopt;
    if (!answer) {
        std::fputs("orvanta: Orvanta gave no answer\n", err);
        return kExitFailed;
    }
    // Text of a success goes to out and text of a failure to err, in the local 8-bit encoding. An
    // empty text prints nothing, and the exit code alone tells the outcome.
    if (!answer->text.isEmpty()) {
        std::fprintf(answer->ok ? out : err, "%s\n", answer->text.toLocal8Bit().constData());
    }
    return answer->ok ? kExitOk : kExitFailed;
}
