/*
 * Sets the desktop wallpaper through whichever method is found. Detect chooses among Xfce, GNOME
 * and feh by looking at XDG_CURRENT_DESKTOP, the installed GSettings schema and the programs on
 * PATH. Apply then sends the path to one of three helpers. The GNOME helper writes GSettings keys
 * directly through GIO. The Xfce and feh helpers start external programs through Run, which
 * captures their output and turns a failed start or a failed exit into text. Every helper reports
 * through the optional errorText by way of SetError.
 */
#include "platform/wallpaper/desktopwallpaper.h"

#include "platform/platformlog.h"

#include <QList>

#include <vector>

// GLib's D-Bus headers use Qt's "signals" keyword as a name.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace orv {

namespace {

// This schema id is used both by the detection probe and by the GNOME helper.
constexpr char GnomeSchema[] = "org.gnome.desktop.background";

// A null errorText means the caller does not want the reason.
void SetError(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

bool HasGnomeSchema()
{
    // The default source can be null when no schemas are installed. The lookup with TRUE also
    // searches parent sources.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, GnomeSchema, TRUE);
    if (!schema)
        return false;
    // Only the schema's presence matters here, so the reference is released at once.
    g_settings_schema_unref(schema);
    return true;
}

bool OnPath(const char* program)
{
    // Only whether found was null is looked at after it is freed; the pointer is never
    // dereferenced.
    gchar* found = g_find_program_in_path(program);
    g_free(found);
    return found != nullptr;
}

// Runs a program with arguments as bytes (no shell), waits for it, and keeps what it printed.
bool Run(const QList<QByteArray>& arguments, QByteArray* output, QString* errorText)
{
    // argv points into the caller's byte arrays, so arguments must outlive the call. The list ends
    // with the nullptr that g_spawn expects.
    std::vector<gchar*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<gchar*>(argument.constData()));
    argv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    // G_SPAWN_SEARCH_PATH looks up the first argument on PATH. Both stdout and stderr are
    // captured.
    const bool spawned = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                                      &err, &status, &error);
    // Success needs both a started process and a normal exit with status zero.
    bool ok = spawned && g_spawn_check_wait_status(status, nullptr);
    // error is set only when the spawn fails. A bad exit is reported with the program's name and
    // its trimmed stderr.
    if (!spawned)
        SetError(errorText, QString::fromUtf8(error->message));
    else if (!ok)
        SetError(errorText, QStringLiteral("%1 failed: %2")
                                .arg(QString::fromUtf8(arguments.first()), QString::fromLocal8Bit(err).trimmed()));
    // The output is kept even when the program failed.
    if (output && out)
        *output = QByteArray(out);
    g_free(out);
    g_free(err);
    if (error)
        g_error_free(error);
    return ok;
}

bool ApplyGnome(const QByteArray& path, TWallpaperDisplay display, QString* errorText)
{
    GError* error = nullptr;
    // An unconvertible path (for example a relative one) gives a GError, whose message becomes the
    // reason.
    gchar* uri = g_filename_to_uri(path.constData(), nullptr, &error);
    if (!uri) {
        SetError(errorText, QString::fromUtf8(error->message));
        g_error_free(error);
        return false;
    }
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, GnomeSchema, TRUE) : nullptr;
    if (!schema) {
        g_free(uri);
        SetError(errorText, QStringLiteral("The desktop's background setting is not installed."));
        return false;
    }
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    // ok builds up from every write. Each later write runs before it is combined with && ok, so
    // one refused key does not skip the rest.
    bool ok = g_settings_set_string(settings, "picture-uri", uri);
    // The dark style has its own picture since GNOME 42.
    if (g_settings_schema_has_key(schema, "picture-uri-dark"))
        ok = g_settings_set_string(settings, "picture-uri-dark", uri) && ok;
    ok = g_settings_set_string(settings, "picture-options",
                               TDesktopWallpaper::GnomePictureOption(display).toUtf8().constData())
        && ok;
    // The sync flushes the pending writes before the objects are released.
    g_settings_sync();
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    g_free(uri);
    if (!ok)
        SetError(errorText, QStringLiteral("The desktop did not accept the new background."));
    return ok;
}

