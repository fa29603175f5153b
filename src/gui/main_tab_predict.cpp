// The third tab, "Predict GxG": output names, optional settings and the
// mapping run with its live map-status picture.
#include "app/workflow.h"
#include "commands/run_settings.h"
#include "gui/main_window.h"
#include "common/index.h"
#include "gui/variogram_window.h"
#include "commands/prediction_run.h"
#include "mapping/map_file.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tolvar::gui {

namespace {
// Captions for the six output-name rows, in slot order: each MxW followed by its sd map. They pair
// by index with kNameBoxes.
constexpr const char* kNameLabels[6] = {"MHW", "sdMHW", "MSW", "sdMSW", "MLW", "sdMLW"};
// The shared width of both settings boxes and of the start button; the map picture starts at
// kSettingsWidth + 12.
constexpr int kSettingsWidth = 384;
constexpr const char* kNameBoxes[6] = {"edtGHGName", "edtSDGHGName", "edtGVGName",
                                       "edtSDGVGName", "edtGLGName", "edtSDGLGName"};
}  // namespace

void TfrmMAIN::buildPredictTab()
{
    QGroupBox* tab = grpbxTAB3;
    auto* mandatory = new QGroupBox(QStringLiteral(" Mandatory settings "), tab);
    // The settings keep to the left of the 350 x 350 map-status picture.
    mandatory->setGeometry(8, 12, kSettingsWidth, 194);
    // Rows are 22 px apart from y = 20, so row 5 starts at 130 and ends at 150, just above the
    // grid-type box at 152.
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kNameLabels[i]), mandatory);
        label->setGeometry(10, 20 + 22 * i, 50, 20);
        // Every name box starts disabled and holds kNotPredicted; btbttnFILESOKClick fills in and
        // enables the names the regression produced.
        auto* edit = new QLineEdit(QString::fromLatin1(kNotPredicted), mandatory);
        edit->setObjectName(QString::fromLatin1(kNameBoxes[i]));
        edit->setGeometry(62, 20 + 22 * i, kSettingsWidth - 72, 20);
        edit->setEnabled(false);
        outputNames[asIndex(i)] = edit;
    }
    rdgrpGRIDTYPE = new QGroupBox(QStringLiteral(" type of outputfile  (all MxW) "), mandatory);
    rdgrpGRIDTYPE->setObjectName(QStringLiteral("rdgrpGRIDTYPE"));
    rdgrpGRIDTYPE->setGeometry(10, 152, kSettingsWidth - 20, 36);
    // ESRI grids cannot be written, so that item stays greyed out; ASCII
    // grids and GeoTIFFs can.
    constexpr const char* kGridTypes[3] = {"ASCII-grid file", "ESRI grid file", "GeoTIFF"};
    // The x positions are 120 apart for items 114 wide, so the three items fit inside the box's
    // width of 364.
    constexpr int kGridTypeX[3] = {10, 130, 250};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(kGridTypes[i]), rdgrpGRIDTYPE);
        item->setGeometry(kGridTypeX[i], 16, 114, 18);
        gridTypeItems[asIndex(i)] = item;
        // Each item's click runs rdgrpGRIDTYPEClick, so the enabled names change their extension
        // to the new type at once.
        connect(item, &QRadioButton::clicked, this, &TfrmMAIN::rdgrpGRIDTYPEClick);
    }
    gridTypeItems[0]->setObjectName(QStringLiteral("rdgrpGRIDTYPE_ascii"));
    gridTypeItems[1]->setObjectName(QStringLiteral("rdgrpGRIDTYPE_esri"));
    gridTypeItems[2]->setObjectName(QStringLiteral("rdgrpGRIDTYPE_geotiff"));
    gridTypeItems[0]->setChecked(true);
    gridTypeItems[1]->setEnabled(false);
    hints_->set(rdgrpGRIDTYPE, QStringLiteral("ASCII grids (with a .prj beside each) or cloud-optimized GeoTIFFs"));

    auto* optional = new QGroupBox(QStringLiteral(" Optional settings "), tab);
    optional->setGeometry(8, 210, kSettingsWidth, 132);
    // A size smaller, so the longest caption fits beside the picture.
    QFont small = optional->font();
    // One point smaller than the group box's inherited font.
    small.setPointSizeF(small.pointSizeF() - 1);
    optional->setFont(small);
    chckbxVOLGORDEGXG = new QCheckBox(QStringLiteral("Check on logical order MHW-MSW-MLW (in maps only)"), optional);
    chckbxVOLGORDEGXG->setObjectName(QStringLiteral("chckbxVOLGORDEGXG"));
    chckbxVOLGORDEGXG->setGeometry(8, 18, kSettingsWidth - 12, 20);
    chckbxVOLGORDEGXG->setChecked(true);
    chckbxRESIDU = new QCheckBox(QStringLiteral("Add normalized  residuals to point data"), optional);
    chckbxRESIDU->setObjectName(QStringLiteral("chckbxRESIDU"));
    chckbxRESIDU->setGeometry(8, 40, kSettingsWidth - 12, 20);
    chckbxRESIDU->setChecked(true);
    chckbxJustNormal = new QCheckBox(
        QStringLiteral("No maps; only calculation of normalized residuals at data points"), optional);
    chckbxJustNormal->setObjectName(QStringLiteral("chckbxJustNormal"));
    chckbxJustNormal->setGeometry(8, 62, kSettingsWidth - 12, 20);
    chckbxSDUNITS = new QCheckBox(QStringLiteral("Standard deviation maps in MxW units (one decimal)"), optional);
    chckbxSDUNITS->setObjectName(QStringLiteral("chckbxSDUNITS"));
    chckbxSDUNITS->setGeometry(8, 84, kSettingsWidth - 12, 20);
    chckbxKRIGING = new QCheckBox(QStringLiteral("Krige the normalized residuals (regression kriging)"), optional);
    chckbxKRIGING->setObjectName(QStringLiteral("chckbxKRIGING"));
    chckbxKRIGING->setGeometry(8, 106, kSettingsWidth - 12, 20);
    hints_->set(chckbxSDUNITS, QStringLiteral("Write the sd maps as the standard error of a new observation, "
                                              "sqrt((sd^2 + 1) MSres), in MxW units"));
    hints_->set(chckbxKRIGING, QStringLiteral("Krige the normalized residuals and write MxW_RK and SDMxW_RK "
                                              "beside the maps"));
    // Whenever either "residuals" or "no maps" toggles, the kriging box is enabled according to
    // Workflow::krigingPossible. toggled also fires on programmatic changes of those boxes.
    auto krigingPossible = [this] {
        chckbxKRIGING->setEnabled(Workflow::krigingPossible(chckbxRESIDU->isChecked(), chckbxJustNormal->isChecked()));
    };
    connect(chckbxRESIDU, &QCheckBox::toggled, this, krigingPossible);
    connect(chckbxJustNormal, &QCheckBox::toggled, this, krigingPossible);
    hints_->set(chckbxVOLGORDEGXG, QStringLiteral("MHW / MSW / MLW are changed inside their bandwidth if the "
                                                  "order MHW<MSW<MLW is not right"));
    hints_->set(chckbxRESIDU, QStringLiteral("Per stratum the difference between point-MxW and predicted MxW "
                                             "is calculated and devided by MSres of the stratum"));
    hints_->set(chckbxJustNormal, QStringLiteral("Calculate normalised rediduals at measurement locations but "
                                                 "do not make a map"));
    // chckbxJustNormalClick: no maps means no order check; its tick stays.
    connect(chckbxJustNormal, &QCheckBox::clicked, this,
            [this](bool on) { chckbxVOLGORDEGXG->setEnabled(!on); });

    btbttnPredict = new QPushButton(QStringLiteral("Settings OK; start mapping"), tab);
    btbttnPredict->setObjectName(QStringLiteral("btbttnPredict"));
    btbttnPredict->setGeometry(8, 345, kSettingsWidth, 28);
    hints_->set(btbttnPredict, QStringLiteral("Fix mandatory and optional settings and start mapping MxW"));
    connect(btbttnPredict, &QPushButton::clicked, this, &TfrmMAIN::btbttnPredictClick);

    imgMAPSTATUS = new QLabel(tab);
    imgMAPSTATUS->setObjectName(QStringLiteral("imgMAPSTATUS"));
    // The 350 x 350 status picture sits 4 px to the right of the settings column.
    imgMAPSTATUS->setGeometry(kSettingsWidth + 12, 14, 350, 350);
}

