/*
 * Shows a tabbed dialog whose spin boxes feed a page's effect, previews that effect on a reduced
 * copy of the picture, and on OK hands back the effect bound to the values then set. The static
 * page builders describe each page as labelled integer ranges plus a function that reads the
 * values in the same order. Any spin box change or tab switch calls UpdatePreview, which runs the
 * effect in a one-thread pool. The watcher's finished handler shows the result and, if values
 * changed in the meantime, starts one more run, so a burst of edits collapses into at most one
 * extra job.
 */
#include "viewer/effectpreviewdlg.h"

#include "imaging/effects/adjusteffects.h"
#include "imaging/effects/bumpmap.h"
#include "imaging/effects/fftfilter.h"
#include "imaging/effects/distorteffects.h"
#include "imaging/effects/filtereffects.h"
#include "imaging/effects/geometryeffects.h"
#include "imaging/resample.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace orv {

namespace {

// Longest side, in pixels, of the reduced copy and the minimum size of the preview label.
constexpr int PreviewSide = 320;

} // namespace

QList<TEffectPreviewDlg::TPage> TEffectPreviewDlg::RotatePages(QColor background)
{
    // The background colour is captured by value, so each later rotation, preview or final, uses
    // the colour given when the pages were built.
    return {{QStringLiteral("Rotate"), {{QStringLiteral("Angle (degrees)"), -180, 180, 0}},
             [background](const QImage& image, const QList<int>& v) { return Rotate(image, v[0], true, background); }}};
}

QList<TEffectPreviewDlg::TPage> TEffectPreviewDlg::ColorPages()
{
    const TParam hue{QStringLiteral("Hue"), -180, 180, 0};
    // Builds a -100..100 parameter starting at 0; the hue is shared by the HSV and HSL pages.
    const auto percent = [](const char* label) { return TParam{QLatin1String(label), -100, 100, 0}; };
    return {
        {QStringLiteral("Contrast"), {percent("Contrast"), percent("Brightness")},
         [](const QImage& i, const QList<int>& v) { return AdjustContrast(i, v[0], v[1]); }},
        {QStringLiteral("HSV"), {hue, percent("Saturation"), percent("Value")},
         [](const QImage& i, const QList<int>& v) { return AdjustHsv(i, v[0], v[1], v[2]); }},
        {QStringLiteral("HSL"), {hue, percent("Saturation"), percent("Lightness")},
         [](const QImage& i, const QList<int>& v) { return AdjustHsl(i, v[0], v[1], v[2]); }},
        {QStringLiteral("RGB"),
         {{QStringLiteral("Red"), -255, 255, 0}, {QStringLiteral("Green"), -255, 255, 0}, {QStringLiteral("Blue"), -255, 255, 0}},
         [](const QImage& i, const QList<int>& v) { return AdjustRgb(i, v[0], v[1], v[2]); }},
        {QStringLiteral("Equalization"), {{QStringLiteral("Low"), 0, 255, 0}, {QStringLiteral("High"), 0, 255, 255}},
         [](const QImage& i, const QList<int>& v) { return EqualizeRange(i, v[0], v[1]); }},
        {QStringLiteral("FFT"),
         {{QStringLiteral("Lowest frequency kept (percent)"), 0, 100, 0},
          {QStringLiteral("Highest frequency kept (percent)"), 0, 100, 100}},
         [](const QImage& i, const QList<int>& v) { return FftFilter(i, v[0], v[1]); }},
        {QStringLiteral("Gamma Correction"), {{QStringLiteral("Gamma (percent)"), 10, 500, 100}},
         [](const QImage& i, const QList<int>& v) { return GammaCorrection(i, v[0] / 100.0); }},
    };
}

// The user filter reads its eleven values by position: v[0..8] are the 3x3 weights, v[9] the
// divisor and v[10] the bias. The loop below appends them in that order.
QList<TEffectPreviewDlg::TPage> TEffectPreviewDlg::SpecialEffectPages()
{
    TPage user{QStringLiteral("User filter"), {}, [](const QImage& i, const QList<int>& v) {
                   std::array<int, 9> weights{};
                   std::copy_n(v.begin(), 9, weights.begin());
                   return UserFilter(i, weights, v[9], v[10]);
               }};
    // Only the middle cell (index 4) starts at 1, so with divisor 1 and bias 0 the default
    // kernel's single nonzero weight is the centre's.
    for (int cell = 0; cell < 9; ++cell)
        user.Params.append({QStringLiteral("Weight %1").arg(cell + 1), -99, 99, cell == 4 ? 1 : 0});
    user.Params.append({QStringLiteral("Divisor"), -99, 99, 1});
    user.Params.append({QStringLiteral("Bias"), -255, 255, 0});
    return {
        user,
        {QStringLiteral("Bump map"),
         {{QStringLiteral("Light direction (degrees)"), 0, 359, 135}, {QStringLiteral("Light height (degrees)"), 1, 90, 45},
          {QStringLiteral("Depth"), 1, 20, 3}},
         [](const QImage& i, const QList<int>& v) { return BumpMap(i, v[0], v[1], v[2]); }},
        {QStringLiteral("Lens"), {{QStringLiteral("Refraction (percent)"), 100, 500, 200}},
         [](const QImage& i, const QList<int>& v) { return Lens(i, v[0] / 100.0); }},
        {QStringLiteral("Wave"),
         {{QStringLiteral("Amplitude"), 0, 100, 5}, {QStringLiteral("Wavelength"), 1, 500, 40},
          {QStringLiteral("Phase"), 0, 359, 0}},
         [](const QImage& i, const QList<int>& v) { return Wave(i, v[0], v[1], v[2]); }},
        {QStringLiteral("Morph filters"),
         {{QStringLiteral("Filter (erode, dilate, open, close)"), 0, 3, 0}, {QStringLiteral("Radius"), 1, 20, 1}},
         [](const QImage& i, const QList<int>& v) { return Morph(i, TMorphFilter(v[0]), v[1]); }},
        {QStringLiteral("Sharpen"), {{QStringLiteral("Amount (percent)"), 0, 500, 100}, {QStringLiteral("Radius (tenths)"), 1, 100, 10}},
         [](const QImage& i, const QList<int>& v) { return Sharpen(i, v[0], v[1] / 10.0); }},
    };
}