bool ApplyXfce(const QByteArray& path, TWallpaperDisplay display, QString* errorText)
{
    // Xfce keeps a picture per monitor and workspace; every one that exists gets it.
    QByteArray listing;
    // With -l, xfconf-query lists one property name per line.
    if (!Run({"xfconf-query", "-c", "xfce4-desktop", "-l"}, &listing, errorText))
        return false;
    QList<QByteArray> images;
    QList<QByteArray> styles;
    for (const QByteArray& line : listing.split('\n')) {
        const QByteArray property = line.trimmed();
        if (property.startsWith("/backdrop/") && property.endsWith("/last-image"))
            images.append(property);
        else if (property.startsWith("/backdrop/") && property.endsWith("/image-style"))
            styles.append(property);
    }
    if (images.isEmpty())
        images.append("/backdrop/screen0/monitor0/workspace0/last-image");
    // Xfce's styles: 1 centred, 2 tiled, 3 stretched.
    const QByteArray style = QByteArray::number(display == TWallpaperDisplay::Tile      ? 2
                                                : display == TWallpaperDisplay::Stretch ? 3
                                                                                        : 1);
    // The loop stops at the first failed write, and the images set before it stay set.
    for (const QByteArray& property : images)
        if (!Run({"xfconf-query", "-c", "xfce4-desktop", "-p", property, "-n", "-t", "string", "-s", path}, nullptr,
                 errorText))
            return false;
    // Only style properties that already exist are changed, and their failures are ignored.
    for (const QByteArray& property : styles)
        Run({"xfconf-query", "-c", "xfce4-desktop", "-p", property, "-s", style}, nullptr, nullptr);
    return true;
}

bool ApplyFeh(const QByteArray& path, TWallpaperDisplay display, QString* errorText)
{
    // The "--" that follows ends feh's options, so a path starting with a dash is still taken as a
    // file.
    const QByteArray option = display == TWallpaperDisplay::Tile      ? "--bg-tile"
                              : display == TWallpaperDisplay::Stretch ? "--bg-scale"
                                                                      : "--bg-center";
    return Run({"feh", option, "--", path}, nullptr, errorText);
}

} // namespace

TDesktopWallpaper::TMethod TDesktopWallpaper::Detect()
{
    // The variable is uppercased and searched with contains, so values such as "ubuntu:GNOME"
    // match.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    if (desktop.contains(QLatin1String("XFCE")) && OnPath("xfconf-query"))
        return TMethod::Xfce;
    const bool gnomeFamily = desktop.contains(QLatin1String("GNOME")) || desktop.contains(QLatin1String("UNITY"))
        || desktop.contains(QLatin1String("BUDGIE"));
    const bool gnome = HasGnomeSchema();
    // For example, a desktop named "i3" with both the schema and feh installed gets feh. A
    // GNOME-family desktop gets GNOME.
    if (gnome && (gnomeFamily || !OnPath("feh")))
        return TMethod::Gnome;
    if (OnPath("feh"))
        return TMethod::Feh;
    return gnome ? TMethod::Gnome : TMethod::None;
}

bool TDesktopWallpaper::Apply(const QByteArray& path, TWallpaperDisplay display, QString* errorText)
{
    return Apply(Detect(), path, display, errorText);
}

bool TDesktopWallpaper::Apply(TMethod method, const QByteArray& path, TWallpaperDisplay display, QString* errorText)
{
    qCDebug(lcPlatform) << "wallpaper through method" << int(method);
    switch (method) {
    case TMethod::Gnome:
        return ApplyGnome(path, display, errorText);
    case TMethod::Xfce:
        return ApplyXfce(path, display, errorText);
    case TMethod::Feh:
        return ApplyFeh(path, display, errorText);
    case TMethod::None:
        break;
    }
    // Both None and any unlisted value end here with the reason.
    SetError(errorText, QStringLiteral("No way to set the desktop background was found on this desktop "
                                       "(GNOME, Xfce or feh)."));
    return false;
}

QString TDesktopWallpaper::GnomePictureOption(TWallpaperDisplay display)
{
    // Center and any other value map to "centered".
    switch (display) {
    case TWallpaperDisplay::Tile:
        return QStringLiteral("wallpaper");
    case TWallpaperDisplay::Stretch:
        return QStringLiteral("stretched");
    case TWallpaperDisplay::Center:
        break;
    }
    return QStringLiteral("centered");
}

} // namespace orv
