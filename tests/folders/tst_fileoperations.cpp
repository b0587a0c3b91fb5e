/*
 * Drives TFileOperations through two folder-view fixtures by key presses and model calls, then
 * checks both what each view lists and what lstat finds on disk. init writes p1.bmp and p2.bmp
 * into A's folder, opens both fixtures and builds one TFileOperations over A's host and prompter,
 * with a callback naming both views. Every question the shared object asks is therefore queued on,
 * and read back from, A->Prompter, whichever view the key went to. A few tests build their own
 * TFileOperations, point the hosts at it, and point them back at Files before returning.
 */
#include "folders/fileoperations.h"
#include "folders/folderfilecommands.h"
#include "folders/folderviewfixture.h"
#include "folders/picturelistmodel.h"
#include "folders/renamedlg.h"
#include "support/modalanswer.h"
#include "support/trashfixture.h"
#include "widgets/messageboxprompter.h"
#include "widgets/thumbnailstrip.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTimer>

#include <sys/stat.h>

using namespace orv;

namespace {

// The scripted answers, except that message boxes are the real ones, answered by keys.
class TRealBoxPrompter : public TScriptedPrompter {
public:
    // Records each message in Asked before passing the call to a real TMessageBoxPrompter, so a
    // test can answer the box with a key and still check afterwards what it said.
    TModalResult MessageBox(const QString& message, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                            int helpContext) override
    {
        Asked << message;
        return FBoxes.MessageBox(message, dialogType, buttons, helpContext);
    }
    // One entry per MessageBox call, in the order the calls came.
    QStringList Asked;

private:
    TMessageBoxPrompter FBoxes;
};

// Tests a path by its raw bytes with lstat, so a name that is not valid in the QString encoding is
// still checked exactly as stored; a symbolic link counts as present even when its target is gone.
bool Exists(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

} // namespace

class TstFileOperations : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TFolderViewFixture> A;
    std::unique_ptr<TFolderViewFixture> B;
    // Created after A and B because it takes A's host and prompter, and reset after them in
    // cleanup because both hosts keep a pointer to it in Host.Files.
    std::unique_ptr<TFileOperations> Files;

    // The first name replaces the selection and the rest are added in order, so names.first() ends
    // up as the current picture. The refresh then brings the view in line with the model before
    // any key is sent.
    void Select(TFolderViewFixture& fixture, const QStringList& names)
    {
        fixture.View->Model().SelectOnly(names.first());
        for (const QString& name : names.mid(1))
            fixture.View->Model().AddToSelection(name);
        fixture.View->Controller().RefreshSelection(TRefreshOption::ScrollIntoView);
    }

    // Gives the thumbnail view focus before the click, so the key lands in that view just as if
    // the user had clicked into it first.
    static void Key(TFolderViewFixture& fixture, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        fixture.View->ThumbView->setFocus();
        QTest::keyClick(fixture.View->ThumbView, key, modifiers);
    }

private slots:
    void init()
    {
        A = std::make_unique<TFolderViewFixture>();
        B = std::make_unique<TFolderViewFixture>();
        // The last argument is false here. systemClipboardCarriesTheFilesBothWays passes true, and
        // only in that test does a cut appear on the system clipboard.
        Files = std::make_unique<TFileOperations>(A->Host, A->Prompter,
                                                  [this] { return QList<TFolderViewForm*>{A->View, B->View}; }, false);
        A->Host.Files = Files.get();
        B->Host.Files = Files.get();
        QVERIFY(A->WritePicture("p1.bmp"));
        QVERIFY(A->WritePicture("p2.bmp"));
        QVERIFY(A->OpenAndFollow(QString()));
        QVERIFY(B->OpenAndFollow(QString()));
        // Sets the Paste items from the current clipboard state, so each test starts with Paste
        // disabled until something is copied or cut.
        A->View->FileCommands().UpdatePasteState();
        B->View->FileCommands().UpdatePasteState();
    }

    void cleanup()
    {
        // A floated view has left the fixture's window: it goes before the fixture does.
        if (A && A->View && A->View->isWindow())
            delete A->View;
        // The fixtures go first, while the TFileOperations their hosts point at still exists.
        A.reset();
        B.reset();
        Files.reset();
    }

