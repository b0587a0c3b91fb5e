#include "viewer/mainowform.h"

#include "core/settingsstore.h"
#include "folders/folderviewops.h"
#include "widgets/colornumbers.h"
#include "widgets/controlroutines.h"
#include "widgets/imageview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orv {

TMainOWForm::TMainOWForm(TSettingsStore& settings, TPrompter& prompter, const QString& mainAppPath, QWidget* parent)
    : QMainWindow(parent), FSettings(settings), FPrompter(prompter)
{
    setObjectName(QStringLiteral("TMainOWForm"));
    BuildLayout();
    OWDDEHelper->setText(mainAppPath);

    FFrames = new TFrameAnimator(
        {[this] { return FAnimateGif; }, [this] { return IsSlideShowRunning(); },
         [this] { return IsPictureLoaded(); }, [this] { return FState.FModified; }},
        this);
    FDisplay = new TPictureDisplay(*ImageEnView1, FPrompter, FState, *FFrames, this);
    connect(FDisplay, &TPictureDisplay::PictureChanged, this, &TMainOWForm::UpdateCaptionAndStatus);
    connect(FDisplay, &TPictureDisplay::EmptyHintVisible, LblToOpen, &QWidget::setVisible);
    MainProgressBar->setMaximum(100);
    connect(FDisplay, &TPictureDisplay::Progress, MainProgressBar, &QProgressBar::setValue);
    connect(ImageEnView1, &TImageView::ViewMouseMoved, this, &TMainOWForm::ViewerMouseMoved);
    connect(ImageEnView1, &TImageView::ViewLeft, StatusPanel0, &QLabel::clear);

    FZoom = new TZoomController(*ImageEnView1, FPrompter, FSettings, this); // auto-fit on at every start
    connect(FZoom, &TZoomController::ZoomDisplayChanged, this,
            [this](double zoom) { CmbZoomPercent->setEditText(TZoomController::ZoomBoxText(zoom)); });
    connect(CmbZoomPercent, &QComboBox::textActivated, FZoom, &TZoomController::ZoomBoxEntered);
    CmbZoomPercent->setEditText(TZoomController::ZoomBoxText(ImageEnView1->Zoom()));
    FScreenMode = new TScreenMode(FSettings, FPrompter, [this] { return IsSlideShowRunning(); }, this);
    connect(FScreenMode, &TScreenMode::PartApplied, this, &TMainOWForm::ApplyPartVisibility);
    connect(FScreenMode, &TScreenMode::FullScreenChanged, this, &TMainOWForm::ApplyFullScreen);
    connect(FScreenMode, &TScreenMode::ViewerBorderChanged, ImageEnView1, &TImageView::SetBorderVisible);
    FScreenMode->ReadSettings();
    FScreenMode->SetFullScreen(false, false); // applies the window mode's set
    auto* fullScreenKey = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(fullScreenKey, &QShortcut::activated, FScreenMode, &TScreenMode::ToggleFullScreen);
    auto* escapeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escapeKey, &QShortcut::activated, this, [this] {
        if (FScreenMode->FullScreen() && !IsSlideShowRunning())
            FScreenMode->SetFullScreen(false, false);
    });

    ApplySettings();
    UpdateCaptionAndStatus();
}

void TMainOWForm::ApplyPartVisibility(TWindowPart part, bool visible)
{
    switch (part) {
    case TWindowPart::Menu:
        menuBar()->setVisible(visible);
        break;
    case TWindowPart::CursorBar:
        CursorPanel->setVisible(visible);
        break;
    case TWindowPart::Filmstrip:
        ThumbPageControl->setVisible(visible);
        break;
    case TWindowPart::ToolBar:
        BigControlPanel->setVisible(visible);
        break;
    case TWindowPart::StatusBar:
        statusBar()->setVisible(visible);
        break;
    case TWindowPart::FolderToolBars:
    case TWindowPart::FloatingWindows:
        break; // the folder views follow these when they arrive
    }
}

void TMainOWForm::ApplyFullScreen(bool fullScreen)
{
    if (fullScreen) {
        FSavedWindowState = windowState() & (Qt::WindowMaximized | Qt::WindowNoState);
        setWindowState(Qt::WindowFullScreen);
    } else if (windowState() & Qt::WindowFullScreen) {
        setWindowState(FSavedWindowState);
    }
}

void TMainOWForm::closeEvent(QCloseEvent* event)
{
    FState.FClosing = true;
    FScreenMode->WriteSettings();
    FSettings.WriteBool("AnimateGif", FAnimateGif);
    QMainWindow::closeEvent(event);
}

TMainOWForm::~TMainOWForm()
{
    FState.FClosing = true;
}

