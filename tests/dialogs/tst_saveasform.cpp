/*
 * Tests the Save As dialog against a temporary folder holding a JPEG, a PNG, a BMP and a
 * subfolder. init builds a fresh form whose services come from this test object: its viewer
 * parameters are FParams, its default JPEG quality is 80, and its quality-chosen flag is read and
 * set through FQualitySet. Modal runs are driven by a zero-delay timer that fires once exec has
 * started its event loop. Messages go to the scripted prompter, which needs an answer queued for
 * each question asked.
 */
#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/subfolders.h"
#include "dialogs/saveasform.h"
#include "imaging/imageio.h"
#include "support/scriptedprompter.h"
#include "support/testpictures.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace orv;

class TestSaveAsForm : public QObject {
    Q_OBJECT

    QTemporaryDir FRoot;
    // Not reset between tests, so its recorded questions grow from one test function to the next
    // in the order they run.
    TScriptedPrompter FPrompter;
    TIOParams FParams;
    // Whether the form marked the JPEG quality as chosen; init clears it.
    bool FQualitySet = false;
    std::unique_ptr<TSaveAsForm> FForm;

    QString Folder() const { return FRoot.path(); }

    // Returns the display text of each row in the file list's model, in model order.
    QStringList Listed() const
    {
        QStringList names;
        const QAbstractItemModel* model = FForm->StShellList->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    // The dialog shown modally; once it shows, the user types name (unless empty) and presses
    // the buttons in turn. Its result.
    int ExecTyping(const QString& name, const QList<QPushButton*>& buttons)
    {
        // The timer fires only after exec's event loop runs, so typing and clicks happen while the
        // dialog is modal. A button is clicked only while the dialog is still visible, so once one
        // closes it the rest are skipped.
        QTimer::singleShot(0, FForm.get(), [this, name, buttons] {
            if (!name.isEmpty())
                FForm->CmbFileName->setEditText(name);
            for (QPushButton* button : buttons)
                if (FForm->isVisible())
                    button->click();
        });
        return FForm->exec();
    }

private slots:
    void initTestCase()
    {
        // Each picture is a 30 by 20 ramp, which the preview's dimension label later reports.
        for (const char* name : {"a.jpg", "b.png", "c.bmp"})
            QVERIFY(SavePicture(FRoot.filePath(name), TPicture{Ramp(30, 20), {}}));
        QDir(Folder()).mkdir("sub");
    }

    void init()
    {
        FQualitySet = false;
        FParams = TIOParams();
        FForm = std::make_unique<TSaveAsForm>(
            FPrompter, TSaveAsForm::TServices{.IsNewImage = [] { return false; },
                                              .ViewerParams = [this] { return &FParams; },
                                              .DefaultJpegQuality = [] { return 80; },
                                              .JpegQualitySet = [this] { return FQualitySet; },
                                              .SetJpegQualitySet = [this](bool set) { FQualitySet = set; }});
    }

    // The form is destroyed after each test so the next init starts clean.
    void cleanup() { FForm.reset(); }

    void ElevenFormatsInTheList()
    {
        QCOMPARE(FForm->CmbFilter->count(), 11);
        QVERIFY(FForm->CmbFilter->itemText(0).endsWith(QStringLiteral("(*.jpeg,*.jpg,*.jpe)")));
        QCOMPARE(FForm->windowTitle(), QStringLiteral("Save Image As..."));
        QVERIFY(FForm->CBOpenSavedImage->isChecked());
        QVERIFY(!FForm->CBCurrentOnly->isChecked());
    }

    // entryBefore is the filter entry chosen before proposing. Unsaveable types are changed: an
    // icon becomes .bmp on entry 1, a Photoshop file becomes .jpg on entry 0. x.jpeg leaves entry
    // 2 as it was, while b.png moves from entry 0 to the PNG entry 2.
    void ProposedNameAndFormat_data()
    {
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<int>("entryBefore");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entry");
        QTest::newRow("icon becomes a bitmap") << "Icon.ICO" << 0 << "Icon.bmp" << 1;
        QTest::newRow("photoshop becomes a JPEG") << "layers.psd" << 2 << "layers.jpg" << 0;
        QTest::newRow(".jpeg keeps the name and the entry") << "x.jpeg" << 2 << "x.jpeg" << 2;
        QTest::newRow("png") << "b.png" << 0 << "b.png" << 2;
    }

    void ProposedNameAndFormat()
    {
        QFETCH(QString, proposed);
        QFETCH(int, entryBefore);
        QFETCH(QString, name);
        QFETCH(int, entry);
        FForm->CmbFilter->setCurrentIndex(entryBefore);
        FForm->ProposeFile(FRoot.filePath(proposed));
        QCOMPARE(FForm->CmbFileName->currentText(), name);
        QCOMPARE(FForm->CmbFilter->currentIndex(), entry);
        QCOMPARE(FForm->Folder(), Folder());
        // The chosen file is the form's folder joined with the name in the combo.
        QCOMPARE(FForm->GetChosenFile(), FRoot.filePath(name));
    }

    void ListShowsFoldersAndFilesOfTheFormat()
    {
        FForm->ProposeFile(FRoot.filePath("a.jpg"));
        // Folders come first, followed only by files of the current filter's extension, so b.png
        // and c.bmp are left out.
        QCOMPARE(Listed(), (QStringList{"sub", "a.jpg"}));
        // The proposed file is selected and previewed.
        FForm->show();
        // Showing the form selects the proposed file and previews it, giving the 30 by 20 size.
        QCOMPARE(FForm->PreviewFile(), FRoot.filePath("a.jpg"));
        QCOMPARE(FForm->LblDimensions->text(), QStringLiteral("Dimensions: 30 x 20"));
        // Changing the filter gives the typed name the new extension and refilters the list; no
        // file is then selected, so nothing is previewed.
        FForm->CmbFilter->setCurrentIndex(2); // PNG
        QCOMPARE(FForm->CmbFileName->currentText(), QStringLiteral("a.png"));
        QCOMPARE(Listed(), (QStringList{"sub", "b.png"}));
        QVERIFY(FForm->PreviewFile().isEmpty());
    }

    void NameWithoutExtensionGetsTheChosenOne()
    {
        FForm->ProposeFile(FRoot.filePath("b.png"));
        // "fresh" has no extension, so the PNG entry's extension is added. A new file raises no
        // question.
        QCOMPARE(ExecTyping("fresh", {FForm->BtnSave}), int(QDialog::Accepted));
        QCOMPARE(FForm->GetChosenFile(), FRoot.filePath("fresh.png"));
        QCOMPARE(FPrompter.Questions().size(), 0);
    }

    void UnsupportedSaveFormatIsRefused()
    {
        FForm->ProposeFile(FRoot.filePath("a.jpg"));
        FPrompter.QueueAnswer(TModalResult::Ok);
        // Still open after the refusal, so Cancel closes it.
        QCOMPARE(ExecTyping("icon.ico", {FForm->BtnSave, FForm->BtnCancel}), int(QDialog::Rejected));
        QCOMPARE(FPrompter.Questions().size(), 1);
        QCOMPARE(FPrompter.Questions().first().Message, FRoot.filePath("icon.ico") + " is not a supported save format!");
        QCOMPARE(FPrompter.Questions().first().DialogType, TMsgDlgType::Error);
    }

    void ExistingFileAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void ExistingFileAsksBeforeReplacing()
    {
        QFETCH(bool, replace);
        FForm->ProposeFile(FRoot.filePath("c.bmp"));
        FPrompter.QueueAnswer(replace ? TModalResult::Yes : TModalResult::No);
        // An empty name keeps the proposed c.bmp. With Yes the dialog accepts; with No it stays
        // open and Cancel rejects it. The message text is compared exactly.
        QCOMPARE(ExecTyping({}, {FForm->BtnSave, FForm->BtnCancel}), int(replace ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(FPrompter.Questions().last().Message,
                 FRoot.filePath("c.bmp") + " already exists!\n\rDo you you want to replace it?");
        QCOMPARE(FForm->CmbFileName->currentText(), QStringLiteral("c.bmp"));
    }

    void AdvancedOnlyForFormatsWithOptions_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("enabled");
        // Each row is named by its entry's extension. Entries 3 and 10 must leave Advanced
        // disabled.
        for (int entry = 0; entry < 11; ++entry)
            QTest::newRow(qPrintable(SaveFileExts().at(entry))) << entry << (entry != 3 && entry != 10);
    }

    void AdvancedOnlyForFormatsWithOptions()
    {
        QFETCH(int, entry);
        QFETCH(bool, enabled);
        FForm->CmbFilter->setCurrentIndex(entry);
        QCOMPARE(FForm->BtnAdvanced->isEnabled(), enabled);
    }

    void JpegQualityChosenSetsTheFlag_data()
    {
        QTest::addColumn<int>("sourceQuality");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("set");
        QTest::newRow("other than the default") << 0 << 55 << true;
        QTest::newRow("the default") << 0 << 80 << false;
        QTest::newRow("a JPEG's own quality") << 92 << 92 << false;
        QTest::newRow("other than a JPEG's own") << 92 << 80 << true;
    }

    void JpegQualityChosenSetsTheFlag()
    {
        QFETCH(int, sourceQuality);
        QFETCH(int, quality);
        QFETCH(bool, set);
        FParams.JpegQuality = 30; // left from the file; the options start from the default
        FParams.JpegSourceQuality = sourceQuality; // or from a JPEG's own quality
        int offered = 0;
        // The options dialog is replaced by a runner that records the quality it was offered and
        // then sets the row's quality.
        FForm->SetFormatOptionsRunner([&](int entry, TIOParams& params) {
            offered = params.JpegQuality;
            params.JpegQuality = quality;
            return entry == 0;
        });
        FForm->CmbFilter->setCurrentIndex(0);
        FForm->BtnAdvanced->click();
        // With no source quality, the offered quality is 80: choosing 55 sets the flag and 80
        // leaves it clear. With a source quality of 92, 92 is offered: choosing 92 leaves the flag
        // clear and 80 sets it. The stored 30 is never offered.
        QCOMPARE(offered, sourceQuality > 0 ? sourceQuality : 80);
        QCOMPARE(FParams.JpegQuality, quality);
        QCOMPARE(FQualitySet, set);
    }

    void DoubleClickedFolderIsEntered()
    {
        FForm->ProposeFile(FRoot.filePath("a.jpg"));
        const QModelIndex sub = FForm->StShellList->model()->index(0, 0);
        QCOMPARE(sub.data().toString(), QStringLiteral("sub"));
        FForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
        // visualRect stays invalid until the view has laid out its rows, so QTRY_VERIFY waits for
        // that.
        QTRY_VERIFY(FForm->StShellList->visualRect(sub).isValid()); // laid out
        const QPoint at = FForm->StShellList->visualRect(sub).center();
        // The single click selects the row; the double click then enters the folder.
        QTest::mouseClick(FForm->StShellList->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(FForm->StShellList->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(FForm->Folder(), FRoot.filePath("sub"));
        // After entering, the folder left behind appears as the combo's second entry.
        QCOMPARE(FForm->StShellCombo->itemText(1), Folder());
    }

    void ClickedFileNamesTheSaveAtOnce()
    {
        const QString folder = FRoot.filePath("clicks");
        QDir().mkpath(folder);
        for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"})
            QVERIFY(SavePicture(folder + "/" + name, TPicture{Ramp(30, 20), {}}));
        FForm->ProposeFile(folder + "/p1.jpg");
        // Clicks run inside the modal loop. If a check fails and returns early, the scope guard
        // rejects the dialog so exec returns instead of hanging.
        QTimer::singleShot(0, FForm.get(), [this] {
            auto closeOnFailure = qScopeGuard([this] { FForm->reject(); });
            QTRY_VERIFY(FForm->isVisible());
            for (const QString& name : {QStringLiteral("p2.jpg"), QStringLiteral("p3.jpg")}) {
                const QModelIndexList found =
                    FForm->StShellList->model()->match(FForm->StShellList->model()->index(0, 0), Qt::DisplayRole, name);
                QCOMPARE(found.size(), 1);
                QTRY_VERIFY(FForm->StShellList->visualRect(found.first()).isValid()); // laid out
                const QPoint at = FForm->StShellList->viewport()->mapTo(
                    FForm.get(), FForm->StShellList->visualRect(found.first()).center());
                // The click goes to the window at the row's centre mapped into form coordinates,
                // as a real mouse click would arrive.
                QTest::mouseClick(FForm->windowHandle(), Qt::LeftButton, {}, at);
                // After each click, the name field and the preview must follow that file at once.
                QCOMPARE(FForm->CmbFileName->currentText(), name); // this click's file, not the one before
                QCOMPARE(FForm->LblDimensions->text(), QStringLiteral("Dimensions: 30 x 20"));
            }
            closeOnFailure.dismiss();
            // p3.jpg already exists, so Save asks before replacing, and Yes lets the dialog
            // accept.
            FPrompter.QueueAnswer(TModalResult::Yes); // replace the file clicked last
            FForm->BtnSave->click();
        });
        QCOMPARE(FForm->exec(), int(QDialog::Accepted));
        QCOMPARE(FForm->GetChosenFile(), folder + "/p3.jpg");
        QVERIFY(FPrompter.Questions().last().Message.startsWith(folder + "/p3.jpg already exists!"));
    }

    void SubFoldersOfAFolderNamedInOtherBytesAreListed()
    {
        // The folder name is built by DecodeFileName from raw bytes and created with
        // NativeMakeFolder. The form must still enter it and list its subfolder.
        const QString folder = FRoot.filePath(DecodeFileName("\xff\xfe-photos"));
        QVERIFY(NativeMakeFolder(folder));
        QVERIFY(NativeMakeFolder(folder + "/inner"));
        FForm->ProposeFile(folder + "/x.jpg");
        QCOMPARE(FForm->Folder(), folder);
        QVERIFY(Listed().contains("inner"));
    }
};

QTEST_MAIN(TestSaveAsForm)
#include "tst_saveasform.moc"