    void copyAndPasteBetweenTwoViews()
    {
        // Nothing has been copied yet, so B starts with Paste disabled.
        QVERIFY(!B->View->FileCommands().PasteItem->isEnabled());
        Select(*A, {QStringLiteral("p1.bmp")});
        Key(*A, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(B->View->FileCommands().PasteItem->isEnabled());
        // One picture on the clipboard gives the singular caption; two give "Paste Images" further
        // down.
        QCOMPARE(B->View->FileCommands().PasteItem->text(), QStringLiteral("Paste Image [Ctrl+V]"));
        QVERIFY(!A->View->ListModel().IsGhosted(0)); // a copy is not ghosted
        Key(*B, Qt::Key_V, Qt::ControlModifier);
        // QTRY_ retries while the event loop runs, because B's listing only shows the pasted file
        // some time after the key.
        QTRY_COMPARE(B->SortedNames(), QStringList{QStringLiteral("p1.bmp")});
        QCOMPARE(A->SortedNames(), (QStringList{QStringLiteral("p1.bmp"), QStringLiteral("p2.bmp")}));
        // A copy leaves the source in place, so p1.bmp must now exist in both folders.
        QVERIFY(Exists(B->PathBytes("p1.bmp")) && Exists(A->PathBytes("p1.bmp")));
        // Pasted once: the second paste is disabled until the next copy.
        QVERIFY(!B->View->FileCommands().PasteItem->isEnabled());
        // A fresh copy of two pictures enables Paste again and switches the caption to the plural
        // form.
        Select(*A, {QStringLiteral("p1.bmp"), QStringLiteral("p2.bmp")});
        Key(*A, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(B->View->FileCommands().PasteItem->text(), QStringLiteral("Paste Images [Ctrl+V]"));
    }

    void cutPicturesAreGhostedUntilPasted()
    {
        // Cut marks the source row as ghosted at once; the file itself only moves when it is
        // pasted.
        Select(*A, {QStringLiteral("p2.bmp")});
        Key(*A, Qt::Key_X, Qt::ControlModifier);
        const int cut = A->View->Model().IndexOfName(QStringLiteral("p2.bmp"));
        const int kept = A->View->Model().IndexOfName(QStringLiteral("p1.bmp"));
        TPictureListModel& rows = A->View->ListModel();
        QVERIFY(rows.IsGhosted(cut));
        QVERIFY(!rows.IsGhosted(kept));
        // Only a ghosted row supplies a ForegroundRole value; a normal row returns an invalid
        // QVariant, so the colour is left to the view.
        QVERIFY(rows.data(rows.index(cut, 0), Qt::ForegroundRole).isValid());
        QVERIFY(!rows.data(rows.index(kept, 0), Qt::ForegroundRole).isValid());
        Key(*B, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(B->SortedNames(), QStringList{QStringLiteral("p2.bmp")});
        QTRY_COMPARE(A->SortedNames(), QStringList{QStringLiteral("p1.bmp")});
        // The paste moved the file rather than copying it.
        QVERIFY(!Exists(A->PathBytes("p2.bmp")));
        // Once p2.bmp has left A, p1.bmp is the only row left (row 0), and it was never ghosted.
        QVERIFY(!rows.IsGhosted(0));
    }

    // Maps each collision answer to its result in B. Yes replaces the old file, so the content
    // then starts with "BM", the bitmap header written by WritePicture. No and Cancel leave the
    // "old" bytes in place. Ignore keeps both: the incoming copy becomes p1(2).bmp next to the
    // untouched p1.bmp.
    void collisionChoices_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("replace") << int(TModalResult::Yes) << QStringList{"p1.bmp"} << QByteArray("BM");
        QTest::newRow("skip") << int(TModalResult::No) << QStringList{"p1.bmp"} << QByteArray("old");
        QTest::newRow("keep both") << int(TModalResult::Ignore) << QStringList{"p1(2).bmp", "p1.bmp"} << QByteArray("old");
        QTest::newRow("cancel") << int(TModalResult::Cancel) << QStringList{"p1.bmp"} << QByteArray("old");
    }

    void collisionChoices()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, content);
        QVERIFY(B->WriteBytes("p1.bmp", "old"));
        // Waits until B lists its own p1.bmp, so that the paste meets a name already in the folder
        // and has to ask.
        QTRY_COMPARE(B->SortedNames(), QStringList{QStringLiteral("p1.bmp")});
        Select(*A, {QStringLiteral("p1.bmp")});
        Key(*A, Qt::Key_C, Qt::ControlModifier);
        // Queued before the paste, since the question is asked during the Ctrl+V handling itself.
        A->Prompter.QueueAnswer(TModalResult(answer));
        Key(*B, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(B->SortedNames(), names);
        QFile file(QFile::decodeName(B->PathBytes("p1.bmp")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(content));
        // The question names the colliding file.
        QVERIFY(A->Prompter.Questions().first().Message.contains(QStringLiteral("p1.bmp")));
        // Fails if anything was asked that had no queued answer.
        QVERIFY(!A->Prompter.AskedUnexpectedly());
    }

    void applyToAllAnswersEveryCollision()
    {
        QVERIFY(B->WriteBytes("p1.bmp", "old"));
        QVERIFY(B->WriteBytes("p2.bmp", "old"));
        // Waits for B to list both files, so each pasted name collides.
        QTRY_COMPARE(B->View->Model().GetCount(), 2);
        Select(*A, {QStringLiteral("p1.bmp"), QStringLiteral("p2.bmp")});
        Key(*A, Qt::Key_C, Qt::ControlModifier);
        // A single All answer is reused for the second collision. p2.bmp therefore becomes
        // p2(2).bmp without a second question, which the size check of 1 confirms.
        A->Prompter.QueueAnswer(TModalResult::All); // keep both, for all
        Key(*B, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(B->SortedNames(), (QStringList{"p1(2).bmp", "p1.bmp", "p2(2).bmp", "p2.bmp"}));
        QCOMPARE(A->Prompter.Questions().size(), 1);
    }

    void nonUtf8NamesAreCopiedByTheirBytes()
    {
        // A raw byte name. The model and selection use its DecodeFileName form, while the disk
        // checks use the bytes themselves.
        const QByteArray name = "caf\xe9.bmp";
        QVERIFY(A->WritePicture(name));
        QTRY_COMPARE(A->View->Model().GetCount(), 3);
        // Selection is by the decoded QString, as the model holds it.
        Select(*A, {DecodeFileName(name)});
        Key(*A, Qt::Key_C, Qt::ControlModifier);
        Key(*B, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(B->View->Model().GetCount(), 1);
        // The pasted file must carry the same bytes in B, not a re-encoded form of the name.
        QVERIFY(Exists(B->PathBytes(name)));
        QCOMPARE(B->View->Model().Names().first(), DecodeFileName(name));
    }

    void folderInTheWayKeepsTheSourceAndReports()
    {
        // A folder named p1.bmp in B blocks the paste of the cut file, and the answer Ok is queued
        // for the error box that follows.
        QVERIFY(::mkdir(B->PathBytes("p1.bmp").constData(), 0755) == 0);
        Select(*A, {QStringLiteral("p1.bmp")});
        Key(*A, Qt::Key_X, Qt::ControlModifier);
        A->Prompter.QueueAnswer(TModalResult::Ok);
        Key(*B, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(A->Prompter.Questions().size(), 1);
        // Reported as an Error that names the file. The cut source stays in A, and A still lists
        // both pictures.
        QCOMPARE(A->Prompter.Questions().first().DialogType, TMsgDlgType::Error);
        QVERIFY(A->Prompter.Questions().first().Message.contains(QStringLiteral("p1.bmp")));
        QVERIFY(Exists(A->PathBytes("p1.bmp")));
        QCOMPARE(A->View->Model().GetCount(), 2);
    }

    void deleteKeyThenEnterMovesThePictureToTheTrash()
    {
        TTemporaryTrash trash;
        // Uses the real message box, answered by the Return key, so the default button is tested
        // rather than a scripted result.
        TRealBoxPrompter prompter;
        // A separate TFileOperations wired to that prompter; only A's host is pointed at it, and
        // it is pointed back at Files at the end.
        TFileOperations files(A->Host, prompter, [this] { return QList<TFolderViewForm*>{A->View, B->View}; }, false);
        A->Host.Files = &files;
        Select(*A, {QStringLiteral("p1.bmp")});
        // Arranged before the key, because the Delete key only returns once the modal box has been
        // answered.
        AnswerNextDialog(QString(), Qt::Key_Return);
        Key(*A, Qt::Key_Delete);
        QCOMPARE(prompter.Asked.size(), 1);
        QVERIFY(prompter.Asked.first().contains(QStringLiteral("p1.bmp")));
        QCOMPARE(A->SortedNames(), QStringList{QStringLiteral("p2.bmp")});
        QVERIFY(!Exists(A->PathBytes("p1.bmp")));
        // The picture is moved into the temporary trash's files folder rather than being removed.
        QVERIFY(Exists(trash.Files() + "/p1.bmp"));
        QFile info(QFile::decodeName(trash.Info() + "/p1.bmp.trashinfo"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The .trashinfo file records the original path, percent-encoded with "/" left as it is.
        QVERIFY(info.readAll().contains("Path=" + QUrl::toPercentEncoding(QFile::decodeName(A->PathBytes("p1.bmp")), "/")));
        A->Host.Files = Files.get();
    }

    void deleteAnsweredNoKeepsThePicture()
    {
        Select(*A, {QStringLiteral("p1.bmp"), QStringLiteral("p2.bmp")});
        // Refusing the question keeps both the files and the entries.
        A->Prompter.QueueAnswer(TModalResult::No);
        Key(*A, Qt::Key_Delete);
        // With two pictures selected, the question counts them instead of naming them.
        QVERIFY(A->Prompter.Questions().first().Message.contains(QStringLiteral("these 2 files")));
        QCOMPARE(A->View->Model().GetCount(), 2);
        QVERIFY(Exists(A->PathBytes("p1.bmp")));
    }

    void webDownloadsAreDeletedForGoodAfterOneQuestion()
    {
        TTemporaryTrash trash;
        QVERIFY(A->WritePicture("p3.bmp"));
        QTRY_COMPARE(A->View->Model().GetCount(), 3);
        // Marks A as a web folder, so deletion removes the files outright instead of moving them
        // to the trash.
        A->View->Model().SetWebFolder(QStringLiteral("http://pictures.example/"), {});
        Select(*A, {QStringLiteral("p1.bmp"), QStringLiteral("p2.bmp"), QStringLiteral("p3.bmp")});
        A->Prompter.QueueAnswer(TModalResult::Yes);
        Key(*A, Qt::Key_Delete);
        // Three pictures, yet only one question is asked for all of them.
        QCOMPARE(A->Prompter.Questions().size(), 1);
        QCOMPARE(A->Prompter.Questions().first().Message,
                 QStringLiteral("Are you sure you want to permanently remove these 3 files from your Computer?"));
        QCOMPARE(A->View->Model().GetCount(), 0);
        for (const QByteArray name : {"p1.bmp", "p2.bmp", "p3.bmp"}) {
            QVERIFY(!Exists(A->PathBytes(name)));
            // Nothing reaches the trash either.
            QVERIFY(!Exists(trash.Files() + '/' + name));
        }
        // Removed from the last selected to the first, and the progress bar ends reset.
        QCOMPARE(A->Host.Progress.last(), qMakePair(0, 0));
    }

    // Each row gives the text typed into the rename dialog and the names A lists afterwards.
    // Without an extension, ".bmp" is added ("b" becomes b.bmp). "b.BMP" is kept as typed.
    // "holiday.png" still gets ".bmp" appended, giving holiday.png.bmp. "P1" renames by letter
    // case alone, and "p1" leaves everything unchanged.
    void renameByDialog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("extension kept") << "b" << QStringList{"b.bmp", "p2.bmp"};
        QTest::newRow("extension case") << "b.BMP" << QStringList{"b.BMP", "p2.bmp"};
        QTest::newRow("other extension appended") << "holiday.png" << QStringList{"holiday.png.bmp", "p2.bmp"};
        QTest::newRow("letter case alone") << "P1" << QStringList{"P1.bmp", "p2.bmp"};
        QTest::newRow("unchanged") << "p1" << QStringList{"p1.bmp", "p2.bmp"};
    }

    void renameByDialog()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        Select(*A, {QStringLiteral("p1.bmp")});
        // Answered before the key, since Ctrl+Return opens the rename dialog modally and only
        // returns once it is closed.
        AnswerNextDialog(text, Qt::Key_Return);
        Key(*A, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(A->SortedNames(), names);
        for (const QString& name : names)
            QVERIFY2(Exists(A->PathBytes(name.toUtf8())), qPrintable(name));
        // A successful rename asks the prompter nothing; the dialog does not go through it.
        QCOMPARE(A->Prompter.Questions().size(), 0);
    }

    void renameToAnExistingNameIsRefusedAndAsksAgain()
    {
        Select(*A, {QStringLiteral("p1.bmp")});
        // Answers the error box that refuses the name p2, which becomes p2.bmp and is already
        // taken.
        A->Prompter.QueueAnswer(TModalResult::Ok);
        AnswerNextDialog(QStringLiteral("p2"), Qt::Key_Return);
        // The second dialog is answered after the error.
        bool sawSecond = false;
        // Polls every 10 ms while the second dialog is open. As soon as the prompter has recorded
        // the error, it presses Escape once; sawSecond stops it from answering again.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (A->Prompter.Questions().size() == 1 && !sawSecond) {
                sawSecond = true;
                AnswerNextDialog(QString(), Qt::Key_Escape);
            }
        });
        watch.start(10);
        Key(*A, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(A->Prompter.Questions().size(), 1);
        // The first question is the error, and its text comes through the Error field.
        QCOMPARE(A->Prompter.Questions().first().Error.Text,
                 QStringLiteral("A file by this name already exists. Please choose a different name."));
        // Cancelling the second dialog leaves both names and both files as they were.
        QCOMPARE(A->SortedNames(), (QStringList{"p1.bmp", "p2.bmp"}));
        QVERIFY(Exists(A->PathBytes("p1.bmp")) && Exists(A->PathBytes("p2.bmp")));
    }

    // In-place editing takes the full name. Unlike the dialog, it refuses a different extension
    // instead of appending one, refuses a name that is already taken, and refuses any "/" or "."
    // or "..". Each refusal is reported as an error whose text is given in the row.
    void renameInPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        QTest::newRow("renamed") << "new.bmp" << QStringList{"new.bmp", "p2.bmp"} << QString();
        QTest::newRow("letter case alone") << "P1.bmp" << QStringList{"P1.bmp", "p2.bmp"} << QString();
        QTest::newRow("other extension") << "new.png" << QStringList{"p1.bmp", "p2.bmp"}
                                         << "The file extension must match previous file extension.";
        QTest::newRow("name taken") << "p2.bmp" << QStringList{"p1.bmp", "p2.bmp"}
                                    << "A file by this name already exists. Please choose a different name.";
        QTest::newRow("separator") << "../p1.bmp" << QStringList{"p1.bmp", "p2.bmp"}
                                   << "A file name cannot contain \"/\", nor be \".\" or \"..\".";
    }

    void renameInPlace()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        // Ok is queued only for the rows that expect an error box.
        if (!error.isEmpty())
            A->Prompter.QueueAnswer(TModalResult::Ok);
        TPictureListModel& rows = A->View->ListModel();
        const QModelIndex row = rows.index(A->View->Model().IndexOfName(QStringLiteral("p1.bmp")), 0);
        // The name column must be editable for setData to reach the rename.
        QVERIFY(rows.flags(row).testFlag(Qt::ItemIsEditable));
        // setData returns true only when the rename went through.
        QCOMPARE(rows.setData(row, text), error.isEmpty());
        QCOMPARE(A->SortedNames(), names);
        for (const QString& name : names)
            QVERIFY2(Exists(A->PathBytes(name.toUtf8())), qPrintable(name));
        // No question at all on success; otherwise the text of the one error box.
        QCOMPARE(A->Prompter.Questions().isEmpty() ? QString() : A->Prompter.Questions().first().Error.Text, error);
    }

    void renameInPlaceByTypingInTheList()
    {
        // Floating turns A's view into its own window; cleanup deletes it for that reason. The
        // list view has to be visible for F2 to start an editor.
        A->View->FloatView(QPoint(20, 20));
        QVERIFY(A->View->ImageView->isVisible());
        Select(*A, {QStringLiteral("p1.bmp")});
        const QModelIndex row = A->View->ListModel().index(A->View->Model().IndexOfName(QStringLiteral("p1.bmp")), 0);
        A->View->ImageView->setCurrentIndex(row);
        A->View->ImageView->setFocus();
        QTest::keyClick(A->View->ImageView, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The editor appears as a QLineEdit child of the list; QTRY_ waits for it to be created.
        QTRY_VERIFY((editor = A->View->ImageView->findChild<QLineEdit*>()) != nullptr);
        // The editor starts with the whole name, extension included.
        QCOMPARE(editor->text(), QStringLiteral("p1.bmp"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("renamed.bmp"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(A->SortedNames(), (QStringList{"p2.bmp", "renamed.bmp"}));
        QVERIFY(Exists(A->PathBytes("renamed.bmp")) && !Exists(A->PathBytes("p1.bmp")));
    }

    void dropFromAnotherViewMovesAndFromTheSameFolderIsRefused()
    {
        Select(*A, {QStringLiteral("p1.bmp")});
        // With no mime data there is nothing to accept.
        QVERIFY(!A->View->FileCommands().AcceptsDrag(nullptr, A->View->ThumbView));
        QMimeData mime;
        mime.setData(QStringLiteral("text/uri-list"), "file://" + A->PathBytes("p1.bmp") + "\r\n");
        // A refuses a drop of its own file, since source and target would be the same folder.
        QVERIFY(!A->View->FileCommands().AcceptsDrag(&mime, A->View->ThumbView));
        QVERIFY(B->View->FileCommands().AcceptsDrag(&mime, A->View->ThumbView));
        // A drop from another view's thumbnail widget, with no modifier, moves the file: A loses
        // it and B gains it.
        QVERIFY(B->View->FileCommands().Drop(&mime, A->View->ThumbView, Qt::NoModifier));
        QTRY_COMPARE(B->SortedNames(), QStringList{QStringLiteral("p1.bmp")});
        QTRY_COMPARE(A->SortedNames(), QStringList{QStringLiteral("p2.bmp")});
    }

    void dropFromAFileManagerCopiesUnlessShift_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::newRow("copy") << false;
        QTest::newRow("move with Shift") << true;
    }

    void dropFromAFileManagerCopiesUnlessShift()
    {
        QFETCH(bool, shift);
        QMimeData mime;
        mime.setData(QStringLiteral("text/uri-list"), "file://" + A->PathBytes("p2.bmp") + "\r\n");
        // A null source stands for a drop from outside the program. That copies the file, unless
        // Shift is held, in which case it moves it and the source disappears.
        QVERIFY(B->View->FileCommands().Drop(&mime, nullptr, shift ? Qt::ShiftModifier : Qt::NoModifier));
        QTRY_COMPARE(B->SortedNames(), QStringList{QStringLiteral("p2.bmp")});
        QCOMPARE(Exists(A->PathBytes("p2.bmp")), !shift);
    }

    void systemClipboardCarriesTheFilesBothWays()
    {
        // true makes this TFileOperations put cut and copied files on the system clipboard. Both
        // hosts are switched to it, and back to Files at the end.
        TFileOperations published(A->Host, A->Prompter, [this] { return QList<TFolderViewForm*>{A->View, B->View}; }, true);
        A->Host.Files = &published;
        B->Host.Files = &published;
        Select(*A, {QStringLiteral("p1.bmp")});
        Key(*A, Qt::Key_X, Qt::ControlModifier);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QCOMPARE(mime->data(QStringLiteral("x-special/gnome-copied-files")),
                 "cut\nfile://" + QUrl::toPercentEncoding(QFile::decodeName(A->PathBytes("p1.bmp")), "/"));
        QVERIFY(mime->data(QStringLiteral("text/uri-list")).contains("p1.bmp"));
        // Another program copies a file: it pastes here.
        auto* other = new QMimeData;
        other->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\nfile://" + A->PathBytes("p2.bmp"));
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(other);
        // The change reaches TFileOperations through the event loop, hence QTRY_. It is then read
        // as a copy of A's p2.bmp.
        QTRY_COMPARE(published.Clipboard().ClipboardMode(), TClipboardMode::Copy);
        QCOMPARE(published.Clipboard().FileClipboard(), QStringList{QFile::decodeName(A->PathBytes("p2.bmp"))});
        Key(*B, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(B->SortedNames(), QStringList{QStringLiteral("p2.bmp")});
        A->Host.Files = Files.get();
        B->Host.Files = Files.get();
    }
};

// A full QApplication, because the tests create widgets and use the clipboard.
QTEST_MAIN(TstFileOperations)
#include "tst_fileoperations.moc"
