// The Open Web Images dialog driven through its widgets, over a site file in a temporary folder.

#include "support/scriptedprompter.h"

#include "platform/dataprotector.h"
#include "web/sitefile.h"
#include "web/ui/openwebform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

// Tests the site dialog over a real site file in a temporary folder; each test gets a fresh
// folder, site file, prompter and form from init.
class TestOpenWebForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theStartAddressIsChecked_data();
    void theStartAddressIsChecked();
    void saveAsKeepsTheOldEntry();
    void saveAsRefusesNewAndAsksBeforeOverwriting();
    void deleteRemovesTheSiteFromTheFile();
    void changingSiteAfterAnEditAsksToSave();
    void enablingFollowsTheBoxes();
    void autoMaskFollowsTheStartAddress();
    void aBlankMaskIsRefused();
    void browseTakesAddressAndCookies();
    void executeReadsTheRecordBack();

private:
    // A new folder each test, so no site written in one test is seen by the next.
    std::unique_ptr<QTemporaryDir> FDir;
    // The protector's key file lives in the test folder, and the site file is opened with it.
    std::unique_ptr<TDataProtector> FProtector;
    std::unique_ptr<TSiteFile> FSites;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    TProxySettings FProxy;
    std::unique_ptr<TOpenWebForm> FForm;
    QStringList FNames; // answers to the name question, in order
    // Each name the form offered as the default when it asked for a name, in order.
    QStringList FProposed;

    // Clears the field, then types the text as key events, so handlers tied to user edits run as
    // they would for a person typing.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // The site list from top to bottom; row 0 is the "<new>" entry and saved sites follow it.
    QStringList Listed() const
    {
        QStringList names;
        for (int i = 0; i < FForm->LstSites->count(); ++i)
            names << FForm->LstSites->item(i)->text();
        return names;
    }
};

// Every test starts with one saved site, Gallery, holding a start address and a hop count of 3,
// written to the file and added to its site list.
void TestOpenWebForm::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FProtector = std::make_unique<TDataProtector>(FDir->filePath("user.key"));
    FSites = std::make_unique<TSiteFile>(FDir->filePath("orvella-www.ini"), *FProtector);
    TWWWSettings saved;
    saved.Name = QStringLiteral("Gallery");
    saved.StartURL = QStringLiteral("http://gallery.example/");
    saved.MaxHopCount = 3;
    saved.CheckEntireWebSite = false;
    FSites->WriteSite(saved);
    FSites->AddSiteName(saved.Name);
    FPrompter = std::make_unique<TScriptedPrompter>();
    // The form reads its site list from FSites, asks its questions through FPrompter and is given
    // FProxy for proxy settings.
    FForm = std::make_unique<TOpenWebForm>(*FSites, *FPrompter, FProxy);
    FNames.clear();
    FProposed.clear();
    // The asker records each proposed name and hands back queued answers in order; an empty queue
    // returns nullopt, as if the user cancelled.
    FForm->SetNameAsker([this](const QString& proposed) -> std::optional<QString> {
        FProposed << proposed;
        if (FNames.isEmpty())
            return std::nullopt;
        return FNames.takeFirst();
    });
    FForm->show();
}

// The form is destroyed first so anything it asks while closing is still recorded; the test then
// fails with the text of any question the prompter reports as unexpected.
void TestOpenWebForm::cleanup()
{
    FForm.reset();
    QVERIFY2(!FPrompter->AskedUnexpectedly(), qPrintable(FPrompter->UnexpectedQuestion()));
}

void TestOpenWebForm::theStartAddressIsChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");
    QTest::newRow("bare host") << "pics.example" << "" << "http://pics.example/";
    QTest::newRow("http page") << "http://pics.example/a/index.html" << "" << "http://pics.example/a/index.html";
    QTest::newRow("https") << "https://pics.example/" << "Only the HTTP protocol is supported at this time"
                           << "https://pics.example/";
    QTest::newRow("ftp") << "ftp://pics.example/" << "Please use the FTP tab for this web site" << "ftp://pics.example/";
    QTest::newRow("empty") << "" << "Please enter a valid web site" << "";
}

