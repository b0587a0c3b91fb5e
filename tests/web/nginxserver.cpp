/*
 * Runs nginx as a child process for web tests, with its configuration, logs, temporary folders and
 * site root inside one temporary folder. Start picks a free loopback port and fills the template
 * with it, the folder paths and the caller's directives. It then starts nginx and waits until the
 * port accepts a connection. Stop ends the process, and the destructor calls it. The request lists
 * are read back from the two access logs the template declares.
 */
#include "nginxserver.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <sys/prctl.h>

namespace orv {

namespace {

const char* const ConfigTemplate = R"(daemon off;
master_process off;
worker_processes 1;
pid @DIR@/nginx.pid;
error_log @DIR@/error.log warn;
events { worker_connections 64; }
http {
    log_format orv '$request_method $request_uri $status';
    access_log @DIR@/access.log orv;
    log_format orvheaders '$host $request_uri auth=$http_authorization cookie=$http_cookie referer=$http_referer';
    access_log @DIR@/headers.log orvheaders;
    client_body_temp_path @DIR@/tmp/body;
    proxy_temp_path @DIR@/tmp/proxy;
    fastcgi_temp_path @DIR@/tmp/fastcgi;
    uwsgi_temp_path @DIR@/tmp/uwsgi;
    scgi_temp_path @DIR@/tmp/scgi;
    types {
        text/html html htm;
        text/css css;
        image/jpeg jpg jpeg jpe;
        image/gif gif;
        image/png png;
        image/x-ms-bmp bmp;
        image/tiff tif tiff;
        image/x-icon ico;
    }
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:@PORT@;
        listen 127.2.0.1:@PORT@;
        listen 127.0.0.2:@PORT@;
        server_name _;
        root @ROOT@;
@DIRECTIVES@
    }
}
)";

// The probe closes when the function returns, freeing the port for nginx; another process may take
// it first, and Start's retries each pick a new port.
quint16 FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

TNginxServer::TNginxServer()
{
    QDir(FDir.path()).mkpath(QStringLiteral("site"));
    QDir(FDir.path()).mkpath(QStringLiteral("tmp"));
    // The server must not outlive a test that crashes.
    FProcess.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Merged channels let a failed start report nginx's stderr through readAll, together with
    // error.log.
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
}

TNginxServer::~TNginxServer()
{
    Stop();
}

QString TNginxServer::Root() const
{
    return FDir.path() + QStringLiteral("/site");
}

QString TNginxServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

QString TNginxServer::OtherSiteUrl() const
{
    return QStringLiteral("http://localhost:%1").arg(FPort);
}

bool TNginxServer::Start(const QString& serverDirectives)
{
    // Up to five attempts; each one stops any earlier process and takes a new port.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (TryStart(serverDirectives))
            return true;
    return false;
}

bool TNginxServer::TryStart(const QString& serverDirectives)
{
    Stop();
    FPort = FreePort();
    if (FPort == 0) {
        FError = QStringLiteral("no free port");
        return false;
    }
    // The directives are put in first, so @ROOT@, @DIR@ and @PORT@ written inside them are
    // replaced as well.
    QString config = QString::fromLatin1(ConfigTemplate);
    config.replace(QStringLiteral("@DIRECTIVES@"), serverDirectives);
    config.replace(QStringLiteral("@ROOT@"), Root());
    config.replace(QStringLiteral("@DIR@"), FDir.path());
    config.replace(QStringLiteral("@PORT@"), QString::number(FPort));
    const QString configPath = FDir.filePath(QStringLiteral("nginx.conf"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        FError = QStringLiteral("cannot write ") + configPath;
        return false;
    }
    file.close();
    FProcess.start(QStringLiteral(ORV_NGINX), {QStringLiteral("-p"), FDir.path(), QStringLiteral("-c"), configPath});
    if (!FProcess.waitForStarted(5000)) {
        FError = FProcess.errorString();
        return false;
    }
    // At most 100 tries of a 100 ms connect; the loop stops early once nginx has exited, and the
    // logs then give the error.
    for (int poll = 0; poll < 100; ++poll) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, FPort);
        if (socket.waitForConnected(100))
            return true;
        if (FProcess.state() != QProcess::Running || FProcess.waitForFinished(20))
            break;
    }
    QFile log(FDir.filePath(QStringLiteral("error.log")));
    log.open(QIODevice::ReadOnly);
    FError = QString::fromUtf8(FProcess.readAll() + log.readAll());
    return false;
}

void TNginxServer::Stop()
{
    // terminate sends SIGTERM; kill follows only when nginx has not ended within 3 s.
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(3000)) {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
}

QString TNginxServer::OtherHostUrl() const
{
    return QStringLiteral("http://127.0.0.2:%1").arg(FPort);
}

QStringList TNginxServer::Requests() const
{
    return LogLines(QStringLiteral("access.log"));
}

QStringList TNginxServer::RequestHeaders() const
{
    return LogLines(QStringLiteral("headers.log"));
}

QStringList TNginxServer::LogLines(const QString& name) const
{
    QFile log(FDir.filePath(name));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the empty piece after the final newline; a log not yet written
    // gives an empty list.
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace orv
