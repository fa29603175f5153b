/*
 * Keeps the grid slots and the mirrored control layout in step with the counts of auxiliary
 * variables and groups, and holds the naming rules for grids and the grid dialog. Each +/-
 * operation checks its limits, changes one count, records the change in lastChange and calls
 * vernieuwstructuur, which reads that record to fix captions and compares radioItems with the
 * group count to trim group selections. Attaching a grid sets the slot's name, kind and label,
 * then the dialog's start directory and proposal for the next choice.
 */
#include "grids/registry.h"
#include "common/index.h"

#include "common/work_dir.h"

#include <filesystem>

namespace tolvar {

namespace {
constexpr const char* kCannotAddAuxInfo = "Cannot add more aux.info!";
constexpr const char* kGroupsExceedAuxVariables =
    "Number of groups may not exceed number of aux.variables";
constexpr const char* kCannotDeleteAuxInfo = "Cannot delete more aux.info!";
constexpr const char* kGroupsExceedAncillary =
    "Number of groups may not exceed number of ancillary variables";
constexpr const char* kCannotAddGroups = "Cannot add more groups!";
constexpr const char* kCannotDeleteGroups = "Cannot delete more groups!";
constexpr const char* kEsriRefused = "Cannot work (yet) with grid coverages from ESRI.";

std::string::size_type lastSeparator(const std::string& path)
{
    return path.find_last_of("\\/");
}
}  // namespace

TGridFileType gridKindOf(const std::string& name)
{
    // Any dot counts, including one in a directory name, so "data.v2/grid" is taken as an ASCII
    // grid.
    return name.find('.') != std::string::npos ? TGridFileType::asciigrid : TGridFileType::avgrid;
}

TGridFileType batchGridKind(const std::string& path)
{
    const std::string lower = toLowerAscii(path);
    // The endings are compared on the lowered copy, so "MAP.TIF" counts as a raster too.
    for (const char* ending : {".tif", ".tiff", ".img"}) {
        const std::string e(ending);
        if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0)
            return TGridFileType::avgrid;
    }
    return gridKindOf(path);
}

std::string proposedNameFor(GridFileChoice fileType)
{
    switch (fileType) {
    case GridFileChoice::AsciiGrid:
        return "*.asc";
    case GridFileChoice::EsriGrid:
        return "hdr.adf";
    case GridFileChoice::Raster:
        return "*.tif";
    case GridFileChoice::AllFiles:
        break;
    }
    return "";
}

std::string initialFileName(int slot)
{
    return slot == 0 ? "grid strata" : "grid aux.variabele" + std::to_string(slot);
}

std::string initialLabelCaption(int slot)
{
    if (slot == 0)
        return "grid strata";
    if (slot == 1)
        return "grid variabele1";
    return "onbekende hulpvar" + std::to_string(slot);
}

std::string displayPath(const std::string& path)
{
    if (path.size() <= 17)
        return path;
    // For example "/home/user/data/strata.asc" (26 characters) becomes "/ho...ata/strata.asc".
    return path.substr(0, 3) + "..." + path.substr(path.size() - 14);
}

std::string trimgridnaam(const std::string& path)
{
    const auto cut = lastSeparator(path);
    // Without a separator the first two characters remain, so "grid" gives "gr".
    if (cut == std::string::npos)
        return path.substr(0, 2);
    return path.substr(0, cut);
}

bool check5adfOK(const std::string& gridDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    bool all = true;
    for (const char* name : {"w001001x.adf", "w001001.adf", "sta.adf", "hdr.adf", "dblbnd.adf"}) {
        const WorkDir dir{fs::path(gridDir)};
        // fileExists is evaluated first, so all five names are checked even after one is missing.
        all = dir.fileExists(name) && all;
    }
    return all;
}

std::string esriRefusal(const std::string& gridDir)
{
    // The two messages differ only by a trailing "!", which marks a directory missing one of the
    // five files.
    return check5adfOK(gridDir) ? kEsriRefused : std::string(kEsriRefused) + "!";
}

Registry::Registry()
{
    InitHulpVarRec();
}

