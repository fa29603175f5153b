#pragma once

#include "common/mxw.h"
#include "common/feedback.h"
#include "common/work_dir.h"
#include "regression/regression_files.h"
#include "regression/structure_fits.h"
#include "selection/select_best.h"
#include "structures/model_structure.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvar {

// One fitted model of a regression run: its structure, stratum, MxW and
// weighting, and every figure as its result file prints it and the program
// once read it back (the estimates from their printed column, the covariances
// with their 7 printed decimals, p, N and s as printed). The mapping, the sd
// maps, the residuals and the selection depend on these rounded values, so
// the model keeps them and not the fit's own doubles. Tmodel, the record a
// map cell is evaluated with, is the best FittedModel of its pair.
struct FittedModel {
    ModelStructure structure;
    std::string stratum;  // without blanks
    Mxw mxw = Mxw::MHW;
    bool weighted = false;

    int P = 0;        // coefficients in the printed formula, b0 included
    int N = 0;        // observations as printed
    double s = 0.0;   // residual standard error as printed
    double MSRes = 0.0;  // s * s
    std::array<double, 16> Coef{};                    // printed estimates b0..b15
    std::array<std::array<double, 17>, 17> VarCov{};  // printed covariances, [1..P][1..P]
    std::array<int, 16> WelkeAhnplus{};               // per group 1..15 its variable, or -1

    // The statistics and parameter lines as printed (what the result display shows).
    ResultFile printed;

    // The fit itself, for the observation listing of the display: the record
    // set's design, the variables, the fit and the names the file prints.
    std::shared_ptr<const ReducedDesign> design;
    StructureFit fit;
    std::string studyName;
    std::vector<std::string> names;

    // The regression file name: the data file's (".dat") and the result file's (".out").
    std::string dataFileName() const;
    std::string fileName() const;
    // The first min(N, max) lines of the residual listing, read as the result
    // file gives them: index, observed and predicted value.
    std::vector<ResultObservation> observations(std::size_t max) const;
};

// Makes the model of a fit: its result file head (what the writer prints
// before the listing) is read back for its figures.
FittedModel fittedModel(const ModelStructure& structure, const std::string& stratum, Mxw mxw, bool weighted,
                        std::shared_ptr<const ReducedDesign> design, StructureFit fit, std::string studyName,
                        std::vector<std::string> names, const std::vector<std::string>& head);

// The models of one stratum and MxW that selection kept (their result files
// exist), with their Cp and the choice among them.
struct PairModels {
    std::string stratum;  // without blanks
    Mxw mxw = Mxw::MHW;
    std::vector<FittedModel> candidates;  // in the order of the structure list
    std::vector<double> cp;               // per candidate
    CpSelection selection;                // its lines, and best: an index into candidates

    const FittedModel* best() const;
    std::vector<ModelFigures> figures() const;
};

// Selects the pair among its candidates, as the selection over their result
// files alone would: those that do not qualify leave it (their result file
// names are returned); the choice is among the rest.
std::vector<std::string> selectPair(PairModels& pair, int groupCount);

// The model set of a session: per stratum and MxW the candidates of the last
// regression run with their figures and the best; the structure list, MxW and
// weighting of that run. Result files are its outputs, never its source.
class ModelSet {
public:
    // What the run regressed.
    PerMxw<bool> regressed{};
    bool weighted = false;
    int groupCount = 1;
    std::vector<ModelStructure> structures;

    // Starts the set of a new run.
    void start(const PerMxw<bool>& mxw, bool weightedRun);
    void add(PairModels pair);
    void clear();

    // The pair of a stratum (blanks are ignored) and MxW, or null.
    const PairModels* pair(const std::string& stratum, Mxw mxw) const;
    PairModels* pair(const std::string& stratum, Mxw mxw);
    // The best model of a pair, or null when the pair has none.
    const FittedModel* best(const std::string& stratum, Mxw mxw) const;
    // The model whose result file has this name, among the pair's candidates.
    const FittedModel* find(const std::string& stratum, Mxw mxw, const std::string& fileName) const;
    // Whether any pair has a model (of one of the MxW).
    bool any() const;
    bool anyFor(const std::vector<std::string>& strata, const PerMxw<bool>& mxw) const;

    // "Reject the best result": the best model leaves the pair, and the pair
    // is selected again among the others (as their files alone would give).
    // Returns the result file names of the models that left: the rejected
    // one first (none when the pair has no best).
    std::vector<std::string> reject(const std::string& stratum, Mxw mxw);
    // Keeps only the best model of the pair; returns the result file names of the others.
    std::vector<std::string> keepOnlyBest(const std::string& stratum, Mxw mxw);

private:
    std::map<std::pair<std::string, int>, PairModels> pairs_;
};

// What every use of a pair's selection shows, as SelectBest did: the status
// bar names the pair, and Selectie.txt and subsel.txt hold its selection.
void showSelection(const WorkDir& dir, const PairModels& pair, Feedback& feedback);

}  // namespace tolvar
