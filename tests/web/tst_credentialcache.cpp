/*
 * Qt Test cases for TCredentialCache, which finds a stored user name and password by host and
 * realm and otherwise calls the prompt callback given at construction. Each test builds its own
 * cache with a lambda prompt that fills the record and returns whether the entry was accepted. The
 * test then calls Store, Lookup and RequestCredentials in turn and checks the record's fields.
 * Together the cases show that host matching ignores letter case while realm matching does not,
 * that a cancelled prompt leaves nothing cached, and that a failed cached pair is prompted again
 * already filled in.
 */
#include "web/credentialcache.h"

#include <QtTest>

using namespace orv;

namespace {

// Sets only the two fields the cache keys on; every other field keeps its default-constructed
// value.
TAuthenticationInfo Record(const QString& host, const QString& realm)
{
    TAuthenticationInfo record;
    record.Host = host;
    record.Realm = realm;
    return record;
}

} // namespace

class TestCredentialCache : public QObject
{
    Q_OBJECT

private slots:
    void secondRequestUsesTheCache();
    void failedCredentialsArePromptedPrefilled();
    void cacheKeysOnHostAndRealm_data();
    void cacheKeysOnHostAndRealm();
    void cancelledPromptKeepsNothing();
};

void TestCredentialCache::secondRequestUsesTheCache()
{
    int prompts = 0;
    // The prompt counts its calls, so the test can prove that the second request is answered from
    // the cache without it.
    TCredentialCache cache([&](TAuthenticationInfo& record) {
        ++prompts;
        record.UserName = QStringLiteral("ann");
        record.Password = QStringLiteral("secret");
        return true;
    });
    TAuthenticationInfo first = Record(QStringLiteral("www.example.com"), QStringLiteral("Members"));
    QVERIFY(cache.RequestCredentials(first));
    // Same host in other letter case and the same realm: it must hit the entry made by the first
    // request, so prompts stays at 1.
    TAuthenticationInfo second = Record(QStringLiteral("WWW.example.com"), QStringLiteral("Members"));
    QVERIFY(cache.RequestCredentials(second));
    QCOMPARE(prompts, 1);
    QCOMPARE(second.UserName, QStringLiteral("ann"));
    QCOMPARE(second.Password, QStringLiteral("secret"));
    // A request answered from the cache still counts as one try on the record.
    QCOMPARE(second.Tries, 1);
}

void TestCredentialCache::failedCredentialsArePromptedPrefilled()
{
    QStringList shown;
    TCredentialCache cache([&](TAuthenticationInfo& record) {
        // Collects what the prompt was shown, to check that it arrives prefilled with the pair
        // that failed.
        shown << record.UserName + QLatin1Char('/') + record.Password;
        record.Password = QStringLiteral("new");
        return true;
    });
    TAuthenticationInfo known = Record(QStringLiteral("h"), QStringLiteral("r"));
    known.UserName = QStringLiteral("ann");
    known.Password = QStringLiteral("old");
    // Storing first means the request below carries exactly the cached pair, which is how a
    // failure of cached credentials looks to the cache.
    cache.Store(known);
    // The worker still holds the cached pair, which has just failed: the prompt shows it.
    TAuthenticationInfo failed = known;
    QVERIFY(cache.RequestCredentials(failed));
    QCOMPARE(shown, QStringList{QStringLiteral("ann/old")});
    QCOMPARE(failed.Password, QStringLiteral("new"));
    TAuthenticationInfo later = Record(QStringLiteral("h"), QStringLiteral("r"));
    // The password typed at the prompt replaces the stored one, so a fresh record for the same
    // host and realm now gets "new".
    QVERIFY(cache.Lookup(later));
    QCOMPARE(later.Password, QStringLiteral("new"));
}

void TestCredentialCache::cacheKeysOnHostAndRealm_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("realm");
    QTest::addColumn<bool>("found");
    QTest::newRow("same") << "Img.Example.com" << "Photos" << true;
    // The realm differs only in letter case and still misses, unlike the host in the first row.
    QTest::newRow("other realm") << "img.example.com" << "photos" << false;
    QTest::newRow("other host") << "www.example.com" << "Photos" << false;
}

void TestCredentialCache::cacheKeysOnHostAndRealm()
{
    QFETCH(QString, host);
    QFETCH(QString, realm);
    QFETCH(bool, found);
    // An empty prompt is enough here, since only Store and Lookup are called.
    TCredentialCache cache({});
    TAuthenticationInfo stored = Record(QStringLiteral("img.example.com"), QStringLiteral("Photos"));
    stored.UserName = QStringLiteral("ann");
    cache.Store(stored);
    TAuthenticationInfo record = Record(host, realm);
    QCOMPARE(cache.Lookup(record), found);
}

void TestCredentialCache::cancelledPromptKeepsNothing()
{
    TCredentialCache cache([](TAuthenticationInfo& record) {
        record.UserName = QStringLiteral("typed");
        // Returning false cancels the prompt; the user name typed before cancelling must not reach
        // the cache.
        return false;
    });
    TAuthenticationInfo record = Record(QStringLiteral("h"), QStringLiteral("r"));
    QVERIFY(!cache.RequestCredentials(record));
    TAuthenticationInfo again = Record(QStringLiteral("h"), QStringLiteral("r"));
    QVERIFY(!cache.Lookup(again));
}

QTEST_GUILESS_MAIN(TestCredentialCache)
#include "tst_credentialcache.moc"
