/*
 * Builds the main window and runs its lifetime. The constructor assembles the frame, the three tab
 * pages and the help contexts, then blanks the result display. Core work starts only on the first
 * showing, when a zero-delay timer calls FormActivate, which takes the directory lock and runs
 * startUp. MainFeedback passes core's messages, status texts, progress and questions to this
 * window and its dialogs_. Control commands run through guarded, which shows the busy pointer and
 * turns exceptions into a message box. closeEvent runs closeProgram once and releases the lock.
 */
#include "gui/main_window.h"

#include "commands/session_commands.h"
#include "common/io_error.h"
#include "grids/library_trust.h"
#include "gui/about_box.h"
#include "gui/help_viewer.h"
#include "gui/library_consent_memory.h"
#include "gui/multi_scatter_window.h"
#include "gui/point_data_editor.h"
#include "presentation/scatter_matrix.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

namespace tolvar::gui {

namespace {
constexpr const char* kCaption = "Tolvar 1.4";
constexpr int kClientWidth = 756;
constexpr int kClientHeight = 511;
constexpr int kTabTop = 26;
constexpr int kTabHeight = 376;
// The order must match grpbxTAB1..3, which tbcntrlMAINChange shows by tab index.
constexpr const char* kTabTexts[3] = {"Define regression environment", "Results of regression",
                                      "Predict GxG"};
constexpr const char* kGaugeStyle =
    "QProgressBar { border: 1px solid #808080; background: white; }"
    "QProgressBar::chunk { background: teal; }";

// The workflow stages above the milestone gauge, each at its milestone.
QPixmap progressPicture()
{
    // Drawn once, in buildFrame, on a picture 600 pixels wide, the same width as ggProgress below
    // it.
    QPixmap picture(600, 50);
    picture.fill(Qt::white);
    QPainter p(&picture);
    struct Stage {
        Mijlpaal m;
        const char* text;
    };
    const Stage stages[] = {{Mijlpaal::na_start, "prepare"},      {Mijlpaal::na_instellen, "regress"},
                            {Mijlpaal::na_uitvoeren, "results"},  {Mijlpaal::na_rapporteren, "inspect"},
                            {Mijlpaal::na_voorspellen, "maps"},   {Mijlpaal::na_kriging, "residuals"},
                            {Mijlpaal::bij_einde, "close"}};
    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(QPen(QColor(0, 128, 128), 2));
    p.drawLine(0, 38, 600, 38);
    bool high = false;
    for (const Stage& s : stages) {
        // Six pixels per percent map 0..100 onto the 600-pixel width, so a stage at 50% sits at
        // x=300, over the gauge's matching value.
        const int x = 6 * milestonePercent(s.m);
        p.setPen(QPen(QColor(0, 128, 128), 2));
        // Ticks for stages on the upper text line start higher (y=14) so they reach their text.
        p.drawLine(x - 1, high ? 14 : 28, x - 1, 46);
        p.setPen(Qt::black);
        const QString text = QString::fromLatin1(s.text);
        const int w = p.fontMetrics().horizontalAdvance(text);
        // Close stages alternate between two text lines so none overlap.
        p.drawText(std::clamp(x - w / 2, 0, 600 - w), high ? 11 : 25, text);
        high = !high;
    }
    return picture;
}
}  // namespace

void MainFeedback::message(const std::string& text)
{
    window_.dialogs_.message(&window_, messageText(text));
}

void MainFeedback::statusText(const std::string& text)
{
    window_.sttsbrPROGRESS->showMessage(qs(text));
    // Repaints at once because a running command blocks the event loop.
    window_.sttsbrPROGRESS->repaint();
}

void MainFeedback::progress(double actueel, double maxi, const Stage& stage)
{
    window_.voortgang(actueel, maxi, qs(stage.label()));
}

void MainFeedback::milestone(Mijlpaal m)
{
    window_.status(m);
}

void MainFeedback::busy(bool on)
{
    showBusyPointer(on);
}

ArchiveChoice MainFeedback::askArchiveChoice(const std::string& caption, ArchiveChoice preset)
{
    return window_.dialogs_.archiveChoice(&window_, qs(caption), preset);
}

std::optional<std::string> MainFeedback::chooseFile(const std::string& title, const std::string& proposedName,
                                                   const std::string& filter, const std::string& directory)
{
    // The start directory with the proposed name preselects that file.
    const QString start = qs(directory) + QStringLiteral("/") + qs(proposedName);
    const QString chosen = window_.dialogs_.openFile(&window_, qs(title), start, qs(filter));
    // An empty path means the user cancelled.
    if (chosen.isEmpty())
        return std::nullopt;
    return ss(chosen);
}

bool MainFeedback::allowLibraries(const LibraryConsent& consent)
{
    LibraryConsentMemory memory;
    // A stored answer is used without asking; otherwise the user is asked, and the answer is
    // stored, yes or no.
    if (const std::optional<bool> remembered = memory.answer(consent))
        return *remembered;
    const bool allowed = window_.dialogs_.confirm(&window_, messageText(consent.question()));
    memory.remember(consent, allowed);
    return allowed;
}

// Members initialise in declaration order. feedback_ exists before state_ receives it, and state_
// exists before editor_ reads its workDir.
TfrmMAIN::TfrmMAIN(const std::filesystem::path& workDir, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), feedback_(*this),
      state_(std::make_unique<AppState>(WorkDir(workDir), feedback_)),
      editor_(std::make_unique<TfrmBUISDATA>(dialogs, state_->session.workDir, this)),
      fitCanvas_(std::make_unique<QtCanvas>(kPlotWidth, kPlotHeight)),
      statusCanvas_(std::make_unique<QtCanvas>(350, 350))
{
    setObjectName(QStringLiteral("TfrmMAIN"));
    setWindowTitle(QString::fromLatin1(kCaption));
    // buildFrame creates hints_ and the page, which the tab builders need.
    buildFrame();
    buildRegressionTab();
    buildResultsTab();
    buildPredictTab();
    // setHelpContexts needs the widgets of every tab, so it runs after the tab builders.
    setHelpContexts();
    // blankDisplay uses tab 2's table and, through refreshPictures, imgMAPSTATUS, so it runs after
    // all tabs exist.
    blankDisplay();
    // Shows the first page; started_ is still false, so the tab 2 refresh is skipped.
    tbcntrlMAINChange();
    move(1, 1);
}

TfrmMAIN::~TfrmMAIN() = default;

void TfrmMAIN::buildFrame()
{
    // The page holds every control at its place; on a screen too small for
    // the window it scrolls inside it.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the page at its fixed size, so a small window scrolls instead of squeezing the
    // controls.
    scroll->setWidgetResizable(false);
    setCentralWidget(scroll);
    // Created without a parent; setWidget at the end hands it to the scroll area.
    auto* central = new QWidget;
    sttsbrPROGRESS = new QStatusBar(this);
    sttsbrPROGRESS->setObjectName(QStringLiteral("sttsbrPROGRESS"));
    sttsbrPROGRESS->setSizeGripEnabled(false);
    setStatusBar(sttsbrPROGRESS);
    hints_ = new StatusHints(sttsbrPROGRESS);
    hints_->set(sttsbrPROGRESS, QStringLiteral("Indicatie van de functionaliteit \"onder de cursor\""));

    tbcntrlMAIN = new QTabBar(central);
    tbcntrlMAIN->setObjectName(QStringLiteral("tbcntrlMAIN"));
    tbcntrlMAIN->setExpanding(false);
    // Tabs 150 pixels wide, wider where a caption needs it.
    tbcntrlMAIN->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 150px; }"));
    for (const char* text : kTabTexts)
        tbcntrlMAIN->addTab(QString::fromLatin1(text));
    tbcntrlMAIN->setGeometry(2, 2, 752, 24);
    connect(tbcntrlMAIN, &QTabBar::currentChanged, this, [this] { tbcntrlMAINChange(); });

