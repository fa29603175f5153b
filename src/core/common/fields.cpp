/*
 * Reads and writes delimited text records. parseRecord walks one record from a given position. It
 * lets quotedContent take a field's leading quoted part and keeps the rest up to the delimiter or
 * line end as it stands. splitFields, leesveld and countLeadingFields build on it for single
 * lines, while delimitedField and delimitedLine quote only the cells that need it.
 */
#include "common/fields.h"

namespace tolvar {

namespace {
constexpr char kQuote = '"';

bool endsLine(char c)
{
    return c == '\r' || c == '\n';
}

// The content of the quoted field whose opening quote stands at `open`, and
// the position after its closing quote; false when it is never closed.
bool quotedContent(std::string_view text, std::size_t open, std::string& content, std::size_t& after)
{
    // A doubled quote stands for one quote, and the first single quote closes the field; line
    // breaks are kept, so the field may span lines.
    content.clear();
    for (std::size_t p = open + 1; p < text.size(); ++p) {
        if (text[p] != kQuote) {
            content += text[p];
        } else if (p + 1 < text.size() && text[p + 1] == kQuote) {
            content += kQuote;
            ++p;
        } else {
            after = p + 1;
            return true;
        }
    }
    return false;
}
}  // namespace

std::size_t parseRecord(std::string_view text, std::size_t pos, char delimiter, bool collapse,
                        std::vector<std::string>& fields)
{
    fields.clear();
    std::string field;
    for (;;) {
        field.clear();
        std::size_t after = 0;
        if (pos < text.size() && text[pos] == kQuote && delimiter != kQuote) {
            if (quotedContent(text, pos, field, after))
                pos = after;
            else
                field.clear();  // never closed: the quote is an ordinary character
        }
        // After a closed quote the scan goes on, so "ab"cd,x gives abcd and x.
        std::size_t end = pos;
        while (end < text.size() && text[end] != delimiter && !endsLine(text[end]))
            ++end;
        field.append(text.substr(pos, end - pos));
        fields.push_back(field == " " ? std::string() : field);
        pos = end;
        // A delimiter at the very end loops once more: "a,b," gives a, b and an empty field.
        if (pos < text.size() && text[pos] == delimiter) {
            ++pos;
            // With collapse, "a,,,b" gives a and b; without it, two empty fields lie between them.
            while (collapse && pos < text.size() && text[pos] == delimiter)
                ++pos;
            continue;
        }
        if (pos < text.size()) {
            // CR LF, LF or a lone CR ends the record.
            if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
                ++pos;
            ++pos;
        }
        return pos;
    }
}

std::vector<std::string> splitFields(std::string_view line, char delimiter)
{
    std::vector<std::string> fields;
    parseRecord(line, 0, delimiter, false, fields);
    return fields;
}

std::string leesveld(int nr, std::string_view line, char delimiter)
{
    const std::vector<std::string> fields = splitFields(line, delimiter);
    // Field 0, negative numbers and numbers past the end give an empty string.
    return nr >= 1 && static_cast<std::size_t>(nr) <= fields.size() ? fields[static_cast<std::size_t>(nr - 1)]
                                                                   : std::string();
}

int countLeadingFields(const std::vector<std::string>& fields)
{
    int count = 0;
    for (const std::string& field : fields) {
        // a, empty, b counts 1: the count stops at the first empty field.
        if (field.empty())
            break;
        ++count;
    }
    return count;
}

int countLeadingFields(std::string_view line, char delimiter)
{
    return countLeadingFields(splitFields(line, delimiter));
}

std::string delimitedField(std::string_view cell, char delimiter)
{
    // With ',' the cell a"b becomes "a""b", and a plain cell is returned unchanged.
    const bool quoted = cell.find_first_of(std::string{delimiter, kQuote, '\r', '\n'}) != std::string_view::npos;
    if (!quoted)
        return std::string(cell);
    std::string out(1, kQuote);
    for (char c : cell) {
        out += c;
        if (c == kQuote)
            out += kQuote;
    }
    out += kQuote;
    return out;
}

std::string delimitedLine(const std::vector<std::string>& cells, char delimiter, std::size_t from)
{
    std::string line;
    for (std::size_t c = from; c < cells.size(); ++c) {
        line += delimitedField(cells[c], delimiter);
        // The last cell gets a delimiter too: x and y give "x,y,", which parseRecord reads back
        // with an extra empty field.
        line += delimiter;
    }
    return line;
}

}  // namespace tolvar
