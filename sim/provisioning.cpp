/*
 * Reads a provisioning XML document into a ProvisioningPlan with a pull reader. It checks the root
 * element, then hands each top-level characteristic to Install, FileOperation or Registry
 * according to its type attribute. Each handler goes down the tree by calling Next() until it
 * returns false at the end of the current element. It then calls AtEnd() to tell a clean end tag
 * from a reader error. Handlers report failure by setting problem_ and returning false, and Run
 * turns that text into the caller's error. installDir_ is set by Install and read by Expand, and
 * entries_ limits how many folders, files and values one document may add.
 */
#include "sim/provisioning.h"

#include "link/remote_api.h"

#include <QXmlStreamReader>

namespace {

// Limit for Count(): each FileOperation folder, each file entry (Extract or Shortcut) and each
// registry parm adds one, and the 513th fails. MakeDir elements are not counted.
constexpr int kMaxEntries = 512;

// The device's folder macros.
const std::pair<const char*, const char*> kMacros[] = {
    {"%CE1%", "\\Program Files"},
    {"%CE2%", "\\Windows"},
    {"%CE4%", "\\Windows\\StartUp"},
    {"%CE5%", "\\My Documents"},
    {"%CE11%", "\\Windows\\Start Menu\\Programs"},
    {"%CE17%", "\\Windows\\Start Menu"},
};

// One object per document. Run is called once, and it fills the caller's plan in place as elements
// are accepted.
class Parser {
public:
    Parser(const QByteArray& document, ProvisioningPlan& plan) : xml_(document), plan_(plan) {}

