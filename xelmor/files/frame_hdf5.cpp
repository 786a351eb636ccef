// HDF5 frames through the HDF5 library: a 2-D dataset is one image, a 3-D one a stack of
// images (frames, rows, columns), read one frame at a time by a hyperslab. Compressed datasets
// are read through the filters the library has or loads from its plugin folder (gzip is built
// in; LZ4 and bitshuffle-LZ4 come as Debian's plugins). Bitshuffle-LZ4 frames stored one to a
// chunk, as detector software writes them, are read raw and decoded by the reader itself, on
// several threads and straight into the frame.
#include <hdf5.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "xelmor/core/worker_pool.h"
#include "xelmor/files/bitshuffle_lz4.h"
#include "xelmor/files/floating_point_mode.h"
#include "xelmor/files/frame_source.h"

namespace xelmor {

namespace {

// The most objects the search for a default image looks at, and how deep it goes: a file of
// many thousands of groups is searched no further.
constexpr int kMaxSearchedObjects = 20000;
constexpr int kMaxSearchDepth = 16;
// The chunk cache of a dataset holds one chunk up to this size, so a stack whose chunks span
// several frames decompresses each chunk once while its frames are read in turn.
constexpr std::uint64_t kMaxChunkCache = std::uint64_t{256} << 20;

// An HDF5 identifier closed with the given function when it goes.
class Id {
public:
    Id() = default;
    Id(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
    ~Id() { Reset(); }
    Id(Id&& o) noexcept : id_(std::exchange(o.id_, H5I_INVALID_HID)), close_(o.close_) {}
    Id& operator=(Id&& o) noexcept {
        if (this != &o) {
            Reset();
            id_ = std::exchange(o.id_, H5I_INVALID_HID);
            close_ = o.close_;
        }
        return *this;
    }
    void Reset() {
        if (id_ >= 0 && close_)
            close_(id_);
        id_ = H5I_INVALID_HID;
    }
    hid_t get() const { return id_; }
    bool ok() const { return id_ >= 0; }

private:
    hid_t id_ = H5I_INVALID_HID;
    herr_t (*close_)(hid_t) = nullptr;
};

// While it lives, the HDF5 library prints no error stack of its own: every failure becomes
// one message of the reader. The error stack is the calling thread's own. A filter plugin the
// library loads meanwhile leaves the process's floating-point mode as it was.
class Quiet {
public:
    Quiet() {
        H5Eget_auto2(H5E_DEFAULT, &func_, &data_);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~Quiet() { H5Eset_auto2(H5E_DEFAULT, func_, data_); }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    KeepFloatingPointMode mode_;
    H5E_auto2_t func_ = nullptr;
    void* data_ = nullptr;
};

// The innermost description on the library's error stack, empty without one.
std::string LibraryError() {
    std::string text;
    H5Ewalk2(
        H5E_DEFAULT, H5E_WALK_UPWARD,
        [](unsigned n, const H5E_error2_t* e, void* data) -> herr_t {
            if (n == 0 && e->desc)
                *static_cast<std::string*>(data) = e->desc;
            return 0;
        },
        &text);
    H5Eclear2(H5E_DEFAULT);
    return text;
}

struct ObjectInfo {
    H5O_type_t type = H5O_TYPE_UNKNOWN;
    unsigned long fileno = 0;
    std::string where; // the object's address in its file, as text
};

// What `path` (relative to `loc`) names, following soft and external links; nothing when the
// path leads nowhere.
std::optional<ObjectInfo> InfoOf(hid_t loc, const std::string& path) {
    H5O_info_t info;
    if (H5Oget_info_by_name2(loc, path.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) < 0) {
        H5Eclear2(H5E_DEFAULT);
        return std::nullopt;
    }
    return ObjectInfo{info.type, info.fileno, std::to_string(info.addr)};
}

// True when every link of the absolute `path` exists (H5Lexists must not be asked about a
// path whose parent is missing).
bool PathExists(hid_t file, const std::string& path) {
    if (path.empty() || path == "/")
        return true;
    std::size_t at = path[0] == '/' ? 1 : 0;
    std::string prefix = path[0] == '/' ? "/" : "";
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        if (end > at) {
            prefix += path.substr(at, end - at);
            if (H5Lexists(file, prefix.c_str(), H5P_DEFAULT) <= 0) {
                H5Eclear2(H5E_DEFAULT);
                return false;
            }
            if (!InfoOf(file, prefix))
                return false;
            prefix += "/";
        }
        at = end + 1;
    }
    return true;
}

// A string attribute of the object at `path`, fixed or variable length.
std::optional<std::string> StringAttribute(hid_t file, const std::string& path, const char* name) {
    if (H5Aexists_by_name(file, path.c_str(), name, H5P_DEFAULT) <= 0) {
        H5Eclear2(H5E_DEFAULT);
        return std::nullopt;
    }
    const Id attr(H5Aopen_by_name(file, path.c_str(), name, H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    if (!attr.ok())
        return std::nullopt;
    const Id type(H5Aget_type(attr.get()), H5Tclose);
    const Id space(H5Aget_space(attr.get()), H5Sclose);
    if (!type.ok() || !space.ok() || H5Tget_class(type.get()) != H5T_STRING ||
        H5Sget_simple_extent_npoints(space.get()) != 1)
        return std::nullopt;
    std::string value;
    if (H5Tis_variable_str(type.get()) > 0) {
        const Id mem(H5Tcopy(H5T_C_S1), H5Tclose);
        H5Tset_size(mem.get(), H5T_VARIABLE);
        char* text = nullptr;
        if (H5Aread(attr.get(), mem.get(), &text) < 0 || !text)
            return std::nullopt;
        value = text;
        H5free_memory(text);
    } else {
        const std::size_t size = H5Tget_size(type.get());
        if (size == 0 || size > 4096)
            return std::nullopt;
        const Id mem(H5Tcopy(H5T_C_S1), H5Tclose);
        H5Tset_size(mem.get(), size + 1);
        std::vector<char> text(size + 1, '\0');
        if (H5Aread(attr.get(), mem.get(), text.data()) < 0)
            return std::nullopt;
        value = text.data();
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0'))
        value.pop_back();
    return value;
}

std::string Child(const std::string& parent, const std::string& name) {
    if (!name.empty() && name[0] == '/')
        return name;
    return parent == "/" ? "/" + name : parent + "/" + name;
}

// The rank, the dimensions and the class of the dataset at `path`; rank -1 when it cannot be
// opened.
struct DatasetShape {
    int rank = -1;
    hsize_t dims[H5S_MAX_RANK] = {};
    H5T_class_t typeClass = H5T_NO_CLASS;
};

DatasetShape ShapeOf(hid_t file, const std::string& path) {
    DatasetShape s;
    const Id set(H5Dopen2(file, path.c_str(), H5P_DEFAULT), H5Dclose);
    if (!set.ok())
        return s;
    const Id space(H5Dget_space(set.get()), H5Sclose);
    const Id type(H5Dget_type(set.get()), H5Tclose);
    if (!space.ok() || !type.ok())
        return s;
    s.rank = H5Sget_simple_extent_ndims(space.get());
    if (s.rank > 0)
        H5Sget_simple_extent_dims(space.get(), s.dims, nullptr);
    s.typeClass = H5Tget_class(type.get());
    return s;
}

bool IsImage(const DatasetShape& s, bool integerOnly) {
    return (s.rank == 2 || s.rank == 3) &&
           (s.typeClass == H5T_INTEGER || (!integerOnly && s.typeClass == H5T_FLOAT));
}

// The NeXus default plot: the root's "default" attribute names an entry, the entry's a data
// group, and that group's "signal" its dataset. Empty when the chain breaks.
std::string NexusDefault(hid_t file) {
    std::string path = "/";
    for (const char* attr : {"default", "default"}) {
        const std::optional<std::string> next = StringAttribute(file, path, attr);
        if (!next || next->empty())
            return {};
        path = Child(path, *next);
        if (!PathExists(file, path))
            return {};
    }
    const std::optional<std::string> signal = StringAttribute(file, path, "signal");
    if (!signal || signal->empty())
        return {};
    path = Child(path, *signal);
    return PathExists(file, path) && IsImage(ShapeOf(file, path), false) ? path : std::string();
}

// Walks the groups in name order, following soft and external links, each object once.
struct Search {
    hid_t file;
    std::set<std::pair<unsigned long, std::string>> seen;
    int visited = 0;
    std::string first3d, first2d;
};

void Visit(Search& s, const std::string& group, int depth) {
    std::vector<std::string> names;
    H5Literate_by_name(
        s.file, group.c_str(), H5_INDEX_NAME, H5_ITER_INC, nullptr,
        [](hid_t, const char* name, const H5L_info_t*, void* data) -> herr_t {
            static_cast<std::vector<std::string>*>(data)->push_back(name);
            return 0;
        },
        &names, H5P_DEFAULT);
    H5Eclear2(H5E_DEFAULT);
    for (const std::string& name : names) {
        if (++s.visited > kMaxSearchedObjects || !s.first3d.empty())
            return;
        const std::string path = Child(group, name);
        const std::optional<ObjectInfo> info = InfoOf(s.file, path);
        if (!info || !s.seen.insert({info->fileno, info->where}).second)
            continue;
        if (info->type == H5O_TYPE_DATASET) {
            const DatasetShape shape = ShapeOf(s.file, path);
            if (IsImage(shape, true)) {
                if (shape.rank == 3 && s.first3d.empty())
                    s.first3d = path;
                else if (shape.rank == 2 && s.first2d.empty())
                    s.first2d = path;
            }
        } else if (info->type == H5O_TYPE_GROUP && depth < kMaxSearchDepth) {
            Visit(s, path, depth + 1);
        }
    }
}

std::string FirstImage(hid_t file) {
    Search s{file, {}, 0, {}, {}};
    if (const std::optional<ObjectInfo> root = InfoOf(file, "/"))
        s.seen.insert({root->fileno, root->where});
    Visit(s, "/", 0);
    return s.first3d.empty() ? s.first2d : s.first3d;
}

// The filters of the dataset's pipeline that the library neither has nor can load, as
// "32008 (bitshuffle; LZ4)".
std::vector<std::string> MissingFilters(hid_t dataset) {
    std::vector<std::string> missing;
    const Id dcpl(H5Dget_create_plist(dataset), H5Pclose);
    if (!dcpl.ok())
        return missing;
    const int n = H5Pget_nfilters(dcpl.get());
    for (int i = 0; i < n; ++i) {
        unsigned flags = 0, config = 0;
        std::size_t nvalues = 0;
        char name[256] = {};
        const H5Z_filter_t id = H5Pget_filter2(dcpl.get(), static_cast<unsigned>(i), &flags,
                                               &nvalues, nullptr, sizeof name, name, &config);
        if (id < 0)
            continue;
        if (H5Zfilter_avail(id) <= 0) {
            std::string text = std::to_string(id);
            if (name[0])
                text += std::string(" (") + name + ")";
            missing.push_back(text);
        }
    }
    H5Eclear2(H5E_DEFAULT);
    return missing;
}

std::string MissingFilterReason(const std::string& filter) {
    return "it is compressed with the HDF5 filter " + filter +
           ", which is not installed (its plugin belongs in the HDF5 plugin folder, or in a "
           "folder named by HDF5_PLUGIN_PATH)";
}

// True when every chunk of `dataset` holds one whole frame (of `rank` 2 or 3) compressed by
// bitshuffle-LZ4 alone and its stored values are those of the memory type `memType`, so that a
// chunk's decoded bytes are the frame's pixels as they are.
bool FramesAreBitshuffleChunks(hid_t dataset, hid_t type, hid_t memType, int rank,
                               const hsize_t dims[3]) {
    const Id dcpl(H5Dget_create_plist(dataset), H5Pclose);
    if (!dcpl.ok() || H5Pget_layout(dcpl.get()) != H5D_CHUNKED || H5Tequal(type, memType) <= 0)
        return false;
    hsize_t chunk[3] = {1, 0, 0};
    if (H5Pget_chunk(dcpl.get(), rank, rank == 3 ? chunk : chunk + 1) != rank || chunk[0] != 1 ||
        chunk[1] != dims[1] || chunk[2] != dims[2])
        return false;
    if (H5Pget_nfilters(dcpl.get()) != 1)
        return false;
    // The filter's values: its version (major, minor), the value size, the block size in values
    // (0: the filter's choice) and the compression.
    unsigned flags = 0, config = 0, values[8] = {};
    std::size_t nvalues = 8;
    const H5Z_filter_t id =
        H5Pget_filter2(dcpl.get(), 0, &flags, &nvalues, values, 0, nullptr, &config);
    return id == kBitshuffleFilter && nvalues >= 5 && values[4] == kBitshuffleLz4 &&
           values[2] == H5Tget_size(type);
}

class Hdf5Source : public FrameSource {
public:
    FrameRead Read(std::int64_t index, Frame&& recycled) override;

    Id file, dataset, fileSpace, memType;
    int rank = 0;
    std::uint64_t fileSize = 0;
    bool bitshuffleChunks = false; // each frame a chunk the reader decodes itself

private:
    // Reads frame `index` as its raw chunk and decodes it into `frame`: true when done (with
    // `failure` set when the chunk is damaged); false when the library must read the frame (the
    // chunk is not stored, or was stored without its filter).
    bool ReadBitshuffleChunk(std::int64_t index, Frame& frame, Message& failure);

    std::vector<unsigned char> chunk_; // the last chunk read, kept for the next
    std::unique_ptr<WorkerPool> pool_;
};

bool Hdf5Source::ReadBitshuffleChunk(std::int64_t index, Frame& frame, Message& failure) {
    const hsize_t offset[3] = {static_cast<hsize_t>(index), 0, 0};
    const hsize_t* at = rank == 3 ? offset : offset + 1;
    unsigned mask = 0;
    haddr_t address = 0;
    hsize_t bytes = 0;
    if (H5Dget_chunk_info_by_coord(dataset.get(), at, &mask, &address, &bytes) < 0) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    // A chunk larger than the file is left to the library, which says what is wrong.
    if (bytes == 0 || mask != 0 || bytes > fileSize)
        return false;
    const std::size_t frameBytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * PixelTypeBytes(type);
    const auto damaged = [&](const std::string& why) {
        failure = FrameFileFailure(name, "its frame " + std::to_string(index) + " is damaged (" +
                                             why + ")");
        return true;
    };
    if (std::string why = BitshuffleLz4SizeReason(static_cast<std::size_t>(bytes),
                                                  PixelTypeBytes(type), frameBytes);
        !why.empty())
        return damaged(why);
    if (chunk_.size() < bytes)
        chunk_.resize(static_cast<std::size_t>(bytes));
    std::uint32_t filters = 0;
    if (H5Dread_chunk(dataset.get(), H5P_DEFAULT, at, &filters, chunk_.data()) < 0) {
        H5Eclear2(H5E_DEFAULT);
        return false;
    }
    if (filters != 0)
        return false;
    // Small frames are decoded on this thread alone.
    if (!pool_ && frameBytes > (std::size_t{1} << 20))
        pool_ = std::make_unique<WorkerPool>();
    const std::string why =
        DecodeBitshuffleLz4(chunk_.data(), static_cast<std::size_t>(bytes), PixelTypeBytes(type),
                            FrameBytes(frame), frameBytes, pool_.get());
    return why.empty() || damaged(why);
}

FrameRead Hdf5Source::Read(std::int64_t index, Frame&& recycled) {
    const Quiet quiet;
    FrameRead r;
    std::optional<Frame> frame = AllocateFrame(width, height, type, fileSize, std::move(recycled));
    if (!frame) {
        r.failure =
            FrameFileFailure(name, "its dataset gives images of " + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels, more than its " +
                                       std::to_string(fileSize) + " bytes can hold");
        return r;
    }
    hsize_t start[3] = {0, 0, 0},
            count[3] = {1, static_cast<hsize_t>(height), static_cast<hsize_t>(width)};
    hsize_t* s = rank == 3 ? start : start + 1;
    hsize_t* c = rank == 3 ? count : count + 1;
    start[0] = static_cast<hsize_t>(index);
    if (bitshuffleChunks && ReadBitshuffleChunk(index, *frame, r.failure)) {
        if (r.failure.text.empty())
            r.frame = std::move(frame);
        return r;
    }
    const hsize_t memDims[2] = {static_cast<hsize_t>(height), static_cast<hsize_t>(width)};
    const Id memSpace(H5Screate_simple(2, memDims, nullptr), H5Sclose);
    if (H5Sselect_hyperslab(fileSpace.get(), H5S_SELECT_SET, s, nullptr, c, nullptr) < 0 ||
        !memSpace.ok()) {
        r.failure =
            FrameFileFailure(name, "its frame " + std::to_string(index) + " cannot be selected");
        return r;
    }
    if (H5Dread(dataset.get(), memType.get(), memSpace.get(), fileSpace.get(), H5P_DEFAULT,
                FrameBytes(*frame)) < 0) {
        const std::string error = LibraryError();
        const std::vector<std::string> missing = MissingFilters(dataset.get());
        std::string why;
        if (!missing.empty())
            why = MissingFilterReason(missing.front());
        else
            why = "the HDF5 library cannot read its frame " + std::to_string(index) +
                  (error.empty() ? std::string() : " (" + error + ")");
        r.failure = FrameFileFailure(name, why);
        return r;
    }
    r.frame = std::move(frame);
    return r;
}

// The memory type a dataset of `type` is read as, and the frame's pixel type.
bool PixelTypeOf(hid_t type, PixelType& pixelType, Id& memType) {
    const H5T_class_t cls = H5Tget_class(type);
    const std::size_t size = H5Tget_size(type);
    if (cls == H5T_INTEGER && H5Tget_sign(type) == H5T_SGN_NONE && size <= 4) {
        pixelType = size == 1 ? PixelType::U8 : size == 2 ? PixelType::U16 : PixelType::U32;
        const hid_t native = size == 1   ? H5T_NATIVE_UINT8
                             : size == 2 ? H5T_NATIVE_UINT16
                                         : H5T_NATIVE_UINT32;
        memType = Id(H5Tcopy(native), H5Tclose);
        return size == 1 || size == 2 || size == 4;
    }
    if (cls == H5T_INTEGER || cls == H5T_FLOAT) {
        // Signed and 64-bit values, and every real, are read as 32-bit reals; the library
        // converts them.
        pixelType = PixelType::F32;
        memType = Id(H5Tcopy(H5T_NATIVE_FLOAT), H5Tclose);
        return true;
    }
    return false;
}

} // namespace

std::unique_ptr<FrameSource> OpenHdf5(const std::string& path, const std::string& datasetPath,
                                      const FrameReadOptions& options, Message& failure) {
    const Quiet quiet;
    auto source = std::make_unique<Hdf5Source>();
    source->format = FrameFormat::Hdf5;
    source->name = path;
    source->file = Id(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!source->file.ok()) {
        const std::string error = LibraryError();
        failure = FrameFileFailure(path, "the HDF5 library cannot open it" +
                                             (error.empty() ? std::string() : " (" + error + ")"));
        return nullptr;
    }
    hsize_t size = 0;
    if (H5Fget_filesize(source->file.get(), &size) >= 0)
        source->fileSize = size;
    const hid_t file = source->file.get();

    std::string where = datasetPath;
    if (where.empty()) {
        where = NexusDefault(file);
        if (where.empty())
            where = FirstImage(file);
        if (where.empty()) {
            failure = FrameFileFailure(path, "it holds no image: no NeXus default plot and no 2 "
                                             "or 3-dimensional integer dataset");
            return nullptr;
        }
    } else {
        if (where[0] != '/')
            where = "/" + where;
        if (!PathExists(file, where)) {
            failure = FrameFileFailure(path, "the HDF5 path " + where + " does not exist");
            return nullptr;
        }
        const std::optional<ObjectInfo> info = InfoOf(file, where);
        if (!info || info->type != H5O_TYPE_DATASET) {
            failure = FrameFileFailure(path, "the HDF5 path " + where + " is no dataset");
            return nullptr;
        }
    }
    source->name = path + "::" + where;

    // Room in the chunk cache for one chunk (decompressed) of the dataset.
    const Id dapl(H5Pcreate(H5P_DATASET_ACCESS), H5Pclose);
    source->dataset = Id(H5Dopen2(file, where.c_str(), H5P_DEFAULT), H5Dclose);
    if (!source->dataset.ok()) {
        failure = FrameFileFailure(source->name, "the HDF5 library cannot open the dataset");
        return nullptr;
    }
    source->fileSpace = Id(H5Dget_space(source->dataset.get()), H5Sclose);
    const Id type(H5Dget_type(source->dataset.get()), H5Tclose);
    const int rank =
        source->fileSpace.ok() ? H5Sget_simple_extent_ndims(source->fileSpace.get()) : -1;
    if (rank != 2 && rank != 3) {
        failure = FrameFileFailure(
            source->name,
            "the dataset has " + std::to_string(rank < 0 ? 0 : rank) +
                (rank == 1 ? " dimension" : " dimensions") +
                "; an image has 2 (rows, columns) and a stack of images 3 (frames, rows, "
                "columns)");
        return nullptr;
    }
    hsize_t dims[3] = {1, 0, 0};
    H5Sget_simple_extent_dims(source->fileSpace.get(), rank == 3 ? dims : dims + 1, nullptr);
    if (!type.ok() || !PixelTypeOf(type.get(), source->type, source->memType)) {
        failure = FrameFileFailure(source->name, "the dataset holds no integers or reals");
        return nullptr;
    }
    if (std::string why = FrameSizeReason(static_cast<std::int64_t>(std::min<hsize_t>(
                                              dims[2], static_cast<hsize_t>(kMaxFrameSide) + 1)),
                                          static_cast<std::int64_t>(std::min<hsize_t>(
                                              dims[1], static_cast<hsize_t>(kMaxFrameSide) + 1)));
        !why.empty()) {
        failure = FrameFileFailure(source->name, why);
        return nullptr;
    }
    if (dims[0] == 0) {
        failure = FrameFileFailure(source->name, "the dataset holds no frames");
        return nullptr;
    }
    if (const std::vector<std::string> missing = MissingFilters(source->dataset.get());
        !missing.empty()) {
        failure = FrameFileFailure(source->name, MissingFilterReason(missing.front()));
        return nullptr;
    }
    source->rank = rank;
    source->bitshuffleChunks =
        !options.hdf5FilterPlugins && FramesAreBitshuffleChunks(source->dataset.get(), type.get(),
                                                                source->memType.get(), rank, dims);
    source->width = static_cast<int>(dims[2]);
    source->height = static_cast<int>(dims[1]);
    source->count =
        static_cast<std::int64_t>(std::min<hsize_t>(dims[0], static_cast<hsize_t>(INT64_MAX)));

    // A stack whose chunks hold several frames: keep one decompressed chunk in the cache.
    const Id dcpl(H5Dget_create_plist(source->dataset.get()), H5Pclose);
    if (dcpl.ok() && H5Pget_layout(dcpl.get()) == H5D_CHUNKED && rank == 3) {
        hsize_t chunk[3] = {};
        if (H5Pget_chunk(dcpl.get(), 3, chunk) == 3 && chunk[0] > 1) {
            const std::uint64_t bytes = static_cast<std::uint64_t>(chunk[0]) * chunk[1] * chunk[2] *
                                        H5Tget_size(type.get());
            if (bytes <= kMaxChunkCache && dapl.ok()) {
                H5Pset_chunk_cache(dapl.get(), 521, bytes + (1 << 20), 1.0);
                source->dataset = Id(H5Dopen2(file, where.c_str(), dapl.get()), H5Dclose);
                if (!source->dataset.ok()) {
                    failure =
                        FrameFileFailure(source->name, "the HDF5 library cannot open the dataset");
                    return nullptr;
                }
            }
        }
    }
    return source;
}

} // namespace xelmor
