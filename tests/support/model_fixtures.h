#pragma once

#include "selection/model_set.h"
#include "support/regression_oracle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace tolvar::test {

// A model as selection and the mapping see it: its structure and printed
// figures, with no fit behind it (the display has no listing to show).
inline FittedModel figuresModel(const std::string& stratum, Mxw mxw, const std::string& structure, int N, double s,
                                bool weighted = true)
{
    FittedModel m;
    m.structure = ModelStructure::parse(structure);
    m.stratum = stratum;
    m.mxw = mxw;
    m.weighted = weighted;
    m.P = m.structure.size() + 1;
    m.N = N;
    m.s = s;
    m.MSRes = s * s;
    m.WelkeAhnplus.fill(-1);
    for (const StructureMember& member : m.structure.members())
        m.WelkeAhnplus[static_cast<std::size_t>(member.group)] = member.variable;
    return m;
}

// The pair of these models as the regression run leaves it: selected, the
// models that do not qualify left out.
inline PairModels selectedPair(std::vector<FittedModel> models, int groupCount)
{
    PairModels pair;
    pair.stratum = models.empty() ? std::string() : models.front().stratum;
    pair.mxw = models.empty() ? Mxw::MHW : models.front().mxw;
    pair.candidates = std::move(models);
    selectPair(pair, groupCount);
    return pair;
}

// The model the program fits on the records of a regression data file: the
// structure names the slots of the file's variables, in their order.
inline FittedModel modelOfDataFile(const std::filesystem::path& file, const std::string& stratum, Mxw mxw,
                                   const std::string& structure, bool weighted)
{
    std::ifstream in(file, std::ios::binary);
    const RegressionData data = readRegressionData(in, file.string(), weighted);
    const ModelStructure st = ModelStructure::parse(structure);
    const std::vector<int> vars = st.variables();
    const int V = vars.empty() ? 0 : *std::max_element(vars.begin(), vars.end());
    std::vector<std::vector<double>> x(static_cast<std::size_t>(V + 1),
                                       std::vector<double>(static_cast<std::size_t>(data.N), 0.0));
    std::vector<double> y, s;
    for (int i = 1; i <= data.N; ++i) {
        for (int j = 1; j <= data.k; ++j)
            x[static_cast<std::size_t>(vars[static_cast<std::size_t>(j - 1)])][static_cast<std::size_t>(i - 1)] =
                (*data.X)[j][i];
        y.push_back((*data.Y)[i]);
        s.push_back((*data.s)[i]);
    }
    auto design = std::make_shared<const ReducedDesign>(std::move(x), std::move(y), s, weighted);
    const StructureFit fit = fitStructure(*design, vars);
    ResultContent content = structureResult(*design, vars, fit);
    content.studyName = data.studyName;
    content.names = data.names;
    content.yName = data.yName;
    const std::string dataName = regressionBaseName(stratum, mxwName(mxw), st, weighted) + ".dat";
    return fittedModel(st, stratum, mxw, weighted, design, fit, data.studyName, data.names,
                       resultHead(dataName, content));
}

}  // namespace tolvar::test