    // All three pages share one rectangle; only tbcntrlMAINChange's visibility settings decide
    // which one shows.
    const auto tabBox = [&](const char* name) {
        auto* box = new QGroupBox(central);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(2, kTabTop, 752, kTabHeight);
        return box;
    };
    grpbxTAB1 = tabBox("grpbxTAB1");
    grpbxTAB2 = tabBox("grpbxTAB2");
    grpbxTAB3 = tabBox("grpbxTAB3");
    hints_->set(grpbxTAB1, QStringLiteral("Preparation of regression: Attach grid files with auxiliary info "
                                          "and strata info, distribute over groups and attach point-MxW"));
    hints_->set(grpbxTAB2, QStringLiteral("Select a stratum, a MxW (possible a model structure) and push "
                                          "one of the two buttons"));
    hints_->set(grpbxTAB3, QString());

    grpbxVOORTGANG = new QGroupBox(QStringLiteral(" Progress session 1 "), central);
    grpbxVOORTGANG->setObjectName(QStringLiteral("grpbxVOORTGANG"));
    // Sits right under the pages: 26+376+2=404.
    grpbxVOORTGANG->setGeometry(2, kTabTop + kTabHeight + 2, 752, 85);
    hints_->set(grpbxVOORTGANG, QStringLiteral("Voortgang"));
    imgProgress = new QLabel(grpbxVOORTGANG);
    imgProgress->setObjectName(QStringLiteral("imgProgress"));
    imgProgress->setGeometry(8, 16, 600, 50);
    imgProgress->setScaledContents(true);
    imgProgress->setPixmap(progressPicture());
    ggProgress = new QProgressBar(grpbxVOORTGANG);
    ggProgress->setObjectName(QStringLiteral("ggProgress"));
    ggProgress->setGeometry(8, 66, 600, 15);
    ggRegressie = new QProgressBar(grpbxVOORTGANG);
    ggRegressie->setObjectName(QStringLiteral("ggRegressie"));
    ggRegressie->setGeometry(638, 66, 105, 15);
    // Hidden from the start; voortgang still sets its value and text.
    ggRegressie->hide();
    for (QProgressBar* gauge : {ggProgress, ggRegressie}) {
        gauge->setRange(0, 100);
        gauge->setValue(0);
        gauge->setTextVisible(false);
        gauge->setStyleSheet(QString::fromLatin1(kGaugeStyle));
    }
    lblregressie = new QLabel(QStringLiteral("% regressions"), grpbxVOORTGANG);
    lblregressie->setObjectName(QStringLiteral("lblregressie"));
    // Right of the stage picture, over the run gauge; a long text takes two lines.
    lblregressie->setGeometry(612, 16, 131, 48);
    lblregressie->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    lblregressie->setWordWrap(true);

