/*
 * Writes detector images as EDF, TIFF and HDF5 for tests and benchmarks. StoredPixels turns a
 * frame's pixel variant into bytes of the requested byte order, and EdfOfFrame and TiffPageOf
 * build on it. TiffBytes lays out the pages with PutBytes, then uses SetBytes to patch each offset
 * once it is known. The HDF5 writers hold every identifier in an H5 guard that closes it when its
 * scope ends, and keep the floating-point mode across library calls that may load filter plugins.
 * ReadHdf5Chunk and WriteHdf5Chunk locate a chunk through ChunkOf and move its stored bytes
 * without running its filters.
 */
#include "bench/frame_writers.h"

#include <hdf5.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <variant>

#include "xelmor/files/floating_point_mode.h"

namespace xelmor {

namespace {

// Appends the low n bytes of value, lowest first or, when big-endian, highest first. For example,
// 42 with n = 2 big-endian appends 0x00 0x2A.
void PutBytes(std::string& out, std::uint64_t value, int n, bool bigEndian) {
    for (int i = 0; i < n; ++i) {
        const int shift = 8 * (bigEndian ? n - 1 - i : i);
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

// Overwrites the n bytes at `at` with value in the given order; used for offsets first written as
// zero placeholders.
void SetBytes(std::string& out, std::size_t at, std::uint64_t value, int n, bool bigEndian) {
    std::string b;
    PutBytes(b, value, n, bigEndian);
    out.replace(at, static_cast<std::size_t>(n), b);
}

// F32, and any value outside the listed cases, maps to FloatValue.
const char* EdfTypeName(PixelType t) {
    switch (t) {
    case PixelType::U8:
        return "UnsignedByte";
    case PixelType::U16:
        return "UnsignedShort";
    case PixelType::U32:
        return "UnsignedInteger";
    case PixelType::F32:
        break;
    }
    return "FloatValue";
}

} // namespace

std::string StoredPixels(const Frame& frame, bool bigEndian) {
    std::string out;
    std::visit(
        [&](const auto& pixels) {
            using Value = typename std::decay_t<decltype(pixels)>::value_type;
            // Copies the pixels in native order first; when the requested order differs from the
            // machine's, each value's sizeof(Value) bytes are reversed in place. This leaves 8-bit
            // pixels unchanged.
            out.resize(pixels.size() * sizeof(Value));
            std::memcpy(out.data(), pixels.data(), out.size());
            if (bigEndian != (std::endian::native == std::endian::big))
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(i * sizeof(Value)),
                                 out.begin() +
                                     static_cast<std::ptrdiff_t>((i + 1) * sizeof(Value)));
        },
        frame.pixels);
    return out;
}

std::string EdfBlock(const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::string& data) {
    std::string header = "{\n";
    for (const auto& [key, value] : entries)
        header += key + " = " + value + " ;\n";
    // "}\n" closes the header; blanks pad it to a multiple of 512 bytes.
    const std::size_t total = (header.size() + 2 + 511) / 512 * 512;
    header.append(total - header.size() - 2, ' ');
    header += "}\n";
    return header + data;
}

std::string EdfOfFrame(const Frame& frame, bool bigEndian, int image) {
    const std::string data = StoredPixels(frame, bigEndian);
    // Size counts the data bytes, which for U16 is 2 x width x height.
    return EdfBlock({{"HeaderID", "EH:" + std::to_string(image) + ":000000:000000"},
                     {"Image", std::to_string(image)},
                     {"ByteOrder", bigEndian ? "HighByteFirst" : "LowByteFirst"},
                     {"DataType", EdfTypeName(frame.Type())},
                     {"Dim_1", std::to_string(frame.width)},
                     {"Dim_2", std::to_string(frame.height)},
                     {"Size", std::to_string(data.size())}},
                    data);
}

TiffPage TiffPageOf(const Frame& frame, bool bigEndian) {
    TiffPage p;
    p.width = frame.width;
    p.height = frame.height;
    // 8, 16 or 32 bits from the pixel type's byte size; SampleFormat 3 for floats and 1 for the
    // unsigned types.
    p.bits = 8 * PixelTypeBytes(frame.Type());
    p.sampleFormat = frame.Type() == PixelType::F32 ? 3 : 1;
    p.data = StoredPixels(frame, bigEndian);
    return p;
}

std::string TiffBytes(const std::vector<TiffPage>& pages, bool bigEndian, std::size_t firstPixels) {
    // Layout: the 8-byte header, then for each page its pixel bytes followed at once by its IFD.
    // Each IFD's offset is patched into the previous link once that IFD's position is known.
    std::string out = bigEndian ? "MM" : "II";
    PutBytes(out, 42, 2, bigEndian);
    PutBytes(out, 0, 4, bigEndian); // the first IFD's offset, set below
    // Starts at the header's first-IFD field and then moves to each IFD's next-IFD field.
    std::size_t link = 4;           // where the offset of the next IFD goes
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TiffPage& p = pages[i];
        // Padding applies to the first page only, and only when firstPixels lies beyond what has
        // been written.
        if (i == 0 && out.size() < firstPixels)
            out.append(firstPixels - out.size(), '\0');
        const std::size_t pixels = out.size();
        out += p.data;
        // Pads odd data with one byte, so the IFD that follows begins on an even offset.
        if (out.size() % 2)
            out.push_back('\0');
        SetBytes(out, link, out.size(), 4, bigEndian);
        // Tags in ascending order: type 3 SHORT, 4 LONG; a SHORT value sits in the first two
        // bytes of its field.
        struct Entry {
            int tag, type;
            std::uint32_t value;
        };
        // Besides the fixed values, the entries carry the page's width, height, bits, the offset
        // of its pixels, its byte count and its sample format. The whole page is one strip of
        // `height` rows.
        const std::vector<Entry> entries = {
            {256, 4, static_cast<std::uint32_t>(p.width)},
            {257, 4, static_cast<std::uint32_t>(p.height)},
            {258, 3, static_cast<std::uint32_t>(p.bits)},
            {259, 3, 1}, // no compression
            {262, 3, 1}, // black is zero
            {273, 4, static_cast<std::uint32_t>(pixels)},
            {277, 3, 1},
            {278, 4, static_cast<std::uint32_t>(p.height)},
            {279, 4, static_cast<std::uint32_t>(p.data.size())},
            {339, 3, static_cast<std::uint32_t>(p.sampleFormat)},
        };
        PutBytes(out, entries.size(), 2, bigEndian);
        for (const Entry& e : entries) {
            PutBytes(out, static_cast<std::uint64_t>(e.tag), 2, bigEndian);
            PutBytes(out, static_cast<std::uint64_t>(e.type), 2, bigEndian);
            // Every entry has count 1.
            PutBytes(out, 1, 4, bigEndian);
            if (e.type == 3) {
                PutBytes(out, e.value, 2, bigEndian);
                PutBytes(out, 0, 2, bigEndian);
            } else {
                PutBytes(out, e.value, 4, bigEndian);
            }
        }
        // The next-IFD field is written as 0, ending the chain; the next page, if any, overwrites
        // it.
        link = out.size();
        PutBytes(out, 0, 4, bigEndian);
    }
    return out;
}

namespace {

// Closes an HDF5 identifier when it goes.
struct H5 {
    hid_t id;
    herr_t (*close)(hid_t);
    // Closes only non-negative identifiers, since HDF5 calls return a negative value on failure.
    ~H5() {
        if (id >= 0)
            close(id);
    }
};

hid_t MemoryType(PixelType t) {
    switch (t) {
    case PixelType::U8:
        return H5T_NATIVE_UINT8;
    case PixelType::U16:
        return H5T_NATIVE_UINT16;
    case PixelType::U32:
        return H5T_NATIVE_UINT32;
    case PixelType::F32:
        break;
    }
    return H5T_NATIVE_FLOAT;
}

// Any name other than the three listed gives the frames' own native type, so nothing is converted
// when H5Dwrite stores the values.
hid_t StoredType(const std::string& name, PixelType t) {
    if (name == "i32")
        return H5T_STD_I32LE;
    if (name == "u16be")
        return H5T_STD_U16BE;
    if (name == "f64")
        return H5T_IEEE_F64LE;
    return MemoryType(t);
}

std::string SetStringAttribute(hid_t file, const char* object, const char* name,
                               const std::string& value) {
    // A fixed-length string type exactly value.size() bytes long, written as a scalar attribute on
    // the object at path `object`. Returns an empty string on success, else the message.
    const H5 type{H5Tcopy(H5T_C_S1), H5Tclose};
    H5Tset_size(type.id, value.size());
    const H5 space{H5Screate(H5S_SCALAR), H5Sclose};
    const H5 attr{H5Acreate_by_name(file, object, name, type.id, space.id, H5P_DEFAULT, H5P_DEFAULT,
                                    H5P_DEFAULT),
                  H5Aclose};
    if (attr.id < 0 || H5Awrite(attr.id, type.id, value.data()) < 0)
        return std::string("cannot write the attribute ") + name;
    return {};
}

// An existing HDF5 file is opened read-write, so datasets are added to it. A missing file, or one
// that is not HDF5, is created or truncated.
hid_t OpenOrCreate(const std::string& path) {
    std::ifstream probe(path);
    if (probe.good() && H5Fis_hdf5(path.c_str()) > 0)
        return H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    return H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
}

// A byte pointer to the first pixel of whichever vector the variant holds.
const unsigned char* PixelData(const Frame& f) {
    return std::visit(
        [](const auto& p) { return reinterpret_cast<const unsigned char*>(p.data()); }, f.pixels);
}

} // namespace

std::string WriteHdf5Frames(const std::string& path, const std::vector<Frame>& frames,
                            Hdf5Dataset set) {
    const KeepFloatingPointMode mode; // a filter plugin loaded here leaves it as it was
    // Rejected before the file is opened or created.
    if (frames.empty())
        return "no frames";
    const Frame& first = frames.front();
    const hsize_t w = static_cast<hsize_t>(first.width), h = static_cast<hsize_t>(first.height);
    std::vector<hsize_t> dims;
    // Only the number of entries in set.dims is read. With 2 entries, the dataset is 2-D (rows,
    // columns) and only the first frame is written; otherwise it is 3-D with every frame.
    if (set.dims.size() == 2)
        dims = {h, w};
    else
        dims = {static_cast<hsize_t>(frames.size()), h, w};
    const int rank = static_cast<int>(dims.size());

    const H5 file{OpenOrCreate(path), H5Fclose};
    if (file.id < 0)
        return "cannot create " + path;
    const H5 lcpl{H5Pcreate(H5P_LINK_CREATE), H5Pclose};
    // Creates missing groups along set.path, so /entry/data/data can be made in an empty file.
    H5Pset_create_intermediate_group(lcpl.id, 1);
    const H5 dcpl{H5Pcreate(H5P_DATASET_CREATE), H5Pclose};
    std::vector<hsize_t> chunk = dims;
    // Each chunk is a whole image; in 3-D it holds framesPerChunk images, clamped to 1..the frame
    // count. For example, 8 requested with 3 frames gives 3.
    if (rank == 3)
        chunk[0] = static_cast<hsize_t>(std::min<std::size_t>(
            static_cast<std::size_t>(std::max(1, set.framesPerChunk)), frames.size()));
    H5Pset_chunk(dcpl.id, rank, chunk.data());
    switch (set.compression) {
    case Hdf5Compression::None:
        break;
    case Hdf5Compression::Gzip:
        // Deflate at level 4.
        H5Pset_deflate(dcpl.id, 4);
        break;
    case Hdf5Compression::Lz4:
        // A filter that cannot be set ends the call before the dataset is made; with
        // H5Z_FLAG_MANDATORY, a write that cannot apply the filter fails.
        if (H5Pset_filter(dcpl.id, 32004, H5Z_FLAG_MANDATORY, 0, nullptr) < 0)
            return "the LZ4 filter cannot be set";
        break;
    case Hdf5Compression::BitshuffleLz4: {
        // The block size (0: chosen by the filter), compression 2 (LZ4).
        const unsigned values[2] = {set.bitshuffleBlock, 2};
        if (H5Pset_filter(dcpl.id, 32008, H5Z_FLAG_MANDATORY, 2, values) < 0)
            return "the bitshuffle filter cannot be set";
        break;
    }
    }
    const H5 space{H5Screate_simple(rank, dims.data(), nullptr), H5Sclose};
    const hid_t memType = MemoryType(first.Type());
    const H5 stored{H5Tcopy(StoredType(set.storedType, first.Type())), H5Tclose};
    const H5 data{
        H5Dcreate2(file.id, set.path.c_str(), stored.id, space.id, lcpl.id, dcpl.id, H5P_DEFAULT),
        H5Dclose};
    if (data.id < 0)
        return "cannot create the dataset " + set.path + " (is its filter installed?)";
    // Every frame is taken to have the first frame's size and type. Frame i goes to the 1 x h x w
    // hyperslab starting at (i, 0, 0); in 2-D, the single write covers the whole dataset.
    for (std::size_t i = 0; i < (rank == 3 ? frames.size() : 1); ++i) {
        std::vector<hsize_t> start(static_cast<std::size_t>(rank), 0), count = dims;
        if (rank == 3) {
            start[0] = i;
            count[0] = 1;
        }
        const H5 fileSpace{H5Dget_space(data.id), H5Sclose};
        H5Sselect_hyperslab(fileSpace.id, H5S_SELECT_SET, start.data(), nullptr, count.data(),
                            nullptr);
        const hsize_t memDims[2] = {h, w};
        const H5 memSpace{H5Screate_simple(2, memDims, nullptr), H5Sclose};
        if (H5Dwrite(data.id, memType, memSpace.id, fileSpace.id, H5P_DEFAULT,
                     PixelData(frames[i])) < 0)
            return "cannot write frame " + std::to_string(i);
    }
    if (set.nexusDefault) {
        // For /entry/data/data: entry is /entry, group is /entry/data and leaf is data. The root's
        // default becomes entry, the entry's default becomes data and the group's signal becomes
        // data.
        const std::string entry = set.path.substr(0, set.path.find('/', 1));
        const std::string group = set.path.substr(0, set.path.rfind('/'));
        const std::string leaf = set.path.substr(set.path.rfind('/') + 1);
        // The initializer list evaluates all five writes before the loop runs, so every attribute
        // is attempted and the first failure's message is returned.
        for (std::string why :
             {SetStringAttribute(file.id, "/", "default", entry.substr(1)),
              SetStringAttribute(file.id, entry.c_str(), "NX_class", "NXentry"),
              SetStringAttribute(file.id, entry.c_str(), "default", group.substr(entry.size() + 1)),
              SetStringAttribute(file.id, group.c_str(), "NX_class", "NXdata"),
              SetStringAttribute(file.id, group.c_str(), "signal", leaf)})
            if (!why.empty())
                return why;
    }
    return {};
}

namespace {

// The dataset of an HDF5 file opened for reading or writing, and the offset of its chunk that
// begins at `frame`.
struct ChunkOf {
    // Declared in this order so file is opened before data is initialised from it, and data is
    // closed before file.
    H5 file{-1, H5Fclose}, data{-1, H5Dclose};
    hsize_t offset[3] = {0, 0, 0};
    hsize_t* at = offset;

