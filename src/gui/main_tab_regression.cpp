// The first tab, "Define regression environment": the grid registry, the
// point data, the MxW to regress and "Start regression".
#include "app/workflow.h"
#include "commands/grid_choice.h"
#include "commands/run_settings.h"
#include "commands/session_commands.h"
#include "gui/main_window.h"
#include "mapping/map_file.h"
#include "gui/point_data_editor.h"
#include "pointdata/point_editor.h"
#include "commands/regression_run.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>

namespace tolvar::gui {

namespace {
// kSlotHint is shown for the slot buttons; kGroupHint is shown for the group radios and repeated
// in the status bar after a group click.
constexpr const char* kSlotHint = "Selecteer een Gridbestand (ESRI) met de hulpvariabele";
constexpr const char* kGroupHint = "Selecteer de Groep waarbinnen deze Hulpvariabele valt";
// In the order of GridFileChoice.
const QStringList kGridFilters{QStringLiteral("ASCII-grid files (export ArcView) (*.asc *.asg)"),
                               QStringLiteral("ESRI-gridfiles (*.adf)"),
                               QStringLiteral("GeoTIFF and other rasters (*.tif *.tiff *.img)"),
                               QStringLiteral("all files (*)")};
// Shown by DrukKnopAHNPLUS when a grid choice greys out a "Start regression" that was enabled.
constexpr const char* kGridsChanged =
    "\"Start regression\" is disabled because the grids changed: import the point data again (\"import\")";
// Shown after a run that sampled the grids but did not complete, because sampling cleared
// pointsReady_.
constexpr const char* kPointsUsed =
    "\"Start regression\" is disabled because the run used up the imported point data: import them again "
    "(\"import\")";
// Left edge of the group column: group g's label and radio sit at kRadioLeft + 15 (g - 1); for
// example, g = 3 sits at x = 280.
constexpr int kRadioLeft = 250;
// Slot v's row starts at kRowTop + 15 v, so slot 1 is at y = 90, below the group numbers at 74.
constexpr int kRowTop = 75;
}  // namespace

void TfrmMAIN::buildRegressionTab()
{
    QGroupBox* tab = grpbxTAB1;
    auto* pointLabel = new QLabel(QStringLiteral("Point data"), tab);
    pointLabel->setGeometry(10, 16, 80, 22);
    btbttnPUNTDATA = new QPushButton(QStringLiteral("import"), tab);
    btbttnPUNTDATA->setObjectName(QStringLiteral("btbttnPUNTDATA"));
    btbttnPUNTDATA->setGeometry(100, 16, 100, 22);
    hints_->set(btbttnPUNTDATA, QStringLiteral("Select a *.csv-formatted file (export EXCEL) with point-MxW "
                                               "and position coordinates"));
    connect(btbttnPUNTDATA, &QPushButton::clicked, this, &TfrmMAIN::btbttnPUNTDATAClick);

    btbttnSTRATAGRID = new QPushButton(QStringLiteral("import strata"), tab);
    btbttnSTRATAGRID->setObjectName(QStringLiteral("btbttnSTRATAGRID"));
    btbttnSTRATAGRID->setGeometry(100, 42, 100, 22);
    hints_->set(btbttnSTRATAGRID, QStringLiteral("Select a grid file with strata"));
    // The strata grid is registry slot 0, the one label0 shows, so it goes through the same
    // handler as the auxiliary slots.
    connect(btbttnSTRATAGRID, &QPushButton::clicked, this, [this] { DrukKnopAHNPLUS(0); });
    label0 = new QLabel(QStringLiteral("grid strata"), tab);
    label0->setObjectName(QStringLiteral("label0"));
    label0->setGeometry(10, 45, 88, 18);

    auto* groupHeader = new QLabel(QStringLiteral("group"), tab);
    groupHeader->setGeometry(kRadioLeft, 58, 60, 14);
    // groupLabels is indexed from 1 to kMaxGroups, while each choice's items array is zero-based
    // at g - 1.
    for (int g = 1; g <= kMaxGroups; ++g) {
        auto* label = new QLabel(QString::number(g), tab);
        label->setObjectName(QStringLiteral("lbl%1").arg(g));
        label->setGeometry(kRadioLeft + 15 * (g - 1), 74, 15, 14);
        label->setAlignment(Qt::AlignCenter);
        groupLabels[asIndex(g)] = label;
    }
    for (int v = 1; v <= kMaxAuxVars; ++v) {
        const int top = kRowTop + 15 * v;
        auto* button = new QPushButton(QStringLiteral("..."), tab);
        button->setObjectName(QStringLiteral("bttn%1").arg(v));
        button->setGeometry(10, top, 22, 15);
        hints_->set(button, QString::fromLatin1(kSlotHint));
        // v is captured by value, so each button opens the grid dialog for its own slot.
        connect(button, &QPushButton::clicked, this, [this, v] { DrukKnopAHNPLUS(v); });
        slotButtons[asIndex(v)] = button;

        auto* label = new QLabel(tab);
        label->setObjectName(QStringLiteral("Label%1").arg(v));
        label->setGeometry(36, top, kRadioLeft - 40, 15);
        slotLabels[asIndex(v)] = label;

        GroupChoice& choice = groupChoices[asIndex(v)];
        choice.box = new QWidget(tab);
        choice.box->setObjectName(QStringLiteral("rdgrp%1").arg(v));
        choice.box->setGeometry(kRadioLeft, top, 15 * kMaxGroups, 15);
        hints_->set(choice.box, QString::fromLatin1(kGroupHint));
        auto* buttons = new QButtonGroup(choice.box);
        for (int g = 1; g <= kMaxGroups; ++g) {
            auto* item = new QRadioButton(choice.box);
            item->setGeometry(15 * (g - 1), 0, 15, 15);
            item->setStyleSheet(QStringLiteral("QRadioButton { spacing: 0px; }"));
            // The button id is the one-based group number, and idClicked passes it on as g.
            buttons->addButton(item, g);
            hints_->set(item, QString::fromLatin1(kGroupHint));
            choice.items[asIndex(g - 1)] = item;
        }
        connect(buttons, &QButtonGroup::idClicked, this, [this, v](int g) {
            state_->grids.registry.selectGroup(v, g);
            sttsbrPROGRESS->showMessage(QString::fromLatin1(kGroupHint));
        });
    }

    // Helper for the 24-px-high command buttons; a null hint leaves the button without a status
    // hint.
    const auto button = [&](const char* name, const char* text, int x, int y, int w, const char* hint) {
        auto* b = new QPushButton(QString::fromLatin1(text), tab);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, 24);
        if (hint)
            hints_->set(b, QString::fromLatin1(hint));
        return b;
    };
    btbttnPLUSVAR = button("btbttnPLUSVAR", "+ aux.variable", 500, 90, 115, "Add auxiliary variable to the set");
    btbttnMINVAR = button("btbttnMINVAR", "- aux.variable", 625, 90, 115,
                          "remove (bottom) auxiliary variable from the set");
    btbttnPLUSGROEP = button("btbttnPLUSGROEP", "+ group", 500, 118, 115, "Add group to the set");
    btbttnMINGROEP = button("btbttnMINGROEP", "- group", 625, 118, 115, "remove (rightmost) group from the set");
    // After each change the registry is redrawn, because the registry decides which rows, labels
    // and radios are visible.
    connect(btbttnPLUSVAR, &QPushButton::clicked, this, [this] {
        state_->grids.registry.addVariable(feedback_);
        showRegistry();
    });
    connect(btbttnMINVAR, &QPushButton::clicked, this, [this] {
        state_->grids.registry.removeVariable(feedback_);
        showRegistry();
    });
    connect(btbttnPLUSGROEP, &QPushButton::clicked, this, [this] {
        state_->grids.registry.addGroup(feedback_);
        showRegistry();
    });
    connect(btbttnMINGROEP, &QPushButton::clicked, this, [this] {
        state_->grids.registry.removeGroup(feedback_);
        showRegistry();
    });