TEffectPreviewDlg::TEffectPreviewDlg(const QString& caption, QList<TPage> pages, const QImage& picture, QWidget* parent)
    : QDialog(parent), FPages(std::move(pages))
{
    setWindowTitle(caption);
    // One worker thread, so at most one preview is computed at a time and results cannot arrive
    // out of order.
    FPool.setMaxThreadCount(1);
    // Fits the picture into 320x320 keeping its shape, e.g. 1000x500 -> 320x160; expandedTo keeps
    // each side at least 1, so 2000x1 gives 320x1 rather than 320x0.
    const QSize reduced = picture.size().scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Pictures already within 320 on both sides are previewed at full size, without resampling.
    FReduced = picture.width() > PreviewSide || picture.height() > PreviewSide
                   ? Resample(picture, reduced, TResampleFilter::FastLinear)
                   : picture;

    auto* layout = new QVBoxLayout(this);
    FPreview = new QLabel(this);
    FPreview->setObjectName(QStringLiteral("Preview"));
    FPreview->setMinimumSize(PreviewSide, PreviewSide);
    FPreview->setAlignment(Qt::AlignCenter);
    layout->addWidget(FPreview);
    FTabs = new QTabWidget(this);
    for (const TPage& page : FPages) {
        auto* tab = new QWidget(FTabs);
        auto* form = new QFormLayout(tab);
        QList<QSpinBox*> fields;
        for (const TParam& param : page.Params) {
            auto* field = new QSpinBox(tab);
            field->setRange(param.Minimum, param.Maximum);
            field->setValue(param.Default);
            connect(field, &QSpinBox::valueChanged, this, &TEffectPreviewDlg::UpdatePreview);
            form->addRow(param.Label, field);
            fields.append(field);
        }
        // FFields is indexed like FPages and each inner list like that page's Params, which Values
        // and Field rely on.
        FFields.append(fields);
        FTabs->addTab(tab, page.Title);
    }
    connect(FTabs, &QTabWidget::currentChanged, this, &TEffectPreviewDlg::UpdatePreview);
    layout->addWidget(FTabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Runs on the UI thread once the worker's image is ready; the result is kept so Preview()
    // returns what is on screen.
    connect(&FJob, &QFutureWatcher<QImage>::finished, this, [this] {
        FPreviewImage = FJob.result();
        FPreview->setPixmap(QPixmap::fromImage(FPreviewImage));
        emit PreviewShown();
        if (FPending) { // values changed while this preview was made
            FPending = false;
            UpdatePreview();
        }
    });
    // Starts the first preview with the default values of the first page.
    UpdatePreview();
}

TEffectPreviewDlg::~TEffectPreviewDlg()
{
    // Blocks until a running preview job ends, before the watcher and the pool are destroyed.
    FJob.waitForFinished();
}

QList<int> TEffectPreviewDlg::Values(int page) const
{
    QList<int> values;
    // value() yields an empty list for a page index out of range, giving no values.
    for (const QSpinBox* field : FFields.value(page))
        values.append(field->value());
    return values;
}

TEffect TEffectPreviewDlg::ChosenEffect() const
{
    const int page = FTabs->currentIndex();
    // No current tab (a dialog built with no pages) yields an empty effect, which UpdatePreview
    // skips.
    if (page < 0)
        return {};
    // Copies both the page's function and its current values, so the returned effect is unaffected
    // by later edits or by the dialog's destruction.
    return [apply = FPages[page].Apply, values = Values(page)](const QImage& image) { return apply(image, values); };
}

QSpinBox* TEffectPreviewDlg::Field(int page, int param) const
{
    return FFields.value(page).value(param);
}

void TEffectPreviewDlg::UpdatePreview()
{
    // While a job runs, only a flag is set; the finished handler starts the next run with whatever
    // values are then current.
    if (FJob.isRunning()) {
        FPending = true;
        return;
    }
    const TEffect effect = ChosenEffect();
    if (!effect)
        return;
    // The reduced image is captured by value, so the worker reads its own copy.
    FJob.setFuture(QtConcurrent::run(&FPool, [effect, reduced = FReduced] { return effect(reduced); }));
}

} // namespace orv
