// The end-to-end benchmark: whole processes timed from outside, in the same Wine prefix, the way a
// user meets them, against floors written for the purpose. Run by bench/run-e2e-bench.sh; a
// benchmark, not a test. Every time is measured from just before the process (or the message) was
// started until the observer sees the result on the screen:
//
//   floor.window      the minimal exe: its window shown and painted
//   floor.linked      the same exe with the program's libraries in its import table and its manifest
//   tk.empty          TovrinKits with no menu: its window shown and painted
//   plain.open N      the plain program with a menu of N entries: shown, painted, every top-level item in
//   tk.shown N        TovrinKits /f with that menu: shown, painted, every top-level entry in the tree
//   tk.open N         the same, and the rows on the screen show their final pictures
//   tk.handoff        a later copy started with a folder path, until the entry is selected in the tree
//   tk.tray(-first)   the tray icon's callback message posted, until the popup menu is on the screen
//   tk.save           the Save command sent, until it returns; tk.save-writes counts new versions of the file
//   *.peak-ws         the largest working set once the start has settled
//
// usage: tk_e2e_bench.exe [--runs N] [--sizes 1000,10000,...] [--session N] [--flat N]
//                         [--csv PATH] [--markdown PATH]      (TK_PROGRAM names the program)

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/bench_session.h"
#include "win/text.h"

namespace {

std::vector<int> ParseSizes(const std::string& text) {
    std::vector<int> sizes;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t comma = text.find(',', at);
        const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (const int n = std::atoi(part.c_str()); n > 0) sizes.push_back(n);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    BenchOptions options;
    std::vector<std::wstring> compare;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--runs") options.runs = std::atoi(value.c_str());
        else if (name == "--sizes") options.sizes = ParseSizes(value);
        else if (name == "--session") options.session = std::atoi(value.c_str());
        else if (name == "--flat") options.flat = std::atoi(value.c_str());
        else if (name == "--csv") options.csv = value;
        else if (name == "--markdown") options.markdown = value;
        else if (name == "--popups") options.popups = std::atoi(value.c_str());
        else if (name == "--handoffs") options.handoffs = std::atoi(value.c_str());
        else if (name == "--compare") {
            for (std::size_t at = 0; at <= value.size();) {
                const std::size_t comma = std::min(value.find(',', at), value.size());
                compare.push_back(win::Widen(value.substr(at, comma - at)));
                at = comma + 1;
            }
        }
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return 2;
        }
    }
    if (options.runs < 1 || options.sizes.empty()) {
        std::fprintf(stderr, "nothing to run\n");
        return 2;
    }

    BenchSession session(options);
    if (!compare.empty()) {
        session.CompareWindows(compare, options.runs);
        return 0;
    }
    if (!session.Prepare()) return 1;
    session.WarmUp();
    Samples samples;
    for (int run = 1; run <= options.runs; ++run) {
        std::printf("run %d of %d\n", run, options.runs);
        std::fflush(stdout);
        session.RunOnce(run, samples);
        // Written after every run, so that a run cut short keeps what was measured.
        if (!options.csv.empty()) samples.WriteCsv(options.csv);
    }
    PrintReport(samples, options.sizes, options.session, options.flat, options.markdown);
    if (!options.csv.empty() && !samples.WriteCsv(options.csv)) {
        std::fprintf(stderr, "the CSV could not be written to %s\n", options.csv.c_str());
        return 1;
    }
    return 0;
}
