// Throughput and peak memory of the text and XML writers, driven through the command and its
// dialog over a generated polygon layer, against a direct loop that does the same work.
//
//   bench_writers [--small] [--repeat R (3)] [--dir DIR]
//
// Each run is a fresh process; the writer's and the loop's outputs of the smaller layer are
// compared byte for byte, so the ratio compares like with like.

#include "bench/writers/ChildRun.h"
#include "bench/writers/DirectExport.h"
#include "bench/writers/GeneratedFeatures.h"
#include "bench/writers/WriterRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick::bench;

namespace {

// The command line's settings; small selects the layer sizes in RunBenchmark.
struct Options {
    bool small = false;
    int repeat = 3;
    std::string dir = "/tmp";
};

const char* FormatName(OutputFormat format) {
    return format == OutputFormat::Text ? "txt" : "xml";
}

// Reads back what FormatName wrote on the child's command line. A name other than "txt" is taken
// as XML.
OutputFormat ParseFormat(const std::string& name) {
    return name == "txt" ? OutputFormat::Text : OutputFormat::Xml;
}

int64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// --child writer|direct txt|xml FEATURES PATH
int RunAsChild(char** argv) {
    // main has checked that there are six arguments, so argv[2] to argv[5] exist.
    const std::string side = argv[2];
    const OutputFormat format = ParseFormat(argv[3]);
    const int64_t features = std::stoll(argv[4]);
    const std::string path = argv[5];
    const ExportTiming timing =
        side == "writer" ? RunWriter(format, features, path) : RunDirect(format, features, path);
    // FiguresLine reads the process's peak memory when called, so it must come after the export.
    // The file size is also taken outside the timed part.
    const std::string line = FiguresLine(timing.seconds, FileSize(path));
    std::fputs(line.c_str(), stdout);
    return 0;
}

// Where the two files first differ, or -1 when they are the same.
int64_t FirstDifference(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    std::vector<char> ba(1 << 16);
    std::vector<char> bb(1 << 16);
    int64_t offset = 0;
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        // A short read at the end of a file sets the stream's fail state, but gcount still gives
        // the bytes that arrived; the next read then yields 0.
        const auto na = fa.gcount();
        const auto nb = fb.gcount();
        const auto n = std::min(na, nb);
        const auto at = std::mismatch(ba.begin(), ba.begin() + n, bb.begin());
        // When one file is a prefix of the other, the difference is where the shorter one ends: 5
        // bytes against the same 5 and 2 more gives 5.
        if (at.first != ba.begin() + n || na != nb) {
            return offset + (at.first - ba.begin());
        }
        if (na == 0) {
            return -1;
        }
        offset += na;
    }
}

struct Measured {
    ChildFigures figures;
    std::string path;
};

// Repeats one run and keeps the figures of the fastest, but the highest peak memory of them all.
// Runs of 1.2 s with 50 MiB and 1.0 s with 48 MiB give 1.0 s with 50 MiB. The repeat count must be
// at least 1, which main sees to.
Measured Measure(const Options& options, const char* side, OutputFormat format, int64_t features) {
    Measured best;
    // The parent's process id keeps benchmarks running at the same time apart. The feature count
    // is not in the name, so one size's file must be compared before the next size is measured.
    best.path = options.dir + "/bench_writers." + std::to_string(::getpid()) + "." + side + "." +
                FormatName(format);
    // The old output is removed before each run, so that each run creates its file anew. The last
    // run's file stays for the caller to compare and delete.
    for (int r = 0; r < options.repeat; ++r) {
        ::unlink(best.path.c_str());
        const ChildFigures run =
            RunChild({"--child", side, FormatName(format), std::to_string(features), best.path});
        if (r == 0 || run.seconds < best.figures.seconds) {
            // Taken before the assignment below, which overwrites the earlier peak.
            const int64_t peak = std::max(best.figures.peakKiB, run.peakKiB);
            best.figures = run;
            best.figures.peakKiB = peak;
        } else {
            best.figures.peakKiB = std::max(best.figures.peakKiB, run.peakKiB);
        }
    }
    return best;
}

void PrintRow(OutputFormat format, const char* side, int64_t features, const ChildFigures& f,
              double ratio) {
    // Counts the closing vertex too: 100,000 features make 1,600,000 vertices.
    const double vertices = static_cast<double>(features) * kRingPoints;
    std::printf("%-6s %-7s %9lld %8.3f %11.0f %12.0f %11.1f %9.1f %7.3f", FormatName(format), side,
                static_cast<long long>(features), f.seconds,
                static_cast<double>(features) / f.seconds, vertices / f.seconds,
                static_cast<double>(f.bytesWritten) / 1e6, static_cast<double>(f.peakKiB) / 1024.0,
                f.cpuSeconds);
    // A ratio of 0 marks the direct loop's own row, which leaves the last column blank.
    if (ratio > 0) {
        std::printf(" %10.2fx", ratio);
    }
    std::printf("\n");
    // Each row shows as soon as it is measured, even when the output goes to a file.
    std::fflush(stdout);
}

