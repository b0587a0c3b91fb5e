// Every src/ folder is a library that may include only the layers below it. All of them export
// src/ as their include folder, so a stray include of an upper layer would compile; this reads
// the include lines and the link lines instead.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <QtTest>

namespace {

// What each folder may include besides itself; "*" is any folder.
const QMap<QString, QStringList>& AllowedLayers()
{
    static const QMap<QString, QStringList> allowed = {
        {"platform", {}},
        {"core", {"platform"}},
        {"imaging", {"core", "platform"}},
        {"web", {"core", "platform"}},
        {"widgets", {"imaging", "core", "platform"}},
        {"folders", {"widgets", "imaging", "core", "platform"}},
        {"dialogs", {"widgets", "imaging", "core", "platform"}},
        {"viewer", {"dialogs", "folders", "web", "widgets", "imaging", "core", "platform"}},
        {"launcher", {"core", "platform"}},
        {"app", {"*"}},
    };
    return allowed;
}

QString SourceDir()
{
    return QStringLiteral(ORV_SOURCE_DIR);
}

QStringList Layers()
{
    return QDir(SourceDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

struct TInclude {
    QString File; // relative to src/
    int Line = 0;
    QString Layer;
};

// The includes of another src/ folder made by the files of one folder and its subfolders.
QList<TInclude> LayerIncludes(const QString& layer)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*["<]([^/">]+)/)"));
    const QStringList layers = Layers();
    const QDir source(SourceDir());
    QList<TInclude> result;
    QDirIterator files(source.filePath(layer), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qWarning("cannot read %s", qPrintable(file.fileName()));
            result.append({source.relativeFilePath(file.fileName()), 0, QStringLiteral("(unreadable)")});
            continue;
        }
        int line = 0;
        while (!file.atEnd()) {
            ++line;
            const QRegularExpressionMatch match = include.match(QString::fromUtf8(file.readLine()));
            if (match.hasMatch() && match.captured(1) != layer && layers.contains(match.captured(1)))
                result.append({source.relativeFilePath(file.fileName()), line, match.captured(1)});
        }
    }
    return result;
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void everyFolderHasALayer();
    void includesPointDown_data();
    void includesPointDown();
    void linksMatchIncludes_data();
    void linksMatchIncludes();
};

void TestLayers::everyFolderHasALayer()
{
    const QStringList layers = Layers();
    QVERIFY2(layers.contains("core") && layers.contains("platform"), qPrintable(SourceDir()));
    for (const QString& layer : layers)
        QVERIFY2(AllowedLayers().contains(layer),
                 qPrintable(QStringLiteral("src/%1 is not in the layer table of this test").arg(layer)));
}

void TestLayers::includesPointDown_data()
{
    QTest::addColumn<QString>("layer");
    for (const QString& layer : Layers())
        QTest::newRow(qPrintable(layer)) << layer;
}

void TestLayers::includesPointDown()
{
    QFETCH(QString, layer);
    const QStringList allowed = AllowedLayers().value(layer);
    QStringList stray;
    for (const TInclude& include : LayerIncludes(layer))
        if (!allowed.contains("*") && !allowed.contains(include.Layer))
            stray << QStringLiteral("%1:%2 includes %3/").arg(include.File).arg(include.Line).arg(include.Layer);
    QVERIFY2(stray.isEmpty(), qPrintable(QStringLiteral("%1 may include only %2; stray:\n  %3")
                                         .arg(layer, allowed.join(", "), stray.join("\n  "))));
}

void TestLayers::linksMatchIncludes_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QStringList>("linked");
    static const QRegularExpression library(QStringLiteral(R"(orv_add_library\(\s*(\w+)\s+LIBS\s+([^)]*)\))"));
    const QStringList layers = Layers();
    for (const QString& layer : layers) {
        QFile lists(QDir(SourceDir()).filePath(layer + "/CMakeLists.txt"));
        QVERIFY2(lists.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(lists.fileName()));
        const QRegularExpressionMatch match = library.match(QString::fromUtf8(lists.readAll()));
        if (!match.hasMatch())
            continue; // programs, not a library
        QCOMPARE(match.captured(1), layer);
        QStringList linked;
        for (const QString& word : match.captured(2).split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts))
            if (layers.contains(word))
                linked << word;
        QTest::newRow(qPrintable(layer)) << layer << linked;
    }
}

// A library links exactly the layers it includes, so its link line tells its place.
void TestLayers::linksMatchIncludes()
{
    QFETCH(QString, layer);
    QFETCH(QStringList, linked);
    QSet<QString> included;
    for (const TInclude& include : LayerIncludes(layer))
        included.insert(include.Layer);
    QStringList includedList = included.values();
    includedList.sort();
    linked.sort();
    // As words, so a failure names the layers.
    QCOMPARE(linked.join(' '), includedList.join(' '));
}

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
