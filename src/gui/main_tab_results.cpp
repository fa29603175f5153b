// The second tab, "Results of regression": stratum, MxW and model structure
// selectors, one result or the best one as table and scatterplot, reject.
#include "gui/main_window.h"
#include "selection/prune.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableWidget>

namespace tolvar::gui {

// Builds tab 2 once, from the constructor. Each control gets a fixed position inside grpbxTAB2 and
// is stored in a member array indexed from 1 through asIndex. Later methods can then reach box
// [variable][group] directly. For example, variable v=2, group g=3 puts its box at x=110+15*3=155,
// y=75+15*2=105.
void TfrmMAIN::buildResultsTab()
{
    QGroupBox* tab = grpbxTAB2;
    auto* strataLabel = new QLabel(QStringLiteral("Select stratum:"), tab);
    strataLabel->setObjectName(QStringLiteral("Label16"));
    strataLabel->setGeometry(10, 16, 95, 22);
    cmbbxSTRATA = new QComboBox(tab);
    cmbbxSTRATA->setObjectName(QStringLiteral("cmbbxSTRATA"));
    cmbbxSTRATA->setGeometry(110, 16, 120, 22);
    auto* mxwLabel = new QLabel(QStringLiteral("Select MxW:"), tab);
    mxwLabel->setObjectName(QStringLiteral("Label18"));
    mxwLabel->setGeometry(10, 42, 95, 22);
    cmbbxGxG = new QComboBox(tab);
    cmbbxGxG->setObjectName(QStringLiteral("cmbbxGxG"));
    cmbbxGxG->setGeometry(110, 42, 120, 22);
    connect(cmbbxSTRATA, &QComboBox::currentIndexChanged, this, &TfrmMAIN::cmbbxSTRATAChange);
    connect(cmbbxGxG, &QComboBox::currentIndexChanged, this, &TfrmMAIN::cmbbxGxGChange);

    auto* auxHeader = new QLabel(QStringLiteral("aux.info"), tab);
    auxHeader->setObjectName(QStringLiteral("Label19"));
    auxHeader->setGeometry(36, 74, 70, 14);
    groupHeader_ = new QLabel(QStringLiteral("group"), tab);
    groupHeader_->setObjectName(QStringLiteral("Label20"));
    static constexpr const char* kDigits = "123456789012345";
    for (int g = 1; g <= kMaxGroups; ++g) {
        auto* number = new QLabel(QString(QChar::fromLatin1(kDigits[g - 1])), tab);
        number->setObjectName(QStringLiteral("Label%1").arg(40 + g));
        number->setGeometry(126 + 15 * (g - 1), 76, 15, 13);
        number->setAlignment(Qt::AlignCenter);
        groupNumberLabels[asIndex(g)] = number;
        if (g >= 10) {
            auto* tens = new QLabel(QStringLiteral("1"), tab);
            tens->setGeometry(126 + 15 * (g - 1), 64, 15, 13);
            tens->setAlignment(Qt::AlignCenter);
            // tensLabels stays null for groups below 10; showStructureChecks checks for that null
            // before using an entry.
            tensLabels[asIndex(g)] = tens;
        }
    }
    for (int v = 1; v <= kMaxAuxVars; ++v) {
        auto* row = new QLabel(tab);
        row->setObjectName(QStringLiteral("Label%1").arg(20 + v));
        row->setGeometry(36, 75 + 15 * v, 88, 15);
        rowLabels[asIndex(v)] = row;
        for (int g = 1; g <= kMaxGroups; ++g) {
            auto* box = new QCheckBox(tab);
            box->setObjectName(QStringLiteral("CheckBox%1").arg((v - 1) * 15 + g));
            box->setGeometry(110 + 15 * g, 75 + 15 * v, 15, 15);
            // Every box shares one handler and the clicked box is not passed on, because
            // CheckBox1Click rereads all ticks.
            connect(box, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
            structureBoxes[asIndex(v)][asIndex(g)] = box;
        }
    }

    imgFIT = new QLabel(tab);
    imgFIT->setObjectName(QStringLiteral("imgFIT"));
    imgFIT->setGeometry(392, 12, kPlotWidth, kPlotHeight);
    // The table has 21 rows and 4 columns. showDisplay fills exactly this shape from
    // DisplayOutcome::table, so both sizes must change together.
    strgrdFIT = new QTableWidget(21, 4, tab);
    strgrdFIT->setObjectName(QStringLiteral("strgrdFIT"));
    strgrdFIT->setGeometry(392, 266, kPlotWidth, 104);
    strgrdFIT->horizontalHeader()->hide();
    strgrdFIT->verticalHeader()->hide();
    strgrdFIT->verticalHeader()->setDefaultSectionSize(16);
    strgrdFIT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strgrdFIT->setColumnWidth(0, 110);
    for (int c = 1; c < 4; ++c)
        strgrdFIT->setColumnWidth(c, 73);
    QFont small = strgrdFIT->font();
    small.setPointSize(8);
    strgrdFIT->setFont(small);

    // Makes each of the three buttons on the row at y=330. Each one gets a status-bar hint through
    // hints_, so buildFrame must have created hints_ before this tab is built.
    const auto button = [&](const char* name, const char* text, int x, int w, const char* hint) {
        auto* b = new QPushButton(QString::fromLatin1(text), tab);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 330, w, 28);
        hints_->set(b, QString::fromLatin1(hint));
        return b;
    };
    btbttnSHOW = button("btbttnSHOW", "Show 1 result", 10, 110,
                        "Show regression result of a set MxW, stratum and model structure");
    btbttnSHOWBEST = button("btbttnSHOWBEST", "Show the best result", 124, 128,
                            "Show the best regression result of a set MxW and stratum (after comparison "
                            "model structures)");
    btbttnVERWERP = button("btbttnVERWERP", "Reject the best result", 256, 128,
                           "Reject the found \"best result\" (for instance if the regression coefficients "
                           "are not plausible)");
    // Reject starts disabled; only blankDisplay and showBest update it, from
    // resultsTab_.rejectOffered().
    btbttnVERWERP->setEnabled(false);
    connect(btbttnSHOW, &QPushButton::clicked, this, &TfrmMAIN::btbttnSHOWClick);
    connect(btbttnSHOWBEST, &QPushButton::clicked, this, &TfrmMAIN::btbttnSHOWBESTClick);
    connect(btbttnVERWERP, &QPushButton::clicked, this, &TfrmMAIN::btbttnVERWERPClick);
}

// Copies the registry's row captions, visibility and checked flags onto the tab 2 controls;
// nothing is written back to the registry here.
void TfrmMAIN::showStructureChecks()
{
    const Registry& registry = state_->grids.registry;
    for (int v = 1; v <= kMaxAuxVars; ++v) {
        rowLabels[asIndex(v)]->setText(qs(registry.tabLabels.rowCaption[asIndex(v)]));
        rowLabels[asIndex(v)]->setVisible(registry.tabLabels.rowVisible[asIndex(v)]);
        for (int g = 1; g <= kMaxGroups; ++g) {
            QCheckBox* box = structureBoxes[asIndex(v)][asIndex(g)];
            box->setVisible(registry.checks.visible[asIndex(v)][asIndex(g)]);
            box->setChecked(registry.checks.checked[asIndex(v)][asIndex(g)]);
        }
    }
    // The header follows the last group column.
    groupHeader_->setGeometry(130 + 15 * registry.GroupCount, 76, 40, 13);
    for (int g = 1; g <= kMaxGroups; ++g) {
        groupNumberLabels[asIndex(g)]->setVisible(registry.tabLabels.groupNumberVisible[asIndex(g)]);
        if (tensLabels[asIndex(g)])
            tensLabels[asIndex(g)]->setVisible(registry.tabLabels.tensDigitVisible[asIndex(g)]);
    }
}

// Takes a snapshot of both selectors and every box, hidden ones included, into resultsTab_. The
// core calls below read this snapshot, not the widgets.
void TfrmMAIN::readResultsTab()
{
    resultsTab_.stratumText = ss(cmbbxSTRATA->currentText());
    resultsTab_.mxw = ss(cmbbxGxG->currentText());
    for (int v = 1; v <= kMaxAuxVars; ++v)
        for (int g = 1; g <= kMaxGroups; ++g)
            resultsTab_.ticked[asIndex(v)][asIndex(g)] = structureBoxes[asIndex(v)][asIndex(g)]->isChecked();
}

void TfrmMAIN::showTicks()
{
    for (int v = 1; v <= kMaxAuxVars; ++v)
        for (int g = 1; g <= kMaxGroups; ++g)
            structureBoxes[asIndex(v)][asIndex(g)]->setChecked(resultsTab_.ticked[asIndex(v)][asIndex(g)]);
}

void TfrmMAIN::CheckBox1Click()
{
    readResultsTab();
    // clickStructure gets the fresh ticks and the registry's check state; a true result blanks the
    // display, which also resets resultsTab_.
    if (clickStructure(resultsTab_, state_->grids.registry.checks))
        blankDisplay();
    // Writes back whatever ticks resultsTab_ holds after these calls, so any change made to them
    // shows on screen.
    showTicks();
}

// Refills both selectors from the model state. In Qt, clear() and the first addItem emit
// currentIndexChanged, which reaches cmbbxSTRATAChange or cmbbxGxGChange and blanks the display.
void TfrmMAIN::vulboxen()
{
    cmbbxGxG->clear();
    for (const std::string& item : mxwSelectorItems(state_->models.regressed))
        cmbbxGxG->addItem(qs(item));
    cmbbxSTRATA->clear();
    for (const std::string& code : state_->samples.StrataCodes)
        cmbbxSTRATA->addItem(qs(code));
}

ResultChoice TfrmMAIN::currentChoice()
{
    // Reads the widgets first, so the choice matches what is on screen at the moment of the click.
    readResultsTab();
    return resultChoice(resultsTab_, state_->grids.registry, state_->models);
}

void TfrmMAIN::showDisplay(const DisplayOutcome& outcome)
{
    // Creates a new item for every cell on each call; QTableWidget::setItem takes ownership and
    // deletes the item it replaces.
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 4; ++c)
            strgrdFIT->setItem(r, c, new QTableWidgetItem(qs(outcome.table[asIndex(r)][asIndex(c)])));
    // Copies the canvases onto their labels, so the table and the plot update together.
    refreshPictures();
    // An empty status text leaves the status bar's current message as it is.
    if (!outcome.statusText.empty())
        sttsbrPROGRESS->showMessage(qs(outcome.statusText));
}