void Registry::InitHulpVarRec()
{
    for (int i = 0; i <= kMaxAuxVars; ++i) {
        THulpvarRec& rec = HulpVarRecs[asIndex(i)];
        rec.PFileName = initialFileName(i);
        rec.kind = gridKindOf(rec.PFileName);
        rec.labelCaption = initialLabelCaption(i);
        // Before startUp lays out the variables, only the strata label shows.
        rec.labelVisible = i == 0;
        rec.buttonVisible = false;
        rec.radioVisible = false;
        rec.groupItem = -1;
    }
    // One variable in one group to start with: it belongs to that group.
    HulpVarRecs[1].groupItem = 0;
}

void Registry::startUp()
{
    GroupCount = 1;
    AuxVarCount = 1;
    // radioItems starts at 0, so this first layout raises it to 1 and shows group 1.
    vernieuwstructuur();
}

void Registry::selectGroup(int slot, int group)
{
    HulpVarRecs[asIndex(slot)].groupItem = group - 1;
}

void Registry::addVariable(Feedback& feedback)
{
    if (AuxVarCount >= kMaxAuxVars) {
        feedback.message(kCannotAddAuxInfo);
        return;
    }
    ++AuxVarCount;
    lastChange = LastChange::VariableAdded;
    vernieuwstructuur();
    // While fewer than kMaxGroups exist, a new variable also gets a new group and is selected into
    // it: two variables in two groups become three and three, with variable 3 in group 3. At the
    // limit the new variable keeps whatever group it last had.
    if (GroupCount <= kMaxGroups - 1) {
        ++GroupCount;
        lastChange = LastChange::GroupAdded;
        // Needed a second time because each layout raises radioItems by at most one.
        vernieuwstructuur();
        selectGroup(AuxVarCount, GroupCount);
    }
}

void Registry::removeVariable(Feedback& feedback)
{
    // Removal needs more variables than groups; with equal counts, including one and one, the
    // group message is shown instead.
    if (AuxVarCount > 1 && GroupCount < AuxVarCount) {
        --AuxVarCount;
        lastChange = LastChange::VariableRemoved;
        vernieuwstructuur();
    } else if (AuxVarCount == GroupCount) {
        feedback.message(kGroupsExceedAuxVariables);
    } else {
        feedback.message(kCannotDeleteAuxInfo);
    }
}

void Registry::addGroup(Feedback& feedback)
{
    // With 15 groups for 15 variables both limits fail, and the equal-count message is the one
    // shown.
    if (GroupCount < kMaxGroups && GroupCount < AuxVarCount) {
        ++GroupCount;
        lastChange = LastChange::GroupAdded;
        vernieuwstructuur();
    } else if (GroupCount == AuxVarCount) {
        feedback.message(kGroupsExceedAncillary);
    } else {
        feedback.message(kCannotAddGroups);
    }
}

void Registry::removeGroup(Feedback& feedback)
{
    // At least one group always remains.
    if (GroupCount < 2) {
        feedback.message(kCannotDeleteGroups);
        return;
    }
    --GroupCount;
    lastChange = LastChange::GroupRemoved;
    vernieuwstructuur();
}

