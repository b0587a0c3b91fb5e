// orvgrab: collects the pictures of a web site into a folder from the command line, with the same
// crawler and downloader as the web folders of the viewer.

#include "core/filetypes.h"
#include "core/fileroutines.h"
#include "platform/configfolder.h"
#include "platform/dataprotector.h"
#include "web/crawlstate.h"
#include "web/credentialcache.h"
#include "web/sitefile.h"
#include "web/webaddress.h"
#include "web/webcollector.h"
#include "web/weberror.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace orv;

namespace {

// 130 follows the shell's 128 + signal number for SIGINT (2).
enum TExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitInterrupted = 130 };

// A pipe that turns a signal into an event: the handler writes a byte to index 1, and a socket
// notifier reads it from index 0 in the event loop.
int InterruptPipe[2] = {-1, -1};

// Runs in signal context, so it only calls write and signal, both async-signal-safe; everything
// else happens when the event loop reads the byte.
void OnInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(InterruptPipe[1], &byte, 1);
    // A second Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

// A secret is the first line of its source without the line's end, wherever it comes from.
QString FirstLine(const QString& text)
{
    // section gives the text up to the first newline, or all of it when there is none; empty text
    // gives an empty line.
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    // Drops the carriage return that a file with CRLF line ends leaves behind.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// error is set only when the file cannot be opened, so it must be empty beforehand for the
// caller's check afterwards to mean anything.
QString ReadTextFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    // Reads at most 1 MiB and decodes the bytes as UTF-8.
    return QString::fromUtf8(file.read(1024 * 1024));
}

QString ReadSecretFile(const QString& path, QString& error)
{
    return FirstLine(ReadTextFile(path, error));
}

std::string AskLine(const std::string& prompt, bool hidden)
{
    // Prompts go to stderr, which keeps stdout for the final summary.
    std::cerr << prompt << std::flush;
    termios saved {};
    // tcgetattr fails when stdin is not a terminal, and then the echo setting is left alone.
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hidden && terminal) {
        termios quiet = saved;
        // Only ECHO is cleared; line input stays on, so getline still waits for Enter.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (hidden && terminal) {
        // Restores the saved settings and prints the line end that the unechoed Enter did not
        // show.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << '\n';
    }
    return line;
}

// The credential prompt: on a terminal the user is asked, elsewhere nothing can be answered.
bool PromptOnTerminal(TAuthenticationInfo& record)
{
    // Both must be terminals: answers are read from stdin and questions shown on stderr. Returning
    // false gives no credentials.
    if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO))
        return false;
    std::cerr << "\n" << qPrintable(record.Host) << " asks for a user name and password"
              << (record.Realm.isEmpty() ? std::string() : " for \"" + record.Realm.toStdString() + "\"") << ".\n";
    // An empty answer keeps the user name shown in brackets.
    const std::string user = AskLine("User name [" + record.UserName.toStdString() + "]: ", false);
    if (!user.empty())
        record.UserName = QString::fromStdString(user);
    record.Password = QString::fromStdString(AskLine("Password: ", true));
    // Success needs a user name; an empty password is accepted.
    return !record.UserName.isEmpty();
}

// The name a picture gets in the output folder: its name in the work folder without the number
// that a clash there added ("big(2).jpg" when the crawler had fetched "big.jpg" as a page).
QString OutputName(const TWebCollector::TSavedPicture& picture)
{
    // Group 1 is everything before a trailing "(digits)", and group 2 is an optional extension
    // after it: "big(2).jpg" gives "big" and ".jpg".
    static const QRegularExpression numbered(QStringLiteral("^(.*)\\(\\d+\\)(\\.[^.]*)?$"));
    const QRegularExpressionMatch match = numbered.match(picture.FileName);
    if (!match.hasMatch())
        return picture.FileName;
    const QString plain = match.captured(1) + match.captured(2);
    // The number is dropped only when the shortened name still begins with the file name taken
    // from the picture's address; otherwise the number came with that name and stays.
    return plain.startsWith(SafeFileName(URLFileName(picture.ImageUrl))) ? plain : picture.FileName;
}