    QMenuBar* mnmnMENU = menuBar();
    mnmnMENU->setObjectName(QStringLiteral("mnmnMENU"));
    Help1 = mnmnMENU->addAction(QStringLiteral("Help"));
    Over1 = mnmnMENU->addAction(QStringLiteral("About..."));
    Bekijkgroepindeling1 = mnmnMENU->addAction(QStringLiteral("Scatterplots Ancillary Information"));
    // The action exists but stays hidden.
    Bekijkgroepindeling1->setVisible(false);
    connect(Help1, &QAction::triggered, this, [this] { showHelp(1); });
    // F1 opens the help at the topic of the control that has the focus.
    HelpViewer::installHelpKey(this, 1);
    connect(Over1, &QAction::triggered, this, [this] {
        TfrmAbout about(this);
        about.exec();
    });
    connect(Bekijkgroepindeling1, &QAction::triggered, this, &TfrmMAIN::Bekijkgroepindeling1Click);

    // The page is the client height minus the status bar, so the page and status bar together fill
    // 511 pixels.
    central->setFixedSize(kClientWidth, kClientHeight - sttsbrPROGRESS->sizeHint().height());
    scroll->setWidget(central);
    const int menuHeight = mnmnMENU->sizeHint().height();
    // The maximum adds the menu height, so resizing to it shows the whole page without scrolling.
    setMaximumSize(kClientWidth, kClientHeight + menuHeight);
    resize(maximumSize());
}

void TfrmMAIN::fitToScreen()
{
    // At (1, 1), frame included, the window stays on the screen; below its
    // full size the page scrolls.
    if (!screen())
        return;
    const QRect available = screen()->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    // QRect::right() is the last pixel column. An area with right()=1279 and 16 pixels of frame
    // allows 1262 client pixels, so the frame ends at x=1278 when placed at x=1.
    const QSize room(available.right() - 1 - frame.width(), available.bottom() - 1 - frame.height());
    // boundedTo takes the smaller value in each dimension, so the window never grows past the full
    // page.
    resize(maximumSize().boundedTo(room));
}

void TfrmMAIN::Bekijkgroepindeling1Click()
{
    QtCanvas canvas(kMultiScatWidth, kMultiScatHeight);
    bool drawn = false;
    // Returns when guarded caught a failure or nothing was drawn.
    if (!guarded([&] { drawn = showMultiScatter(state_->session.workDir, canvas, feedback_); }) || !drawn)
        return;
    TfrmMultiScatter window(canvas.image(), [&] { guarded([&] { saveMultiScatter(state_->session.workDir, canvas); }); },
                            this);
    // Points at a stack object, so it is valid only while exec() runs and is cleared right after.
    multiScatter_ = &window;
    window.exec();
    multiScatter_ = nullptr;
}

