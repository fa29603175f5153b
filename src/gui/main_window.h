#pragma once

#include "app/dir_lock.h"
#include "commands/app_state.h"
#include "common/index.h"
#include "gui/dialogs.h"
#include "gui/gui_support.h"
#include "pictures/qt_canvas.h"
#include "presentation/result_display.h"
#include "presentation/results_tab.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <filesystem>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabBar;
class QTableWidget;

namespace tolvar::gui {

class HelpViewer;
class TfrmBUISDATA;
class TfrmMultiScatter;
class TfrmVariograms;
class TfrmMAIN;

// What core says while a command runs, shown by the main window: messages in
// a box, texts in the status bar, progress and milestones in the progress area.
class MainFeedback : public Feedback {
public:
    explicit MainFeedback(TfrmMAIN& window) : window_(window) {}
    void message(const std::string& text) override;
    void statusText(const std::string& text) override;
    void progress(double actueel, double maxi, const Stage& stage) override;
    void milestone(Mijlpaal m) override;
    void busy(bool on) override;
    ArchiveChoice askArchiveChoice(const std::string& caption, ArchiveChoice preset) override;
    std::optional<std::string> chooseFile(const std::string& title, const std::string& proposedName,
                                          const std::string& filter, const std::string& directory) override;
    // Asked once per set of library files: the answer is kept in the user's settings.
    bool allowLibraries(const LibraryConsent& consent) override;

private:
    TfrmMAIN& window_;
};

// A group radio group of a slot: one captionless item per group in one row.
struct GroupChoice {
    QWidget* box = nullptr;
    std::array<QRadioButton*, 15> items{};
};

// The main window: three tabs for preparing and running the regressions,
// inspecting their results and mapping, with the progress area below. Every
// rule lives in core; the window reads its controls, calls one core command
// and shows what it returns.
class TfrmMAIN : public QMainWindow {
    Q_OBJECT
public:
    // The window works in `workDir` (the program's current directory at
    // start) and asks the user through `dialogs`, which outlive it.
    TfrmMAIN(const std::filesystem::path& workDir, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmMAIN() override;

    AppState& state() { return *state_; }
    // FormActivate: the start-up sequence; runs once, on the first showing
    // (tests call it directly). When another program works in the directory
    // the window says so and closes without starting.
    void FormActivate();
    bool started() const { return started_; }

    // status and voortgang of the progress area.
    void status(Mijlpaal toestand);
    void voortgang(double actueel, double maxi, const QString& txt);

    // The tab control's change handler.
    void tbcntrlMAINChange();
    // The help, opened at the topic of a help context.
    void showHelp(int context);
    HelpViewer* helpViewer() const;
    // The scatterplot matrix while it is open (tests close it).
    TfrmMultiScatter* multiScatter() const { return multiScatter_; }
    // The variogram window while it is open after a kriging run.
    TfrmVariograms* variograms() const { return variograms_; }

    // --- controls, by their names ---
    QTabBar* tbcntrlMAIN = nullptr;
    QGroupBox* grpbxTAB1 = nullptr;
    QGroupBox* grpbxTAB2 = nullptr;
    QGroupBox* grpbxTAB3 = nullptr;
    QGroupBox* grpbxVOORTGANG = nullptr;
    QLabel* imgProgress = nullptr;
    QProgressBar* ggProgress = nullptr;
    QProgressBar* ggRegressie = nullptr;
    QLabel* lblregressie = nullptr;
    QStatusBar* sttsbrPROGRESS = nullptr;
    QAction* Help1 = nullptr;
    QAction* Over1 = nullptr;
    QAction* Bekijkgroepindeling1 = nullptr;

    // Tab 1.
    QPushButton* btbttnPUNTDATA = nullptr;
    QPushButton* btbttnSTRATAGRID = nullptr;
    QLabel* label0 = nullptr;
    std::array<QPushButton*, 16> slotButtons{};  // bttn1..bttn15 at 1..15
    std::array<QLabel*, 16> slotLabels{};        // Label1..Label15 at 1..15
    std::array<GroupChoice, 16> groupChoices{};  // rdgrp1..rdgrp15 at 1..15
    std::array<QLabel*, 16> groupLabels{};       // lbl1..lbl15 at 1..15
    QPushButton* btbttnPLUSVAR = nullptr;
    QPushButton* btbttnMINVAR = nullptr;
    QPushButton* btbttnPLUSGROEP = nullptr;
    QPushButton* btbttnMINGROEP = nullptr;
    QCheckBox* chckbxGHG = nullptr;
    QCheckBox* chckbxGVG = nullptr;
    QCheckBox* chckbxGLG = nullptr;
    QGroupBox* rdgrpWEIGHT = nullptr;
    QRadioButton* weightedItem = nullptr;
    QRadioButton* unweightedItem = nullptr;
    QPushButton* btbttnFILESOK = nullptr;
    QPushButton* btbttnOpnieuw = nullptr;

    // Tab 2.
    QComboBox* cmbbxSTRATA = nullptr;
    QComboBox* cmbbxGxG = nullptr;
    std::array<std::array<QCheckBox*, 16>, 16> structureBoxes{};  // [variable][group] from 1
    std::array<QLabel*, 16> rowLabels{};                          // Label21..Label35
    std::array<QLabel*, 16> groupNumberLabels{};                  // Label41..Label55
    std::array<QLabel*, 16> tensLabels{};                         // above groups 10..15
    QPushButton* btbttnSHOW = nullptr;
    QPushButton* btbttnSHOWBEST = nullptr;
    QPushButton* btbttnVERWERP = nullptr;
    QTableWidget* strgrdFIT = nullptr;
    QLabel* imgFIT = nullptr;

    // Tab 3.
    std::array<QLineEdit*, 6> outputNames{};  // edtGHGName, edtSDGHGName, ... edtSDGLGName
    QGroupBox* rdgrpGRIDTYPE = nullptr;
    // Its items: "ASCII-grid file", "ESRI grid file", "GeoTIFF".
    std::array<QRadioButton*, 3> gridTypeItems{};
    QCheckBox* chckbxVOLGORDEGXG = nullptr;
    QCheckBox* chckbxRESIDU = nullptr;
    QCheckBox* chckbxJustNormal = nullptr;
    QCheckBox* chckbxSDUNITS = nullptr;
    QCheckBox* chckbxKRIGING = nullptr;
    QPushButton* btbttnPredict = nullptr;
    QLabel* imgMAPSTATUS = nullptr;

    // The point-data editor this window opens with "import".
    TfrmBUISDATA& pointDataEditor() { return *editor_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildFrame();
    void fitToScreen();
    void Bekijkgroepindeling1Click();
    void buildRegressionTab();
    void buildResultsTab();
    void buildPredictTab();
    void setHelpContexts();

    // Tab 1.
    void showRegistry();
    void setRegistryEnabled(bool on);
    void DrukKnopAHNPLUS(int index);
    void btbttnPUNTDATAClick();
    void ReCheck();
    void btbttnFILESOKClick();
    void btbttnOpnieuwClick();
    // The controls the workflow opens at the current milestone.
    void applyControls();

    // Tab 2.
    void showStructureChecks();
    void CheckBox1Click();
    void vulboxen();
    // The selectors and structure boxes into the selection, and its ticks back.
    void readResultsTab();
    void showTicks();
    ResultChoice currentChoice();
    void showDisplay(const DisplayOutcome& outcome);
    void blankDisplay();
    void btbttnSHOWClick();
    void btbttnSHOWBESTClick();
    void showBest(const BestOutcome& best);
    void btbttnVERWERPClick();
    void cmbbxSTRATAChange();
    void cmbbxGxGChange();

    // Tab 3.
    void btbttnPredictClick();
    // The output type chosen, and rdgrpGRIDTYPEClick: the default map names
    // follow it.
    TGridFileType outputType() const;
    void rdgrpGRIDTYPEClick();

    // Pictures drawn by core, shown as they are.
    void refreshPictures();
    // Runs one core command; a failure ends it with its text in a message box.
    bool guarded(const std::function<void()>& command);

    friend class MainFeedback;

    Dialogs& dialogs_;
    MainFeedback feedback_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<TfrmBUISDATA> editor_;
    std::unique_ptr<QtCanvas> fitCanvas_;
    std::unique_ptr<QtCanvas> statusCanvas_;
    StatusHints* hints_ = nullptr;
    QLabel* groupHeader_ = nullptr;
    TfrmMultiScatter* multiScatter_ = nullptr;
    TfrmVariograms* variograms_ = nullptr;
    // What the results tab has selected and the best model it shows.
    ResultsTabState resultsTab_;
    // Point data accepted by "Ready!" and not yet used up by a run, and the
    // MxW they offer.
    bool pointsReady_ = false;
    PerMxw<bool> offered_{};
    bool started_ = false;
    bool refused_ = false;
    // One program per working directory, from start-up to closing.
    DirectoryLock lock_;
};

}  // namespace tolvar::gui