    ChunkOf(const std::string& path, const std::string& dataset, std::int64_t frame, bool write)
        : file{H5Fopen(path.c_str(), write ? H5F_ACC_RDWR : H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose},
          data{file.id < 0 ? -1 : H5Dopen2(file.id, dataset.c_str(), H5P_DEFAULT), H5Dclose} {
        const H5 space{data.id < 0 ? -1 : H5Dget_space(data.id), H5Sclose};
        // A 3-D dataset uses offset (frame, 0, 0). Otherwise `at` points at the last two zeros, so
        // the chunk at (0, 0) is meant and `frame` is ignored. The same applies when the dataset
        // cannot be opened.
        if (space.id >= 0 && H5Sget_simple_extent_ndims(space.id) == 3)
            offset[0] = static_cast<hsize_t>(frame);
        else
            at = offset + 1;
    }
};

} // namespace

std::string ReadHdf5Chunk(const std::string& path, const std::string& dataset, std::int64_t frame,
                          std::string& bytes) {
    const KeepFloatingPointMode mode; // a filter plugin loaded here leaves it as it was
    const ChunkOf chunk(path, dataset, frame, false);
    hsize_t size = 0;
    // The chunk's stored size, after its filters, sizes the buffer.
    if (chunk.data.id < 0 || H5Dget_chunk_storage_size(chunk.data.id, chunk.at, &size) < 0)
        return "cannot find the chunk of frame " + std::to_string(frame);
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::uint32_t mask = 0;
    // Reads the raw stored bytes without decoding them; the filter mask returned is not kept.
    if (H5Dread_chunk(chunk.data.id, H5P_DEFAULT, chunk.at, &mask, bytes.data()) < 0)
        return "cannot read the chunk of frame " + std::to_string(frame);
    return {};
}

std::string WriteHdf5Chunk(const std::string& path, const std::string& dataset, std::int64_t frame,
                           const std::string& bytes, unsigned filterMask) {
    const KeepFloatingPointMode mode; // a filter plugin loaded here leaves it as it was
    const ChunkOf chunk(path, dataset, frame, true);
    // The bytes are stored as given, with no filter run over them, so they must already be what
    // the dataset's pipeline would have stored, minus the filters marked in filterMask.
    if (chunk.data.id < 0 || H5Dwrite_chunk(chunk.data.id, H5P_DEFAULT, filterMask, chunk.at,
                                            bytes.size(), bytes.data()) < 0)
        return "cannot write the chunk of frame " + std::to_string(frame);
    return {};
}

std::string WriteHdf5Line(const std::string& path, const std::string& dataset, int n) {
    const KeepFloatingPointMode mode; // a filter plugin loaded here leaves it as it was
    const H5 file{OpenOrCreate(path), H5Fclose};
    if (file.id < 0)
        return "cannot create " + path;
    const hsize_t dims[1] = {static_cast<hsize_t>(n)};
    const H5 space{H5Screate_simple(1, dims, nullptr), H5Sclose};
    const H5 lcpl{H5Pcreate(H5P_LINK_CREATE), H5Pclose};
    H5Pset_create_intermediate_group(lcpl.id, 1);
    const H5 data{H5Dcreate2(file.id, dataset.c_str(), H5T_NATIVE_UINT16, space.id, lcpl.id,
                             H5P_DEFAULT, H5P_DEFAULT),
                  H5Dclose};
    // Every value is 7.
    std::vector<std::uint16_t> values(static_cast<std::size_t>(n), 7);
    if (data.id < 0 ||
        H5Dwrite(data.id, H5T_NATIVE_UINT16, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)
        return "cannot write " + dataset;
    return {};
}

std::string WriteHdf5WithForeignFilter(const std::string& path, const Frame& frame) {
    const KeepFloatingPointMode mode; // a filter plugin loaded here leaves it as it was
    constexpr H5Z_filter_t kForeign = 32600;
    H5Z_class2_t filter{};
    filter.version = H5Z_CLASS_T_VERS;
    filter.id = kForeign;
    filter.encoder_present = 1;
    filter.decoder_present = 1;
    filter.name = "a filter of this test alone";
    // Returning nbytes passes each buffer through unchanged and signals success; the filter exists
    // only so the file records a filter id.
    filter.filter = [](unsigned, std::size_t, const unsigned[], std::size_t nbytes, std::size_t*,
                       void**) { return nbytes; };
    if (H5Zregister(&filter) < 0)
        return "cannot register the filter";
    std::string why;
    {
        // The inner scope closes the dataset and the file, writing the chunk through the filter,
        // before the filter is unregistered.
        const H5 file{H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), H5Fclose};
        const hsize_t dims[3] = {1, static_cast<hsize_t>(frame.height),
                                 static_cast<hsize_t>(frame.width)};
        const H5 space{H5Screate_simple(3, dims, nullptr), H5Sclose};
        const H5 dcpl{H5Pcreate(H5P_DATASET_CREATE), H5Pclose};
        // One chunk covering the whole single-frame dataset.
        H5Pset_chunk(dcpl.id, 3, dims);
        H5Pset_filter(dcpl.id, kForeign, H5Z_FLAG_MANDATORY, 0, nullptr);
        const H5 data{H5Dcreate2(file.id, "/frames", MemoryType(frame.Type()), space.id,
                                 H5P_DEFAULT, dcpl.id, H5P_DEFAULT),
                      H5Dclose};
        if (data.id < 0 || H5Dwrite(data.id, MemoryType(frame.Type()), H5S_ALL, H5S_ALL,
                                    H5P_DEFAULT, PixelData(frame)) < 0)
            why = "cannot write through the filter";
    }
    H5Zunregister(kForeign);
    return why;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    // Truncates any existing file. The stream's state after the write is returned, so an open
    // failure also gives false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace xelmor