    auto* mxwBox = new QGroupBox(QStringLiteral(" MxW "), tab);
    mxwBox->setGeometry(500, 156, 115, 90);
    // The MxW boxes start disabled; btbttnPUNTDATAClick enables those the import offers.
    const auto mxwCheck = [&](const char* name, const char* text, int y) {
        auto* box = new QCheckBox(QString::fromLatin1(text), mxwBox);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(12, y, 90, 20);
        box->setEnabled(false);
        // Every click on an MxW box re-decides the weighting choice through ReCheck.
        connect(box, &QCheckBox::clicked, this, [this] { ReCheck(); });
        return box;
    };
    chckbxGHG = mxwCheck("chckbxGHG", "MHW", 20);
    chckbxGVG = mxwCheck("chckbxGVG", "MSW", 42);
    chckbxGLG = mxwCheck("chckbxGLG", "MLW", 64);

    rdgrpWEIGHT = new QGroupBox(QStringLiteral(" regression "), tab);
    rdgrpWEIGHT->setObjectName(QStringLiteral("rdgrpWEIGHT"));
    rdgrpWEIGHT->setGeometry(625, 156, 115, 90);
    weightedItem = new QRadioButton(QStringLiteral("weighted"), rdgrpWEIGHT);
    weightedItem->setGeometry(12, 24, 95, 20);
    unweightedItem = new QRadioButton(QStringLiteral("unweighted"), rdgrpWEIGHT);
    unweightedItem->setGeometry(12, 50, 95, 20);
    // The weighting box starts disabled; ReCheck and applyControls enable it when weighting is
    // offered.
    rdgrpWEIGHT->setEnabled(false);

