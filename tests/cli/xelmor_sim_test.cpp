// The batch simulator end to end: arguments or a pattern document in, JSON, pattern text and
// pattern documents out, errors on stderr.
#include "tests/cli/sim_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "xelmor/version.h"

namespace {

using namespace xelmor_sim_test;

constexpr double kPrinted = 5e-3; // the reference values are printed to about six digits
// A read document's run recomputes Isat as Imax times the saturation fraction it saved.
constexpr double kLevelRounding = 1e-14;

// With "--json -" the JSON goes to standard output, which RunProgram captures. Isat equals Imax
// because saturate is 1, and Itrunc is Imax divided by 100: 5952.43 / 100 = 59.5243.
TEST(XelmorSim, ReferencePatternAsJson) {
    const Outcome o = Sim(ReferenceArgs() + " --json -");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const nlohmann::json j = nlohmann::json::parse(o.out);
    ASSERT_EQ(j["spots"].size(), 20u);
    EXPECT_NEAR(j["Imax"].get<double>(), 5952.43, kPrinted);
    EXPECT_NEAR(j["Isat"].get<double>(), 5952.43, kPrinted);
    EXPECT_NEAR(j["Itrunc"].get<double>(), 59.5243, kPrinted);
    EXPECT_NEAR(j["saturate"].get<double>(), 1, 1e-9);
    const auto& first = j["spots"][0];
    // Only the sum of the absolute values of h and k is pinned, so the test holds whichever sign
    // the first listed spot has.
    EXPECT_EQ(std::abs(first["h"].get<int>()) + std::abs(first["k"].get<int>()), 4);
    EXPECT_NEAR(first["lambda"].get<double>(), 0.9874545, 1e-6);
    ASSERT_EQ(first["harmonics"].size(), 1u);
    EXPECT_EQ(first["harmonics"][0]["n"], 1);
    EXPECT_NEAR(first["harmonics"][0]["F2"].get<double>(), 2129.19, kPrinted);
    // With no shift or tilt, spot 000 sits at the film origin. Compare the null it becomes on a
    // film tilted by 90 degrees.
    EXPECT_EQ(j["spot000"], nlohmann::json::parse("[0, 0]"));
    // The expected value is the reciprocal of the cubic lattice constant, checked to nearly full
    // double precision.
    EXPECT_NEAR(j["orient"][2][2].get<double>(), 1 / 5.431, 1e-15);
    // Reals keep 17 significant digits.
    EXPECT_NE(o.out.find("\"lambda\":0.98745454"), std::string::npos);
}

// The .pdat file is removed first, so a file left by an earlier run cannot satisfy the searches
// below.
TEST(XelmorSim, PatternTextAndOptionValues) {
    const std::string pdat = ::testing::TempDir() + "/xelmor_sim_test.pdat";
    std::filesystem::remove(pdat);
    const Outcome o = Sim(ReferenceArgs() +
                          " --shift -5 2.5 --spot 2.5 2 --tilt 90 --json - --pdat '" + pdat + "'");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string text = Slurp(pdat);
    // The pattern text uses CRLF line ends and comma-separated values followed by a "!" remark.
    // Values are written short: 2.5 as "2.5" and -5 as "-5".
    EXPECT_NE(text.find("\r\n2.5, 2  ! Spot width and height (mm)\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n-5, 2.5  ! Film Shift X, Y (mm)\r\n"), std::string::npos);
    // A film tilted by 90 degrees runs parallel to the beam: spot 000 is off the film.
    EXPECT_TRUE(nlohmann::json::parse(o.out)["spot000"].is_null());
}

// --progress shows each run's progress on stderr, as one line rewritten in place, and changes
// nothing else; without it stderr stays empty.
TEST(XelmorSim, ProgressOnlyWhenAsked) {
    // The plain run also saves a document, so the loop can check progress both for a run from
    // arguments and for a run from a read document.
    const std::string saved = ::testing::TempDir() + "/xelmor_sim_progress.ptn";
    const Outcome plain = Sim(ReferenceArgs() + " --json - --save '" + saved + "'");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    for (const std::string& args :
         {ReferenceArgs() + " --progress --json -", "'" + saved + "' --progress --json -"}) {
        SCOPED_TRACE(args);
        const Outcome shown = Sim(args);
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        // Stdout must match the run without --progress byte for byte.
        EXPECT_EQ(shown.out, plain.out);
        ASSERT_GE(shown.err.size(), 2u);
        // The output must start with a carriage return and end with the 100% line. It must hold
        // exactly one newline, so every update overwrites the same line.
        EXPECT_EQ(shown.err.front(), '\r');
        EXPECT_EQ(shown.err.substr(shown.err.rfind('\r')), "\rsimulating 100%\n");
        EXPECT_EQ(std::count(shown.err.begin(), shown.err.end(), '\n'), 1);
    }
}

// Each case must exit nonzero, print exactly the program's message on stderr and write nothing on
// stdout.
TEST(XelmorSim, FailuresPrintTheProgramsMessage) {
    struct Case {
        std::string args;
        std::string err;
    } const cases[] = {
        {"--crystal /nonexistent/x.struct", "Cannot open the file  x.struct! \n"},
        {ReferenceArgs() + " --surface 0 0 0",
         "At least one of the HKL indexes should be nonzero!\n"},
        {ReferenceArgs() + " --distance 0.0001", "Invalid imaging distance!\n"},
        {ReferenceArgs() + " --film 10 100", "--film: Enter a number between 20 and 5000.\n"},
        {"--crystal " + Data("silicon-5.431.struct") + " --spectrum /nonexistent/s.spct",
         "Spectrum /nonexistent/s.spct not found!\n"},
    };
    for (const Case& c : cases) {
        // "--json -" is added to every case, so an empty stdout shows that the failure stopped the
        // run before any JSON was written.
        const Outcome o = Sim(c.args + " --json -");
        EXPECT_NE(o.exitCode, 0) << c.args;
        EXPECT_EQ(o.err, c.err) << c.args;
        EXPECT_EQ(o.out, "") << c.args;
    }
}

// The structure file installed beside the program must load as it is. No spectrum or range is
// given, so only a loose lower bound on the spot count is checked.
TEST(XelmorSim, DeliveredFilesMakeAPattern) {
    const Outcome o =
        Sim("--crystal '" + std::string(XELMOR_BIN_DIR) + "/Silicon.struct' --json -");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_GT(nlohmann::json::parse(o.out)["spots"].size(), 10u);
}

TEST(XelmorSim, VersionIsTheBuildsVersion) {
    const Outcome o = Sim("--version");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, std::string("xelmor-sim ") + xelmor::kVersion + "\n");
}

