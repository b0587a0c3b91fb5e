#pragma once

// Reads the GNOME desktop background setting back, as the desktop would see it. Only the tests that
// link GIO include this.

#include <QString>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace orv {

inline QString GnomeBackgroundValue(const char* key)
{
    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    gchar* value = g_settings_get_string(settings, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    g_object_unref(settings);
    return text;
}

} // namespace orv