void TMainOWForm::BuildLayout()
{
    resize(ScaleToScreen(this, 1024), ScaleToScreen(this, 720));
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    SubMainPanel = new QWidget(central);
    SubMainPanel->setObjectName(QStringLiteral("SubMainPanel"));
    auto* row = new QHBoxLayout(SubMainPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2); // Splitter1
    CursorPanel = new QWidget(SubMainPanel);
    CursorPanel->setObjectName(QStringLiteral("CursorPanel"));
    CursorPanel->setFixedWidth(ScaleToScreen(this, 25));
    ImageEnView1 = new TImageView(SubMainPanel);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    row->addWidget(CursorPanel);
    row->addWidget(ImageEnView1, 1);

    LblToOpen = new QLabel(QStringLiteral("Press [Ctrl+O] or Click the Open Folder Button to Open an Image Folder"),
                           ImageEnView1->viewport());
    LblToOpen->setObjectName(QStringLiteral("LblToOpen"));
    auto* hint = new QVBoxLayout(ImageEnView1->viewport());
    hint->addWidget(LblToOpen, 0, Qt::AlignCenter);

    ThumbPageControl = new QTabWidget(central);
    ThumbPageControl->setObjectName(QStringLiteral("ThumbPageControl"));
    ThumbPageControl->setFixedHeight(0); // until a folder is open

    BigControlPanel = new QWidget(central);
    BigControlPanel->setObjectName(QStringLiteral("BigControlPanel"));
    BigControlPanel->setFixedHeight(30);
    BigControlPanel->setStyleSheet(QStringLiteral(
        "#BigControlPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c0c0c0, stop:1 white); }"));
    auto* centring = new QHBoxLayout(BigControlPanel);
    centring->setContentsMargins(0, 1, 0, 1);
    SmallControlPanel = new QWidget(BigControlPanel);
    SmallControlPanel->setObjectName(QStringLiteral("SmallControlPanel"));
    SmallControlPanel->setFixedHeight(28);
    auto* tools = new QHBoxLayout(SmallControlPanel);
    tools->setContentsMargins(0, 0, 0, 0);
    CmbZoomPercent = new QComboBox(SmallControlPanel);
    CmbZoomPercent->setObjectName(QStringLiteral("CmbZoomPercent"));
    CmbZoomPercent->setEditable(true);
    CmbZoomPercent->addItems({"Width", "Height", "Best Fit", "1%", "10%", "25%", "33.3%", "50%", "66.6%", "75%",
                              "100%", "110%", "125%", "150%", "200%", "300%", "500%", "1000%"});
    tools->addWidget(CmbZoomPercent);
    centring->addStretch();
    centring->addWidget(SmallControlPanel);
    centring->addStretch();

    column->addWidget(SubMainPanel, 1);
    column->addWidget(ThumbPageControl);
    column->addWidget(BigControlPanel);
    setCentralWidget(central);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setFixedWidth(330);
    StatusPanel1 = new QLabel(this);
    MainProgressBar = new QProgressBar(this);
    MainProgressBar->setObjectName(QStringLiteral("MainProgressBar"));
    MainProgressBar->setFixedWidth(130);
    MainProgressBar->setTextVisible(false);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setFixedHeight(19);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);
    statusBar()->addPermanentWidget(MainProgressBar);

    OWDDEHelper = new QLineEdit(this);
    OWDDEHelper->setObjectName(QStringLiteral("OWDDEHelper"));
    OWDDEHelper->hide();
}

void TMainOWForm::ApplySettings()
{
    FAnimateGif = FSettings.ReadBool("AnimateGif");
    const QColor background = ColorFromNumber(FSettings.ReadInt("BackGroundColor"));
    ImageEnView1->SetBackgroundColor(background);
    LblToOpen->setStyleSheet(background == Qt::black ? QStringLiteral("color: white") : QStringLiteral("color: black"));
    ImageEnView1->SetBackgroundStyle(FSettings.ReadInt("BackGroundStyle"));
    ImageEnView1->SetZoomFilter(ResampleFilterFromCode(FSettings.ReadInt("ZoomFilter")));
    ImageEnView1->SetShowsAlpha(FSettings.ReadBool("AlphaChannel"));
}

void TMainOWForm::ShowPicture(TFolderViewOps* folderView, const QString& name)
{
    FDisplay->ShowPicture(folderView, name);
}

void TMainOWForm::ReloadPicture()
{
    FDisplay->ReloadPicture();
}

void TMainOWForm::ClearViewer()
{
    FDisplay->ClearViewer();
}

bool TMainOWForm::IsCurrentFolderWeb() const
{
    return FState.FCurrentFolderView && FState.FCurrentFolderView->IsWebFolder();
}

void TMainOWForm::UpdateCaptionAndStatus()
{
    const TPictureStatusInput input = FDisplay->StatusInput();
    StatusPanel1->setText(StatusText(FState, input));
    setWindowTitle(CaptionText(FState, input));
}

void TMainOWForm::ViewerMouseMoved(const QPoint& viewPoint)
{
    const QPointF bitmap = ImageEnView1->ViewToBitmap(viewPoint);
    StatusPanel0->setText(PointerText(IsPictureLoaded(), ImageEnView1->Image().size(), int(std::floor(bitmap.x())),
                                      int(std::floor(bitmap.y()))));
}

} // namespace orv
