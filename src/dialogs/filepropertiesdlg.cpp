/*
 * A Close-only dialog that lists one file's facts as selectable labels in a form. ShowFile clears
 * the form and rebuilds it on every call, so one dialog can be reused for several files. Each
 * label is named after its caption, which is how Value finds a shown value again. Permissions come
 * from a separate stat call and are left out when that call fails.
 */
#include "dialogs/filepropertiesdlg.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/textroutines.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace orv {

namespace {

// Tests the nine permission bits from owner read down to others execute; mode 0644 gives
// "rw-r--r--".
QString PermissionText(mode_t mode)
{
    QString text;
    const char letters[] = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

} // namespace

TFilePropertiesDlg::TFilePropertiesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FilePropertiesDlg"));
    auto* layout = new QVBoxLayout(this);
    FForm = new QFormLayout;
    layout->addLayout(FForm);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TFilePropertiesDlg::AddRow(const QString& caption, const QString& value)
{
    auto* label = new QLabel(value, this);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The caption becomes the object name, which Value uses to find this label again.
    label->setObjectName(caption);
    FForm->addRow(caption, label);
}

void TFilePropertiesDlg::ShowFile(const QString& path, QSize dimensions)
{
    // Removing rows also deletes their labels, so a previous file's values cannot be found by
    // Value.
    while (FForm->rowCount() > 0)
        FForm->removeRow(0);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    setWindowTitle(QStringLiteral("%1 Properties").arg(name));
    AddRow(QStringLiteral("Name:"), name);
    // A path like "/x" has its slash at index 0 and shows "/" as the folder; a path with no slash
    // shows "/" too.
    AddRow(QStringLiteral("Folder:"), slash > 0 ? path.left(slash) : QStringLiteral("/"));
    AddRow(QStringLiteral("Type:"), GetFileTypeName(name));
    TNativeFileInfo info;
    // When the file is gone, only the name, folder and type rows are shown, followed by this note.
    if (!NativeFileInfo(path, info)) {
        AddRow(QStringLiteral("Size:"), QStringLiteral("The file no longer exists."));
        return;
    }
    const QLocale locale;
    AddRow(QStringLiteral("Size:"), QStringLiteral("%1 (%2 bytes)")
                                        .arg(SizeText(quint64(info.Size)), QString::number(info.Size)));
    if (!dimensions.isEmpty())
        AddRow(QStringLiteral("Dimensions:"),
               QStringLiteral("%1 x %2").arg(dimensions.width()).arg(dimensions.height()));
    AddRow(QStringLiteral("Modified:"), locale.toString(info.Modified.toLocalTime(), QLocale::LongFormat));
    AddRow(QStringLiteral("Created:"), locale.toString(info.Created.toLocalTime(), QLocale::LongFormat));
    struct stat st = {};
    if (::stat(EncodeFileName(path).constData(), &st) == 0)
        AddRow(QStringLiteral("Permissions:"), PermissionText(st.st_mode));
}

QString TFilePropertiesDlg::Value(const QString& caption) const
{
    // The labels are direct children of the dialog, so searching only that level is enough.
    const auto* label = findChild<QLabel*>(caption, Qt::FindDirectChildrenOnly);
    return label ? label->text() : QString();
}

} // namespace orv
