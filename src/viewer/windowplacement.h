#pragma once

#include <QString>

class QWidget;

namespace orv {

class TRegistryHives;

/// A form's position, size and window state (normal or maximised), kept under the "WinState"
/// key in a section of the form's own. A form that would come up minimised comes up normal.
class TWindowPlacement {
public:
    TWindowPlacement(TRegistryHives& hives, QString section);

    /// Applies what was stored; false (and nothing changed) when nothing usable was stored.
    bool Restore(QWidget& form) const;
    void Store(const QWidget& form) const;

private:
    TRegistryHives& FHives;
    QString FSection;
};

} // namespace orv
