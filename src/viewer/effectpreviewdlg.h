#pragma once

#include "imaging/effects/selectioneffect.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QThreadPool>

#include <functional>

class QLabel;
class QSpinBox;
class QTabWidget;

namespace orv {

/// A preview dialog of effects with pages of parameters ("Free Rotate...", "Adjust Colors &&
/// Lighting...", "More Special Effects..."): the shown page's effect is previewed on a reduced
/// copy of the picture, off the UI thread; OK hands back the effect for the whole picture.
class TEffectPreviewDlg : public QDialog {
    Q_OBJECT

public:
    struct TParam {
        QString Label;
        int Minimum = 0;
        int Maximum = 100;
        int Default = 0;
    };
    struct TPage {
        QString Title;
        QList<TParam> Params;
        /// The effect with the page's values, in the order of Params.
        std::function<QImage(const QImage&, const QList<int>& values)> Apply;
    };

    /// The pages of the three dialogs; background fills what a free rotation uncovers.
    static QList<TPage> RotatePages(QColor background);
    static QList<TPage> ColorPages();
    static QList<TPage> SpecialEffectPages();

    TEffectPreviewDlg(const QString& caption, QList<TPage> pages, const QImage& picture, QWidget* parent = nullptr);
    ~TEffectPreviewDlg() override;

    /// The shown page's effect with its values now.
    TEffect ChosenEffect() const;
    /// A parameter's field, for tests and keyboard users.
    QSpinBox* Field(int page, int param) const;
    QTabWidget* Pages() const { return FTabs; }
    /// The preview last shown (a reduced copy with the effect).
    QImage Preview() const { return FPreviewImage; }

signals:
    void PreviewShown();

private:
    void UpdatePreview();
    QList<int> Values(int page) const;

    QList<TPage> FPages;
    QList<QList<QSpinBox*>> FFields;
    QImage FReduced;
    QImage FPreviewImage;
    QTabWidget* FTabs;
    QLabel* FPreview;
    QThreadPool FPool;
    QFutureWatcher<QImage> FJob;
    bool FPending = false;
};

} // namespace orv
