/*
 * Turns a desktop entry's Exec value into the argument lists of the commands to run. Tokenize
 * splits the value into arguments made of pieces, each holding literal UTF-8 bytes or a field code
 * letter. ExpandExecLine checks where the codes stand, then builds one command for all files or
 * one per file. It replaces the codes with file paths, file URLs, or the icon, name or entry path
 * from TExecContext.
 */
#include "platform/shell/execline.h"

#include <cstring>

namespace orv {

namespace {

// One piece of an argument: literal bytes, or a field code letter.
struct TPiece {
    QByteArray Literal;
    // 0 marks a literal piece; otherwise this holds the field code letter, and Literal stays
    // empty.
    char Code = 0;
};
using TArgument = std::vector<TPiece>;

bool Fail(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
    return false;
}

void AddLiteral(TArgument& argument, QChar c)
{
    // Consecutive literal characters join one piece, and a new piece starts only after a code, so
    // "a%fb" becomes literal, code f, literal.
    if (argument.empty() || argument.back().Code != 0)
        argument.push_back({});
    argument.back().Literal += QString(c).toUtf8();
}

// Splits the value into arguments the way the Desktop Entry format quotes them (and, leniently,
// the way a POSIX shell would quote plain words), keeping field codes apart from literal text.
bool Tokenize(const QString& exec, std::vector<TArgument>& arguments, QString* errorText)
{
    TArgument current;
    // Tracked apart from current so that an empty quoted argument such as "" still yields one
    // argument with no pieces.
    bool inArgument = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('"')) {
            for (++i;; ++i) {
                if (i >= exec.size())
                    return Fail(errorText, QStringLiteral("The command line has an unclosed quote."));
                const QChar q = exec.at(i);
                if (q == QLatin1Char('"'))
                    break;
                // Inside double quotes a backslash escapes only ", `, $ and itself; before any
                // other character it is kept as a literal backslash.
                if (q == QLatin1Char('\\') && i + 1 < exec.size()) {
                    const QChar next = exec.at(i + 1);
                    if (next == QLatin1Char('"') || next == QLatin1Char('`') || next == QLatin1Char('$')
                        || next == QLatin1Char('\\')) {
                        AddLiteral(current, next);
                        ++i;
                        continue;
                    }
                }
                // %% gives a literal percent; any other field code inside quotes is refused.
                if (q == QLatin1Char('%') && i + 1 < exec.size()) {
                    if (exec.at(i + 1) == QLatin1Char('%')) {
                        AddLiteral(current, q);
                        ++i;
                        continue;
                    }
                    return Fail(errorText, QStringLiteral("The command line uses a field code inside quotes."));
                }
                AddLiteral(current, q);
            }
        } else if (c == QLatin1Char('\'')) {
            // Single quotes take everything up to the next single quote literally, with no
            // escapes.
            const qsizetype end = exec.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                return Fail(errorText, QStringLiteral("The command line has an unclosed quote."));
            for (qsizetype k = i + 1; k < end; ++k) {
                if (exec.at(k) == QLatin1Char('%'))
                    return Fail(errorText, QStringLiteral("The command line uses a field code inside quotes."));
                AddLiteral(current, exec.at(k));
            }
            i = end;
        } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            AddLiteral(current, exec.at(++i));
        } else if (c == QLatin1Char('%')) {
            if (i + 1 >= exec.size())
                return Fail(errorText, QStringLiteral("The command line ends with a lone %."));
            const QChar code = exec.at(++i);
            if (code == QLatin1Char('%')) {
                AddLiteral(current, code);
                continue;
            }
            // Only ASCII letters from the code list pass. strchr would also match the terminating
            // zero, which the zero check rules out.
            if (code.unicode() == 0 || code.unicode() > 127 || !std::strchr("fFuUickdDnNvm", code.toLatin1()))
                return Fail(errorText, QStringLiteral("The command line uses the unknown field code %%1.").arg(code));
            current.push_back({{}, code.toLatin1()});
        } else {
            AddLiteral(current, c);
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return true;
}

bool IsListCode(char code)
{
    return code == 'F' || code == 'U';
}

bool IsFileCode(char code)
{
    return code == 'f' || code == 'F' || code == 'u' || code == 'U';
}

} // namespace