// A CIF file is expanded by its symmetry: silicon in origin choice 2 with its 192 operators
// simulates the pattern of the delivered structure file, and says on stderr how it was read.
TEST(XelmorSim, CrystalFromCifFile) {
    // Both runs share these arguments, so the only difference between them is where the crystal
    // comes from.
    const std::string common = " --spectrum " + Data("flat-0.2-2.19.spct") + " --range 4 4 4 " +
                               "--rotate 5 -3 8 --json -";
    const Outcome cif =
        Sim("--crystal '" + std::string(XELMOR_TEST_DATA) + "/cif/silicon-origin2.cif'" + common);
    ASSERT_EQ(cif.exitCode, 0) << cif.err;
    // Reading a CIF file reports on stderr even when the run succeeds, so the exact two lines are
    // expected.
    EXPECT_EQ(cif.err, "Data block 'silicon_origin_2': 1 atom site gives 8 atoms in the cell.\n"
                       "Symmetry from the file's 192 symmetry operators (F d -3 m:2).\n");
    const Outcome structure =
        Sim("--crystal '" + std::string(XELMOR_BIN_DIR) + "/Silicon.struct'" + common);
    ASSERT_EQ(structure.exitCode, 0) << structure.err;
    // Spots by their indices: equally strong spots may stand in either order.
    const auto byIndices = [](const std::string& out) {
        // Spots are keyed by their (h, k, l) indices. A repeated index triple would overwrite the
        // earlier entry, so the size checks count distinct triples.
        std::map<std::array<int, 3>, double> spots;
        const nlohmann::json pattern = nlohmann::json::parse(out);
        for (const nlohmann::json& spot : pattern["spots"])
            spots[{spot["h"].get<int>(), spot["k"].get<int>(), spot["l"].get<int>()}] =
                spot["intensity"].get<double>();
        return spots;
    };
    const std::map<std::array<int, 3>, double> a = byIndices(cif.out), b = byIndices(structure.out);
    ASSERT_GT(b.size(), 10u);
    ASSERT_EQ(a.size(), b.size());
    // Every spot of the structure-file run must appear in the CIF run with the same intensity, to
    // a relative tolerance of 1e-9.
    for (const auto& [hkl, intensity] : b) {
        ASSERT_EQ(a.count(hkl), 1u);
        EXPECT_NEAR(a.at(hkl), intensity, 1e-9 * intensity);
    }

    const std::string bad = Temp("bad.cif");
    // The file has valid cell lengths and one atom site, but a space group name the program does
    // not know.
    Write(bad, "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
               "_space_group_name_H-M_alt 'P 21/q'\nloop_\n_atom_site_label\n"
               "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nSi1 0 0 0\n");
    const Outcome refused = Sim("--crystal '" + bad + "'" + common);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(refused.out, "");
    // The message names the full path, then gives the reason on its own line.
    EXPECT_EQ(refused.err,
              "Cannot read the CIF file " + bad + ":\nunknown space group 'P 21/q'.\n");
}