    btbttnFILESOK = button("btbttnFILESOK", "Start regression", 500, 262, 240,
                           "Check attached files; if OK start the regression");
    // The helper's 24-px height is replaced by 32 for the main button.
    btbttnFILESOK->setGeometry(500, 262, 240, 32);
    btbttnFILESOK->setEnabled(false);
    connect(btbttnFILESOK, &QPushButton::clicked, this, &TfrmMAIN::btbttnFILESOKClick);
    btbttnOpnieuw = button("btbttnOpnieuw", "Again", 500, 302, 240, nullptr);
    btbttnOpnieuw->setGeometry(500, 302, 240, 28);
    // Hidden until applyControls finds the Controls' "again" flag set.
    btbttnOpnieuw->hide();
    connect(btbttnOpnieuw, &QPushButton::clicked, this, &TfrmMAIN::btbttnOpnieuwClick);
}

// Redraws the tab from the registry alone: visibility, captions, tool tips with file names, and
// the selected group of each slot.
void TfrmMAIN::showRegistry()
{
    const Registry& registry = state_->grids.registry;
    label0->setText(qs(registry.labelCaption(0)));
    label0->setToolTip(qs(registry.HulpVarRecs[0].PFileName));
    for (int g = 1; g <= kMaxGroups; ++g)
        groupLabels[asIndex(g)]->setVisible(registry.groupLabelVisible[asIndex(g)]);
    for (int v = 1; v <= kMaxAuxVars; ++v) {
        const THulpvarRec& rec = registry.HulpVarRecs[asIndex(v)];
        slotButtons[asIndex(v)]->setVisible(rec.buttonVisible);
        slotLabels[asIndex(v)]->setVisible(rec.labelVisible);
        slotLabels[asIndex(v)]->setText(qs(rec.labelCaption));
        slotLabels[asIndex(v)]->setToolTip(qs(rec.PFileName));
        GroupChoice& choice = groupChoices[asIndex(v)];
        choice.box->setVisible(rec.radioVisible);
        for (int g = 1; g <= kMaxGroups; ++g) {
            QRadioButton* item = choice.items[asIndex(g - 1)];
            // Radios beyond the registry's radioItems count are hidden.
            item->setVisible(g <= registry.radioItems);
            // The radio whose zero-based index equals groupItem is checked; for example, groupItem
            // 2 checks group 3. If groupItem matches no radio, the check is left as it was.
            if (g - 1 == rec.groupItem)
                item->setChecked(true);
        }
    }
    showStructureChecks();
}

