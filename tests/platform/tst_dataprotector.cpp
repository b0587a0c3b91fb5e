/*
 * Checks that TDataProtector turns a secret into stored text that hides it and opens again only
 * with the same key file, keeps that key file private, and never replaces a damaged one. It also
 * checks that Reveal still reads older stored forms without making a key. Each test uses its own
 * QTemporaryDir, so key files never carry over between tests.
 */
#include "platform/dataprotector.h"

#include <QtTest>

#include <sys/stat.h>

using namespace orv;

class TestDataProtector : public QObject {
    Q_OBJECT

private slots:
    void ProtectedSecretsOpenOnlyWithTheirKey()
    {
        QTemporaryDir folder;
        // The config/ subfolder does not exist yet, yet the key file is expected to be there after
        // the first Protect.
        const QString keyFile = folder.filePath("config/user.key");
        TDataProtector protector(keyFile);
        const QByteArray secret = QStringLiteral("pässwörd with spaces").toUtf8();
        const std::optional<QString> stored = protector.Protect(secret);
        QVERIFY(stored);
        QVERIFY(TDataProtector::IsProtected(*stored));
        QVERIFY(!stored->contains(QStringLiteral("pässwörd")));
        // Past the first six characters the stored text is Base64, and its decoded bytes must not
        // hold the clear secret either.
        QVERIFY(!QByteArray::fromBase64(stored->mid(6).toLatin1()).contains(secret));
        QCOMPARE(protector.Unprotect(*stored), secret);
        QVERIFY(protector.Protect(secret) != stored); // a fresh nonce each time

        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &info), 0);
        // Only the owner may read or write the key: 0600 once masked to the permission bits.
        QCOMPARE(info.st_mode & 0777, 0600u);

        // Another user's key (another folder) cannot open it, nor can a tampered text.
        TDataProtector stranger(folder.filePath("other/user.key"));
        QVERIFY(stranger.Protect("x"));
        QCOMPARE(stranger.Unprotect(*stored), std::nullopt);
        QString tampered = *stored;
        // Swaps the character three from the end between A and B, so the text keeps its length but
        // no longer matches what was protected. Reveal of it gives an empty string rather than the
        // damaged text.
        tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
        QCOMPARE(protector.Unprotect(tampered), std::nullopt);
        QCOMPARE(protector.Reveal(tampered, true), QString());
    }

    void OlderStoredFormsStillRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("legacyBase64");
        QTest::addColumn<QString>("revealed");
        QTest::newRow("Base64 of the clear text") << "c2VjcmV0" << true << "secret";
        QTest::newRow("padded Base64") << "cGDqg9fhigIgXdD=" << true << "password123";
        QTest::newRow("clear text that is no Base64") << "pass word!" << true << "pass word!";
        QTest::newRow("clear text, unpadded") << "password123" << true << "password123";
        QTest::newRow("clear where Base64 is not expected") << "c2VjcmV0" << false << "c2VjcmV0";
        QTest::newRow("empty") << "" << true << "";
    }

    void OlderStoredFormsStillRead()
    {
        QFETCH(QString, stored);
        QFETCH(bool, legacyBase64);
        QFETCH(QString, revealed);
        QTemporaryDir folder;
        TDataProtector protector(folder.filePath("user.key"));
        QCOMPARE(protector.Reveal(stored, legacyBase64), revealed);
        QVERIFY(!QFile::exists(folder.filePath("user.key"))); // reading makes no key
    }

    void DamagedKeyFileIsNeverReplaced()
    {
        QTemporaryDir folder;
        QFile key(folder.filePath("user.key"));
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write("short");
        key.close();
        TDataProtector protector(key.fileName());
        QCOMPARE(protector.Protect("secret"), std::nullopt);
        QVERIFY(key.open(QIODevice::ReadOnly));
        QCOMPARE(key.readAll(), QByteArray("short"));
    }
};

QTEST_GUILESS_MAIN(TestDataProtector)
#include "tst_dataprotector.moc"