TEST(XelmorSim, SavedPatternReadsBackAsTheSamePattern) {
    const std::string ptn = Temp("saved.ptn"), again = Temp("again.ptn");
    const std::string pdat1 = Temp("flags.pdat"), pdat2 = Temp("document.pdat");
    // Every output file is removed first, so each file compared below was written by this test.
    for (const std::string& f : {ptn, again, pdat1, pdat2})
        std::filesystem::remove(f);
    // Rotation, shift, tilt and saturation all take non-default values, so the saved document must
    // carry each of them through the read.
    const Outcome made = Sim(ReferenceArgs() +
                             " --rotate 3 -2 1.25 --shift 12 -4.5 --tilt 4 --saturate 60 "
                             "--json - --pdat '" +
                             pdat1 + "' --save '" + ptn + "'");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // A saved document must start with these four bytes.
    EXPECT_EQ(Slurp(ptn).substr(0, 4), std::string("\xFF\xFE\xFF\x0C"));

    // Here the document is the positional argument, and the run saves it again under a new name.
    const Outcome read =
        Sim("'" + ptn + "' --json - --pdat '" + pdat2 + "' --save '" + again + "'");
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.err, "");
    nlohmann::json a = nlohmann::json::parse(made.out), b = nlohmann::json::parse(read.out);
    ASSERT_GT(a["spots"].size(), 20u);
    EXPECT_EQ(a["spots"], b["spots"]);
    // Isat is recomputed on reading, so it is compared only to a relative 1e-14. For an Isat of
    // about 5952 that is roughly 6e-11. It is then erased so the rest of the JSON must match
    // exactly.
    EXPECT_NEAR(b["Isat"].get<double>(), a["Isat"].get<double>(),
                kLevelRounding * a["Isat"].get<double>());
    a.erase("Isat");
    b.erase("Isat");
    EXPECT_EQ(a, b);
    // The pattern text must be the same whether the values came from options or from the read
    // document.
    EXPECT_EQ(Slurp(pdat1), Slurp(pdat2));

    // The document saved by the pattern form reads back too.
    const Outcome third = Sim("'" + again + "' --json -");
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(nlohmann::json::parse(third.out)["spots"], b["spots"]);
}