void TestOpenWebForm::theStartAddressIsChecked()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, after);
    Type(FForm->EdtStartURL, typed);
    // Each warning is modal, so its Ok answer is queued before the click.
    if (!message.isEmpty())
        FPrompter->QueueAnswer(TModalResult::Ok);
    FForm->BtnOpen->setEnabled(true); // the check runs on every way of pressing it
    QTest::mouseClick(FForm->BtnOpen, Qt::LeftButton);
    QCOMPARE(FForm->EdtStartURL->text(), after);
    if (message.isEmpty()) {
        QVERIFY(FPrompter->Questions().isEmpty());
        // An address that passes needs no question, and the form accepts and hides itself.
        QCOMPARE(FForm->result(), int(QDialog::Accepted));
        QVERIFY(!FForm->isVisible());
    } else {
        QCOMPARE(FPrompter->Questions().size(), 1);
        QCOMPARE(FPrompter->Questions()[0].Message, message);
        // Every refusal comes as a warning, and the form stays open so the address can be
        // corrected.
        QCOMPARE(FPrompter->Questions()[0].DialogType, TMsgDlgType::Warning);
        QVERIFY(FForm->isVisible());
    }
}

// Selecting row 1 loads Gallery's fields; Save stays disabled because nothing has been edited
// since.
void TestOpenWebForm::saveAsKeepsTheOldEntry()
{
    FForm->LstSites->setCurrentRow(1);
    QCOMPARE(FForm->EdtStartURL->text(), QStringLiteral("http://gallery.example/"));
    QCOMPARE(FForm->EdtHopCount->value(), 3);
    QVERIFY(!FForm->BtnSave->isEnabled());
    // The padded answer checks that Save As trims the name: "  Gallery Two " is stored as "Gallery
    // Two".
    FNames << QStringLiteral("  Gallery Two ");
    QTest::mouseClick(FForm->BtnSaveAs, Qt::LeftButton);
    // Save As offers the current site's name as the default.
    QCOMPARE(FProposed, QStringList{"Gallery"});
    // The copy is appended after Gallery and becomes the current row, while Gallery itself remains
    // in both the list and the file.
    QCOMPARE(Listed(), QStringList({"<new>", "Gallery", "Gallery Two"}));
    QCOMPARE(FForm->LstSites->currentItem()->text(), QStringLiteral("Gallery Two"));
    QCOMPARE(FSites->ReadSiteList(), QStringList({"Gallery", "Gallery Two"}));
    TWWWSettings copy;
    FSites->ReadSite(QStringLiteral("Gallery Two"), copy);
    QCOMPARE(copy.StartURL, QStringLiteral("http://gallery.example/"));
    QCOMPARE(copy.MaxHopCount, 3);
    QVERIFY(FForm->BtnDelete->isEnabled());
}

// The first answer, "<NEW>", is refused even in other case, and the form asks for a name again;
// "gallery" then matches Gallery regardless of case, which brings up the overwrite question.
void TestOpenWebForm::saveAsRefusesNewAndAsksBeforeOverwriting()
{
    Type(FForm->EdtStartURL, QStringLiteral("http://other.example/"));
    QVERIFY(FForm->BtnSaveAs->isEnabled());
    FNames << QStringLiteral("<NEW>") << QStringLiteral("gallery");
    FPrompter->QueueAnswer(TModalResult::Ok);  // "You may not call a site <new>."
    FPrompter->QueueAnswer(TModalResult::No);  // do not overwrite
    QTest::mouseClick(FForm->BtnSaveAs, Qt::LeftButton);
    QCOMPARE(FPrompter->Questions().size(), 2);
    QCOMPARE(FPrompter->Questions()[0].Message, QStringLiteral("You may not call a site <new>."));
    QCOMPARE(FPrompter->Questions()[1].Message,
             QStringLiteral("This site name is already used. Do you want to overwrite your current settings?"));
    TWWWSettings kept;
    FSites->ReadSite(QStringLiteral("Gallery"), kept);
    // The No answer must leave Gallery's stored address unchanged.
    QCOMPARE(kept.StartURL, QStringLiteral("http://gallery.example/"));
    // Yes this time: the saved site takes the new address.
    FNames << QStringLiteral("Gallery");
    FPrompter->QueueAnswer(TModalResult::Yes);
    QTest::mouseClick(FForm->BtnSaveAs, Qt::LeftButton);
    FSites->ReadSite(QStringLiteral("Gallery"), kept);
    QCOMPARE(kept.StartURL, QStringLiteral("http://other.example/"));
    // Overwriting updates Gallery's entry in place and never adds a second one.
    QCOMPARE(FSites->ReadSiteList(), QStringList{"Gallery"});
}

