#pragma once

#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/DistributionResult.h"
#include "engine/SortMethod.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {

// Where a run stands, for a progress bar.
struct RunProgress {
    int container = 0;       // 1-based position in processing order
    int containerCount = 0;  // number of containers
    QString containerName;
    // Share of the whole run already done, 0 to 1: the finished containers and the part of the
    // current one's search behind it. It never goes back within a run.
    double fraction = 0.0;
};

// Called from the thread that runs the distribution, at least every few tens of milliseconds of
// work; returning false asks the run to stop.
using ProgressCallback = std::function<bool(const RunProgress&)>;

// The distribution behind the Result command: fills the containers largest first, each with the
// combination of candidates that fits and leaves the least free space (SortMethod::LeastFree), or
// stops a container's search at the first such combination whose free space is at most the
// smallest candidate (SortMethod::StopAtSmallest).
//
// The run is made one container at a time over one state of the candidates, built once: the
// candidates by position with their relations, the ones still in play, and the aggregates of
// their sizes. Each container withdraws its winners and their relatives at the cost of what it
// takes, and every withdrawal is recorded, so that the run can go back to an earlier container
// and on from there with others: the batch command's media take containers one at a time.
class DistributionRun {
public:
    // The window's combination counter is sized by a signed 16-bit count, so the window refuses
    // more candidates than this; the batch command, which has no such counter, takes any number.
    static constexpr int kCounterLimit = 32767;
    static constexpr int kNoLimit = std::numeric_limits<int>::max();

    // What the records of a run hold. The window edits its tree after a run and shows the
    // result as it was, so it gets copies; the batch command edits nothing, and a record that
    // holds the tree's own entities, without keys, spares it a copy of every entity of a large
    // tree.
    enum class Records { Copies, Shared };

    // The whole run. Returns nothing when the callback asked to stop. Throws TarvexError when the
    // run cannot be made (no containers, no candidates, more than candidateLimit) or fails.
    static std::optional<DistributionResult> Run(const clsContainers& Cntnrs,
                                                 const clsEntities& Ents, SortMethod method,
                                                 const QString& RootName,
                                                 const ProgressCallback& progress = {},
                                                 int candidateLimit = kCounterLimit,
                                                 Records records = Records::Copies);

    // The fewest candidates a container's question is first asked about (see ContainerFill).
    static constexpr int kShortestPrefix = 64;

    struct Options {
        ProgressCallback progress;
        int candidateLimit = kCounterLimit;
        // What the callback hears while the candidates are laid out.
        RunProgress laidOut{1, 1, {}, 0.0};
        int shortestPrefix = kShortestPrefix;
        Records records = Records::Copies;
    };

    // A run to be given its containers one at a time, in processing order. Nothing when the
    // callback asked to stop while the candidates were laid out; throws as Run does, bar the
    // containers. The tree must outlive the run.
    static std::optional<DistributionRun> Begin(const clsEntities& Ents, SortMethod method,
                                                const QString& RootName, Options options);

    DistributionRun(DistributionRun&&) noexcept;
    DistributionRun& operator=(DistributionRun&&) noexcept;
    ~DistributionRun();

    // The capacity of the run's largest container, which fixes how many candidates a combination
    // may hold (MaxKol, from the candidates there were at the start). Set before the first
    // container, else the first one's capacity is taken; changing it takes the run back to its
    // start. False when the callback asked to stop.
    bool SetLargestCapacity(double capacity);

    // Fills the next container in processing order, shown to the progress callback as container
    // `number` of `count`. False when the callback asked to stop: the run is then as it was.
    // Throws TarvexError when the run fails.
    bool Fill(const ContainerPtr& container, int number, int count);

    // The containers filled so far, and what each received.
    int Steps() const;
    const CntnrResult& Step(int step) const;
    // The positions of the candidates a container received, in the tree's order without the
    // root (position 0 is the first member after the root), increasing.
    const std::vector<int>& PlacedPositions(int step) const;
    // Takes back every container after the first `steps`.
    void RollBack(int steps);

    // How many candidates are still in play, and their positions in increasing order.
    int Remaining() const;
    std::vector<int> RemainingPositions() const;
    // The records of the containers filled so far (copies of them, which hold copies of the
    // entities or the tree's own as the run's records do) and the candidates left.
    DistributionResult Result() const;
    // The same without copies of the records, which ends the run: nothing else may be asked of
    // it afterwards. Nothing when the callback asked to stop while the candidates left were
    // copied. The search's state goes first, so that the copy does not come on top of it.
    std::optional<DistributionResult> TakeResult();

private:
    struct State;
    explicit DistributionRun(std::unique_ptr<State> state);
    void SetMaxKol(double largestCapacity);

    std::unique_ptr<State> state_;
};

}  // namespace tarvex
