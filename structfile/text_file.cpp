/*
 * Reads whole files as bytes and replaces files by writing a temporary copy in the target's folder
 * and renaming it over the target, so a save that fails before the rename leaves the old file as
 * it was. Paths arrive as UTF-8 in std::string and pass through PathFromUtf8 before any filesystem
 * call. WriteFileReplacing reports a WriteResult, and SaveFile turns it into the message to show.
 * FileWriteFaultForTesting objects form a stack through g_activeFault: each constructor pushes
 * itself, its destructor restores the one before, and TakeWriteFaultForTesting lets the innermost
 * armed fault fail one step of one save.
 */
#include "structfile/text_file.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace xelmor {

namespace fs = std::filesystem;

namespace {

// The innermost living FileWriteFaultForTesting, if any.
FileWriteFaultForTesting* g_activeFault = nullptr;

// Copying the bytes into a u8string makes fs::path take them as UTF-8; built from std::string, the
// path would read them in the native narrow encoding, which on Windows is the active code page.
fs::path PathFromUtf8(const std::string& path) {
    std::u8string u8(path.size(), u8'\0');
    for (std::size_t i = 0; i < path.size(); ++i)
        u8[i] = static_cast<char8_t>(path[i]);
    return fs::path(u8);
}

// A name in the target's folder that no file has yet, for the temporary copy. Threads that save
// at once draw different counts, and processes (the tasks of a cluster job writing into one
// folder) different salts.
fs::path TemporaryBeside(const fs::path& target) {
    // Both are statics shared by every call: the counter keeps rising across saves, and the salt
    // is drawn once per process.
    static std::atomic<unsigned> counter{0};
    static const unsigned long long salt = std::random_device{}();
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    fs::path candidate;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Each attempt advances the counter, so it draws a new tag, and only the low 32 bits are
        // kept. For a target "Si.struct" the candidate looks like "Si.struct.~123456789.tmp" in
        // the same folder.
        const unsigned long long tag =
            (ticks + salt + ++counter * 0x9E3779B97F4A7C15ull) & 0xFFFFFFFFull;
        fs::path name = target.filename();
        name += ".~" + std::to_string(tag) + ".tmp";
        candidate = target.parent_path() / name;
        std::error_code ec;
        // symlink_status looks at the name itself, not at what it points to, so a dangling
        // symbolic link also counts as taken.
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            break;
    }
    return candidate;
}

void RemoveQuietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

} // namespace

// True when the active test fault asks this save to fail at `step`; the fault is then spent.
bool TakeWriteFaultForTesting(FileWriteFault step) {
    FileWriteFaultForTesting* f = g_activeFault;
    // Only the innermost fault is consulted: while an inner fault lives, an outer one for the same
    // step stays armed.
    if (f == nullptr || !f->armed_ || f->fault_ != step)
        return false;
    f->armed_ = false;
    f->triggered_ = true;
    return true;
}

// Returns false for a directory, for a file that cannot be opened and for a read error; out
// changes only on success, because the bytes are swapped in at the end. An empty file gives an
// empty string and true.
bool ReadFileBytes(const std::string& path, std::string& out) {
    const fs::path p = PathFromUtf8(path);
    std::error_code ec;
    if (fs::is_directory(p, ec))
        return false;
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    std::string bytes;
    char buffer[65536];
    // The last chunk is usually partial: read then fails, but gcount still holds its length, so
    // the loop appends it before stopping.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    // End of file sets eof and fail on every read; only bad marks a real read error.
    if (in.bad())
        return false;
    out.swap(bytes);
    return true;
}

WriteResult WriteFileReplacing(const std::string& path, std::string_view bytes) {
    fs::path target = PathFromUtf8(path);
    std::error_code ec;
    // For a symbolic link the file it resolves to is replaced, since renaming onto the link would
    // turn the link into a regular file; if it cannot be resolved, the link's own path is used.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    const fs::file_status status = fs::status(target, ec);
    const bool exists = fs::exists(status);
    // A path ending in a separator names no file to create.
    if (target.filename().empty())
        return WriteResult::CannotCreate;
    if (exists) {
        if (fs::is_directory(status))
            return WriteResult::CannotCreate;
        // Opening for appending changes nothing but tells whether the file may be written.
        std::ofstream probe(target, std::ios::binary | std::ios::app);
        // A file that cannot be written, such as a read-only one, is refused here, before any
        // temporary exists.
        if (!probe)
            return WriteResult::CannotCreate;
    }

    const fs::path temporary = TemporaryBeside(target);
    if (TakeWriteFaultForTesting(FileWriteFault::Create))
        return WriteResult::CannotCreate;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        return WriteResult::CannotCreate;
    // The copy takes the old file's permission bits, so the rename keeps them; a failure to set
    // them is ignored through ec.
    if (exists)
        fs::permissions(temporary, status.permissions(), fs::perm_options::replace, ec);

    if (TakeWriteFaultForTesting(FileWriteFault::Write)) {
        // This fault writes half the bytes before failing, so a test meets a partly written
        // temporary, which is then removed.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
        out.close();
        RemoveQuietly(temporary);
        return WriteResult::WriteError;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // The stream is checked after the flush and again after close, because close can still fail
    // while writing what was buffered.
    const bool written = static_cast<bool>(out);
    out.close();
    if (!written || out.fail()) {
        RemoveQuietly(temporary);
        return WriteResult::WriteError;
    }

    if (TakeWriteFaultForTesting(FileWriteFault::Rename)) {
        RemoveQuietly(temporary);
        return WriteResult::WriteError;
    }
    // The target is touched only here. Each failure path before this point removes the temporary,
    // so no ".tmp" file is left behind.
    fs::rename(temporary, target, ec);
    if (ec) {
        RemoveQuietly(temporary);
        return WriteResult::WriteError;
    }
    return WriteResult::Ok;
}

// Faults must be destroyed in the reverse order of their construction, as scoped objects are, or
// g_activeFault would point at a destroyed fault.
FileWriteFaultForTesting::FileWriteFaultForTesting(FileWriteFault fault)
    : fault_(fault), previous_(g_activeFault) {
    g_activeFault = this;
}

FileWriteFaultForTesting::~FileWriteFaultForTesting() {
    g_activeFault = previous_;
}

bool FileWriteFaultForTesting::Triggered() const {
    return triggered_;
}

std::optional<Message> SaveFile(const std::string& path, std::string_view bytes) {
    // CannotCreate means no bytes reached the target's folder; WriteError means the temporary was
    // made but writing or renaming it failed. Both messages show the path as given.
    switch (WriteFileReplacing(path, bytes)) {
    case WriteResult::Ok:
        return std::nullopt;
    case WriteResult::CannotCreate:
        return MakeMessage("Failed to open " + path + "!", MsgIcon::Stop);
    case WriteResult::WriteError:
        break;
    }
    return MakeMessage("Failed to write " + path + "!", MsgIcon::Stop);
}

} // namespace xelmor
