/*
 * Wraps one working directory: it lists entries by kind, finds names without regard to ASCII
 * letter case, and copies, moves or removes only regular files that are not protected inputs. The
 * state held through guard_ (protected inputs with their keys, scratch names written this run, the
 * note sink) is changed by const methods. Working files go through scratchForWriting, which sends
 * a name to the scratch folder when the file of that name belongs to an input or to the user.
 * removeScratch and tidyScratchFolder then remove only what this run wrote or what mayBeOurs
 * accepts.
 */
#include "common/work_dir.h"

#include "common/io_error.h"
#include "common/safe_files.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace tolvar {

namespace {
char lowerAscii(char c)
{
    // Only A to Z change, so bytes above 0x7F of single-byte or UTF-8 text pass through as they
    // are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string toLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

std::string toUpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

std::string baseName(const std::string& fileName)
{
    // Cuts at the first dot, not the last: "data.v2.txt" gives "data"; a name without a dot comes
    // back whole.
    return fileName.substr(0, fileName.find('.'));
}

bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    // Iterative match with back-tracking to the last '*'.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // A star first matches nothing; its place is remembered so that a later mismatch can
            // retry with the star taking one more character.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // E.g. "*.txt" on "a.txt": the star starts empty, '.' fails against 'a', so the star
            // takes 'a' and matching resumes at '.'.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// --- DirListing ------------------------------------------------------------------

std::vector<std::string> DirListing::matching(std::string_view pattern, Kind kind) const
{
    std::vector<std::string> names;
    for (const auto& [lower, e] : byLowerName_)
        if (e.kind == kind && wildcardMatch(pattern, e.name))
            names.push_back(e.name);
    // Names sort without regard to case; names that differ only in case fall back to byte order,
    // so the result does not depend on the order the directory listed them.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = toLowerAscii(a), lb = toLowerAscii(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

std::vector<std::string> DirListing::files(std::string_view pattern) const
{
    return matching(pattern, Kind::File);
}

std::vector<std::string> DirListing::links(std::string_view pattern) const
{
    return matching(pattern, Kind::Link);
}

std::optional<std::string> DirListing::entry(std::string_view name) const
{
    // Several names can share a lowercased key: the exact spelling wins, otherwise the last match
    // without regard to case is returned.
    const auto [first, last] = byLowerName_.equal_range(toLowerAscii(name));
    std::optional<std::string> found;
    for (auto it = first; it != last; ++it) {
        if (it->second.name == name)
            return it->second.name;
        found = it->second.name;
    }
    return found;
}

std::optional<std::string> DirListing::file(std::string_view name) const
{
    const auto [first, last] = byLowerName_.equal_range(toLowerAscii(name));
    std::optional<std::string> found;
    for (auto it = first; it != last; ++it) {
        // Links and other kinds are skipped, so a link with the file's name never stands for it.
        if (it->second.kind != Kind::File)
            continue;
        if (it->second.name == name)
            return it->second.name;
        found = it->second.name;
    }
    return found;
}

void DirListing::forget(std::string_view name)
{
    const auto [first, last] = byLowerName_.equal_range(toLowerAscii(name));
    // Only the exact spelling is forgotten; names that differ from it only in case stay listed.
    for (auto it = first; it != last; ++it)
        if (it->second.name == name) {
            byLowerName_.erase(it);
            return;
        }
}

// --- WorkDir ------------------------------------------------------------------------

namespace {
// Input paths compare as canonical paths without regard to letter case.
std::string comparableKey(const fs::path& path)
{
    std::error_code ec;
    // weakly_canonical resolves links and dot segments even for a path that does not exist yet; on
    // error the lexical form still gives a key.
    fs::path p = fs::weakly_canonical(path, ec);
    if (ec)
        p = path.lexically_normal();
    return toLowerAscii(p.string());
}
}  // namespace

// A new WorkDir starts with an empty Guard: no inputs, no scratch records, no note sink.
WorkDir::WorkDir(fs::path directory) : dir_(std::move(directory)), guard_(std::make_shared<Guard>()) {}

DirListing WorkDir::listing() const
{
    DirListing out;
    std::error_code ec;
    // Errors end the listing quietly, so an unreadable directory gives an empty listing, not an
    // exception.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // The entry itself is classified, so a link to a regular file lists as Link and files()
        // does not offer it.
        const fs::file_status st = it->symlink_status(typeEc);
        DirListing::Kind kind = DirListing::Kind::Other;
        if (fs::is_symlink(st))
            kind = DirListing::Kind::Link;
        else if (fs::is_regular_file(st))
            kind = DirListing::Kind::File;
        else if (fs::is_directory(st))
            kind = DirListing::Kind::Directory;
        std::string name = it->path().filename().string();
        std::string lower = toLowerAscii(name);
        out.byLowerName_.emplace(std::move(lower), DirListing::Entry{std::move(name), kind});
    }
    return out;
}

std::vector<std::string> WorkDir::list(std::string_view pattern) const
{
    // Only regular files match, since list goes through files(); links are not counted.
    return listing().files(pattern);
}

bool WorkDir::anyMatch(std::string_view pattern) const
{
    return !list(pattern).empty();
}

fs::path WorkDir::resolve(std::string_view name) const
{
    const fs::path plain = dir_ / fs::path(std::string(name));
    std::error_code ec;
    // Anything that exists under the exact name, even a dangling link, wins before the search
    // without regard to case.
    if (fs::exists(fs::symlink_status(plain, ec)))
        return plain;
    // Only a bare name is looked up case-insensitively; a path with directories
    // is taken as it stands.
    if (fs::path(std::string(name)).has_parent_path())
        return plain;
    // The first entry equal without regard to case wins; with none, the plain path is returned, so
    // a name about to be created keeps its spelling.
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalsIgnoreCase(it->path().filename().string(), name))
            return it->path();
    }
    return plain;
}