QString ByteText(qint64 bytes)
{
    // Steps of 1024: 1023 prints "1023 bytes", 1536 prints "1.5 KB" and 3 × 1024 × 1024 prints
    // "3.0 MB".
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

// Everything taken from the command line: crawl settings, proxy, the folder the pictures go to,
// and whether the progress line is shown.
struct TOptions {
    TWWWSettings Site;
    TProxySettings Proxy;
    QString Output;
    bool Quiet = false;
};

// Fills options from the command line; an empty result is success, anything else the error.
QString ParseOptions(const QCoreApplication& app, TOptions& options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Collects the pictures of a web site into a folder."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("The page to start from."), QStringLiteral("[url]"));
    const QCommandLineOption output({"o", "output"}, "The folder that receives the pictures.", "dir");
    const QCommandLineOption site("site", "Use the settings of a saved site.", "name");
    const QCommandLineOption siteFile("site-file", "The site settings file (default: the user's).", "file");
    const QCommandLineOption hops("hops", "Follow links only this many steps from the start page.", "n");
    const QCommandLineOption entire("entire-site", "Follow links without a step limit (the default).");
    const QCommandLineOption anySite("any-site", "Follow links to other sites too; only with --hops, since a crawl "
                                                 "without a step limit stays on the start site.");
    const QCommandLineOption maxPages("max-pages", "Fetch at most this many pages (default 20000; 0 = no limit).", "n");
    const QCommandLineOption minSize("min-size", "Keep only pictures larger than this many kilobytes.", "kb");
    QString typeHelp = QStringLiteral("Which picture files to keep:");
    for (int i = 0; i < WebFileMasks().size(); ++i)
        typeHelp += QStringLiteral(" %1 = %2;").arg(i).arg(WebFileMasks().at(i));
    const QCommandLineOption type("type", typeHelp, "n");
    const QCommandLineOption pageMask("page-mask", "Mask that page addresses must match.", "mask");
    const QCommandLineOption autoMask("auto-mask", "Keep to the start page's folder.");
    const QCommandLineOption imageMask("image-mask", "Mask that picture addresses must match.", "mask");
    const QCommandLineOption delay("delay", "Tenths of a second between two fetches of each worker.", "tenths");
    const QCommandLineOption keepBad("keep-bad-types", "Keep downloads whose content type is no picture type.");
    const QCommandLineOption user("user", "User name for basic authentication.", "name");
    const QCommandLineOption passwordFile("password-file",
                                          "File whose first line is the password (or set ORVGRAB_PASSWORD).", "file");
    const QCommandLineOption cookie("cookie", "A cookie sent to the start site (may be repeated). Warning: other users "
                                              "can read it in the process list; prefer --cookie-file.", "name=value");
    const QCommandLineOption cookieFile("cookie-file", "File of cookies sent to the start site, one name=value a line.",
                                        "file");
    const QCommandLineOption proxy("proxy", "HTTP proxy.", "host:port");
    const QCommandLineOption proxyUser("proxy-user", "User name for the proxy.", "name");
    const QCommandLineOption proxyPasswordFile("proxy-password-file", "File whose first line is the proxy password.", "file");
    const QCommandLineOption quiet({"q", "quiet"}, "No progress line.");
    parser.addOptions({output, site, siteFile, hops, entire, anySite, maxPages, minSize, type, pageMask, autoMask,
                       imageMask, delay, keepBad, user, passwordFile, cookie, cookieFile, proxy, proxyUser,
                       proxyPasswordFile, quiet});
    if (!parser.parse(app.arguments()))
        return parser.errorText();
    // showHelp prints the help and ends the process with the given code.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(ExitOk);
    if (parser.positionalArguments().size() > 1)
        return QStringLiteral("Give one address to start from, not %1.").arg(parser.positionalArguments().size());

    TWWWSettings& s = options.Site;
    // A saved site is read first, so the options handled later override its values, and a
    // positional address replaces its start address.
    if (parser.isSet(site)) {
        TDataProtector protector(AppendToPath(ConfigFolder(), QStringLiteral("user.key")));
        const QString path = parser.isSet(siteFile) ? parser.value(siteFile) : TSiteFile::DefaultPath();
        try {
            TSiteFile(path, protector).ReadSite(parser.value(site), s);
        } catch (const TWebError& error) {
            return error.Message();
        }
        // An empty start address after reading counts as "no such site", unless the command line
        // gives an address that would replace it anyway.
        if (s.StartURL.isEmpty() && parser.positionalArguments().isEmpty())
            return QStringLiteral("No saved site \"%1\" in %2").arg(parser.value(site), path);
    }
    if (!parser.positionalArguments().isEmpty())
        s.StartURL = parser.positionalArguments().first();
    if (s.StartURL.isEmpty())
        return QStringLiteral("Give the address to start from, or --site.");
    // Typed credentials leave the address before anything can print or send it.
    if (!FixURL(s.StartURL))
        return QStringLiteral("Not a web address: ") + QUrl(s.StartURL).toString(QUrl::RemoveUserInfo);
    QString typedUser;
    QString typedPassword;
    const bool typedCredentials = TakeUserInfo(s.StartURL, typedUser, typedPassword);
    const QString scheme = QUrl(s.StartURL).scheme().toLower();
    // Checked after FixURL; the message ends with the scheme and a colon, as in "not ftp:".
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("Only http and https addresses can be collected, not %1:").arg(scheme);
    // Credentials typed into the address turn on basic authentication; --user, --password-file and
    // ORVGRAB_PASSWORD below override them.
    if (typedCredentials) {
        s.UseBasicAuth = true;
        s.UserName = typedUser;
        s.Password = typedPassword;
    }
    if (!parser.isSet(output))
        return QStringLiteral("Give the folder for the pictures with -o.");
    options.Output = parser.value(output);

    // toInt reports failure for an empty or non-numeric value; negatives are also rejected.
    // names().last() is the long name, so the message reads "--max-pages needs ...".
    const auto number = [&](const QCommandLineOption& option, int& target) {
        bool ok = false;
        const int value = parser.value(option).toInt(&ok);
        if (!ok || value < 0)
            return QStringLiteral("--%1 needs a number of 0 or more").arg(option.names().last());
        target = value;
        return QString();
    };
    QString error;
    // --hops turns off the whole-site crawl, but --entire-site is checked afterwards and wins when
    // both are given.
    if (parser.isSet(hops)) {
        s.CheckEntireWebSite = false;
        if (!(error = number(hops, s.MaxHopCount)).isEmpty())
            return error;
    }
    if (parser.isSet(entire))
        s.CheckEntireWebSite = true;
    if (parser.isSet(anySite)) {
        // Checked after both options, so with no --hops, a saved site that crawls the entire site
        // is rejected too.
        if (s.CheckEntireWebSite)
            return QStringLiteral("--any-site needs --hops: a crawl without a step limit stays on the start site.");
        s.SameWebSite = false;
    }
    // Set every time, so a saved site's page limit is replaced by 20000 unless --max-pages is
    // given.
    s.MaxPages = 20000;
    if (parser.isSet(maxPages) && !(error = number(maxPages, s.MaxPages)).isEmpty())
        return error;
    if (parser.isSet(minSize) && !(error = number(minSize, s.MinImgSize)).isEmpty())
        return error;
    if (parser.isSet(type)) {
        if (!(error = number(type, s.FileTypeFilter)).isEmpty())
            return error;
        // number already rules out negatives; with five masks, 0 to 4 are accepted.
        if (s.FileTypeFilter >= WebFileMasks().size())
            return QStringLiteral("--type must be below %1").arg(WebFileMasks().size());
    }
    if (parser.isSet(delay)) {
        int tenths = 0;
        if (!(error = number(delay, tenths)).isEmpty())
            return error;
        // number has already rejected negatives, so the unsigned cast keeps the value.
        s.DownloadDelay = uint(tenths);
    }
    if (parser.isSet(pageMask))
        s.PageMask = parser.value(pageMask);
    // Handled after --page-mask, so --auto-mask wins when both are given.
    if (parser.isSet(autoMask))
        s.PageMask = AutoMask(s.StartURL);
    if (parser.isSet(imageMask))
        s.ImageMask = parser.value(imageMask);
    if (parser.isSet(keepBad))
        s.DeleteBadImageTypes = false;
    if (parser.isSet(user)) {
        s.UseBasicAuth = true;
        s.UserName = parser.value(user);
    }
    // The password comes from the file, else from the environment variable, else it stays as the
    // address or saved site set it; only the first line is used.
    if (parser.isSet(passwordFile)) {
        s.Password = ReadSecretFile(parser.value(passwordFile), error);
        if (!error.isEmpty())
            return error;
    } else if (qEnvironmentVariableIsSet("ORVGRAB_PASSWORD")) {
        s.Password = FirstLine(qEnvironmentVariable("ORVGRAB_PASSWORD"));
    }
    // Added to any cookies the saved site had; cookies given on the command line come before those
    // from files.
    s.Cookies += parser.values(cookie);
    for (const QString& path : parser.values(cookieFile)) {
        const QString text = ReadTextFile(path, error);
        if (!error.isEmpty())
            return error;
        // Each line is trimmed and blank lines are skipped.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                s.Cookies << line.trimmed();
    }
    if (parser.isSet(proxy)) {
        const QString value = parser.value(proxy);
        // Splits at the last colon: "host:3128" gives port 3128, no colon gives port 80, and a
        // non-numeric port gives 0.
        const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
        options.Proxy.UseWebProxy = true;
        options.Proxy.HostName = colon < 0 ? value : value.left(colon);
        options.Proxy.Port = colon < 0 ? 80 : value.mid(colon + 1).toInt();
        // Proxy authentication is on only with --proxy-user; without --proxy, the proxy user and
        // password options have no effect.
        options.Proxy.UseAuthentication = parser.isSet(proxyUser);
        options.Proxy.UserName = parser.value(proxyUser);
        if (parser.isSet(proxyPasswordFile)) {
            options.Proxy.Password = ReadSecretFile(parser.value(proxyPasswordFile), error);
            if (!error.isEmpty())
                return error;
        }
    }
    options.Quiet = parser.isSet(quiet);
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvgrab"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrine"));

    TOptions options;
    const QString error = ParseOptions(app, options);
    if (!error.isEmpty()) {
        std::cerr << "orvgrab: " << qPrintable(error) << '\n';
        return ExitUsage;
    }
    if (!ForceFolders(options.Output)) {
        std::cerr << "orvgrab: cannot create " << qPrintable(options.Output) << '\n';
        return ExitFailed;
    }
    // The workers write pages and pictures into a folder of their own; only the pictures move
    // out, under names that never replace a file already in the output folder.
    QTemporaryDir work(AppendToPath(options.Output, QStringLiteral(".orvgrab-XXXXXX")));
    // The work folder lies inside the output folder and is removed, with whatever is left in it,
    // when work goes out of scope at the end of main.
    if (!work.isValid()) {
        std::cerr << "orvgrab: cannot write into " << qPrintable(options.Output) << '\n';
        return ExitFailed;
    }

    // The pipe exists before the handler is installed, so the handler always has a write end;
    // O_CLOEXEC keeps child processes from inheriting it.
    if (pipe2(InterruptPipe, O_CLOEXEC) != 0)
        return ExitFailed;
    std::signal(SIGINT, OnInterrupt);
    bool interrupted = false;

    // PromptOnTerminal is handed over as the way to ask for a user name and password.
    TCredentialCache credentials(&PromptOnTerminal);
    TWebCollector collector(options.Site, options.Proxy, work.path(), credentials);
    qint64 bytes = 0;
    int pictures = 0;
    QObject::connect(&collector, &TWebCollector::PictureSaved, [&](const TWebCollector::TSavedPicture& picture) {
        const QString from = AppendToPath(work.path(), picture.FileName);
        const QString to = UniqueFileName(AppendToPath(options.Output, OutputName(picture)));
        // When rename fails a copy is tried, and that copy leaves the original in the work folder.
        // Only a moved or copied file is counted, with its size read at the destination.
        if (QFile::rename(from, to) || QFile::copy(from, to)) {
            ++pictures;
            bytes += QFileInfo(to).size();
        }
    });

    QSocketNotifier interrupt(InterruptPipe[0], QSocketNotifier::Read);
    // The byte is drained here, in the event loop, so the flag and Stop run outside signal
    // context.
    QObject::connect(&interrupt, &QSocketNotifier::activated, [&] {
        char byte;
        [[maybe_unused]] const ssize_t got = read(InterruptPipe[0], &byte, 1);
        interrupted = true;
        collector.Stop();
    });

    // Progress is shown only on a terminal, because "\r\033[K" returns to the start of the line
    // and clears it so that each update overwrites the last.
    const bool showProgress = !options.Quiet && isatty(STDERR_FILENO);
    const auto progressLine = [&] {
        const TCrawlState::TCounts counts = collector.CrawlState()->Counts();
        std::cerr << "\r\033[K" << counts.VisitedPages << " pages, " << pictures << " pictures, "
                  << qPrintable(ByteText(bytes)) << (interrupted ? " (stopping)" : "") << std::flush;
    };
    QTimer progress;
    if (showProgress) {
        QObject::connect(&progress, &QTimer::timeout, progressLine);
        progress.start(200);
    }
    QObject::connect(&collector, &TWebCollector::Finished, &app, &QCoreApplication::quit);

    QElapsedTimer clock;
    clock.start();
    collector.Start();
    app.exec();
    // One last progress line with the final counts, then a line end so the summary starts on a
    // line of its own.
    if (showProgress) {
        progressLine();
        std::cerr << '\n';
    }

    const TCrawlState::TCounts counts = collector.CrawlState()->Counts();
    const QString startError = collector.CrawlState()->StartError();
    // The start counts as failed on a start error, on a failed start address, or when neither a
    // page nor a picture was done.
    const bool startFailed = !startError.isEmpty() || collector.CrawlState()->IsFailed(options.Site.StartURL)
        || (counts.VisitedPages == 0 && counts.DoneImages == 0);
    std::cout << "Collected " << pictures << " pictures (" << qPrintable(ByteText(bytes)) << ") from "
              << counts.VisitedPages << " pages in " << QString::number(clock.elapsed() / 1000.0, 'f', 1).toStdString()
              << " s; " << counts.Failed << " addresses failed." << std::endl;
    // The summary is printed in every case; an interrupt is checked first, so Ctrl+C gives 130
    // even when the start also failed.
    if (interrupted) {
        std::cerr << "orvgrab: stopped\n";
        return ExitInterrupted;
    }
    if (startFailed) {
        std::cerr << "orvgrab: could not read " << qPrintable(options.Site.StartURL) << ": "
                  << qPrintable(startError.isEmpty() ? QStringLiteral("nothing could be collected") : startError)
                  << '\n';
        return ExitFailed;
    }
    return ExitOk;
}