// Deleting the current site removes it from the list and from the file, and leaves only "<new>"
// selected.
void TestOpenWebForm::deleteRemovesTheSiteFromTheFile()
{
    FForm->LstSites->setCurrentRow(1);
    QVERIFY(FForm->BtnDelete->isEnabled());
    QTest::mouseClick(FForm->BtnDelete, Qt::LeftButton);
    QCOMPARE(Listed(), QStringList{"<new>"});
    QVERIFY(FSites->ReadSiteList().isEmpty());
    TWWWSettings gone;
    FSites->ReadSite(QStringLiteral("Gallery"), gone);
    // Reading a name that is no longer in the file leaves the record's start address empty.
    QVERIFY(gone.StartURL.isEmpty());
    QVERIFY(!FForm->BtnDelete->isEnabled());
    // With "<new>" selected and an empty address, neither Delete nor Open is available.
    QVERIFY(!FForm->BtnOpen->isEnabled());
}

// An edit to a saved site enables Save; moving to another row then asks before the edit is lost.
void TestOpenWebForm::changingSiteAfterAnEditAsksToSave()
{
    FForm->LstSites->setCurrentRow(1);
    Type(FForm->EdtStartURL, QStringLiteral("http://gallery.example/new/"));
    QVERIFY(FForm->BtnSave->isEnabled());
    // Yes saves the edit to Gallery before the selection moves on to "<new>", whose address field
    // is empty.
    FPrompter->QueueAnswer(TModalResult::Yes);
    FForm->LstSites->setCurrentRow(0);
    QCOMPARE(FPrompter->Questions().size(), 1);
    QCOMPARE(FPrompter->Questions()[0].Message,
             QStringLiteral("Would you like to save the changes to Gallery before continuing?"));
    TWWWSettings saved;
    FSites->ReadSite(QStringLiteral("Gallery"), saved);
    QCOMPARE(saved.StartURL, QStringLiteral("http://gallery.example/new/"));
    QCOMPARE(FForm->LstSites->currentRow(), 0);
    QVERIFY(FForm->EdtStartURL->text().isEmpty());
}

void TestOpenWebForm::enablingFollowsTheBoxes()
{
    // The user name field starts disabled until basic authentication is switched on.
    QVERIFY(!FForm->EdtUserName->isEnabled());
    QTest::mouseClick(FForm->ChkUseBasicAuth, Qt::LeftButton);
    QVERIFY(FForm->EdtUserName->isEnabled() && FForm->EdtPassword->isEnabled());
    // Both boxes are put in a known unchecked state first, so the clicks below have a fixed
    // starting point.
    FForm->ChkEntireSite->setChecked(false);
    FForm->ChkSameSite->setChecked(false);
    QTest::mouseClick(FForm->ChkEntireSite, Qt::LeftButton); // on
    // Checking the entire-site box also checks the same-site box and disables the hop count, which
    // has no use when the whole site is crawled.
    QVERIFY(FForm->ChkSameSite->isChecked());
    QVERIFY(!FForm->EdtHopCount->isEnabled());
    QTest::mouseClick(FForm->ChkEntireSite, Qt::LeftButton); // off
    QVERIFY(FForm->EdtHopCount->isEnabled());
    // Without basic authentication no user name or password leaves the dialog.
    Type(FForm->EdtUserName, QStringLiteral("ann"));
    QTest::mouseClick(FForm->ChkUseBasicAuth, Qt::LeftButton);
    TWWWSettings settings;
    FForm->FillSiteSettings(settings);
    QVERIFY(settings.UserName.isEmpty());
    QVERIFY(!settings.RememberPassword);
}

