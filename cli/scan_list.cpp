/*
 * Builds a scan's image list from arguments and list files, gives each entry a result name unique
 * in the list, and cuts the list into interleaved chunks. ReadScanList numbers entries as they are
 * added. NameEntries names each entry from its detector file when one is set, otherwise from its
 * source. It takes the path components last first and widens a shared name folder by folder until
 * the entries differ. ParseChunk and ChunkPositions choose the positions a cluster task handles.
 */
#include "cli/scan_list.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace xelmor {

namespace {

namespace fs = std::filesystem;

std::string Trim(std::string_view s) {
    // Carriage returns count as blanks, so lines of a CRLF list file lose them.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// The components of the source's path, last one first, without "." and empty ones.
std::vector<std::string> ComponentsFromLast(const std::string& source) {
    std::vector<std::string> parts;
    // lexically_normal folds "a/./b" and "a/x/../b", but a leading ".." stays. Empty components
    // (from a trailing slash), "." and the root "/" are dropped, so "row3/./f.tif" gives {"f.tif",
    // "row3"}.
    for (const fs::path& part : fs::path(source).lexically_normal()) {
        const std::string s = part.string();
        if (!s.empty() && s != "." && s != "/")
            parts.push_back(s);
    }
    std::reverse(parts.begin(), parts.end());
    return parts;
}

// The last `depth` components joined with "_"; fewer when the path has fewer.
std::string Tail(const std::vector<std::string>& fromLast, std::size_t depth) {
    std::string name;
    // Walks from the deepest component wanted down to the file name. For {"f.tif", "row3", "scan"}
    // at depth 2, i runs 1 then 0, giving "row3_f.tif".
    for (std::size_t i = std::min(depth, fromLast.size()); i-- > 0;)
        name += (name.empty() ? "" : "_") + fromLast[i];
    return name;
}

} // namespace

ScanListRead ReadScanList(const std::vector<std::string>& arguments) {
    ScanListRead read;
    auto add = [&](std::string source) {
        ScanEntry e;
        e.source = std::move(source);
        // Numbering runs on across arguments and list files, so the index is the position in the
        // whole list.
        e.index = static_cast<int>(read.entries.size());
        read.entries.push_back(std::move(e));
    };
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument[0] != '@') {
            add(argument);
            continue;
        }
        const std::string file = argument.substr(1);
        // Binary mode keeps line ends as bytes; Trim removes a trailing CR.
        std::ifstream in(fs::path(file), std::ios::binary);
        if (!in) {
            read.failure = "Cannot read the image list " + file + ".";
            return read;
        }
        for (std::string line; std::getline(in, line);) {
            const std::string path = Trim(line);
            if (!path.empty() && path[0] != '#')
                add(path);
        }
        // End of file is the normal way out of the loop; only bad() marks a read error.
        if (in.bad()) {
            read.failure = "Cannot read the image list " + file + ".";
            return read;
        }
    }
    return read;
}

std::optional<std::string> NameEntries(std::vector<ScanEntry>& entries) {
    std::vector<std::vector<std::string>> parts(entries.size());
    std::map<std::string, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<FrameName>& detector = entries[i].detector;
        if (detector) {
            parts[i] = ComponentsFromLast(detector->file);
            // The frame suffix goes only on a real file name, never on "..", which names no file.
            if (detector->frame && !parts[i].empty() && parts[i][0] != "..") {
                // Appended piece by piece: "#" + to_string(...) trips GCC 12's false -Wrestrict.
                parts[i][0] += '#';
                parts[i][0] += std::to_string(*detector->frame);
            }
        } else {
            parts[i] = ComponentsFromLast(entries[i].source);
        }
        // For example, entry 5 with no usable name becomes "image5".
        if (parts[i].empty() || parts[i][0] == "..") {
            entries[i].name = "image";
            entries[i].name += std::to_string(entries[i].index);
        } else {
            entries[i].name = parts[i][0];
        }
        byName[entries[i].name].push_back(i);
    }
    for (const auto& [name, group] : byName) {
        if (group.size() < 2)
            continue;
        // As many folders as it takes to tell the group's entries apart.
        std::size_t longest = 0;
        for (std::size_t i : group)
            longest = std::max(longest, parts[i].size());
        bool apart = false;
        // Depth 1 is the shared name itself. For "a/row3/f.tif" and "b/row3/f.tif", depth 2 gives
        // "row3_f.tif" twice and depth 3 gives "a_row3_f.tif" and "b_row3_f.tif".
        for (std::size_t depth = 2; depth <= longest && !apart; ++depth) {
            std::set<std::string> seen;
            for (std::size_t i : group)
                seen.insert(Tail(parts[i], depth));
            if (seen.size() == group.size()) {
                for (std::size_t i : group)
                    entries[i].name = Tail(parts[i], depth);
                apart = true;
            }
        }
        // Identical paths never come apart, so each gets its list index and its full tail, such as
        // "3_row3_f.tif".
        if (!apart) {
            for (std::size_t i : group)
                entries[i].name = std::to_string(entries[i].index) + "_" + Tail(parts[i], longest);
        }
    }
    // A name made from folders may meet another entry's own file name.
    std::map<std::string, std::size_t> owner;
    // Reports the first name found taken, naming the entry that holds it and the new one.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto [at, added] = owner.emplace(entries[i].name, i);
        if (!added)
            return "The images " + entries[at->second].source + " and " + entries[i].source +
                   " would both have the result " + entries[i].name +
                   ".json; rename one of them or list them from other folders.";
    }
    return std::nullopt;
}

std::optional<std::string> ParseChunk(std::string_view text, ScanChunk& chunk) {
    const std::string message =
        "--chunk: give I/N, the I-th of N slices (0 <= I < N), such as 0/4.";
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos)
        return message;
    auto number = [](std::string_view s, int& v) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole text must be a number: "1x", "+1", " 1" and "" are rejected.
        return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
    };
    ScanChunk c;
    // For example, "2/4" is accepted, while "4/4" and "0/0" give the message.
    if (!number(text.substr(0, slash), c.index) || !number(text.substr(slash + 1), c.count) ||
        c.count < 1 || c.index < 0 || c.index >= c.count)
        return message;
    chunk = c;
    return std::nullopt;
}

std::vector<int> ChunkPositions(int listSize, const ScanChunk& chunk) {
    std::vector<int> positions;
    // long long keeps i += count from overflowing int near the top of the range. With listSize 10
    // and chunk 1/4, the positions are 1, 5, 9.
    for (long long i = chunk.index; i < listSize; i += chunk.count)
        positions.push_back(static_cast<int>(i));
    return positions;
}

} // namespace xelmor
