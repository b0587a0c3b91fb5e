/*
 * Carries out the shown picture's file commands through the window's service callbacks: file
 * properties, the IPTC editor and the update check. Properties are asked of the desktop file
 * manager over session D-Bus first, falling back to the program's own dialog. Both dialogs are
 * created on first use and parented to the window, and every modal showing goes through RunDialog,
 * so tests can replace it along with the file manager call and the URL opener.
 */
#include "viewer/filecommands.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/prompter.h"
#include "dialogs/filepropertiesdlg.h"
#include "dialogs/iptcform.h"
#include "imaging/metadata/jpegmetadata.h"
#include "platform/shell/detachedstart.h"
#include "viewer/viewerlog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

namespace orv {

namespace {

constexpr char FileManagerService[] = "org.freedesktop.FileManager1";

// The address of a local file with its exact bytes percent-encoded.
QString FileUri(const QString& path)
{
    return QStringLiteral("file://") + QString::fromLatin1(EncodeFileName(path).toPercentEncoding("/"));
}

// Asks the desktop's file manager for its properties window, when one is running or can be
// started on demand.
bool ShowFileManagerProperties(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString service = QString::fromLatin1(FileManagerService);
    // A service that is neither running nor activatable on demand means no call is made and the
    // caller falls back.
    const bool registered = bus.interface()->isServiceRegistered(service).value();
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    if (!registered && !activatable.contains(service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                      service, QStringLiteral("ShowItemProperties"));
    // ShowItemProperties takes a list of URIs and a startup id, sent empty here.
    call << QStringList{FileUri(path)} << QString();
    // Waits at most 5000 ms; a timeout arrives as an error reply and so also returns false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCInfo(lcViewer) << "file manager properties refused:" << reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace

QUrl TFileCommands::UpdatesAddress()
{
    return QUrl(QStringLiteral("https://www.kestrine.com/orvella/updates"));
}

// By default the file manager is asked over D-Bus and addresses open in the desktop's handler; the
// setters below replace both.
TFileCommands::TFileCommands(TPrompter& prompter, TServices services, QWidget& window, QObject* parent)
    : QObject(parent), FPrompter(prompter), FServices(std::move(services)), FWindow(window),
      FFileManagerCall(ShowFileManagerProperties), FUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

TIptcForm& TFileCommands::IptcForm()
{
    // Created on first use and owned by the window through parenting, so later calls reuse the
    // same form.
    if (!FIptcForm)
        FIptcForm = new TIptcForm(FPrompter, &FWindow);
    return *FIptcForm;
}

TFilePropertiesDlg& TFileCommands::PropertiesDialog()
{
    if (!FPropertiesDialog)
        FPropertiesDialog = new TFilePropertiesDlg(&FWindow);
    return *FPropertiesDialog;
}

int TFileCommands::RunDialog(QDialog& dialog)
{
    // A runner set by tests replaces the modal exec and its result is returned in its place.
    return FDialogRunner ? FDialogRunner(dialog) : dialog.exec();
}

void TFileCommands::FileProperties()
{
    // A picture made in the program has no file to show properties for.
    if (!FServices.IsPictureLoaded() || FServices.IsNewImage())
        return;
    const QString path = FServices.CurrentPath();
    // Our own dialog is shown only when no file manager call is set or the call reports failure.
    if (FFileManagerCall && FFileManagerCall(path))
        return;
    PropertiesDialog().ShowFile(path, FServices.PictureSize());
    RunDialog(PropertiesDialog());
}

bool TFileCommands::CanShowIptc() const
{
    if (!FServices.IsPictureLoaded() || FServices.IsNewImage() || FServices.IsCurrentFolderWeb())
        return false;
    // By the name's type: asking the picture for its format would wait for a full decode behind
    // a stand-in at every command update.
    const QString path = FServices.CurrentPath();
    // With no dot, lastIndexOf gives -1 and mid(-1) returns the whole path, which is why the dot
    // is checked below; "/p/a.JPG" gives ".jpg".
    const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.'))).toLower();
    static const QStringList types = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe"),
                                      QStringLiteral(".tif"), QStringLiteral(".tiff")};
    return path.contains(QLatin1Char('.')) && types.contains(extension);
}

void TFileCommands::IptcInfo()
{
    if (!CanShowIptc())
        return;
    const TIOParams& params = FServices.Params();
    // The decoded format decides, since the extension alone passed CanShowIptc.
    const bool jpeg = params.Format == QLatin1String("JPEG");
    if (!jpeg && params.Format != QLatin1String("TIFF"))
        return; // a name that lies about its content
    const QString path = FServices.CurrentPath();
    // The callback writes the items into the file and returns the error text on failure; an empty
    // string reports success, after the shown picture's list is updated to match.
    IptcForm().Show(params.Iptc, jpeg, [this, path](const QList<TIptcItem>& items) {
        const TImageStatus written = WriteIptc(path, items);
        if (!written.IsOk())
            return written.ErrorText();
        if (FServices.SetIptc)
            FServices.SetIptc(items);
        return QString();
    });
    RunDialog(IptcForm());
}

void TFileCommands::CheckForUpdates()
{
    // Declining the save question cancels the whole command.
    if (FServices.CheckSaveChanges && !FServices.CheckSaveChanges())
        return;
    // An updater installed beside the program runs; otherwise the update page opens.
    const QString updater = FolderOf(GetMainAppPath()) + QStringLiteral("WiseUpdt");
    // The updater is used only when the program's path is known, the file beside it is executable
    // and it starts; any of these failing opens the update page.
    if (!GetMainAppPath().isEmpty() && QFileInfo(updater).isExecutable()
        && StartDetached(EncodeFileName(updater), {}))
        return;
    if (FUrlOpener)
        FUrlOpener(UpdatesAddress());
}

} // namespace orv