void TfrmMAIN::setHelpContexts()
{
    // Several widgets share one context, so F1 on any of the GxG boxes or the weight group opens
    // the same topic.
    const std::pair<QWidget*, int> contexts[] = {
        {grpbxVOORTGANG, 4}, {grpbxTAB1, 8},       {btbttnSTRATAGRID, 9},
        {btbttnPUNTDATA, 10}, {chckbxGHG, 11},   {chckbxGVG, 11},      {chckbxGLG, 11},
        {rdgrpWEIGHT, 11},  {btbttnFILESOK, 13}, {grpbxTAB2, 16},      {btbttnSHOW, 18},
        {btbttnSHOWBEST, 19}, {btbttnVERWERP, 20}, {grpbxTAB3, 22},    {btbttnPredict, 23},
        {chckbxVOLGORDEGXG, 25}, {chckbxRESIDU, 26}};
    for (const auto& [widget, context] : contexts)
        HelpViewer::setContext(widget, context);
    // Every slot button and group choice of each row gets the same context as btbttnSTRATAGRID.
    for (int v = 1; v <= kMaxAuxVars; ++v) {
        HelpViewer::setContext(slotButtons[asIndex(v)], 9);
        HelpViewer::setContext(groupChoices[asIndex(v)].box, 9);
    }
}

void TfrmMAIN::showHelp(int context)
{
    HelpViewer::open(this, context);
}

HelpViewer* TfrmMAIN::helpViewer() const
{
    // Finds only a viewer parented directly to this window; returns null when there is none.
    return findChild<HelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
}

void TfrmMAIN::status(Mijlpaal toestand)
{
    // Session number 0 is shown as session 1.
    const int n = state_->session.SessionNumber == 0 ? 1 : state_->session.SessionNumber;
    grpbxVOORTGANG->setTitle(QStringLiteral(" Progress session %1 ").arg(n));
    ggProgress->setValue(milestonePercent(toestand));
    ggProgress->repaint();
}

void TfrmMAIN::voortgang(double actueel, double maxi, const QString& txt)
{
    // Example: actueel=3 of maxi=1000 with an unchanged label gives the same percentage for many
    // calls, and each of those returns early.
    const int percent = progressPercent(actueel, maxi);
    // Runs report every step; painting only what changed keeps thousands of
    // steps cheap.
    if (percent == ggRegressie->value() && txt == lblregressie->text())
        return;
    ggRegressie->setValue(percent);
    lblregressie->setText(txt);
    refreshPictures();
    // Long runs block the event loop; painting now keeps the progress visible.
    if (isVisible())
        repaint();
}

void TfrmMAIN::refreshPictures()
{
    imgFIT->setPixmap(QPixmap::fromImage(fitCanvas_->image()));
    imgMAPSTATUS->setPixmap(QPixmap::fromImage(statusCanvas_->image()));
}

bool TfrmMAIN::guarded(const std::function<void()>& command)
{
    // Every command shows the busy pointer until it is done.
    if (!QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    try {
        command();
        done = true;
    } catch (const std::exception& e) {
        // An input/output error (or any other) ends the command, never the program.
        feedback_.busy(false);
        feedback_.message(e.what());
    }
    feedback_.busy(false);
    // True only when the command ran to its end.
    return done;
}

void TfrmMAIN::tbcntrlMAINChange()
{
    const int tab = tbcntrlMAIN->currentIndex();
    grpbxTAB1->setVisible(tab == 0);
    grpbxTAB2->setVisible(tab == 1);
    grpbxTAB3->setVisible(tab == 2);
    // Refreshes the registry and selectors only after start-up, and only on entering tab 2.
    if (tab == 1 && started_) {
        state_->grids.registry.vernieuwstructuur();
        showRegistry();
        vulboxen();
    }
    // Each tab change resets the run gauge to 0 with "Idle".
    voortgang(0, 100, QStringLiteral("Idle"));
}

void TfrmMAIN::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!started_)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmMAIN::FormActivate()
{
    // refused_ stops a later showing from trying again after a refusal.
    if (started_ || refused_)
        return;
    std::string refusal;
    // Both failure forms, a thrown IoError and a lock carrying a refusal text, end up in refusal;
    // empty means the lock is held.
    try {
        lock_ = DirectoryLock::acquire(state_->session.workDir.path(), "tolvar");
        refusal = lock_.refusal();
    } catch (const IoError& e) {
        refusal = e.what();
    }
    if (!refusal.empty()) {
        // Another program works here: this window starts nothing and closes.
        refused_ = true;
        feedback_.message(refusal);
        close();
        return;
    }
    // Set before startUp, so closeEvent still runs closeProgram when startUp fails inside guarded.
    started_ = true;
    move(1, 1);
    fitToScreen();
    guarded([&] { startUp(*state_); });
    status(Mijlpaal::na_start);
    showRegistry();
    applyControls();
    voortgang(0, 100, QStringLiteral("Idle"));
}

void TfrmMAIN::closeEvent(QCloseEvent* event)
{
    // The close is never refused: the session is archived and the log closed.
    if (started_) {
        // Clearing started_ keeps a second close from running closeProgram again.
        guarded([&] { closeProgram(*state_); });
        started_ = false;
    }
    // Released even when start-up was refused or never ran.
    lock_.release();
    event->accept();
}

}  // namespace tolvar::gui