void TestOpenWebForm::autoMaskFollowsTheStartAddress()
{
    // On the box itself: a short caption leaves the middle of a wide check box empty.
    QTest::mouseClick(FForm->ChkAutoMask, Qt::LeftButton, {}, QPoint(6, FForm->ChkAutoMask->height() / 2));
    QVERIFY(FForm->ChkAutoMask->isChecked());
    // With automatic mask on, typing a page address replaces the "*" page mask with one built from
    // the host and folder, and Open becomes available.
    Type(FForm->EdtStartURL, QStringLiteral("http://pics.example/albums/one.html"));
    QVERIFY(FForm->CmbPageMask->currentText() != QStringLiteral("*"));
    QVERIFY(FForm->CmbPageMask->currentText().contains(QStringLiteral("pics.example/albums")));
    QVERIFY(FForm->BtnOpen->isEnabled());
}

void TestOpenWebForm::aBlankMaskIsRefused()
{
    // The blank mask brings up one modal warning, whose Ok answer is queued here.
    FPrompter->QueueAnswer(TModalResult::Ok);
    FForm->CmbImageMask->lineEdit()->setFocus();
    FForm->CmbImageMask->setEditText(QStringLiteral("   "));
    // Return in the combo's line edit applies the spaces-only text, which is refused, and the mask
    // goes back to "*".
    QTest::keyClick(FForm->CmbImageMask->lineEdit(), Qt::Key_Return);
    QCOMPARE(FPrompter->Questions().size(), 1);
    QCOMPARE(FPrompter->Questions()[0].Message, QStringLiteral("A blank mask won't match anything"));
    QCOMPARE(FForm->CmbImageMask->currentText(), QStringLiteral("*"));
}

void TestOpenWebForm::browseTakesAddressAndCookies()
{
    QString asked;
    // The stub records the address it was given and hands back a padded address and two cookies;
    // it reports success only when login is false.
    FForm->SetBrowser([&](QString& address, QStringList& cookies, bool login) {
        asked = address;
        address = QStringLiteral("  http://pics.example/members/ ");
        cookies = {QStringLiteral("sid=1"), QStringLiteral("lang=en")};
        return !login;
    });
    Type(FForm->EdtStartURL, QStringLiteral("http://pics.example/"));
    QTest::mouseClick(FForm->BtnBrowse, Qt::LeftButton);
    QCOMPARE(asked, QStringLiteral("http://pics.example/"));
    // The returned address is trimmed and the cookies go into the memo one per line.
    QCOMPARE(FForm->EdtStartURL->text(), QStringLiteral("http://pics.example/members/"));
    QCOMPARE(FForm->MemCookies->toPlainText(), QStringLiteral("sid=1\nlang=en"));
}

void TestOpenWebForm::executeReadsTheRecordBack()
{
    // The double slash in the record's address is collapsed when the record is read back.
    TWWWSettings record;
    record.StartURL = QStringLiteral("http://pics.example//a/");
    record.Cookies = {QStringLiteral("k=v")};
    bool show = true;
    bool mask = false;
    // Execute blocks until the form closes, so the edits and the Open click are queued to run
    // inside its loop.
    QTimer::singleShot(0, this, [this] {
        FForm->ChkShowFromBrowser->setChecked(false);
        FForm->EdtMinSize->setValue(12);
        QTest::mouseClick(FForm->BtnOpen, Qt::LeftButton);
    });
    QVERIFY(FForm->Execute(record, show, mask, true));
    // show is written back from the show-from-browser box, which the queued call cleared.
    QVERIFY(!show);
    QCOMPARE(record.StartURL, QStringLiteral("http://pics.example/a/"));
    QCOMPARE(record.MinImgSize, 12);
    // The cookies from the record come back unchanged, and the record gets no site name.
    QCOMPARE(record.Cookies, QStringList{"k=v"});
    QVERIFY(record.Name.isEmpty());
}

QTEST_MAIN(TestOpenWebForm)
#include "tst_openwebform.moc"