// Document errors have their own messages. Stdout is not checked here.
TEST(XelmorSim, PatternFailuresPrintTheProgramsMessages) {
    const std::string ptn = Temp("reference.ptn");
    ASSERT_EQ(Sim(ReferenceArgs() + " --save '" + ptn + "'").exitCode, 0);
    const std::string truncated = Temp("truncated.ptn");
    // The first 300 bytes of a valid document are kept, so the read fails partway through.
    Write(truncated, Slurp(ptn).substr(0, 300));
    const std::string previous = Temp("previous.ptn");
    // The first 28 bytes are replaced by another header. The program reports this as an old
    // version before falling back to an empty pattern.
    Write(previous, "\x10Xelmorscope.File" + Slurp(ptn).substr(28));
    const std::string missing = Temp("missing.ptn");
    std::filesystem::remove(missing);
    const std::string empty = "Failed to open the file. An empty pattern is created.\n";
    struct Case {
        std::string args;
        std::string err;
    } const cases[] = {
        {"'" + missing + "'", "Failed to open " + missing + "!\n"},
        {"'" + truncated + "'", empty},
        {"'" + previous + "'", "No Version Two Files are allowed anymore!\n" + empty},
        {"'" + ptn + "' --crystal x.struct",
         "PATTERN.ptn excludes --crystal\nRun with --help for more information.\n"},
        {"", "PATTERN.ptn or --crystal is required\nRun with --help for more information.\n"},
        {"'" + ptn + "' --save /nonexistent/x.ptn", "Failed to open /nonexistent/x.ptn!\n"},
        {ReferenceArgs() + " --save /nonexistent/x.ptn", "Failed to open /nonexistent/x.ptn!\n"},
    };
    for (const Case& c : cases) {
        const Outcome o = Sim(c.args + " --json -");
        EXPECT_NE(o.exitCode, 0) << c.args;
        EXPECT_EQ(o.err, c.err) << c.args;
    }
}

// The look-up table in batch: silicon turned by 10 5 0, the Major spot on (-1 3 1) and the 2nd
// spot on (-3 1 1), written with 17 digits as a user would copy them from the JSON.
std::string LutArgs() {
    // Appending options after this string leaves the orientation the same for every run in the
    // look-up table tests.
    return ReferenceArgs() + " --rotate 10 5 0";
}

// The x and y values are film positions as the JSON gives them, in tenths of a millimetre.
struct SpotXY {
    int h, k, l;
    double x, y;
};

std::vector<SpotXY> Spots(const nlohmann::json& j) {
    std::vector<SpotXY> out;
    for (const auto& s : j["spots"])
        out.push_back({s["h"], s["k"], s["l"], s["x"], s["y"]});
    return out;
}

std::string Mm(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v / 10;
    return s.str();
}