    // Returns false with error set at the first refused element. The caller throws away whatever
    // was already added to the plan.
    bool Run(QString& error)
    {
        // Next skips the XML declaration, comments and whitespace before the root, so the first
        // start element must be the root itself.
        if (!Next() || xml_.name() != QLatin1String("wap-provisioningdoc")) {
            return Fail(error, QStringLiteral("not a provisioning document"));
        }
        while (Next()) {
            const QString type = Type();
            bool ok = false;
            if (type == QLatin1String("Install")) {
                ok = Install();
            } else if (type == QLatin1String("FileOperation")) {
                ok = FileOperation();
            } else if (type == QLatin1String("Registry")) {
                ok = Registry();
            } else {
                // A child that is not a characteristic has no type, so the message ends with an
                // empty name.
                problem_ = QStringLiteral("unknown characteristic %1").arg(type);
            }
            if (!ok) {
                return Fail(error, problem_);
            }
        }
        // The loop ends on the root's end tag or on a reader error, and only AtEnd can tell which.
        if (!AtEnd()) {
            return Fail(error, problem_);
        }
        return true;
    }

private:
    // The next child element of the current one; false at the current element's end.
    bool Next()
    {
        // Consumes tokens up to and including the next start tag or end tag. After a false return
        // the reader sits past the current element's end, or it is in an error state.
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                problem_ = QStringLiteral("document type declarations are not accepted");
                // raiseError makes hasError() true and stops the reader, so AtEnd reports the
                // failure even to callers that see only false.
                xml_.raiseError(problem_);
                return false;
            case QXmlStreamReader::Characters:
                if (!xml_.isWhitespace()) {
                    problem_ = QStringLiteral("text where none belongs");
                    xml_.raiseError(problem_);
                    return false;
                }
                break;
            default:
                break;
            }
        }
        // Reached at end of input or after an error set by the reader, for example a premature end
        // of document.
        return false;
    }
    // True when the element just ended without an error (nothing ran off the end).
    bool AtEnd()
    {
        // Keeps a more specific problem_ already set, and otherwise records the reader's own
        // message, such as a mismatched tag.
        if (xml_.hasError()) {
            if (problem_.isEmpty()) {
                problem_ = QStringLiteral("not well-formed: %1").arg(xml_.errorString());
            }
            return false;
        }
        return true;
    }
    bool Is(const char* name) { return xml_.name() == QLatin1String(name); }
    QString Type() { return Is("characteristic") ? xml_.attributes().value(QLatin1String("type")).toString() : QString(); }
    QString Attribute(const char* name) { return xml_.attributes().value(QLatin1String(name)).toString(); }
    bool Fail(QString& error, const QString& text)
    {
        // An empty text means no handler explained the failure, so the reader's error string is
        // used instead.
        error = text.isEmpty() ? QStringLiteral("not well-formed: %1").arg(xml_.errorString()) : text;
        return false;
    }
    bool Problem(const QString& text)
    {
        problem_ = text;
        return false;
    }
    bool Count()
    {
        // Short-circuits: while within the limit, Problem is never called and the result is true.
        return ++entries_ <= kMaxEntries || Problem(QStringLiteral("too many entries"));
    }
    // An element without children.
    bool Empty()
    {
        // Call this right after Next() returned true for the element. It succeeds only if the
        // element's end tag comes next, with nothing but whitespace in between.
        if (Next()) {
            return Problem(QStringLiteral("unexpected element %1").arg(xml_.name().toString()));
        }
        return AtEnd();
    }

    // Expands %InstallDir% first, then the device macros. For example, with installDir_ "\Program
    // Files\Orvanta", "%InstallDir%\OvEntry.exe" becomes "\Program Files\Orvanta\OvEntry.exe", and
    // "%CE2%\x.lnk" becomes "\Windows\x.lnk".
    bool Expand(const QString& text, QString& path)
    {
        path = text;
        if (path.contains(QLatin1String("%InstallDir%"), Qt::CaseInsensitive)) {
            if (installDir_.isEmpty()) {
                return Problem(QStringLiteral("%InstallDir% before it was set"));
            }
            path.replace(QLatin1String("%InstallDir%"), installDir_, Qt::CaseInsensitive);
        }
        for (const auto& [macro, folder] : kMacros) {
            path.replace(QLatin1String(macro), QLatin1String(folder), Qt::CaseInsensitive);
        }
        // Any '%' left over fails, so a literal percent sign in a path is refused as well as an
        // unknown macro. The message quotes the unexpanded text.
        if (path.contains(u'%')) {
            return Problem(QStringLiteral("unknown folder macro in %1").arg(text));
        }
        return true;
    }

    // Every child must be an empty parm. Only the one named InstallDir is used, and a later one
    // replaces an earlier one. An Install must come before any path that uses %InstallDir%,
    // because Expand refuses the macro while installDir_ is empty.
    bool Install()
    {
        while (Next()) {
            if (!Is("parm")) {
                return Problem(QStringLiteral("unexpected element in Install"));
            }
            if (Attribute("name") == QLatin1String("InstallDir") && !Expand(Attribute("value"), installDir_)) {
                return false;
            }
            if (!Empty()) {
                return false;
            }
        }
        return AtEnd();
    }

    // Each child characteristic names a folder through its type, which is expanded, counted and
    // recorded. Its children are MakeDir markers or file entries named by their type. For example,
    // folder "%CE1%\Orvanta" with child "OvEntry.exe" gives the entry path "\Program
    // Files\Orvanta\OvEntry.exe".
    bool FileOperation()
    {
        while (Next()) {
            QString folder;
            if (!Is("characteristic") || !Expand(Type(), folder)) {
                // A non-empty problem_ means Expand already explained the failure, so its message
                // is kept.
                return problem_.isEmpty() ? Problem(QStringLiteral("unexpected element in FileOperation")) : false;
            }
            if (!Count()) {
                return false;
            }
            plan_.folders << folder;
            while (Next()) {
                const QString name = Type();
                if (name == QLatin1String("MakeDir")) {
                    if (!Empty()) {
                        return false;
                    }
                    continue;
                }
                // The name is checked before Count, so a refused name does not use up an entry. A
                // name with a backslash is refused, which keeps each file directly inside its
                // folder.
                if (name.isEmpty() || name.contains(u'\\') || !Count() || !FileEntry(folder + u'\\' + name)) {
                    return problem_.isEmpty() ? Problem(QStringLiteral("bad file entry %1").arg(name)) : false;
                }
            }
            if (!AtEnd()) {
                return false;
            }
        }
        return AtEnd();
    }

    // <characteristic type="Extract|Shortcut"><parm name="Source" value="..."/></characteristic>
    bool FileEntry(const QString& path)
    {
        // Expects exactly one action characteristic holding exactly one Source parm. Extract
        // sources stay cabinet file names, while Shortcut sources are expanded into device paths.
        if (!Next()) {
            return Problem(QStringLiteral("%1 says nothing to do").arg(path));
        }
        const QString action = Type();
        if (!Next() || !Is("parm") || Attribute("name") != QLatin1String("Source")) {
            return Problem(QStringLiteral("%1 has no source").arg(path));
        }
        const QString source = Attribute("value");
        // Empty consumes the parm's end tag. A further Next() returning true would be a second
        // child of the action, which is refused.
        if (source.isEmpty() || !Empty() || Next()) {
            return Problem(QStringLiteral("%1 has a bad source").arg(path));
        }
        if (!AtEnd()) {
            return false;
        }
        if (action == QLatin1String("Extract")) {
            plan_.files.push_back({path, source});
        } else if (action == QLatin1String("Shortcut")) {
            QString target;
            if (!Expand(source, target)) {
                return false;
            }
            plan_.shortcuts.push_back({path, target});
        } else {
            return Problem(QStringLiteral("unknown file action %1").arg(action));
        }
        // A second action under the same file entry makes Next() true. That returns false without
        // a problem_, so the caller reports "bad file entry".
        return !Next() && AtEnd();
    }

    // Each child characteristic's type is "ROOT\key". For example, "HKLM\Software\Orvanta" gives
    // root kHkeyLocalMachine and key "Software\Orvanta". Every parm under it becomes one value.
    bool Registry()
    {
        while (Next()) {
            const QString path = Type();
            const qsizetype slash = path.indexOf(u'\\');
            // With no backslash, slash is -1 and left(-1) returns the whole string. So "HKLM"
            // alone passes the root check, then fails at the key check below, as does "HKLM\" with
            // nothing after it.
            const QString root = path.left(slash);
            uint32_t rootKey = 0;
            if (root == QLatin1String("HKLM")) {
                rootKey = kHkeyLocalMachine;
            } else if (root == QLatin1String("HKCU")) {
                rootKey = kHkeyCurrentUser;
            } else {
                return Problem(QStringLiteral("unknown registry root in %1").arg(path));
            }
            if (slash < 0 || path.size() == slash + 1) {
                return Problem(QStringLiteral("no registry key in %1").arg(path));
            }
            while (Next()) {
                // Is comes before Count, so a non-parm element is refused without being counted.
                if (!Is("parm") || !Count()) {
                    return problem_.isEmpty() ? Problem(QStringLiteral("unexpected element in %1").arg(path)) : false;
                }
                ProvisionedValue value;
                value.root = rootKey;
                value.key = path.mid(slash + 1);
                value.name = Attribute("name");
                const QString type = Attribute("datatype");
                const QString text = Attribute("value");
                if (type == QLatin1String("integer")) {
                    bool ok = false;
                    // Decimal only. Negative numbers and values above 4294967295 leave ok false.
                    value.number = text.toUInt(&ok);
                    value.dword = true;
                    if (!ok) {
                        return Problem(QStringLiteral("%1 is not a number").arg(text));
                    }
                } else if (type == QLatin1String("string")) {
                    value.text = text;
                } else {
                    return Problem(QStringLiteral("unknown value type %1").arg(type));
                }
                // Empty also rejects a parm that has child elements.
                if (value.name.isEmpty() || !Empty()) {
                    return problem_.isEmpty() ? Problem(QStringLiteral("a value without a name")) : false;
                }
                plan_.values.push_back(value);
            }
            if (!AtEnd()) {
                return false;
            }
        }
        return AtEnd();
    }

    // Reads straight from the caller's byte array.
    QXmlStreamReader xml_;
    // Points at the caller's plan, which Run fills while parsing.
    ProvisioningPlan& plan_;
    // Already expanded, and empty until an InstallDir parm is seen.
    QString installDir_;
    // The most specific reason for the current failure, left empty while parsing succeeds.
    QString problem_;
    int entries_ = 0;
};

}  // namespace

// Clears the plan before parsing and again on failure, so a false return never leaves a partial
// plan. On success, error is left untouched.
bool ParseProvisioning(const QByteArray& document, ProvisioningPlan& plan, QString& error)
{
    plan = ProvisioningPlan();
    Parser parser(document, plan);
    if (!parser.Run(error)) {
        plan = ProvisioningPlan();
        return false;
    }
    return true;
}
