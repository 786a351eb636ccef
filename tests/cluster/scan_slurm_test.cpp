// The scan indexer on a real Slurm cluster of one node started here: munged, slurmctld and slurmd
// run as root in a folder of their own with a configuration written for this machine; the job
// array script indexes the synthetic scan in three tasks, and every daemon is stopped by its
// process id afterwards, whatever happened (the daemons also die with this process should it be
// killed), leaving nothing behind.
#include "tests/cli/scan_data.h"
#include "tests/cli/sim_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace xelmor_sim_test;
using namespace xelmor_scan_test;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the cluster may take to come up, and the job to run, before the test gives up.
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kJobLimit = std::chrono::seconds(180);

// The program's path from the PATH or the system folders; empty when it is not installed.
std::string Find(const std::string& program) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t colon = std::min(path.find(':', start), path.size());
        const fs::path candidate = fs::path(path.substr(start, colon - start)) / program;
        if (colon > start && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = colon + 1;
    }
    return "";
}

// A TCP port of the loopback that nothing listens on now.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = -1;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

std::string ShortHostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    std::string host = name;
    return host.substr(0, host.find('.'));
}

// Starts a program as a child that is killed when this process dies (should the test itself be
// killed, nothing it started runs on), with variables added to the environment and its output
// in files. Returns its process id.
pid_t StartChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& out, const std::string& err) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        for (const std::string& v : env)
            putenv(const_cast<char*>(v.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Runs a program to its end as StartChild starts it; one that outlives `limit` is killed.
Outcome RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& folder, std::chrono::seconds limit) {
    static int calls = 0;
    const std::string out = folder + "/run" + std::to_string(++calls) + ".out";
    const std::string err = folder + "/run" + std::to_string(calls) + ".err";
    Outcome o;
    const pid_t pid = StartChild(argv, env, out, err);
    if (pid <= 0)
        return o;
    const auto end = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            o.err = "killed after " + std::to_string(limit.count()) + " s\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = Slurp(out);
    o.err += Slurp(err);
    return o;
}

// The processes that `keep` picks by their process id and the content of /proc/<pid>/`file`.
template <class Keep> std::vector<pid_t> ProcessesWhere(const char* file, Keep keep) {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid != getpid() && keep(pid, Slurp(it->path().string() + "/" + file)))
            pids.push_back(pid);
    }
    return pids;
}

// This process's children (it is their reaper: orphans of the daemons come to it too).
std::vector<pid_t> Children() {
    const pid_t self = getpid();
    return ProcessesWhere("stat", [self](pid_t, const std::string& stat) {
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            return false;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        return ppid == self;
    });
}

// The processes whose environment names `conf` as their Slurm configuration: the daemons and
// job steps of one test cluster.
std::vector<pid_t> ProcessesOfCluster(const std::string& conf) {
    const std::string variable = "SLURM_CONF=" + conf;
    return ProcessesWhere("environ", [&](pid_t, const std::string& environ) {
        std::size_t start = 0;
        while (start < environ.size()) {
            const std::size_t end = std::min(environ.find('\0', start), environ.size());
            if (environ.compare(start, end - start, variable) == 0)
                return true;
            start = end + 1;
        }
        return false;
    });
}

const char* kClusterPrefix = "xelmor_slurm_";

