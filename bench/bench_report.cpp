/*
 * Collects benchmark samples keyed by run, figure and entry count, reduces them to min, median and
 * max spreads, and turns them into a report. Samples::Values filters the flat sample list, and
 * SpreadOf sorts a copy to get the spread. RatioPerRun divides each run's median of a figure by
 * the same run's median of a floor, then takes the spread of those ratios. PrintReport builds Rows
 * in a fixed order through two lambdas: one judges a figure by its ratio to a floor, the other by
 * its absolute median. It prints the Table to stdout and can write the same rows as Markdown;
 * WriteCsv dumps the raw samples with each figure's unit.
 */
#include "bench/bench_report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

// The vector is taken by value, so sorting leaves the caller's data untouched. Empty input returns
// a Spread with count 0 and zero values, which callers test before trusting min, median or max. An
// even count averages the two middle values: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives (2 + 3)
// / 2 = 2.5.
Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) return spread;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    spread.count = static_cast<int>(n);
    spread.min = values.front();
    spread.max = values.back();
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return spread;
}

void Samples::Add(int run, std::string figure, int entries, double value) {
    samples_.push_back({run, std::move(figure), entries, value});
}

// A negative run, the default, matches samples from every run, while a run of 0 or more keeps only
// that run. Values come out in insertion order, unsorted.
std::vector<double> Samples::Values(const std::string& figure, int entries, int run) const {
    std::vector<double> values;
    for (const Sample& s : samples_) {
        if (s.figure == figure && s.entries == entries && (run < 0 || s.run == run)) values.push_back(s.value);
    }
    return values;
}

// Pools the samples of all runs into one spread, unlike RatioPerRun, which compares within each
// run first.
Spread Samples::Of(const std::string& figure, int entries) const { return SpreadOf(Values(figure, entries)); }

// The set drops duplicates and sorts ascending, so each run number appears once however many
// samples it has.
std::vector<int> Samples::Runs() const {
    std::set<int> runs;
    for (const Sample& s : samples_) runs.insert(s.run);
    return {runs.begin(), runs.end()};
}

std::optional<Spread> Samples::RatioPerRun(const std::string& figure, int entries, const std::string& floor,
                                           int floorEntries) const {
    std::vector<double> ratios;
    for (int run : Runs()) {
        const Spread own = SpreadOf(Values(figure, entries, run));
        const Spread base = SpreadOf(Values(floor, floorEntries, run));
        // A run that lacks either figure, or whose floor median is zero or negative, is skipped
        // rather than spoiling the rest. The result is nullopt only when every run was skipped.
        // For example, a figure median of 1.2 s over a floor median of 0.4 s in one run adds a
        // ratio of 3.0.
        if (own.count && base.count && base.median > 0) ratios.push_back(own.median / base.median);
    }
    if (ratios.empty()) return std::nullopt;
    return SpreadOf(ratios);
}

// Matches by suffix, so "tk.peak-ws" is bytes and "tk.save-writes" is a count. Every other figure,
// including "-flat" variants such as "tk.tray-flat", counts as seconds.
const char* Unit(const std::string& figure) {
    if (figure.ends_with("peak-ws")) return "bytes";
    if (figure.ends_with("writes")) return "count";
    return "s";
}

// Binary mode keeps the line ends as bare "\n". The stream state after the last write decides the
// result, so a failed write anywhere returns false.
bool Samples::WriteCsv(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "run,figure,entries,value,unit\n";
    for (const Sample& s : samples_) {
        char value[64];
        std::snprintf(value, sizeof value, "%.6f", s.value);
        out << s.run << ',' << s.figure << ',' << s.entries << ',' << value << ',' << Unit(s.figure) << '\n';
    }
    return static_cast<bool>(out);
}

