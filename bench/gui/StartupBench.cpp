// Start-up of the main program to the first paint of its main window, with a
// complete conf.ini (no question at start), against a bare Qt Widgets program
// showing one label in an otherwise empty window of the same size (the least
// any window with text pays), in one run and on the platform of
// QT_QPA_PLATFORM (offscreen when unset; bench/gui/startup.sh runs both
// offscreen and under Xvfb). Each start is a new process, timed from the
// spawn to the byte the probe writes after its first paint; the kinds take
// turns. Prints the medians and the ratio to the one-label window; exits
// with 1 when the ratio is above the platform's target: 1.6 offscreen, where
// the window system costs nothing and the program's own work weighs most,
// 1.2 on an X display. For reference it also times the bare empty window.
//   veltrik_startup_bench [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The most the main program may take over the one-label window.
double Target(const char* platform) { return std::string(platform) == "offscreen" ? 1.6 : 1.2; }

// One start of PROGRAM in the current folder; milliseconds to its first
// paint, or a negative value when it ended without painting.
double TimeStart(const char* program) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const std::string fd = std::to_string(fds[1]);
    char* args[] = {const_cast<char*>(program), const_cast<char*>(fd.c_str()), nullptr};
    const auto begin = std::chrono::steady_clock::now();
    // The probes' own messages would only slow the run down.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    char byte = 0;
    const bool painted = read(fds[0], &byte, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!painted) return -1;
    return std::chrono::duration<double, std::milli>(end - begin).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The working folder of a user who has run the program before: conf.ini
// with both folders and option code "1", the cursor files, other/.
fs::path MakeWorkingFolder() {
    char pattern[] = "/tmp/veltrik-startup-XXXXXX";
    if (!mkdtemp(pattern)) return {};
    const fs::path work = pattern;
    for (const char* folder : {"db", "data", "other", "cur"}) fs::create_directories(work / folder);
    for (const char* cursor : {"cursor.anis", "cursor2.anis", "move.anis"})
        fs::copy_file(fs::path(VELTRIK_SOURCE_DIR) / "resources" / "cur" / cursor, work / "cur" / cursor);
    std::ofstream(work / "conf.ini", std::ios::binary) << (work / "db").string() << "\r\n"
                                                       << (work / "data").string() << "\r\n1\r\n4.0.0\r\n";
    return work;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path work = MakeWorkingFolder();
    if (work.empty()) {
        std::fprintf(stderr, "cannot make a working folder\n");
        return 2;
    }
    fs::current_path(work);

    std::vector<double> veltrik, bare, label;
    bool failed = false;
    for (int i = -3; i < runs && !failed; ++i) { // three rounds to warm the caches
        const double a = TimeStart(VELTRIK_PROBE);
        const double b = TimeStart(BARE_PROBE);
        const double c = TimeStart(LABEL_PROBE);
        failed = a < 0 || b < 0 || c < 0;
        if (i >= 0) {
            veltrik.push_back(a);
            bare.push_back(b);
            label.push_back(c);
        }
    }
    fs::current_path("/");
    fs::remove_all(work);
    if (failed) {
        std::fprintf(stderr, "a probe ended without painting its window\n");
        return 2;
    }

    const double mainMs = Median(veltrik);
    const double bareMs = Median(bare);
    const double labelMs = Median(label);
    const char* platform = getenv("QT_QPA_PLATFORM");
    const double ratio = mainMs / labelMs;
    const double target = Target(platform);
    std::printf("platform %s, %d starts each\n", platform, runs);
    std::printf("veltrik to first paint   median %7.1f ms  min %7.1f ms\n", mainMs,
                *std::min_element(veltrik.begin(), veltrik.end()));
    std::printf("bare window, one label   median %7.1f ms  min %7.1f ms\n", labelMs,
                *std::min_element(label.begin(), label.end()));
    std::printf("bare window              median %7.1f ms  min %7.1f ms  (veltrik %.2f of it)\n", bareMs,
                *std::min_element(bare.begin(), bare.end()), mainMs / bareMs);
    std::printf("ratio to the one-label window %.2f (target %.1f) on %s\n", ratio, target, platform);
    return ratio <= target ? 0 : 1;
}