// What a test killed outright left behind (its own cleanup never ran): the job steps of its
// cluster, found by the configuration they name, are killed by their process ids and its folder
// removed. A folder whose test still runs (another process), or that names no owner yet, is left
// alone.
void RemoveLeftovers() {
    std::error_code ec;
    for (fs::directory_iterator it(::testing::TempDir(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kClusterPrefix, 0) != 0 || !it->is_directory())
            continue;
        const std::string owner = Slurp(it->path().string() + "/owner");
        long pid = 0;
        std::from_chars(owner.data(), owner.data() + owner.size(), pid);
        if (pid <= 0 || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        for (pid_t left : ProcessesOfCluster((it->path() / "slurm.conf").string()))
            kill(left, SIGKILL);
        fs::remove_all(it->path(), ec);
    }
}

// One node's cluster in a temporary folder.
class Cluster {
public:
    Cluster() {
        RemoveLeftovers();
        // Job steps that slurmd leaves behind when it stops come to this process, which then
        // stops them too.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        std::string pattern =
            (fs::path(::testing::TempDir()) / (std::string(kClusterPrefix) + "XXXXXX")).string();
        if (mkdtemp(pattern.data())) {
            dir_ = pattern;
            Write(dir_ + "/owner", std::to_string(getpid()));
        }
    }
    ~Cluster() { Stop(); }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string Conf() const { return dir_ + "/slurm.conf"; }
    // The environment of a command that talks to this cluster.
    std::vector<std::string> Env() const { return {"SLURM_CONF=" + Conf()}; }

    // Starts munged, slurmctld and slurmd and waits for the node to be idle; false (with the
    // reason in `why`) when it does not come up.
    bool Start(std::string& why) {
        if (dir_.empty())
            return why = "no temporary folder", false;
        for (const char* sub : {"key", "run", "state", "spool", "log"})
            fs::create_directories(dir_ + "/" + sub);
        fs::permissions(dir_ + "/key", fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(dir_,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::replace);
        const std::string key = dir_ + "/key/munge.key", socket = dir_ + "/run/munge.socket";
        {
            std::string bytes(1024, '\0');
            std::FILE* random = std::fopen("/dev/urandom", "rb");
            const bool read = random && std::fread(bytes.data(), 1, bytes.size(), random) == 1024;
            if (random)
                std::fclose(random);
            if (!read)
                return why = "no random bytes for the munge key", false;
            Write(key, bytes);
            fs::permissions(key, fs::perms::owner_read, fs::perm_options::replace);
        }
        Launch({Find("munged"), "-F", "--key-file=" + key, "--socket=" + socket,
                "--pid-file=" + dir_ + "/run/munged.pid", "--seed-file=" + dir_ + "/key/seed",
                "--log-file=" + dir_ + "/log/munged.log"},
               dir_ + "/log/munged.out");
        if (!WaitFor([&] { return fs::exists(socket); }))
            return why = "munged did not start: " + Slurp(dir_ + "/log/munged.out"), false;

        const std::string host = ShortHostName();
        const int ctldPort = FreePort(), slurmdPort = FreePort();
        const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
        Write(Conf(), "ClusterName=xelmortest\n"
                      "SlurmctldHost=" +
                          host +
                          "(127.0.0.1)\n"
                          "SlurmctldPort=" +
                          std::to_string(ctldPort) +
                          "\n"
                          "SlurmdPort=" +
                          std::to_string(slurmdPort) +
                          "\n"
                          "AuthType=auth/munge\n"
                          "CredType=cred/munge\n"
                          "AuthInfo=socket=" +
                          socket +
                          "\n"
                          "SlurmUser=root\n"
                          "SlurmdUser=root\n"
                          "StateSaveLocation=" +
                          dir_ +
                          "/state\n"
                          "SlurmdSpoolDir=" +
                          dir_ +
                          "/spool\n"
                          "SlurmctldPidFile=" +
                          dir_ +
                          "/run/slurmctld.pid\n"
                          "SlurmdPidFile=" +
                          dir_ +
                          "/run/slurmd.pid\n"
                          "SlurmctldLogFile=" +
                          dir_ +
                          "/log/slurmctld.log\n"
                          "SlurmdLogFile=" +
                          dir_ +
                          "/log/slurmd.log\n"
                          "ProctrackType=proctrack/linuxproc\n"
                          "TaskPlugin=task/none\n"
                          "JobAcctGatherType=jobacct_gather/none\n"
                          "AccountingStorageType=accounting_storage/none\n"
                          "MpiDefault=none\n"
                          "SwitchType=switch/none\n"
                          "SchedulerType=sched/builtin\n"
                          "SelectType=select/cons_tres\n"
                          "SelectTypeParameters=CR_CPU\n"
                          "ReturnToService=2\n"
                          "NodeName=" +
                          host + " NodeAddr=127.0.0.1 CPUs=" + std::to_string(cpus) +
                          " State=UNKNOWN\n"
                          "PartitionName=scan Nodes=" +
                          host + " Default=YES MaxTime=INFINITE State=UP\n");
        Launch({Find("slurmctld"), "-D", "-i", "-f", Conf()}, dir_ + "/log/slurmctld.out");
        Launch({Find("slurmd"), "-D", "-N", host, "-f", Conf()}, dir_ + "/log/slurmd.out");
        const std::vector<std::string> sinfo = {Find("sinfo"), "-h", "-o", "%T"};
        if (!WaitFor([&] {
                return RunChild(sinfo, Env(), dir_ + "/log", std::chrono::seconds(10)).out ==
                       "idle\n";
            }))
            return why = "the node did not become idle:\n" + Logs(), false;
        return true;
    }

    // The job to cancel, should it still run when the cluster stops.
    void SetJob(const std::string& job) { job_ = job; }

    // Cancels what is left of the job, stops every daemon started here by its process id, the
    // last started first (TERM, then KILL after a grace), then any process left of them (a job
    // step), and removes the folder.
    void Stop() {
        if (!job_.empty() && !pids_.empty())
            RunChild({Find("scancel"), "--full", job_}, Env(), dir_ + "/log",
                     std::chrono::seconds(30));
        job_.clear();
        for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
            kill(*it, SIGTERM);
            const auto limit = Clock::now() + std::chrono::seconds(15);
            int status = 0;
            while (waitpid(*it, &status, WNOHANG) == 0) {
                if (Clock::now() > limit) {
                    kill(*it, SIGKILL);
                    waitpid(*it, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        pids_.clear();
        for (pid_t left : Children()) {
            kill(left, SIGKILL);
            waitpid(left, nullptr, 0);
        }
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }

    // Every daemon still running (signal 0 reaches it).
    bool AllRunning() const {
        for (pid_t pid : pids_)
            if (waitpid(pid, nullptr, WNOHANG) != 0)
                return false;
        return !pids_.empty();
    }

    std::string Logs() const {
        std::string all;
        for (const char* log :
             {"munged.out", "slurmctld.out", "slurmctld.log", "slurmd.out", "slurmd.log"})
            all += std::string("== ") + log + "\n" + Slurp(dir_ + "/log/" + log);
        return all;
    }

private:
    // Starts a daemon in the foreground.
    void Launch(const std::vector<std::string>& argv, const std::string& log) {
        const pid_t pid = StartChild(argv, {}, log, log);
        if (pid > 0)
            pids_.push_back(pid);
    }

    template <class Ready> bool WaitFor(Ready ready) {
        const auto limit = Clock::now() + kStartLimit;
        while (Clock::now() < limit) {
            if (ready())
                return true;
            if (!AllRunning())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    std::string dir_, job_;
    std::vector<pid_t> pids_;
};

// The job array script, submitted as an array of three tasks of one CPU each and waited for,
// indexes the whole scan: every image once with its true orientation, the table of all of them,
// and nothing in the tasks' logs (no terminal there).
TEST(XelmorScanSlurm, JobArrayOfThreeIndexesTheScan) {
    for (const char* program : {"munged", "slurmctld", "slurmd", "sbatch", "sinfo", "scancel"})
        if (Find(program).empty())
            GTEST_SKIP() << program
                         << " is not installed: scripts/install-deps installs slurmctld, slurmd, "
                            "slurm-client and munge.";
    if (geteuid() != 0)
        GTEST_SKIP() << "the one-node Slurm cluster of this test runs its daemons as root.";
    const std::string data = ScanData();

    Cluster cluster;
    std::string why;
    ASSERT_TRUE(cluster.Start(why)) << why;
    const std::string out = cluster.Dir() + "/results";
    std::vector<std::string> env = cluster.Env();
    env.push_back("XELMOR_SCAN=" + std::string(XELMOR_SCAN));
    const Outcome job = RunChild(
        {Find("sbatch"), "--wait", "--parsable", "--array=0-2", "--cpus-per-task=1",
         "--chdir=" + cluster.Dir(), "--output=" + cluster.Dir() + "/task-%a.log",
         std::string(XELMOR_SOURCE_DIR) + "/scripts/xelmor-scan.sbatch", data + "/pattern.ptn",
         "@" + data + "/images.txt", "--image-width", "160", "--out", out},
        env, cluster.Dir() + "/log", kJobLimit);
    cluster.SetJob(job.out.substr(0, job.out.find_first_of(";\n")));
    ASSERT_EQ(job.exitCode, 0) << job.err << "\n" << cluster.Logs();

    const auto results = Results(out);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kScanImages));
    for (int i = 0; i < kScanImages; ++i)
        ExpectTrueOrientation(results.at(ImageName(i)), i);
    const std::string table = Slurp(out + "/orientations.csv");
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), kScanImages + 1);
    for (int task = 0; task < 3; ++task) {
        const std::string log = cluster.Dir() + "/task-" + std::to_string(task) + ".log";
        EXPECT_TRUE(fs::exists(log)) << log;
        EXPECT_EQ(Slurp(log), "") << log;
    }
    EXPECT_TRUE(cluster.AllRunning()) << cluster.Logs();
}

} // namespace