bool WorkDir::fileExists(std::string_view name) const
{
    std::error_code ec;
    return fs::is_regular_file(resolve(name), ec);
}

bool WorkDir::dirExists(std::string_view name) const
{
    std::error_code ec;
    return fs::is_directory(resolve(name), ec);
}

namespace {
// A copy that fails half-way (a full disk) leaves no truncated file that could
// pass for the original.
bool copyWhole(const fs::path& src, const fs::path& dst)
{
    std::error_code ec;
    // Success needs both the result and an empty ec.
    if (fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec) && !ec)
        return true;
    std::error_code ignored;
    // The destination is removed only while the source is still there, so a vanished source does
    // not also cost the destination.
    if (fs::exists(src, ignored))
        fs::remove(dst, ignored);
    return false;
}
}  // namespace

bool WorkDir::copyFile(const fs::path& from, const fs::path& to) const
{
    std::error_code ec;
    const fs::path src = from.is_absolute() ? from : dir_ / from;
    const fs::path dst = to.is_absolute() ? to : dir_ / to;
    // A source that is a link, or a destination that is one, refuses the copy, so nothing is read
    // or written through a link.
    if (!isRegularFile(src) || isSymlink(dst))
        return false;
    // Two names of the same file count as already copied; copy_file reports an error for them.
    if (fs::equivalent(src, dst, ec))
        return true;
    return copyWhole(src, dst);
}

bool WorkDir::moveFile(const fs::path& from, const fs::path& to) const
{
    std::error_code ec;
    const fs::path src = from.is_absolute() ? from : dir_ / from;
    const fs::path dst = to.is_absolute() ? to : dir_ / to;
    if (!isRegularFile(src) || isSymlink(dst))
        return false;
    if (fs::equivalent(src, dst, ec))
        return true;
    // rename fails across file systems; any rename error takes the copy-then-remove path below.
    fs::rename(src, dst, ec);
    if (!ec)
        return true;
    // Another file system: copy, and remove the original only once it is safe.
    if (!copyWhole(src, dst))
        return false;
    // A failure to remove the source is ignored: the destination is complete, so the move still
    // counts as done.
    fs::remove(src, ec);
    return true;
}

bool WorkDir::removeFile(std::string_view name) const
{
    const fs::path target = resolve(name);
    // A protected input is never removed, whatever spelling of its name arrives here.
    if (isInput(target))
        return false;
    return removeRegularFile(target);
}

bool WorkDir::removeFile(DirListing& listing, std::string_view name) const
{
    // The listing's spelling is used, so a name in another case removes the file as it is on disk;
    // it is forgotten only after a successful removal, which keeps the listing true to the disk.
    const std::optional<std::string> found = listing.file(name);
    if (!found || !removeFile(*found))
        return false;
    listing.forget(*found);
    return true;
}

bool WorkDir::makeDir(std::string_view name) const
{
    std::error_code ec;
    // False both when the directory already exists and when it cannot be made; ec keeps it from
    // throwing.
    return fs::create_directory(dir_ / fs::path(std::string(name)), ec);
}

bool WorkDir::removeDir(std::string_view name) const
{
    std::error_code ec;
    const fs::path target = resolve(name);
    // A link to a directory is not taken as a directory, so remove never acts through a link.
    if (!fs::is_directory(fs::symlink_status(target, ec)))
        return false;
    return fs::remove(target, ec);
}

// --- inputs ---------------------------------------------------------------------------

std::string WorkDir::keyOf(const fs::path& path) const
{
    // A name in this directory needs no look-up on disk: the closure asks
    // about tens of thousands of them.
    if (path.parent_path() == dir_ && path.has_filename()) {
        // The directory's key is computed once and cached; the file's key is that key, a slash and
        // the lowercased file name, to compare with the keys protect stores.
        if (guard_->dirKey.empty())
            guard_->dirKey = comparableKey(dir_);
        return guard_->dirKey + "/" + toLowerAscii(path.filename().string());
    }
    return comparableKey(path);
}