TEST(XelmorSim, LookUpTablePairsAndPickedOrientation) {
    const Outcome plain = Sim(LutArgs() + " --json -");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::vector<SpotXY> before = Spots(nlohmann::json::parse(plain.out));
    // These pointers point into before, which is not changed after this loop, so they stay valid.
    const SpotXY* major = nullptr;
    const SpotXY* second = nullptr;
    for (const SpotXY& s : before) {
        if (s.h == -1 && s.k == 3 && s.l == 1)
            major = &s;
        if (s.h == -3 && s.k == 1 && s.l == 1)
            second = &s;
    }
    ASSERT_TRUE(major && second);
    // The option value takes the form "x,y x,y": first the major spot, then the second spot, both
    // in millimetres.
    const std::string lut =
        " --lut " + Mm(major->x) + "," + Mm(major->y) + " " + Mm(second->x) + "," + Mm(second->y);
    // A position that starts with a minus sign is a value.
    ASSERT_EQ(lut.substr(0, 8), " --lut -");
    const Outcome search = Sim(LutArgs() + lut + " --json -");
    ASSERT_EQ(search.exitCode, 0) << search.err;
    const nlohmann::json j = nlohmann::json::parse(search.out);
    const auto& pairs = j["lut"]["pairs"];
    int row = 0;
    // The row is 1-based, as --pick expects. If the pair appears more than once, the last match
    // wins.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i] == nlohmann::json::parse("[-1, 3, 1, -3, 1, 1]"))
            row = static_cast<int>(i) + 1;
    ASSERT_GT(row, 0);
    // The dot product is (-1)(-3) + 3·1 + 1·1 = 7, and each vector has squared length 11. So cos =
    // 7/11, about 0.636, and the angle is about 50.5 degrees.
    const double cosAngle = (3.0 + 3 + 1) / 11.0; // (-1 3 1).(-3 1 1) / 11
    // std::acos(-1.0) is pi, so the product converts radians to degrees.
    EXPECT_NEAR(j["lut"]["angle"].get<double>(), std::acos(cosAngle) * 180 / std::acos(-1.0), 1e-9);
    EXPECT_EQ(j["spots"].size(), before.size()); // the pattern itself is unchanged

    // Picking the row that holds the true pair must restore the orientation. Every spot must land
    // within 0.1 tenth of a millimetre of where it was before.
    const Outcome picked = Sim(LutArgs() + lut + " --pick " + std::to_string(row) + " --json -");
    ASSERT_EQ(picked.exitCode, 0) << picked.err;
    const std::vector<SpotXY> after = Spots(nlohmann::json::parse(picked.out));
    ASSERT_EQ(after.size(), before.size());
    for (const SpotXY& a : before) {
        bool found = false;
        for (const SpotXY& b : after) {
            if (a.h == b.h && a.k == b.k && a.l == b.l) {
                found = true;
                EXPECT_NEAR(b.x, a.x, 0.1) << a.h << ' ' << a.k << ' ' << a.l;
                EXPECT_NEAR(b.y, a.y, 0.1) << a.h << ' ' << a.k << ' ' << a.l;
            }
        }
        EXPECT_TRUE(found) << a.h << ' ' << a.k << ' ' << a.l;
    }
}

TEST(XelmorSim, LookUpTableMessages) {
    // Too many pairs goes to stderr and the run goes on with the 20 000 rows.
    const Outcome many = Sim(LutArgs() + " --lut 10,5 -20,8 --limits 13 13 13 --json -");
    EXPECT_EQ(many.exitCode, 0);
    EXPECT_EQ(many.err, "Too many pairs! Try to reduce Hmax, Kmax, Lmax and Angular tolerance.\n");
    EXPECT_EQ(nlohmann::json::parse(many.out)["lut"]["pairs"].size(), 20000u);

    struct Case {
        std::string args;
        std::string err;
    } const cases[] = {
        {" --lut 0,0 10,10",
         "The point (0,0) you selected corresponds to the exact forward direction, not allowed! "
         "Please select another point.\n"},
        {" --lut 10,5 -20,8 --limits 0 0 -4", "Hmax, Kmax, Lmax must not be all zero!\n"},
        {" --lut 10,5 -20,8 --tolerance 0.0001 --limits 1 1 1 --pick 1",
         "--pick: the look-up table lists 0 pairs.\n"},
        {" --tolerance 0.3",
         "--tolerance requires --lut or --index\nRun with --help for more information.\n"},
    };
    for (const Case& c : cases) {
        // Every case must fail before any JSON is printed, so stdout must stay empty.
        const Outcome o = Sim(LutArgs() + c.args + " --json -");
        EXPECT_NE(o.exitCode, 0) << c.args;
        EXPECT_EQ(o.err, c.err) << c.args;
        EXPECT_EQ(o.out, "") << c.args;
    }
    // In back reflection the centre of the film is a direction like any other.
    const Outcome back = Sim(LutArgs() + " --back --lut 0,0 10,10 --json -");
    EXPECT_EQ(back.exitCode, 0) << back.err;
}