namespace {

// Abbreviates only exact thousands: 10000 becomes "10k", while 1500 and 999 stay as digits.
std::string Entries(int n) {
    if (n >= 1000 && n % 1000 == 0) return std::to_string(n / 1000) + "k";
    return std::to_string(n);
}

// Bytes are divided by 1024 * 1024, so 3145728 shows as "3.0 MB". Counts have no decimals. Seconds
// below 1 become whole milliseconds, so 0.0374 shows as "37 ms"; larger values keep two decimals,
// as in "1.25 s".
std::string Format(double value, const char* unit) {
    char text[32];
    if (std::string(unit) == "bytes") {
        std::snprintf(text, sizeof text, "%.1f MB", value / (1024.0 * 1024.0));
    } else if (std::string(unit) == "count") {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else if (value < 1) {
        std::snprintf(text, sizeof text, "%.0f ms", value * 1000);
    } else {
        std::snprintf(text, sizeof text, "%.2f s", value);
    }
    return text;
}

// Left empty when no run gave a ratio, so the cell stays blank. Otherwise the median is followed
// by the per-run range, as in "1.18x (1.10-1.31)".
std::string FormatRatio(const std::optional<Spread>& ratio) {
    if (!ratio) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%.2fx (%.2f-%.2f)", ratio->median, ratio->min, ratio->max);
    return text;
}

struct Row {
    std::string label;
    Spread spread;
    // Kept as a raw pointer, so it must point at storage that outlives the row, such as Unit's
    // string literals.
    const char* unit;
    std::string ratio;  // to the floor named in the label
    std::string target;
    std::string verdict;  // "yes", "NO" or ""
};

class Table {
public:
    void Add(Row row) { rows_.push_back(std::move(row)); }

    // Rows without samples print "-" in the three value columns. Each Format result is a temporary
    // whose c_str stays valid until the whole printf call ends.
    void Print() const {
        std::printf("\n%-62s %9s %9s %9s  %-22s %-18s %s\n", "figure", "min", "median", "max", "ratio (runs' spread)",
                    "target", "met");
        for (const Row& r : rows_) {
            const bool has = r.spread.count > 0;
            std::printf("%-62s %9s %9s %9s  %-22s %-18s %s\n", r.label.c_str(),
                        has ? Format(r.spread.min, r.unit).c_str() : "-",
                        has ? Format(r.spread.median, r.unit).c_str() : "-",
                        has ? Format(r.spread.max, r.unit).c_str() : "-", r.ratio.c_str(), r.target.c_str(),
                        r.verdict.c_str());
        }
        std::fflush(stdout);
    }

    // Writes the same cells as Print, with the three value columns right-aligned in Markdown.
    void WriteMarkdown(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        out << "| figure | min | median | max | ratio (spread over runs) | target | met |\n";
        out << "|---|---:|---:|---:|---|---|---|\n";
        for (const Row& r : rows_) {
            const bool has = r.spread.count > 0;
            out << "| " << r.label << " | " << (has ? Format(r.spread.min, r.unit) : "-") << " | "
                << (has ? Format(r.spread.median, r.unit) : "-") << " | " << (has ? Format(r.spread.max, r.unit) : "-")
                << " | " << r.ratio << " | " << r.target << " | " << r.verdict << " |\n";
        }
    }

private:
    std::vector<Row> rows_;
};

const char* Verdict(bool met) { return met ? "yes" : "NO"; }

}  // namespace

void PrintReport(const Samples& samples, const std::vector<int>& sizes, int session, int flat,
                 const std::string& markdownPath) {
    Table table;
    const auto has = [&](int size) { return std::find(sizes.begin(), sizes.end(), size) != sizes.end(); };
    // A row whose figure is held to a ratio of a floor within each run.
    const auto ratioRow = [&](std::string label, const std::string& figure, int entries, const std::string& floor,
                              int floorEntries, double limit) {
        // The target and verdict use the median of the per-run ratios, not a ratio of pooled
        // medians. With per-run ratios 1.1, 1.3 and 1.15 against a limit of 1.2, the median is
        // 1.15 and the verdict is "yes".
        const auto ratio = samples.RatioPerRun(figure, entries, floor, floorEntries);
        Row row{std::move(label), samples.Of(figure, entries), Unit(figure), FormatRatio(ratio), "", ""};
        // A limit of 0 means no target: the row still shows its ratio but has neither a target nor
        // a verdict.
        if (limit > 0) {
            char target[32];
            std::snprintf(target, sizeof target, "<= %.1fx", limit);
            row.target = target;
            if (ratio) row.verdict = Verdict(ratio->median <= limit);
        }
        table.Add(std::move(row));
    };
    // Judges the pooled median against a limit in the figure's own unit, so 0.050 shows as "<= 50
    // ms". A floor, when given, is taken at the same entry count and only fills the ratio column.
    const auto absoluteRow = [&](std::string label, const std::string& figure, int entries, double limit,
                                 const std::string& floor) {
        const Spread spread = samples.Of(figure, entries);
        Row row{std::move(label), spread, Unit(figure), "", "", ""};
        if (!floor.empty()) row.ratio = FormatRatio(samples.RatioPerRun(figure, entries, floor, entries));
        if (limit > 0) {
            row.target = "<= " + Format(limit, Unit(figure));
            if (spread.count) row.verdict = Verdict(spread.median <= limit);
        }
        table.Add(std::move(row));
    };

    // The floor row is added directly without a ratio, because the other rows divide by it.
    table.Add({"minimal exe: start -> window shown (floor)", samples.Of("floor.window", 0), "s", "", "", ""});
    ratioRow("  the same with the program's libraries and manifest", "floor.linked", 0, "floor.window", 0, 0);
    ratioRow("TovrinKits, empty menu: start -> window shown", "tk.empty", 0, "floor.window", 0, 1.2);
    ratioRow("  as a share of the minimal exe with the same libraries", "tk.empty", 0, "floor.linked", 0, 0);
    for (int size : sizes) {
        ratioRow("plain program " + Entries(size) + ": start -> shown, every item in", "plain.open", size,
                 "floor.window", 0, 0);
        // Only the 10000- and 100000-entry menus carry a target here. Other sizes get 0 and so no
        // verdict.
        const double limit = size == 10000 ? 1.5 : size == 100000 ? 4.0 : 0;
        ratioRow("TovrinKits /f " + Entries(size) + ": start -> shown, top level, pictures", "tk.open", size,
                 "floor.window", 0, limit);
        ratioRow("  the same, as a share of the plain program's", "tk.open", size, "plain.open", size,
                 size == 10000 ? 0.7 : 0);
        ratioRow("  as a share of the minimal exe with the same libraries", "tk.open", size, "floor.linked", 0, 0);
        ratioRow("  of which start -> shown with the top level", "tk.shown", size, "floor.window", 0, 0);
    }
    if (flat > 0) {
        ratioRow("plain program, " + Entries(flat) + " at the top level", "plain.open-flat", flat, "floor.window", 0, 0);
        ratioRow("TovrinKits /f, " + Entries(flat) + " at the top level", "tk.open-flat", flat, "floor.window", 0, 0);
        absoluteRow("  tray popup over them", "tk.tray-flat", flat, 0, "plain.tray-flat");
        absoluteRow("  the first popup after the start", "tk.tray-first-flat", flat, 0, "plain.tray-flat");
        absoluteRow("  plain program: its popup over them", "plain.tray-flat", flat, 0, "");
    }
    if (has(10000) && has(20000)) {
        // Time above the minimal exe, 20k over 10k, within each run.
        std::vector<double> growth;
        for (int run : samples.Runs()) {
            const double base = SpreadOf(samples.Values("floor.window", 0, run)).median;
            const Spread ten = SpreadOf(samples.Values("tk.open", 10000, run));
            const Spread twenty = SpreadOf(samples.Values("tk.open", 20000, run));
            // Subtracting the floor median leaves only the program's own time. A run whose 10k
            // median does not exceed the floor is skipped, so the divisor is always positive. For
            // example, a floor of 0.2 s, 10k at 0.6 s and 20k at 1.0 s give (1.0 - 0.2) / (0.6 -
            // 0.2) = 2.0, which just meets the target.
            if (ten.count && twenty.count && ten.median > base) growth.push_back((twenty.median - base) / (ten.median - base));
        }
        const Spread spread = SpreadOf(growth);
        Row row{"TovrinKits: time above the minimal exe, 20k / 10k", spread, "count", "", "<= 2.0", ""};
        if (spread.count) {
            char ratio[64];
            std::snprintf(ratio, sizeof ratio, "%.2f (%.2f-%.2f)", spread.median, spread.min, spread.max);
            row.ratio = ratio;
            // The growth spread moves into the ratio column and the value columns show "-".
            // Formatting it with the "count" unit would round 1.87 to "2".
            row.spread = Spread{};
            row.verdict = Verdict(spread.median <= 2.0);
        }
        table.Add(std::move(row));
    }
    const std::string over = " over " + Entries(session);
    ratioRow("hand-off: later copy with a folder -> entry in the tree" + over, "tk.handoff", session, "floor.window",
             0, 1.3);
    ratioRow("  the later copy: start -> end", "tk.handoff-later", session, "floor.window", 0, 0);
    absoluteRow("tray popup" + over + ": callback -> menu on screen", "tk.tray", session, 0.050, "plain.tray");
    absoluteRow("  the first popup after the start", "tk.tray-first", session, 0.050, "plain.tray");
    absoluteRow("plain program: its popup" + over, "plain.tray", session, 0, "");
    absoluteRow("save" + over, "tk.save", session, 0.050, "plain.save");
    {
        const Spread writes = samples.Of("tk.save-writes", session);
        Row row{"  writes of the menu file per save", writes, "count", "", "<= 1", ""};
        // Judged by the maximum rather than the median, so a single save that wrote the file twice
        // fails the target.
        if (writes.count) row.verdict = Verdict(writes.max <= 1);
        table.Add(std::move(row));
    }
    absoluteRow("plain program: pugixml save" + over, "plain.save", session, 0, "");
    for (int size : sizes) {
        ratioRow("peak working set " + Entries(size) + " (ratio to the plain program's)", "tk.peak-ws", size,
                 "plain.peak-ws", size, size == 10000 ? 1.5 : 0);
        absoluteRow("  plain program, peak working set " + Entries(size), "plain.peak-ws", size, 0, "");
    }
    table.Print();
    // An empty path skips the Markdown file; the console table is always printed.
    if (!markdownPath.empty()) table.WriteMarkdown(markdownPath);
}