void TfrmMAIN::setRegistryEnabled(bool on)
{
    // The strata, import and add/remove buttons are switched together with every slot button and
    // group box.
    for (QWidget* w : std::initializer_list<QWidget*>{btbttnSTRATAGRID, btbttnPUNTDATA, btbttnMINVAR,
                                                      btbttnPLUSVAR, btbttnMINGROEP, btbttnPLUSGROEP})
        w->setEnabled(on);
    for (int v = 1; v <= kMaxAuxVars; ++v) {
        slotButtons[asIndex(v)]->setEnabled(on);
        groupChoices[asIndex(v)].box->setEnabled(on);
    }
}

// index 0 is the strata grid and 1 to kMaxAuxVars are the auxiliary slots.
void TfrmMAIN::DrukKnopAHNPLUS(int index)
{
    // After any grid choice the point data must be imported again; the status
    // bar says so, or the grey button would leave the user guessing.
    btbttnPUNTDATA->setEnabled(true);
    // The message appears only when the button was enabled before this choice.
    if (btbttnFILESOK->isEnabled())
        sttsbrPROGRESS->showMessage(QString::fromLatin1(kGridsChanged));
    pointsReady_ = false;
    // These resets happen before the dialog, so a cancelled dialog still leaves "Start regression"
    // disabled until the next import.
    btbttnFILESOK->setEnabled(false);
    // The dialog starts in the folder of the last grid, with its file type
    // and proposed name.
    const GridDialogSetup& setup = state_->grids.registry.dialog;
    GridFileRequest request;
    request.title = QStringLiteral("Select a grid file");
    request.directory = qs(gridDialogStart(state_->session, state_->grids.registry));
    request.filters = kGridFilters;
    // The registry's file type is passed as the index into kGridFilters, which is in
    // GridFileChoice order.
    request.fileType = static_cast<int>(setup.fileType);
    request.proposedName = qs(setup.proposedName);
    // Converts a file-type index chosen in the dialog back into its GridFileChoice to get the
    // matching proposed name.
    request.proposalFor = [](int type) { return qs(proposedNameFor(gridFileChoiceAt(type))); };
    const GridFileAnswer chosen = dialogs_.openGridFile(this, request);
    if (chosen.path.isEmpty())
        return;
    bool attached = false;
    guarded([&] {
        attached = chooseGrid(state_->session, state_->grids, state_->samples, index, ss(chosen.path),
                              gridFileChoiceAt(chosen.fileType));
    });
    // The registry is redrawn only when chooseGrid reports the grid as attached.
    if (attached)
        showRegistry();
}

void TfrmMAIN::btbttnPUNTDATAClick()
{
    // The point-data editor runs modally; an aborted edit leaves pointsReady_ and the start button
    // as they were.
    editor_->exec();
    if (editor_->aborted())
        return;
    // The points are marked ready before acceptImport, so a failed acceptance returns with the
    // start button already enabled and the MxW boxes unchanged.
    pointsReady_ = true;
    btbttnFILESOK->setEnabled(true);
    PerMxw<bool> offered{};
    if (!guarded([&] {
            offered = acceptImport(state_->session, editor_->editor().sourceFile, readTempTxt(state_->session.workDir));
        }))
        return;
    const PerMxw<QCheckBox*> boxes{chckbxGHG, chckbxGVG, chckbxGLG};
    for (Mxw m : kAllMxw)
        if (offered[m]) {
            // offered_ is set only to true here, so an MxW once offered stays offered for
            // applyControls.
            offered_[m] = true;
            boxes[m]->setEnabled(true);
            // A newly offered MxW is also ticked, and ReCheck then decides the weighting for the
            // new ticks.
            boxes[m]->setChecked(true);
        }
    ReCheck();
}

void TfrmMAIN::ReCheck()
{
    const PerMxw<bool> checked{chckbxGHG->isChecked(), chckbxGVG->isChecked(), chckbxGLG->isChecked()};
    const bool offered = weightingOffered(state_->session, checked);
    rdgrpWEIGHT->setEnabled(offered);
    // Both items unselected needs the exclusivity lifted for a moment.
    weightedItem->setAutoExclusive(false);
    unweightedItem->setAutoExclusive(false);
    // Weighted is selected exactly when weighting is offered and unweighted is always cleared, so
    // when weighting is not offered neither item is selected.
    weightedItem->setChecked(offered);
    unweightedItem->setChecked(false);
    weightedItem->setAutoExclusive(true);
    unweightedItem->setAutoExclusive(true);
}