void TfrmMAIN::blankDisplay()
{
    // "Reject" only ever acts on the best model on screen.
    blankResultsTab(resultsTab_);
    btbttnVERWERP->setEnabled(resultsTab_.rejectOffered());
    DisplayOutcome blank;
    BLANKSTRGRDFIT(blank.table);
    blankimgFIT(*fitCanvas_);
    showDisplay(blank);
}

void TfrmMAIN::btbttnSHOWClick()
{
    // currentChoice runs inside guarded, so a failure while resolving the choice ends with a
    // message box as well. showResult draws into fitCanvas_, and showDisplay then copies that
    // canvas to the screen.
    guarded([&] { showDisplay(showResult(state_->session, state_->models, currentChoice(), *fitCanvas_)); });
}

void TfrmMAIN::btbttnSHOWBESTClick()
{
    guarded([&] { showBest(showBestResult(state_->session, state_->models, currentChoice(), *fitCanvas_)); });
}

void TfrmMAIN::showBest(const BestOutcome& best)
{
    // The pair in the selectors (the mapping run shows every pair); the
    // picture is drawn already, so the selectors' blanking must not run.
    showBestOnTab(resultsTab_, state_->grids.registry.checks, best);
    {
        // The blockers last until the closing brace. Without them, setCurrentIndex would fire the
        // change handlers, and blankDisplay would erase the result just drawn.
        const QSignalBlocker blockStrata(cmbbxSTRATA), blockMxw(cmbbxGxG);
        std::vector<std::string> strata;
        for (int i = 0; i < cmbbxSTRATA->count(); ++i)
            strata.push_back(ss(cmbbxSTRATA->itemText(i)));
        // The stratum's index comes from stratumItem over the listed texts, the MxW's from an
        // exact findText. A negative index leaves that selector unchanged.
        if (const int item = stratumItem(strata, resultsTab_.stratumText); item >= 0)
            cmbbxSTRATA->setCurrentIndex(item);
        if (const int item = cmbbxGxG->findText(qs(resultsTab_.mxw)); item >= 0)
            cmbbxGxG->setCurrentIndex(item);
    }
    btbttnVERWERP->setEnabled(resultsTab_.rejectOffered());
    showTicks();
    showDisplay(best.display);
}

void TfrmMAIN::btbttnVERWERPClick()
{
    guarded([&] {
        // When the MxW text does not parse, nothing is rejected. The display is blanked either
        // way, also after a failure that guarded caught.
        if (const std::optional<Mxw> mxw = parseMxw(resultsTab_.mxw))
            rejectBest(state_->session.workDir, state_->models, resultsTab_.stratumText, *mxw, resultsTab_.bestName,
                       state_->session.log);
    });
    blankDisplay();
}

void TfrmMAIN::cmbbxSTRATAChange()
{
    // A new selection makes the shown result stale.
    blankDisplay();
}

void TfrmMAIN::cmbbxGxGChange()
{
    // Same as for the stratum selector.
    blankDisplay();
}

}  // namespace tolvar::gui
