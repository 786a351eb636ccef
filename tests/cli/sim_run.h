// Running xelmor-sim (or another of the batch programs) as a user runs it, for their tests: the
// program with its arguments, what it printed and its exit code; the test data and temporary
// files.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace xelmor_sim_test {

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The rows of a CSV table, split into fields (no field of the tables tested holds a comma).
inline std::vector<std::vector<std::string>> Table(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(Slurp(path));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
             start = comma + 1)
            fields.push_back(line.substr(start, comma - start));
        fields.push_back(line.substr(start));
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Runs a program with the arguments (already quoted for the shell). Its standard error goes to
// a file of this process and call alone, since ctest runs tests side by side.
inline Outcome RunProgram(const std::string& program, const std::string& args) {
    static std::atomic<int> calls{0};
    const std::string err = ::testing::TempDir() + "/xelmor_sim_stderr_" +
                            std::to_string(getpid()) + "_" + std::to_string(++calls) + ".txt";
    const std::string cmd = "'" + program + "' " + args + " 2>'" + err + "'";
    Outcome o;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr)
        return o;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        o.out.append(buf.data(), n);
    const int status = pclose(pipe);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.err = Slurp(err);
    std::remove(err.c_str());
    return o;
}

// Runs xelmor-sim with the arguments (already quoted for the shell).
inline Outcome Sim(const std::string& args) {
    return RunProgram(XELMOR_SIM, args);
}

// A file of the test data's sim folder, quoted for the shell.
inline std::string Data(const char* name) {
    return std::string("'") + XELMOR_TEST_DATA + "/sim/" + name + "'";
}

// The reference case: silicon a = 5.431, flat spectrum 0.2..2.19 A, ranges 4, defaults otherwise.
inline std::string ReferenceArgs() {
    return "--crystal " + Data("silicon-5.431.struct") + " --spectrum " +
           Data("flat-0.2-2.19.spct") + " --range 4 4 4";
}

inline std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "/xelmor_sim_test_" + name;
}

inline void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Copper (face-centred cubic, a 3.615 Angstrom) as a structure file.
inline constexpr const char* kCopperStruct =
    "! Crystal Structure File\r\n\r\nCopper\t! Crystal Name\r\n"
    "3.615\t3.615\t3.615\t! Lattice constants a, b, c (A)\r\n"
    "90\t90\t90\t! alpha, beta, gamma (degrees)\r\n\r\n4\t! Total number of atoms\r\n\r\n"
    "! Atom\tX\tY\tZ\tOccupancy\r\nCu\t0\t0\t0\t1\r\nCu\t0\t0.5\t0.5\t1\r\n"
    "Cu\t0.5\t0\t0.5\t1\r\nCu\t0.5\t0.5\t0\t1\r\n\r\n343\t! Cu, Debye-Waller "
    "temperature(K)\r\n";

} // namespace xelmor_sim_test