TGridFileType TfrmMAIN::outputType() const
{
    // GeoTIFF is tested first, then ESRI; ASCII is the answer in every other case, including when
    // no item is checked.
    if (gridTypeItems[2]->isChecked())
        return TGridFileType::geotiff;
    return gridTypeItems[1]->isChecked() ? TGridFileType::avgrid : TGridFileType::asciigrid;
}

void TfrmMAIN::rdgrpGRIDTYPEClick()
{
    // Only enabled names are renamed, so disabled rows keep kNotPredicted; withMapExtension sets
    // the extension that belongs to the checked type.
    for (QLineEdit* name : outputNames)
        if (name->isEnabled())
            name->setText(qs(withMapExtension(ss(name->text()), outputType())));
}

void TfrmMAIN::btbttnPredictClick()
{
    PerSlot<std::string> names;
    // Names are taken in slot order straight from the boxes, disabled ones included.
    for (int i = 0; i < kSlotCount; ++i)
        names[asIndex(i)] = ss(outputNames[asIndex(i)]->text());
    MappingChoices choices;
    choices.orderCheck = chckbxVOLGORDEGXG->isChecked();
    choices.residuals = chckbxRESIDU->isChecked();
    choices.noMaps = chckbxJustNormal->isChecked();
    choices.sdInMxwUnits = chckbxSDUNITS->isChecked();
    // A kriging box that is ticked but disabled counts as off.
    choices.kriging.on = chckbxKRIGING->isEnabled() && chckbxKRIGING->isChecked();
    choices.outputType = outputType();
    const MappingSettings settings = mappingSettings(state_->models, names, choices);
    MappingOutcome outcome;
    // The variogram canvas exists only for this run and is passed by pointer, unlike the fit and
    // status canvases that the window keeps.
    QtCanvas variogramCanvas(kPlotWidth, kPlotHeight);
    guarded([&] { outcome = runPrediction(*state_, settings, *fitCanvas_, *statusCanvas_, &variogramCanvas); });
    // The results tab shows the pair the run showed last.
    if (outcome.lastShown)
        showBest(*outcome.lastShown);
    // refreshPictures runs after showBest, so the pictures include the pair shown last.
    refreshPictures();
    // The kriging's variograms, as saved, in a window of their own.
    std::vector<QImage> pictures;
    for (const std::string& name : outcome.variogramPictures)
        pictures.emplace_back(QString::fromStdString((state_->session.workDir.path() / name).string()), "BMP");
    if (!pictures.empty()) {
        TfrmVariograms window(pictures, this);
        // variograms_ points at the window only while it is open; it is cleared before the window
        // goes out of scope.
        variograms_ = &window;
        window.exec();
        variograms_ = nullptr;
    }
}

}  // namespace tolvar::gui
