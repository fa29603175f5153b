/*
 * Converts model structures between member lists and their g..h.. text, orders them, and builds
 * regression file base names from stratum, MxW, structure and weighting word.
 */
#include "structures/model_structure.h"

#include "common/number_format.h"

#include <algorithm>

namespace tolvar {

namespace {
void appendTwoDigits(std::string& text, int n)
{
    // Only the last two decimal digits are written, so values 0 to 99 read back unchanged through
    // parse.
    text += static_cast<char>('0' + (n / 10) % 10);
    text += static_cast<char>('0' + n % 10);
}
}  // namespace

ModelStructure ModelStructure::parse(std::string_view text)
{
    std::vector<StructureMember> members;
    // Each member takes six characters, "g" plus two digits, "h" plus two digits, followed by a
    // separator, hence the step of 7. For "g01h03-g02h07", offset 0 reads 01 and 03, and offset 7
    // reads 02 and 07. A trailing fragment shorter than six characters is ignored.
    for (std::size_t i = 0; i + 6 <= text.size(); i += 7) {
        const auto group = parseInteger(text.substr(i + 1, 2));
        const auto variable = parseInteger(text.substr(i + 4, 2));
        members.push_back({static_cast<int>(group.value_or(0)), static_cast<int>(variable.value_or(0))});
    }
    return ModelStructure(std::move(members));
}

std::string ModelStructure::text() const
{
    std::string text;
    text.reserve(members_.size() * 7);
    for (const StructureMember& m : members_) {
        if (!text.empty())
            text += '-';
        text += 'g';
        appendTwoDigits(text, m.group);
        text += 'h';
        appendTwoDigits(text, m.variable);
    }
    return text;
}

std::vector<int> ModelStructure::variables() const
{
    std::vector<int> vars;
    vars.reserve(members_.size());
    for (const StructureMember& m : members_)
        vars.push_back(m.variable);
    return vars;
}

int ModelStructure::groupOf(int j) const
{
    return j >= 1 && j <= size() ? members_[static_cast<std::size_t>(j - 1)].group : 0;
}

bool ModelStructure::operator<(const ModelStructure& other) const
{
    // Members compare by group, then by variable. A structure that begins a longer one sorts
    // before it, which is the order modelStructures sorts into.
    return std::lexicographical_compare(members_.begin(), members_.end(), other.members_.begin(),
                                        other.members_.end(), [](const StructureMember& a, const StructureMember& b) {
                                            return a.group != b.group ? a.group < b.group : a.variable < b.variable;
                                        });
}

const char* weightingWord(bool weighted)
{
    return weighted ? "gew" : "ong";
}

std::string regressionBaseName(std::string_view stratum, std::string_view mxw, const ModelStructure& structure,
                               bool weighted)
{
    std::string name;
    // Blanks are dropped from the stratum. An empty structure gives names such as "3-MHW-gew".
    for (char c : stratum)
        if (c != ' ')
            name += c;
    name += '-';
    name += mxw;
    name += '-';
    if (!structure.empty()) {
        name += structure.text();
        name += '-';
    }
    name += weightingWord(weighted);
    return name;
}

}  // namespace tolvar
