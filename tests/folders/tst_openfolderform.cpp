/*
 * Drives TOpenFolderForm the way a user does, through clicks, typing and key presses. The
 * services' RecentFolders returns FRecent, so each test sets FRecent before MakeForm to choose
 * where the dialog starts. init builds a temporary root with a pics folder and an empty folder.
 * pics holds b.bmp (30x20), A.bmp (12x9), a.bmp (640x480), a picture under the non-UTF-8 OddName,
 * and notes.txt. Helpers find tree items by text, click at the centre of tree or list items, and
 * retype the path combo. A timer answers the nested new-folder dialog. The prompter's recorded
 * questions give the messages that tests compare.
 */
#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/textroutines.h"
#include "folders/foldertreeview.h"
#include "folders/newfolderdlg.h"
#include "folders/openfolderform.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "support/testpictures.h"
#include "widgets/imageview.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

using namespace orv;

namespace {

// "caf\xe9": a Latin-1 byte, so not a UTF-8 name.
const QByteArray OddName = "caf\xe9";

} // namespace

// The dialog driven as the user drives it: clicks in the tree and the list, typing into the path
// combo, the buttons, and the new-folder dialog.
class TestOpenFolderForm : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // Its recorded Questions supply the texts that Messages returns.
    std::unique_ptr<TScriptedPrompter> FPrompter;
    // Destroyed in cleanup before the folder tree is removed.
    std::unique_ptr<TOpenFolderForm> FForm;
    // Read by the RecentFolders service each time the form asks; init clears it, so the default is
    // no recent folders.
    QStringList FRecent;
    QString FPics;

    QString Root() const { return FDir->path(); }

    static bool SavePicture(const QString& path, int width, int height)
    {
        return Flat(width, height, qRgb(20, 120, 200)).save(path, "BMP");
    }

    // A picture under a name that is not UTF-8: written under a plain name, then renamed by bytes.
    static bool SaveOddPicture(const QString& folder, const QByteArray& name)
    {
        const QString plain = folder + QStringLiteral("/plain.tmp");
        // The result is true only if both the Qt save and the byte-level rename succeed;
        // std::rename reports success as 0.
        return Flat(8, 6, qRgb(1, 2, 3)).save(plain, "BMP") &&
               std::rename(QFile::encodeName(plain).constData(), (QFile::encodeName(folder) + '/' + name).constData()) == 0;
    }

    void MakeForm()
    {
        TOpenFolderServices services;
        // Captures this, so the list returned is FRecent as it stands when the form asks, not when
        // MakeForm ran.
        services.RecentFolders = [this] { return FRecent; };
        FForm = std::make_unique<TOpenFolderForm>(*FPrompter, services);
        FForm->show();
        // The window must be exposed before clicks and focus checks can take effect.
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    }

    QTreeWidgetItem* TreeChild(const QString& parentPath, const QString& name)
    {
        TFolderTreeView* tree = FForm->StShellTree;
        // Returns nullptr if the tree cannot select parentPath; on success the parent is taken
        // from the tree's current item.
        if (!tree->SelectFolder(parentPath))
            return nullptr;
        QTreeWidgetItem* parent = tree->currentItem();
        // Expanded first because its children are searched right after, by their displayed text.
        tree->expandItem(parent);
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == name)
                return parent->child(i);
        return nullptr;
    }

    void ClickTreeItem(QTreeWidgetItem* item, bool doubleClick = false)
    {
        TFolderTreeView* tree = FForm->StShellTree;
        // Scrolled into view first, so the centre of visualItemRect lies inside the viewport that
        // receives the click.
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        if (doubleClick)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    }

    void ClickListRow(int row, bool doubleClick = false)
    {
        QListWidget* list = FForm->ImageListBox;
        // Same reason as in the tree: the row must be visible for its rectangle to be clickable.
        list->scrollToItem(list->item(row));
        const QPoint at = list->visualItemRect(list->item(row)).center();
        if (doubleClick)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    QStringList ListNames() const
    {
        QStringList names;
        for (int i = 0; i < FForm->ImageListBox->count(); ++i)
            names << FForm->ImageListBox->item(i)->text();
        return names;
    }

    void TypePath(const QString& text)
    {
        QLineEdit* edit = FForm->CmbFileName->lineEdit();
        // Selecting all, then Backspace, empties the edit the way a user would, so the typed text
        // replaces the whole path.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Answers the new-folder dialog each time it shows: a name to type, or "" to cancel.
    void AnswerNewFolder(QStringList names)
    {
        // Parented to the form, so a timer with unused answers is deleted along with the form.
        auto* timer = new QTimer(FForm.get());
        timer->setInterval(10);
        // names is captured by value and the lambda is mutable, so each takeFirst consumes one
        // answer across timeouts.
        connect(timer, &QTimer::timeout, FForm.get(), [this, timer, names]() mutable {
            TNewFolderDlg* dlg = FForm->NewFolderDlg;
            // The timer polls every 10 ms and does nothing until the dialog is visible. Each
            // showing uses one answer.
            if (!dlg->isVisible() || names.isEmpty())
                return;
            const QString name = names.takeFirst();
            if (name.isEmpty()) {
                QTest::mouseClick(dlg->BtnCancel, Qt::LeftButton);
            } else {
                QTest::keyClicks(dlg->EdtFolderName, name);
                QTest::mouseClick(dlg->BtnOK, Qt::LeftButton);
            }
            // The timer deletes itself after the last answer, so a later showing of the dialog is
            // not answered.
            if (names.isEmpty())
                timer->deleteLater();
        });
        timer->start();
    }

    QStringList Messages() const
    {
        QStringList messages;
        // Messages keeps the order in which the form asked them.
        for (const auto& question : FPrompter->Questions())
            messages << question.Message;
        return messages;
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FPrompter = std::make_unique<TScriptedPrompter>();
        FRecent.clear();
        FPics = Root() + QStringLiteral("/pics");
        QVERIFY(QDir().mkpath(FPics));
        QVERIFY(SavePicture(FPics + QStringLiteral("/b.bmp"), 30, 20));
        QVERIFY(SavePicture(FPics + QStringLiteral("/A.bmp"), 12, 9));
        // A.bmp and a.bmp differ only in case, so they test that both are listed as separate
        // pictures.
        QVERIFY(SavePicture(FPics + QStringLiteral("/a.bmp"), 640, 480));
        QVERIFY(SaveOddPicture(FPics, OddName + ".bmp"));
        // A file that is not a picture, which must not appear in the list.
        QVERIFY(Touch(FPics + QStringLiteral("/notes.txt")));
        QVERIFY(QDir().mkpath(Root() + QStringLiteral("/empty")));
    }

    void cleanup()
    {
        FForm.reset();
        RemoveTreeByBytes(QFile::encodeName(Root()));
    }

    void CaptionsAndStart()
    {
        // Three recent entries: a web address, a folder that does not exist, and pics.
        FRecent = {QStringLiteral("http://example.com/pics/"), Root() + QStringLiteral("/missing"), FPics};
        MakeForm();
        QCOMPARE(FForm->windowTitle(), QStringLiteral("Open Image Folder"));
        QCOMPARE(FForm->BtnOpen->text(), QStringLiteral("Open"));
        QCOMPARE(FForm->BtnCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(FForm->BtnAssignFolder->toolTip(), QStringLiteral("View Folder Contents"));
        QCOMPARE(FForm->BtnNewFolder->toolTip(), QStringLiteral("Create New Folder"));
        QVERIFY(FForm->BtnOpen->isDefault());
        QTRY_VERIFY(FForm->BtnOpen->hasFocus());
        // Web addresses are no folders to browse; the first existing recent folder is the start.
        QCOMPARE(FForm->CmbFileName->count(), 2);
        // The missing folder is kept as the first combo entry, even though pics is where the
        // dialog starts.
        QCOMPARE(FForm->CmbFileName->itemText(0), Root() + QStringLiteral("/missing"));
        QCOMPARE(FForm->StShellTree->SelectedFolder(), FPics);
        QCOMPARE(FForm->CmbFileName->currentText(), FPics);
        // 4 counts the three .bmp files and the odd-named picture; notes.txt is left out.
        QCOMPARE(FForm->ImageListBox->count(), 4);
    }

    void ChoosingAFolderInTheTreeFillsTheListAndPreviews()
    {
        MakeForm();
        QTreeWidgetItem* item = TreeChild(Root(), QStringLiteral("pics"));
        QVERIFY(item);
        // The current item is moved to the top level first, so the click on pics is a change of
        // folder.
        FForm->StShellTree->setCurrentItem(FForm->StShellTree->topLevelItem(0));
        ClickTreeItem(item);
        QCOMPARE(FForm->StShellTree->SelectedFolder(), FPics);
        QCOMPARE(FForm->CmbFileName->currentText(), FPics);
        // Pictures only, by name ignoring case; two names differing in case are two pictures.
        const QStringList names = ListNames();
        QCOMPARE(names.size(), 4);
        // A.bmp comes before a.bmp, and both come before b.bmp.
        QCOMPARE(names.mid(0, 3), (QStringList{"A.bmp", "a.bmp", "b.bmp"}));
        // The odd name is compared as bytes, the form the file system holds.
        QCOMPARE(EncodeFileName(names.at(3)), OddName + ".bmp");
        QCOMPARE(FForm->ImageListBox->currentRow(), 0);
        QVERIFY(!FForm->ImageListBox->item(0)->icon().isNull());
        // A small picture is never enlarged.
        QCOMPARE(FForm->PreviewPath(), FPics + QStringLiteral("/A.bmp"));
        QVERIFY(FForm->ImagePreview->HasImage());
        QCOMPARE(FForm->ImagePreview->ImageSize(), QSize(12, 9));
        // At 12x9 the picture is shown at exactly 100 percent.
        QCOMPARE(FForm->ImagePreview->Zoom(), 100.0);
        QCOMPARE(FForm->LblImageNOf->text(), QStringLiteral("Image #: 1 of 4"));

        // A large one shrinks to fit.
        ClickListRow(1);
        QCOMPARE(FForm->PreviewPath(), FPics + QStringLiteral("/a.bmp"));
        QCOMPARE(FForm->ImagePreview->ImageSize(), QSize(640, 480));
        // 640x480 does not fit the preview, so its zoom drops below 100.
        QVERIFY(FForm->ImagePreview->Zoom() < 100.0);
        QCOMPARE(FForm->LblImageNOf->text(), QStringLiteral("Image #: 2 of 4"));
        QCOMPARE(FForm->LblDimensions->text(), QStringLiteral("Dimensions: 640 x 480"));
        QVERIFY(FForm->LblImageType->text().startsWith(QLatin1String("Type: ")));
        QVERIFY(FForm->LblImageType->text().size() > 6);
        // The size label must equal SizeText applied to the file's real size on disk.
        QCOMPARE(FForm->LblSize->text(), "Size: " + SizeText(quint64(QFileInfo(FPics + "/a.bmp").size())));
        QVERIFY(FForm->LblModified->text().size() > QStringLiteral("Modified Date: ").size());

        // An empty folder clears the preview and its details.
        ClickTreeItem(TreeChild(Root(), QStringLiteral("empty")));
        QCOMPARE(FForm->ImageListBox->count(), 0);
        QVERIFY(!FForm->ImagePreview->HasImage());
        // With no picture, the labels fall back to their bare captions.
        QCOMPARE(FForm->LblImageNOf->text(), QStringLiteral("Image #:"));
        QCOMPARE(FForm->LblDimensions->text(), QStringLiteral("Dimensions:"));
        QVERIFY(!FPrompter->AskedUnexpectedly());
    }

    void MovingUpDoesNotExpandButASiblingOpens()
    {
        FRecent = {FPics};
        MakeForm();
        QTreeWidgetItem* pics = FForm->StShellTree->currentItem();
        QTreeWidgetItem* parent = pics->parent();
        QCOMPARE(TFolderTreeView::PathOf(parent), Root());
        // Collapsed first, so the check after the click shows that selecting the parent did not
        // expand it.
        FForm->StShellTree->collapseItem(parent);
        ClickTreeItem(parent);
        QCOMPARE(FForm->StShellTree->SelectedFolder(), Root());
        QVERIFY(!parent->isExpanded());
        FForm->StShellTree->expandItem(parent);
        QTreeWidgetItem* empty = nullptr;
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == QLatin1String("empty"))
                empty = parent->child(i);
        QVERIFY(empty && !empty->isExpanded());
        // The sibling starts collapsed, and a single click on it must expand it.
        ClickTreeItem(empty);
        QVERIFY(empty->isExpanded());
    }

    void APictureWithANonUtf8NameIsPreviewedAndOpened()
    {
        FRecent = {FPics};
        MakeForm();
        // Row 3 is the odd-named picture, listed after the three .bmp names.
        ClickListRow(3);
        QCOMPARE(EncodeFileName(FForm->PreviewPath()), QFile::encodeName(FPics) + '/' + OddName + ".bmp");
        QVERIFY(FForm->ImagePreview->HasImage());
        QCOMPARE(FForm->ImagePreview->ImageSize(), QSize(8, 6));
        QTest::mouseClick(FForm->BtnOpen, Qt::LeftButton);
        QCOMPARE(FForm->result(), int(QDialog::Accepted));
        QVERIFY(!FForm->isVisible());
        // ChosenPath is checked as bytes, and NativeIsFile confirms it names the real file.
        QCOMPARE(EncodeFileName(FForm->ChosenPath()), QFile::encodeName(FPics) + '/' + OddName + ".bmp");
        QVERIFY(NativeIsFile(FForm->ChosenPath()));
    }

    void AFolderWithANonUtf8NameIsShownAndOpened()
    {
        const QByteArray folder = QFile::encodeName(Root()) + '/' + OddName;
        QVERIFY(QDir().mkpath(QFile::decodeName(QFile::encodeName(Root()))));
        // The folder is made with ::mkdir on raw bytes, because its name does not decode cleanly.
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        // The picture is made inside empty, then moved into the odd folder by raw bytes with
        // std::rename, which leaves empty empty again.
        QVERIFY(SaveOddPicture(QFile::decodeName(QFile::encodeName(Root()) + "/empty"), "x.bmp"));
        QVERIFY(std::rename((QFile::encodeName(Root()) + "/empty/x.bmp").constData(), (folder + "/x.bmp").constData()) == 0);
        MakeForm();
        QTreeWidgetItem* item = TreeChild(Root(), DecodeFileName(OddName));
        QVERIFY(item);
        ClickTreeItem(item);
        QCOMPARE(EncodeFileName(FForm->StShellTree->SelectedFolder()), folder);
        QCOMPARE(ListNames(), QStringList{"x.bmp"});
        QVERIFY(FForm->ImagePreview->HasImage());
        // A double click on the folder opens it with its first picture, whatever the list shows.
        ClickTreeItem(item, true);
        QCOMPARE(FForm->result(), int(QDialog::Accepted));
        // The trailing "/" marks that the folder itself was chosen, not a picture in it.
        QCOMPARE(EncodeFileName(FForm->ChosenPath()), folder + '/');
    }

    void ThePathComboShowsAndChecksFolders()
    {
        MakeForm();
        TypePath(FPics);
        // BtnAssignFolder applies the typed path to the tree, the list and the preview.
        QTest::mouseClick(FForm->BtnAssignFolder, Qt::LeftButton);
        QCOMPARE(FForm->StShellTree->SelectedFolder(), FPics);
        QCOMPARE(FForm->ImageListBox->count(), 4);
        QCOMPARE(FForm->PreviewPath(), FPics + QStringLiteral("/A.bmp"));

        // A folder that is not there: the message, and the dialog stays open.
        TypePath(Root() + QStringLiteral("/nowhere"));
        QTest::mouseClick(FForm->BtnOpen, Qt::LeftButton);
        // Exactly one message, and the dialog stays open with its result still Rejected.
        QCOMPARE(Messages(), QStringList{"Please choose a valid Folder"});
        QVERIFY(FForm->isVisible());
        QCOMPARE(FForm->result(), int(QDialog::Rejected));

        // The typed folder differs from the tree's: the folder itself is what opens.
        TypePath(Root() + QStringLiteral("/empty"));
        // Return in the combo's edit accepts the dialog as Open does.
        QTest::keyClick(FForm->CmbFileName->lineEdit(), Qt::Key_Return);
        QCOMPARE(FForm->result(), int(QDialog::Accepted));
        QCOMPARE(FForm->ChosenPath(), Root() + QStringLiteral("/empty/"));
        QCOMPARE(FForm->StShellTree->SelectedFolder(), Root() + QStringLiteral("/empty"));
        // The folder just opened becomes the combo's first entry.
        QCOMPARE(FForm->CmbFileName->itemText(0), Root() + QStringLiteral("/empty"));
    }

    void ChosenPathIsTheFolderOrThePickedPicture()
    {
        FRecent = {FPics};
        MakeForm();
        // Row 2 is b.bmp.
        ClickListRow(2);
        QTest::mouseClick(FForm->BtnOpen, Qt::LeftButton);
        QCOMPARE(FForm->ChosenPath(), FPics + QStringLiteral("/b.bmp"));
        FForm->show();
        QTRY_VERIFY(FForm->isVisible());
        QCOMPARE(FForm->ImageListBox->currentItem()->text(), QStringLiteral("b.bmp")); // kept
        QCOMPARE(FForm->PreviewPath(), FPics + QStringLiteral("/b.bmp"));
        // A double click on row 1, a.bmp, accepts the dialog at once with that picture.
        ClickListRow(1, true);
        QCOMPARE(FForm->result(), int(QDialog::Accepted));
        QCOMPARE(FForm->ChosenPath(), FPics + QStringLiteral("/a.bmp"));
    }

    void F5ReadsTheFolderAgain()
    {
        FRecent = {FPics};
        MakeForm();
        // c.bmp is written after the list was filled, so the list still shows 4 until F5 reads the
        // folder again.
        QVERIFY(SavePicture(FPics + QStringLiteral("/c.bmp"), 5, 5));
        QCOMPARE(FForm->ImageListBox->count(), 4);
        FForm->ImageListBox->setFocus();
        QTest::keyClick(FForm->ImageListBox, Qt::Key_F5);
        QCOMPARE(FForm->ImageListBox->count(), 5);
        QCOMPARE(FForm->StShellTree->SelectedFolder(), FPics);
    }

    void NewFolderIsMadeAndSelected()
    {
        FRecent = {Root()};
        MakeForm();
        QCOMPARE(FForm->CmbFileName->currentText(), Root());
        // The answer is queued before the click that opens the dialog.
        AnswerNewFolder({QStringLiteral("fresh")});
        QTest::mouseClick(FForm->BtnNewFolder, Qt::LeftButton);
        QVERIFY(NativeIsFolder(Root() + QStringLiteral("/fresh")));
        QCOMPARE(FForm->StShellTree->SelectedFolder(), Root() + QStringLiteral("/fresh"));
        QCOMPARE(FForm->CmbFileName->currentText(), Root() + QStringLiteral("/fresh"));
        QCOMPARE(FForm->NewFolderDlg->windowTitle(), QStringLiteral("Create Folder"));
        // The dialog's title and its folder label are read after it has closed; the label names
        // the folder the new one was made in.
        QCOMPARE(FForm->NewFolderDlg->LblCurrentFolder->text(), Root());
        QVERIFY(Messages().isEmpty());
    }

    void NewFolderRefusesAnExistingName()
    {
        FRecent = {Root()};
        MakeForm();
        AnswerNewFolder({QStringLiteral("pics")});
        QTest::mouseClick(FForm->BtnNewFolder, Qt::LeftButton);
        // The existing folder is reported, and the tree and list then move to it.
        QCOMPARE(Messages(), QStringList{FPics + " already exists."});
        QCOMPARE(FForm->StShellTree->SelectedFolder(), FPics);
        QCOMPARE(FForm->ImageListBox->count(), 4);
    }

    void AFailingCreateIsReportedAndAskedAgain()
    {
        FRecent = {Root()};
        MakeForm();
        // A file in the way of the new folder.
        QVERIFY(Touch(Root() + QStringLiteral("/blocked")));
        // Three answers in turn: a name taken by a file, a name with a parent step, then cancel.
        AnswerNewFolder({QStringLiteral("blocked"), QStringLiteral("../escape"), QString()});
        QTest::mouseClick(FForm->BtnNewFolder, Qt::LeftButton);
        // Exactly two messages; the empty third answer cancels without a message.
        QCOMPARE(Messages(), (QStringList{Root() + "/blocked could not be created.", "\"../escape\" is not a valid folder name."}));
        QVERIFY(NativeIsFile(Root() + QStringLiteral("/blocked")));
        // QFileInfo(Root()).path() is the root's parent folder, where "../escape" would have been
        // made.
        QVERIFY(!NativeFileExists(QFileInfo(Root()).path() + QStringLiteral("/escape")));
        QCOMPARE(FForm->StShellTree->SelectedFolder(), Root());
    }
};

QTEST_MAIN(TestOpenFolderForm)
#include "tst_openfolderform.moc"
