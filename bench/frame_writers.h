// Detector image files written for the tests and benchmarks: EDF and TIFF byte by byte, HDF5
// stacks through the HDF5 library (compressed through its installed filters).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "xelmor/index/frame.h"

namespace xelmor {

// The pixels of `frame` as stored bytes, little or big endian.
std::string StoredPixels(const Frame& frame, bool bigEndian);

// One EDF header block: the entries given ("Key", "Value"), "{" ... "}\n" padded with blanks to a
// multiple of 512 bytes, followed by `data`.
std::string EdfBlock(const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::string& data);
// The EDF block of `frame` with the entries a detector writes (HeaderID, Image, ByteOrder,
// DataType, Dim_1, Dim_2, Size).
std::string EdfOfFrame(const Frame& frame, bool bigEndian, int image = 1);

// One TIFF page: its size, how a sample is stored (bits; SampleFormat 1 unsigned, 2 signed,
// 3 real) and its stored bytes in the file's byte order.
struct TiffPage {
    int width = 0, height = 0;
    int bits = 16;
    int sampleFormat = 1;
    std::string data;
};
TiffPage TiffPageOf(const Frame& frame, bool bigEndian);
// An uncompressed TIFF of the pages, one strip each; the first page's pixels begin at
// `firstPixels` (at least right after the 8-byte header; MarCCD files keep their own header
// before byte 4096).
std::string TiffBytes(const std::vector<TiffPage>& pages, bool bigEndian,
                      std::size_t firstPixels = 8);

enum class Hdf5Compression { None, Gzip, Lz4, BitshuffleLz4 };

struct Hdf5Dataset {
    std::string path = "/entry/data/data";
    std::vector<std::uint64_t> dims; // frames, rows, columns (or rows, columns)
    // The type written: the frames' own type when empty; "i32" (signed 32-bit), "u16be"
    // (16-bit big endian), "f64" (double) store the values converted.
    std::string storedType;
    Hdf5Compression compression = Hdf5Compression::None;
    int framesPerChunk = 1;
    unsigned bitshuffleBlock = 0; // values per bitshuffle block; 0: the filter's choice
    bool nexusDefault = false;    // the root's and the entry's "default", the group's "signal"
};

// Writes the frames (one size and type) as `set` into the HDF5 file at `path`, made anew or
// added to. The dims of `set` are filled in when empty: (frames, rows, columns), or (rows,
// columns) for a single frame when `set.dims` has 2 entries. Empty on success, else what failed.
std::string WriteHdf5Frames(const std::string& path, const std::vector<Frame>& frames,
                            Hdf5Dataset set);

// The stored bytes of the chunk of `dataset` that begins at frame `frame` (a 3-D dataset) or the
// chunk of a 2-D one, as its filters left them, into `bytes`. Empty on success, else what failed.
std::string ReadHdf5Chunk(const std::string& path, const std::string& dataset, std::int64_t frame,
                          std::string& bytes);
// Stores `bytes` as that chunk as they are, marked with `filterMask` (bit i set: filter i of the
// pipeline was skipped). Empty on success, else what failed.
std::string WriteHdf5Chunk(const std::string& path, const std::string& dataset, std::int64_t frame,
                           const std::string& bytes, unsigned filterMask = 0);

// Writes a 1-D dataset of `n` unsigned 16-bit values at `dataset` (a wrong rank for an image).
std::string WriteHdf5Line(const std::string& path, const std::string& dataset, int n);

// Writes `frame` as a chunked 3-D dataset through a filter of this process (id 32600) that no
// plugin provides, then forgets the filter: a reader meets a filter that is not installed.
std::string WriteHdf5WithForeignFilter(const std::string& path, const Frame& frame);

// Writes `bytes` to `path`; false when it cannot.
bool WriteBytes(const std::string& path, const std::string& bytes);

} // namespace xelmor