int RunBenchmark(const Options& options) {
    // The smaller size must come first: front() and back() below stand for the small and the large
    // layer.
    const std::vector<int64_t> sizes = options.small ? std::vector<int64_t>{10'000, 100'000}
                                                     : std::vector<int64_t>{100'000, 1'000'000};
    std::printf("bench_writers: polygons of %d vertices made on the fly, EPSG:4326 to EPSG:3857;\n"
                "Area, Perimeter, Centroid, vertices and the fields id, name, value; best of %d; "
                "files in %s\n\n",
                kRingPoints, options.repeat, options.dir.c_str());
    std::printf("%-6s %-7s %9s %8s %11s %12s %11s %9s %7s %11s\n", "format", "run", "features",
                "wall s", "features/s", "vertices/s", "MB written", "peak MiB", "cpu s",
                "vs direct");

    // Keyed by format, side and size, as in "txt writer@100000". The summary builds the same keys
    // again, so both spellings must agree; a key that is not found would read as 0.
    std::map<std::string, int64_t> peaks;
    std::vector<std::string> notes;
    for (OutputFormat format : {OutputFormat::Text, OutputFormat::Xml}) {
        for (int64_t features : sizes) {
            // Both sides are measured before a row is printed, because the writer's row needs the
            // direct time as its divisor: 3.0 s against 1.5 s prints 2.00x.
            const Measured direct = Measure(options, "direct", format, features);
            const Measured writer = Measure(options, "writer", format, features);
            PrintRow(format, "writer", features, writer.figures,
                     writer.figures.seconds / direct.figures.seconds);
            PrintRow(format, "direct", features, direct.figures, 0);
            for (const auto* m : {&writer, &direct}) {
                peaks[std::string(FormatName(format)) + (m == &writer ? " writer" : " direct") +
                      "@" + std::to_string(features)] = m->figures.peakKiB;
            }
            // Only the smaller layer's files are compared. The result is kept in notes and printed
            // after the table, so it does not break up the rows.
            if (features == sizes.front()) {
                const int64_t at = FirstDifference(writer.path, direct.path);
                notes.push_back(std::string(FormatName(format)) + " at " +
                                std::to_string(features) + " features: " +
                                (at < 0 ? "writer's and direct loop's files are byte-identical"
                                        : "the files first differ at byte " + std::to_string(at)));
            }
            ::unlink(writer.path.c_str());
            ::unlink(direct.path.c_str());
        }
    }

    std::printf("\npeak memory, %lld vs %lld features:", static_cast<long long>(sizes.back()),
                static_cast<long long>(sizes.front()));
    for (const char* run : {"txt writer", "txt direct", "xml writer", "xml direct"}) {
        // Peak memory of the large layer over that of the small one: 60 MiB against 50 MiB prints
        // 1.20. A figure near 1 means memory hardly grows with the layer.
        const double big =
            static_cast<double>(peaks[std::string(run) + "@" + std::to_string(sizes.back())]);
        const double little =
            static_cast<double>(peaks[std::string(run) + "@" + std::to_string(sizes.front())]);
        std::printf("  %s %.2f", run, big / little);
    }
    std::printf("\n");
    for (const auto& note : notes) {
        std::printf("check: %s\n", note.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        // The form RunChild starts: the program name, --child and four values. With another
        // argument count, --child falls through to the usage message.
        if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
            return RunAsChild(argv);
        }
        Options options;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--small") {
                options.small = true;
            } else if (arg == "--repeat" && i + 1 < argc) {
                // Zero and negative counts become 1. Text that is not a number makes stoi throw,
                // which ends the program with status 1 through the handler below.
                options.repeat = std::max(1, std::stoi(argv[++i]));
            } else if (arg == "--dir" && i + 1 < argc) {
                options.dir = argv[++i];
            } else {
                // Also reached when --repeat or --dir is the last argument and has no value.
                std::fprintf(stderr, "usage: %s [--small] [--repeat R] [--dir DIR]\n", argv[0]);
                return 2;
            }
        }
        return RunBenchmark(options);
    } catch (const std::exception& error) {
        // In a child this goes to standard error, not into the pipe, and the status of 1 makes
        // RunChild throw in the parent.
        std::fprintf(stderr, "bench_writers: %s\n", error.what());
        return 1;
    }
}
