#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvar {

// Delimited text as spreadsheets write it (RFC 4180): a field that begins
// with a double quote runs to the matching closing quote, holding delimiters,
// line breaks and doubled quotes ("" for one); anything after the closing
// quote up to the delimiter is kept as it stands. A quote anywhere else is an
// ordinary character, and a field without a leading quote is split, as
// always, at the delimiter with no trimming. A field of exactly one blank
// counts as empty. A quote that is never closed is an ordinary character too.

// Parses the record that starts at `pos`: its fields go to `fields` and the
// position after its line end (CR LF, LF or a lone CR) is returned. With
// `collapse`, consecutive delimiters outside quotes count as one.
std::size_t parseRecord(std::string_view text, std::size_t pos, char delimiter, bool collapse,
                        std::vector<std::string>& fields);

// Splits one line at `delimiter` by the rules above.
std::vector<std::string> splitFields(std::string_view line, char delimiter);

// leesveld: field `nr` (from 1) of the line; fields beyond the end are empty.
std::string leesveld(int nr, std::string_view line, char delimiter);

// The number of fields from the first up to (not including) the first empty one.
int countLeadingFields(const std::vector<std::string>& fields);
int countLeadingFields(std::string_view line, char delimiter);

// A cell as a delimited file holds it: in quotes (its quotes doubled) when it
// holds the delimiter, a quote or a line break, otherwise exactly as it is.
std::string delimitedField(std::string_view cell, char delimiter);
// The cells from `from` on, each followed by the delimiter.
std::string delimitedLine(const std::vector<std::string>& cells, char delimiter, std::size_t from = 0);

}  // namespace tolvar
