// The proxy record kept between runs: six values in the settings, the password protected at rest,
// an old clear password still read and protected at the next write.

#include "core/settingsstore.h"
#include "platform/dataprotector.h"
#include "support/testfiles.h"
#include "platform/registry/registryhives.h"
#include "web/proxyrecordstore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

namespace {

TProxySettings SampleRecord(const QString& password)
{
    TProxySettings proxy;
    proxy.UseWebProxy = true;
    proxy.HostName = QStringLiteral("proxy.example");
    proxy.Port = 3128;
    proxy.UseAuthentication = true;
    proxy.UserName = QStringLiteral("bob");
    proxy.Password = password;
    return proxy;
}

void CompareRecords(const TProxySettings& actual, const TProxySettings& expected)
{
    QCOMPARE(actual.UseWebProxy, expected.UseWebProxy);
    QCOMPARE(actual.HostName, expected.HostName);
    QCOMPARE(actual.Port, expected.Port);
    QCOMPARE(actual.UseAuthentication, expected.UseAuthentication);
    QCOMPARE(actual.UserName, expected.UserName);
    QCOMPARE(actual.Password, expected.Password);
}

} // namespace

class TestProxyRecordStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void nothingStoredGivesTheDefaults();
    void theRecordComesBackAndItsPasswordIsNeverInTheClear_data();
    void theRecordComesBackAndItsPasswordIsNeverInTheClear();
    void aClearPasswordIsReadAndProtectedAtTheNextWrite();
    void aPasswordThatCannotBeProtectedIsNotWritten();

private:
    std::unique_ptr<QTemporaryDir> FRoot;
    std::unique_ptr<TRegistryHives> FHives;
    std::unique_ptr<TSettingsStore> FSettings;
};

void TestProxyRecordStore::init()
{
    FSettings.reset();
    FHives.reset();
    FRoot = std::make_unique<QTemporaryDir>();
    FHives = std::make_unique<TRegistryHives>(FRoot->filePath("config"));
    FSettings = std::make_unique<TSettingsStore>(*FHives);
}

void TestProxyRecordStore::nothingStoredGivesTheDefaults()
{
    TDataProtector protector(FRoot->filePath("user.key"));
    CompareRecords(TProxyRecordStore(*FSettings, protector).Read(), TProxySettings());
    QCOMPARE(TProxyRecordStore(*FSettings, protector).Read().Port, 80);
}

void TestProxyRecordStore::theRecordComesBackAndItsPasswordIsNeverInTheClear_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("pw-Secret-7");
    QTest::newRow("accented, with separators") << QStringLiteral("mot=de;passe\u00e9 \"x\"");
    QTest::newRow("empty") << QString();
}

void TestProxyRecordStore::theRecordComesBackAndItsPasswordIsNeverInTheClear()
{
    QFETCH(QString, password);
    const TProxySettings written = SampleRecord(password);
    {
        TDataProtector protector(FRoot->filePath("user.key"));
        QVERIFY(TProxyRecordStore(*FSettings, protector).Write(written));
    }
    if (!password.isEmpty()) {
        QVERIFY(TDataProtector::IsProtected(FSettings->ReadSetting(QStringLiteral("WebProxyPassword"))));
        QVERIFY(!FolderBytes(FRoot->filePath("config")).contains(password.toUtf8()));
    }
    // A later run, with a protector of its own over the same key.
    TRegistryHives hives(FRoot->filePath("config"));
    TSettingsStore settings(hives);
    TDataProtector protector(FRoot->filePath("user.key"));
    CompareRecords(TProxyRecordStore(settings, protector).Read(), written);
}

void TestProxyRecordStore::aClearPasswordIsReadAndProtectedAtTheNextWrite()
{
    QVERIFY(FSettings->WriteSetting(QStringLiteral("WebProxyPassword"), QStringLiteral("old-clear")));
    TDataProtector protector(FRoot->filePath("user.key"));
    TProxyRecordStore store(*FSettings, protector);
    const TProxySettings read = store.Read();
    QCOMPARE(read.Password, QStringLiteral("old-clear"));
    QVERIFY(store.Write(read));
    QVERIFY(!FolderBytes(FRoot->filePath("config")).contains("old-clear"));
    QCOMPARE(store.Read().Password, QStringLiteral("old-clear"));
}

void TestProxyRecordStore::aPasswordThatCannotBeProtectedIsNotWritten()
{
    // No key can be made: a folder stands where the key file would go.
    QVERIFY(QDir().mkpath(FRoot->filePath("blocked.key")));
    TDataProtector protector(FRoot->filePath("blocked.key"));
    TProxyRecordStore store(*FSettings, protector);
    QVERIFY(!store.Write(SampleRecord(QStringLiteral("pw-Secret-7"))));
    QVERIFY(!FolderBytes(FRoot->filePath("config")).contains("pw-Secret-7"));
    // The rest of the record is kept all the same.
    const TProxySettings read = store.Read();
    QCOMPARE(read.HostName, QStringLiteral("proxy.example"));
    QCOMPARE(read.Port, 3128);
    QCOMPARE(read.Password, QString());
}

QTEST_MAIN(TestProxyRecordStore)
#include "tst_proxyrecordstore.moc"
