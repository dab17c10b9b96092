#pragma once
// The figures of the end-to-end benchmark: every sample as it was taken, their spread over the
// runs, their ratios to the floors within each run, the targets they are held to, and the CSV.

#include <optional>
#include <string>
#include <vector>

struct Sample {
    int run;
    std::string figure;  // e.g. "tk.open", "floor.window", "plain.open", "tk.peak-ws"
    int entries;         // 0 where the menu's size does not apply
    double value;        // seconds, bytes or a count (see Unit)
};

struct Spread {
    int count = 0;
    double min = 0, median = 0, max = 0;
};

[[nodiscard]] Spread SpreadOf(std::vector<double> values);

class Samples {
public:
    void Add(int run, std::string figure, int entries, double value);
    [[nodiscard]] std::vector<double> Values(const std::string& figure, int entries, int run = -1) const;
    [[nodiscard]] Spread Of(const std::string& figure, int entries) const;
    // The median over the runs of (median of `figure` in the run / median of `floor` in the run),
    // with its spread; nothing when a run lacks either.
    [[nodiscard]] std::optional<Spread> RatioPerRun(const std::string& figure, int entries, const std::string& floor,
                                                    int floorEntries) const;
    [[nodiscard]] std::vector<int> Runs() const;
    [[nodiscard]] const std::vector<Sample>& All() const { return samples_; }

    // One line per sample: run,figure,entries,value,unit.
    bool WriteCsv(const std::string& path) const;

private:
    std::vector<Sample> samples_;
};

// The unit a figure is measured in: "s", "bytes" or "count".
[[nodiscard]] const char* Unit(const std::string& figure);

// The table of figures with their ratios and targets, as text and as a Markdown table.
// `sizes` are the menu sizes measured, `session` the size the hand-off, tray and save ran over,
// `flat` the size of the menu with every entry at the top level (0: none).
void PrintReport(const Samples& samples, const std::vector<int>& sizes, int session, int flat,
                 const std::string& markdownPath);