void TfrmMAIN::btbttnFILESOKClick()
{
    const RegressionSettings settings =
        regressionSettings({chckbxGHG->isChecked(), chckbxGVG->isChecked(), chckbxGLG->isChecked()},
                           weightedItem->isChecked(), editor_->editor());
    ggRegressie->show();
    // The order check is enabled only when the chosen MxW allow it and "no maps" is off; its tick
    // follows the offer alone.
    const bool orderOffered = Workflow::orderCheckOffered(settings.mxwChecked);
    chckbxVOLGORDEGXG->setEnabled(orderOffered && !chckbxJustNormal->isChecked());
    chckbxVOLGORDEGXG->setChecked(orderOffered);
    RegressionOutcome outcome;
    guarded([&] { outcome = runRegression(*state_, settings); });
    // Once the grids are sampled the scatterplots can be looked at, and the
    // imported points are used up: another run needs a new import.
    const bool sampled = state_->samples.sampled();
    // Sampling happens even in a run that does not complete, so the scatterplot menu and the spent
    // import depend on sampled(), not on completion.
    if (sampled) {
        Bekijkgroepindeling1->setVisible(true);
        pointsReady_ = false;
    }
    // applyControls runs after pointsReady_ is updated, so the start button reflects the used-up
    // import.
    applyControls();
    if (!outcome.completed) {
        if (sampled)
            sttsbrPROGRESS->showMessage(QString::fromLatin1(kPointsUsed));
        return;
    }
    // Each of the six names receives the extension of the grid type chosen now, and is enabled as
    // the regression decided.
    for (int i = 0; i < 6; ++i) {
        outputNames[asIndex(i)]->setText(qs(withMapExtension(outcome.outputNames[asIndex(i)].text, outputType())));
        outputNames[asIndex(i)]->setEnabled(outcome.outputNames[asIndex(i)].enabled);
    }
    voortgang(0, 100, QStringLiteral("Idle"));
    tbcntrlMAIN->setCurrentIndex(1);  // runs tbcntrlMAINChange
}

void TfrmMAIN::btbttnOpnieuwClick()
{
    // ended stays false when the guarded call fails, so both a failure and a session that stays
    // open return here.
    bool ended = false;
    // A session that could not be archived whole stays open; the message has
    // named the files.
    if (!guarded([&] { ended = again(*state_); }) || !ended)
        return;
    pointsReady_ = false;
    applyControls();
    Bekijkgroepindeling1->setVisible(false);
    blankDisplay();
    status(Mijlpaal::na_start);
}

void TfrmMAIN::applyControls()
{
    // Every enabling rule starts from the Controls of the session's present milestone.
    const Controls c = Workflow::controlsFor(state_->session.milestone);
    setRegistryEnabled(c.registry);
    // "Start regression" needs both the milestone's permission and a fresh import.
    btbttnFILESOK->setEnabled(c.startRegression && pointsReady_);
    const PerMxw<QCheckBox*> boxes{chckbxGHG, chckbxGVG, chckbxGLG};
    // An MxW box is enabled only while the milestone allows the MxW choice and an import has
    // offered that MxW.
    for (Mxw m : kAllMxw)
        boxes[m]->setEnabled(c.mxwChoice && offered_[m]);
    const PerMxw<bool> checked{chckbxGHG->isChecked(), chckbxGVG->isChecked(), chckbxGLG->isChecked()};
    rdgrpWEIGHT->setEnabled(c.mxwChoice && weightingOffered(state_->session, checked));
    grpbxTAB2->setEnabled(c.resultsTab);
    grpbxTAB3->setEnabled(c.predictTab);
    btbttnOpnieuw->setVisible(c.again);
}

}  // namespace tolvar::gui