QByteArray FileUrlOf(const QByteArray& path)
{
    return "file://" + path.toPercentEncoding("/");
}

bool ExpandExecLine(const QString& exec, const QByteArrayList& files, const TExecContext& context,
                    std::vector<QByteArrayList>& commands, QString* errorText)
{
    commands.clear();
    std::vector<TArgument> arguments;
    if (!Tokenize(exec, arguments, errorText))
        return false;
    if (arguments.empty())
        return Fail(errorText, QStringLiteral("The command line is empty."));
    char fileCode = 0;
    for (const TArgument& argument : arguments) {
        for (const TPiece& piece : argument) {
            // %F and %U must be a whole argument, since they expand to any number of arguments.
            // The first file code seen decides how files are grouped.
            if (IsListCode(piece.Code) && argument.size() != 1)
                return Fail(errorText, QStringLiteral("The command line uses %%1 inside an argument.").arg(QChar::fromLatin1(piece.Code)));
            if (IsFileCode(piece.Code) && fileCode == 0)
                fileCode = piece.Code;
        }
    }
    // The program must be one literal piece: a code there, text joined with a code, or an empty ""
    // is refused.
    if (arguments.front().size() != 1 || arguments.front().front().Code != 0)
        return Fail(errorText, QStringLiteral("The command line does not begin with a program."));
    if (fileCode == 0) {
        // Like the desktops' own launchers: an entry without a file code still gets the file.
        arguments.push_back({TPiece{{}, 'f'}});
        fileCode = 'f';
    }

    const auto expand = [&](const QByteArrayList& group) {
        QByteArrayList command;
        for (const TArgument& argument : arguments) {
            // A code standing alone becomes zero or more arguments. Files or URLs come from the
            // group, and "--icon" plus the icon are two arguments when there is an icon. An empty
            // entry path or a deprecated code gives nothing.
            if (argument.size() == 1 && argument.front().Code != 0) {
                switch (argument.front().Code) {
                case 'F':
                case 'f':
                    command += group;
                    break;
                case 'U':
                case 'u':
                    for (const QByteArray& file : group)
                        command += FileUrlOf(file);
                    break;
                case 'i':
                    if (!context.Icon.isEmpty())
                        command << QByteArrayLiteral("--icon") << context.Icon.toUtf8();
                    break;
                case 'c':
                    command += context.Name.toUtf8();
                    break;
                case 'k':
                    if (!context.EntryPath.isEmpty())
                        command += context.EntryPath;
                    break;
                default:
                    break; // deprecated codes vanish with their argument
                }
                continue;
            }
            // A code inside text is replaced in place, and the argument is always kept even when
            // it ends up empty. There %f and %u use only the group's first file.
            QByteArray text;
            for (const TPiece& piece : argument) {
                switch (piece.Code) {
                case 0: text += piece.Literal; break;
                case 'f': text += group.value(0); break;
                case 'u': text += group.isEmpty() ? QByteArray() : FileUrlOf(group.front()); break;
                case 'i': text += context.Icon.toUtf8(); break;
                case 'c': text += context.Name.toUtf8(); break;
                case 'k': text += context.EntryPath; break;
                default: break;
                }
            }
            command += text;
        }
        commands.push_back(command);
    };

    // %F, %U or an empty file list give one command with the whole list; otherwise each file gets
    // its own command. For example, "viewer %f" with a and b runs viewer a, then viewer b.
    if (IsListCode(fileCode) || files.isEmpty()) {
        expand(files);
    } else {
        for (const QByteArray& file : files)
            expand({file});
    }
    return true;
}

} // namespace orv