void WorkDir::protect(const std::vector<UserFile>& inputs) const
{
    for (const UserFile& input : inputs) {
        if (input.path.empty())
            continue;
        const std::string key = comparableKey(input.path);
        // A path whose key is already protected is not added again; the UserFile stored first
        // stays.
        if (std::find(guard_->inputKeys.begin(), guard_->inputKeys.end(), key) != guard_->inputKeys.end())
            continue;
        guard_->inputs.push_back(input);
        guard_->inputKeys.push_back(key);
    }
}

std::vector<UserFile> WorkDir::inputs() const
{
    // A copy is returned, so callers cannot change the protected set.
    return guard_->inputs;
}

std::optional<UserFile> WorkDir::inputAt(const fs::path& path) const
{
    if (guard_->inputs.empty())
        return std::nullopt;
    // A relative path is taken relative to the working directory, as in the other methods.
    const std::string key = keyOf(path.is_absolute() ? path : dir_ / path);
    for (std::size_t i = 0; i < guard_->inputKeys.size(); ++i)
        if (guard_->inputKeys[i] == key)
            return guard_->inputs[i];
    return std::nullopt;
}

bool WorkDir::isInput(const fs::path& path) const
{
    return !guard_->inputs.empty() && inputAt(path).has_value();
}

// --- working files -----------------------------------------------------------------

fs::path WorkDir::scratchForWriting(std::string_view name) const
{
    const std::string key = toLowerAscii(name);
    // A name written before in this run keeps its first target, so later writes go to the same
    // place and the note appears only once.
    if (const auto it = guard_->scratchWritten.find(key); it != guard_->scratchWritten.end())
        return it->second;
    fs::path target = resolve(name);
    std::string whose;
    if (const std::optional<UserFile> input = inputAt(target))
        whose = input->what;
    else if (isRegularFile(target) && !mayBeOurs(target))
        whose = "a file of the user's";
    if (!whose.empty()) {
        const fs::path folder = dir_ / kScratchFolder;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(folder, ec);
        // An existing entry of the scratch folder's name that is a link or a file stops the write
        // instead of being replaced.
        if (fs::exists(st) && !fs::is_directory(st))
            throw IoError(folder.string(), "is not a folder of Tolvar's own (a link or a file); Tolvar does not "
                                           "write its working files there");
        // create_directory gives false without error when the folder already exists; only a real
        // error throws.
        if (!fs::exists(st) && !fs::create_directory(folder, ec) && ec)
            throw IoError(folder.string(), "cannot make the folder: " + ec.message());
        const std::string found = target.filename().string();
        // The redirected file keeps the caller's spelling, not the spelling found on disk.
        target = folder / std::string(name);
        if (guard_->note)
            guard_->note(found + " in the working directory is " + whose + ": Tolvar writes its own " +
                         std::string(name) + " in " + kScratchFolder + " and leaves " + found + " as it is.");
    }
    // The record also lets scratchPath and removeScratch find a redirected file later.
    guard_->scratchWritten[key] = target;
    return target;
}

fs::path WorkDir::scratchPath(std::string_view name) const
{
    if (const auto it = guard_->scratchWritten.find(toLowerAscii(name)); it != guard_->scratchWritten.end())
        return it->second;
    // A name not written this run resolves in the working directory itself.
    return resolve(name);
}

bool WorkDir::removeScratch(std::string_view name, bool onlyWrittenThisRun) const
{
    const std::string key = toLowerAscii(name);
    const auto it = guard_->scratchWritten.find(key);
    fs::path target;
    if (it != guard_->scratchWritten.end()) {
        target = it->second;
        // The record is erased before the removal, so it is gone even when the removal fails.
        guard_->scratchWritten.erase(it);
    } else if (onlyWrittenThisRun) {
        return false;
    } else {
        target = resolve(name);
        // Without a record from this run, only a file that may be the program's is removed.
        if (!mayBeOurs(target))
            return false;
    }
    // An input is never removed, even one recorded as a scratch file.
    if (isInput(target))
        return false;
    return removeRegularFile(target);
}

void WorkDir::tidyScratchFolder() const
{
    const fs::path folder = dir_ / kScratchFolder;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return;
    // Leftovers of a run that was killed go too; a file the program did not
    // write stays, and with it the folder.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isRegularFile(it->path()) && mayBeOurs(it->path()))
            removeRegularFile(it->path());
    // The folder goes only when it is empty; an error from is_empty leaves it in place.
    if (fs::is_empty(folder, ec) && !ec)
        fs::remove(folder, ec);
}

void WorkDir::setNoteSink(std::function<void(const std::string&)> sink) const
{
    // The sink is kept in the Guard, where scratchForWriting finds it when it redirects a name.
    guard_->note = std::move(sink);
}

}  // namespace tolvar