void Registry::vernieuwstructuur()
{
    const int n = AuxVarCount;
    const int g = GroupCount;

    // Group labels are redrawn only when the group count differs from the radio items of the last
    // layout.
    if (radioItems != g)
        for (int j = 1; j <= kMaxGroups; ++j)
            groupLabelVisible[asIndex(j)] = j <= g;

    if (radioItems > g) {
        // Each step down moves any selection at or past the removed item onto the new last item:
        // going from 3 groups to 2, a slot with groupItem 2 becomes 1. Slot 0, with -1, is
        // untouched.
        while (radioItems > g) {
            --radioItems;
            for (THulpvarRec& rec : HulpVarRecs)
                if (rec.groupItem >= radioItems)
                    rec.groupItem = radioItems - 1;
        }
    } else if (radioItems < g) {
        ++radioItems;  // groups are added one at a time
    }

    // Only the caption changes: the freed slot n+1 after a removal, or the new slot n after an
    // addition, gets "grid aux.variabele" and its number, while its PFileName stays.
    if (lastChange == LastChange::VariableRemoved && n + 1 <= kMaxAuxVars)
        HulpVarRecs[asIndex(n + 1)].labelCaption = "grid aux.variabele" + std::to_string(n + 1);
    else if (lastChange == LastChange::VariableAdded)
        HulpVarRecs[asIndex(n)].labelCaption = "grid aux.variabele" + std::to_string(n);

    // Every slot 1..15 is set, so slots beyond n are hidden; a check box shows only where its
    // variable and its group are both in use.
    for (int i = 1; i <= kMaxAuxVars; ++i) {
        const bool visible = i <= n;
        for (int j = 1; j <= kMaxGroups; ++j)
            checks.visible[asIndex(i)][asIndex(j)] = visible && j <= g;
        THulpvarRec& rec = HulpVarRecs[asIndex(i)];
        rec.radioVisible = visible;
        rec.labelVisible = visible;
        rec.buttonVisible = visible;
    }
    // Each variable in use is ticked only in the column of its selected group, so a row has at
    // most one tick; a variable with no group has none.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= g; ++j)
            checks.checked[asIndex(i)][asIndex(j)] = HulpVarRecs[asIndex(i)].groupItem == j - 1;
    checks.state = checks.checked;

    for (int i = 1; i <= kMaxAuxVars; ++i) {
        tabLabels.rowCaption[asIndex(i)] = HulpVarRecs[asIndex(i)].labelCaption;
        tabLabels.rowVisible[asIndex(i)] = HulpVarRecs[asIndex(i)].labelVisible;
    }
    for (int j = 1; j <= kMaxGroups; ++j) {
        tabLabels.groupNumberVisible[asIndex(j)] = j <= g;
        // The tens digit shows only above columns 10 up to the group count.
        tabLabels.tensDigitVisible[asIndex(j)] = j >= 10 && j <= g;
    }
}

void Registry::attachChosenGrid(int slot, const std::string& path, GridFileChoice fileType)
{
    // LastGridDir is the chosen file's folder; for an ESRI grid that folder is the grid itself and
    // becomes the slot's name.
    LastGridDir = trimgridnaam(path);
    const bool esri = fileType == GridFileChoice::EsriGrid;
    const bool library = esri || fileType == GridFileChoice::Raster;
    const std::string name = esri ? LastGridDir : path;
    THulpvarRec& rec = HulpVarRecs[asIndex(slot)];
    rec.PFileName = name;
    rec.kind = library ? TGridFileType::avgrid : TGridFileType::asciigrid;
    rec.labelCaption = toLowerAscii(displayPath(name));
    lastChosenKind = rec.kind;
    UpdateDlgHulpVar(fileType);
}

void Registry::attachBatchGrid(int slot, const std::string& path)
{
    LastGridDir = path;
    THulpvarRec& rec = HulpVarRecs[asIndex(slot)];
    rec.PFileName = path;
    rec.kind = batchGridKind(path);
    rec.labelCaption = displayPath(path);
    // Set to asciigrid whatever kind the path has.
    lastChosenKind = TGridFileType::asciigrid;
    // The dialog starts beside the named grid; its proposal stays until a
    // grid is chosen in it.
    dialog.directory = LastGridDir;
}

void Registry::UpdateDlgHulpVar(GridFileChoice fileType)
{
    dialog.fileType = fileType;
    if (fileType == GridFileChoice::EsriGrid) {
        // The next ESRI grid is most likely a sibling of this one.
        dialog.directory = trimgridnaam(LastGridDir);
        dialog.proposedName = "hdr.adf";
    } else {
        dialog.directory = LastGridDir;
        dialog.proposedName.clear();
    }
}

bool Registry::anyLibraryGrid() const
{
    // Only slots in use count; a library grid left in a hidden slot beyond AuxVarCount does not.
    for (int i = 0; i <= AuxVarCount; ++i)
        if (HulpVarRecs[asIndex(i)].kind == TGridFileType::avgrid)
            return true;
    return false;
}

std::array<OutputName, 6> defaultOutputNames(const std::string& dir,
                                             const PerMxw<bool>& mxwChecked)
{
    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    std::array<OutputName, 6> out;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        OutputName& name = out[asIndex(slot)];
        // The six slots come in pairs, a mean followed by its SD, so slot / 2 picks the pair's
        // check: slots 2 and 3 both follow index 1.
        if (mxwChecked[slot / 2]) {
            name.text = (dir.empty() ? std::string() : dir + sep) + slotName(slot) + "_R.asc";
            name.enabled = true;
        } else {
            name.text = kNotPredicted;
            name.enabled = false;
        }
    }
    return out;
}

}  // namespace tolvar
