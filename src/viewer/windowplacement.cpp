/*
 * Saves and restores one form's normal rectangle and maximised flag under a key of its own for the
 * current user. Restore rejects a record with a missing value or a side under 100, and moves a
 * frame that touches no screen to the primary screen's top-left. Store writes the normal geometry,
 * so a maximised form still comes back to its earlier size.
 */
#include "viewer/windowplacement.h"

#include "core/settingsschema.h"
#include "platform/registry/registry.h"
#include "platform/registry/registryerror.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orv {

namespace {

// The stored window state: 0 normal, 2 maximised (1, minimised, comes up normal).
constexpr int StateNormal = 0;
constexpr int StateMaximized = 2;

// The section goes beneath WinStateKeyPath after a backslash, so each form keeps its own key.
QString KeyOf(const QString& section)
{
    return QLatin1String(WinStateKeyPath) + QLatin1Char('\\') + section;
}

} // namespace

TWindowPlacement::TWindowPlacement(TRegistryHives& hives, QString section)
    : FHives(hives), FSection(std::move(section))
{
}

bool TWindowPlacement::Restore(QWidget& form) const
{
    TRegistry registry(FHives, TRegRoot::CurrentUser);
    // A key that cannot be opened counts as nothing stored.
    if (!registry.OpenKey(KeyOf(FSection), false))
        return false;
    const auto left = registry.ReadInteger(QStringLiteral("Left"));
    const auto top = registry.ReadInteger(QStringLiteral("Top"));
    const auto width = registry.ReadInteger(QStringLiteral("Width"));
    const auto height = registry.ReadInteger(QStringLiteral("Height"));
    // One bad value rejects the whole record, so a damaged entry never leaves the form tiny or
    // half placed.
    if (!left || !top || !width || !height || *width < 100 || *height < 100)
        return false;
    QRect frame(*left, *top, *width, *height);
    // A window stored on a screen that is gone comes back on the primary one.
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(frame);
    // The frame keeps its size when moved: an 800×600 frame stored at (3000, 200), with only a
    // 1920-wide screen, lands at that screen's available top-left.
    if (!onScreen && QGuiApplication::primaryScreen())
        frame.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    form.resize(frame.size());
    form.move(frame.topLeft());
    // The rectangle is applied before maximising, so leaving maximised returns to it; any stored
    // state other than 2, or none, stays normal.
    if (registry.ReadInteger(QStringLiteral("State")).value_or(StateNormal) == StateMaximized)
        form.setWindowState(Qt::WindowMaximized);
    return true;
}

void TWindowPlacement::Store(const QWidget& form) const
{
    TRegistry registry(FHives, TRegRoot::CurrentUser);
    try {
        if (!registry.OpenKey(KeyOf(FSection), true))
            return;
        // normalGeometry holds the restored rectangle while the form is maximised; the current
        // geometry is used when it is invalid.
        const QRect normal = form.normalGeometry().isValid() ? form.normalGeometry() : form.geometry();
        registry.WriteInteger(QStringLiteral("Left"), normal.x());
        registry.WriteInteger(QStringLiteral("Top"), normal.y());
        registry.WriteInteger(QStringLiteral("Width"), normal.width());
        registry.WriteInteger(QStringLiteral("Height"), normal.height());
        registry.WriteInteger(QStringLiteral("State"), form.isMaximized() ? StateMaximized : StateNormal);
    } catch (const TRegistryError&) {
        // The placement is a convenience; closing goes on.
    }
}

} // namespace orv