// Reads the bytes from the highest index down, shifting each into the low end. For example, the
// bytes 90 01 00 00 give 0x190, which is 400.
std::uint32_t LittleEndian(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(XelmorSim, ImageOfThePattern) {
    const std::string dir = ::testing::TempDir();
    const std::string png = dir + "/xelmor_sim_pattern.png";
    const std::string bmp = dir + "/xelmor_sim_pattern.bmp";
    std::filesystem::remove(png);
    std::filesystem::remove(bmp);

    // Default width: 10 pixels per mm of film.
    const Outcome drawn = Sim(ReferenceArgs() + " --image '" + png + "'");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    const std::string p = Slurp(png);
    // The file must be longer than 24 bytes so the width and height words at offsets 16 and 20
    // exist.
    ASSERT_GT(p.size(), 24u);
    EXPECT_EQ(p.substr(1, 3), "PNG");
    // PNG stores the width and height of its header chunk big-endian at offsets 16 and 20. At 10
    // pixels per mm, 2000 by 1500 pixels means a film of 200 by 150 mm.
    const auto bigEndian = [&p](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[at])) << 24 |
               static_cast<std::uint8_t>(p[at + 1]) << 16 |
               static_cast<std::uint8_t>(p[at + 2]) << 8 | static_cast<std::uint8_t>(p[at + 3]);
    };
    EXPECT_EQ(bigEndian(16), 2000u);
    EXPECT_EQ(bigEndian(20), 1500u);

    // A 24-bit bitmap 400 pixels wide: the strongest spot is full red at its film position.
    const Outcome o = Sim(ReferenceArgs() + " --image '" + bmp + "' --width 400 --json -");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    const std::string b = Slurp(bmp);
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    // The bitmap header holds the width at offset 18, the height at 22, the bits per pixel at 28
    // and the pixel data offset at 10. The height of 300 keeps the same 4:3 shape as 2000 by 1500.
    const std::uint32_t width = LittleEndian(b, 18, 4), height = LittleEndian(b, 22, 4);
    EXPECT_EQ(width, 400u);
    EXPECT_EQ(height, 300u);
    EXPECT_EQ(LittleEndian(b, 28, 2), 24u);
    // 400 pixels across 2000 tenths of a millimetre gives 0.2 pixel per tenth. A spot at x = -500
    // therefore lands at column 200 - 100 = 100.
    const double q = 400.0 / 2000.0; // pixels per 0.1 mm
    const int x = 200 + static_cast<int>(q * j["spots"][0]["x"].get<double>());
    // Image rows grow downwards while film y grows upwards, so y is subtracted from the centre row
    // 150.
    const int y = 150 - static_cast<int>(q * j["spots"][0]["y"].get<double>());
    // Each bitmap row is padded to a multiple of 4 bytes. For 400 pixels, 400 × 3 = 1200 bytes
    // already is one.
    const std::size_t stride = (width * 3 + 3) / 4 * 4;
    // Bitmap rows are stored bottom-up, so image row y is stored at row height - 1 - y.
    const std::size_t at = LittleEndian(b, 10, 4) +
                           (height - 1 - static_cast<std::size_t>(y)) * stride +
                           static_cast<std::size_t>(x) * 3;
    ASSERT_LT(at + 2, b.size());
    // Bitmap pixels are stored in blue, green, red order.
    EXPECT_EQ(static_cast<std::uint8_t>(b[at]), 0);       // blue
    EXPECT_EQ(static_cast<std::uint8_t>(b[at + 1]), 0);   // green
    EXPECT_EQ(static_cast<std::uint8_t>(b[at + 2]), 255); // red

    // A width of 1 falls below the allowed range of 2 to 10000. The width option is also refused
    // without --image.
    const Outcome narrow = Sim(ReferenceArgs() + " --image '" + bmp + "' --width 1");
    EXPECT_NE(narrow.exitCode, 0);
    EXPECT_EQ(narrow.err, "--width: Enter a number between2 and 10000.\n");
    const Outcome alone = Sim(ReferenceArgs() + " --width 100");
    EXPECT_NE(alone.exitCode, 0);
    EXPECT_EQ(alone.err, "--width requires --image\nRun with --help for more information.\n");
}

} // namespace
