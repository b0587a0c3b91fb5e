#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orv {

/// nginx on a free loopback port, run as a child of the test with its configuration, logs and
/// site in a temporary folder. It ends with the object, or with the test process.
class TNginxServer {
public:
    TNginxServer();
    ~TNginxServer();

    /// The folder served as "/"; write the site here before or after Start().
    QString Root() const;
    /// Writes the configuration with the given extra server-block directives (locations) and
    /// starts nginx; "@ROOT@" in them stands for Root(). False, with ErrorText(), when it fails.
    bool Start(const QString& serverDirectives = QString());
    void Stop();

    quint16 Port() const { return FPort; }
    /// "http://127.0.0.1:<port>"
    QString BaseUrl() const;
    /// The same server under another host name, which is another site.
    QString OtherSiteUrl() const;
    /// "http://127.0.0.2:<port>": the same server on another host (and so another site).
    QString OtherHostUrl() const;
    QString ErrorText() const { return FError; }

    /// One line per request so far: "METHOD URI STATUS", in order. nginx writes a line after it
    /// has answered, so a client may see the answer before the line.
    QStringList Requests() const;
    /// One line per request so far: "HOST URI auth=... cookie=... referer=...", "-" for a header
    /// that was not sent.
    QStringList RequestHeaders() const;

private:
    bool TryStart(const QString& serverDirectives);
    QStringList LogLines(const QString& name) const;

    QTemporaryDir FDir;
    QProcess FProcess;
    quint16 FPort = 0;
    QString FError;
};

} // namespace orv
