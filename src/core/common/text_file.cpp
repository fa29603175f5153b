/*
 * Reads text lines with any line end, and writes every line ended by CR LF. Files are opened with
 * the checks of safe_files: writing passes checkWritable first and marks the file after a
 * successful open. Writers build or stream the text, flush, and then checkWritten turns a failed
 * stream into an IoError naming the file. The helpers at the end cut a field from a line by
 * 1-based position, strip its blanks and read it with parseReal.
 */
#include "common/text_file.h"

#include "common/io_error.h"
#include "common/number_format.h"
#include "common/safe_files.h"

#include <cerrno>
#include <cstring>

namespace tolvar {

TextWriter& TextWriter::write(std::string_view text)
{
    out_ << text;
    return *this;
}

TextWriter& TextWriter::line(std::string_view text)
{
    out_ << text << kLineEnd;
    return *this;
}

bool readLine(std::istream& in, std::string& line)
{
    line.clear();
    // The sentry with noskipws set checks the stream state without skipping leading whitespace,
    // which belongs to the line.
    const std::istream::sentry ok(in, true);
    if (!ok)
        return false;
    // Spreadsheets on some systems end lines with a lone CR; files that went
    // through several tools mix the three ends.
    std::streambuf& buf = *in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buf.sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // A last line without a line end still counts: it sets eofbit only and returns true;
            // failbit comes only when nothing was read, and that ends the loop of readAllLines.
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            return any;
        }
        any = true;
        if (c == '\n')
            return true;
        if (c == '\r') {
            // The byte after a lone CR is only peeked at, so a byte that is not LF stays for the
            // next line.
            if (buf.sgetc() == '\n')
                buf.sbumpc();
            return true;
        }
        line += static_cast<char>(c);
    }
}

std::vector<std::string> readAllLines(std::istream& in)
{
    std::vector<std::string> lines;
    std::string line;
    while (readLine(in, line))
        lines.push_back(line);
    return lines;
}

std::string withCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += kLineEnd;
            // CR LF becomes one break, not two; e.g. "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += kLineEnd;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {
std::string systemReason(const char* what)
{
    // errno is taken before any other call here can change it; the openers clear it beforehand so
    // that an old value is not reported.
    const int err = errno;
    std::string reason = what;
    if (err != 0) {
        reason += " (";
        reason += std::strerror(err);
        reason += ")";
    }
    return reason;
}
}  // namespace

std::ifstream openForReading(const std::filesystem::path& path)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw IoError(path.string(), systemReason("cannot open the file for reading"));
    return in;
}

std::ofstream openForWriting(const std::filesystem::path& path, bool append)
{
    checkWritable(path);
    errno = 0;
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out)
        throw IoError(path.string(), systemReason("cannot open the file for writing"));
    // The mark is set only after the open succeeded, when the file exists to carry it.
    markAsWritten(path);
    return out;
}

void checkWritten(const std::ostream& out, const std::filesystem::path& path)
{
    if (!out)
        throw IoError(path.string(), "writing to the file failed");
}

std::string crlfText(const std::vector<std::string>& lines)
{
    // Summing the sizes first lets the text be built in one allocation.
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + kLineEnd.size();
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

void writeLines(std::ostream& stream, const std::vector<std::string>& lines)
{
    // One block in one write: result files run to thousands of lines.
    const std::string text = crlfText(lines);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    std::ofstream out = openForWriting(path);
    writeLines(out, lines);
    out.flush();
    checkWritten(out, path);
}

void writeTextFile(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream out = openForWriting(path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    checkWritten(out, path);
}

std::string skip_until_line(const std::vector<std::string>& lines, const std::string& str)
{
    // The whole first line that holds str anywhere is returned, so its fields can be cut by
    // position later.
    for (const std::string& line : lines)
        if (line.find(str) != std::string::npos)
            return line;
    return kNotFoundLine;
}

std::string toskim2(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

double numberAt(const std::string& line, std::size_t from, std::size_t count)
{
    if (from < 1 || from > line.size())
        return 0.0;
    // A from of 0 or beyond the end gives 0 without cutting, and substr shortens a count that runs
    // past the end; e.g. "  12.5  " from 3, count 4 cuts "12.5". Text that is not a number also
    // reads as 0.
    return parseReal(toskim2(line.substr(from - 1, count))).value_or(0.0);
}

}  // namespace tolvar
