#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// One auxiliary variable of a model structure, with the group it stands for.
struct StructureMember {
    int group = 0;
    int variable = 0;
    bool operator==(const StructureMember&) const = default;
};

// A model structure: at most one auxiliary variable per group, in ascending
// group order. Its text, the form of file names and of hulpvargroups.txt, is
// "g" + two-digit group + "h" + two-digit variable per member, joined by "-":
// g01h03-g02h07.
class ModelStructure {
public:
    ModelStructure() = default;
    explicit ModelStructure(std::vector<StructureMember> members) : members_(std::move(members)) {}

    // The members of a structure text, one per 7 characters; a part that is
    // not a number reads as 0.
    static ModelStructure parse(std::string_view text);
    std::string text() const;

    const std::vector<StructureMember>& members() const { return members_; }
    // k, the number of variables.
    int size() const { return static_cast<int>(members_.size()); }
    bool empty() const { return members_.empty(); }
    // The variables in the order of their coefficients b1..bk.
    std::vector<int> variables() const;
    // The group of coefficient b_j, j from 1; 0 when there is none.
    int groupOf(int j) const;

    bool operator==(const ModelStructure&) const = default;
    // The order of the texts: member by member, a structure before every
    // longer one it begins (two-digit numbers sort as their texts do).
    bool operator<(const ModelStructure& other) const;

private:
    std::vector<StructureMember> members_;
};

// "gew" for a weighted regression, "ong" for an unweighted one.
const char* weightingWord(bool weighted);

// The name of the files of one regression without their extension: the
// stratum without blanks, the MxW, the structure and the weighting word,
// joined by "-" (3-MHW-g01h03-g02h07-gew; an empty structure adds nothing).
std::string regressionBaseName(std::string_view stratum, std::string_view mxw, const ModelStructure& structure,
                               bool weighted);

}  // namespace tolvar
