#include "export/FeatureRun.h"

#include "export/ExportRunFrame.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace tarnwick {

namespace {

// Small enough that a few batches per worker in flight stay within tens of megabytes even for
// features of a hundred vertices, large enough that handing them over costs nothing to speak of.
constexpr size_t kBatchFeatures = 256;
constexpr size_t kBatchesPerWorker = 2;
// On one thread a feature's lines are written whenever this much of them is made.
constexpr size_t kSpillBytes = 4 << 20;
// A feature of this many vertices is written by the worker that reads it, in its batch's turn,
// a few megabytes at a time, rather than held whole in its batch: its lines take tens of bytes
// a vertex where its vertices take 32.
constexpr size_t kVerticesWrittenInTurn = 1 << 18;

// Whose turn it is to write: batches are numbered as they are filled, and the calling thread
// counts those it has put out. A worker with a feature of many vertices waits for its batch's
// turn, when the calling thread is waiting for that very batch and writes nothing, and then
// writes the batch's lines itself. Batches are taken in their order, so every batch before a
// waiting one is being worked on or done, and the turn always comes.
class Turns {
public:
    // False when the run stops first.
    bool Wait(int64_t sequence) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || putOut_ == sequence; });
        return !stopping_;
    }
    void Advance() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++putOut_;
        }
        changed_.notify_all();
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t putOut_ = 0;
    bool stopping_ = false;
};

// A range is read with a statement of its own, whose preparing costs about as much as reading a
// few dozen points: points come in larger ranges. A range is one batch. Where every record is
// kept until it is put out, each batch in flight holds its features' vertices, and lines and
// polygons keep to the batch size, which holds the peak at 8 threads near 130 MiB where 1,024
// took it to 185; without records or vertices a batch holds one line per feature, and 1,024
// lines or polygons in a range spend 5% less CPU than 256. Points kept as records (a workbook's
// rows) come 1,024 to a range, which holds a million of them to .xlsx at 8 threads near 134 MiB
// where 2,048 took it to 153, for the same CPU. A workbook's lines and polygons with their
// vertices come 64 to a range: each vertex is a row of cells in its batch's block, and 256 lines
// of 100 vertices took the peak at 8 threads to 206 MiB (124 with 64, for 2% more CPU).
int64_t RangeFeatures(const ExportPlan& plan, bool keepsRecords) {
    if (plan.kind == LayerKind::Point) {
        return plan.vertices || keepsRecords ? 1024 : 2048;
    }
    if (keepsRecords && plan.vertices) {
        return 64;
    }
    return keepsRecords || plan.vertices ? 256 : 1024;
}

void RunOnThisThread(IFeatureCursor& cursor, const ExportPlan& plan, FeatureWriter& writer) {
    ITextOutput* const output = writer.LinesOutput();
    FeatureRecord record;
    FeatureLines lines;
    lines.SpillTo(output, kSpillBytes);
    const std::unique_ptr<FeaturePieces> pieces = writer.NewPieces();
    int64_t done = 0;
    // A writer that only writes lines has several features' lines written in one call, once they
    // fill the spill's bytes, as a worker's batch is; those held are written before a failure or
    // a cancel ends the run, and at its end: the same bytes, in the same order.
    const auto writeHeld = [&] {
        if (output != nullptr && lines.Count() > 0) {
            output->WriteLines(lines.Text(0, lines.Count()), lines.Count());
            lines.Clear();
        }
    };
    try {
        // The feature given back at each step, so that the map model may fill it again.
        for (auto feature = cursor.NextFeature(); feature;
             feature = cursor.NextFeatureReusing(std::move(feature))) {
            if (output == nullptr) {
                lines.Clear();
            }
            if (pieces) {
                pieces->Clear();
            }
            try {
                ReadFeature(*feature, plan, record);
            } catch (...) {
                writeHeld();
                writer.Put(record, lines, 0, 0, false);
                throw;
            }
            const size_t before = lines.Count();
            const size_t spills = lines.Spills();
            try {
                writer.FormatInto(plan, record, lines, pieces.get());
            } catch (...) {
                // The lines before this feature's, unless a spill wrote them with its first;
                // nothing of its own.
                if (output != nullptr && before > 0 && lines.Spills() == spills) {
                    output->WriteLines(lines.Text(0, before), before);
                }
                lines.Clear();
                throw;
            }
            if (output == nullptr) {
                writer.Put(record, lines, 0, lines.Count(), true);
                if (pieces) {
                    writer.PutPieces(*pieces);
                }
            }
            FeatureDone(plan, record, ++done);
        }
    } catch (...) {
        writeHeld();
        throw;
    }
    writeHeld();
}

// Consecutive features: read by the calling thread (features) or by the worker (a range), then
// made into records and lines by the worker.
struct Batch {
    // The first featureCount are this batch's; the objects stay for the next fill to reuse.
    std::vector<std::shared_ptr<IFeature>> features;
    size_t featureCount = 0;
    int64_t range = -1;
    std::exception_ptr readFailure; // reading the feature after the last of features failed

    // One record per feature for a writer that puts records out, else one for all: it and the
    // shape it holds stay in the worker's cache, and the notices keep what FeatureDone tells.
    explicit Batch(bool oneForAll) : oneRecord(oneForAll) {}
    const bool oneRecord;
    std::vector<FeatureRecord> records;
    struct Notice {
        size_t feature; // of the complete ones
        int64_t verticesOutsideAreaOfUse;
        FieldValue identifier;
    };
    std::vector<Notice> notices;
    std::vector<size_t> lineEnds; // per complete feature, the line count after its lines
    FeatureLines lines;
    // What the writer makes besides lines; made by the first worker to fill the batch.
    std::unique_ptr<FeaturePieces> pieces;
    size_t complete = 0;
    std::exception_ptr failure; // of the feature after the complete ones
    bool finished = false;      // guarded by the pool's lock
    size_t owner = 0;           // the worker whose batch it is, when workers own their batches
    int64_t sequence = 0;       // its turn to be put out
    bool writtenInTurn = false; // its worker wrote its lines; put out tells the progress only

    void Reset() {
        featureCount = 0;
        range = -1;
        writtenInTurn = false;
        readFailure = nullptr;
        notices.clear();
        lineEnds.clear();
        lines.Clear();
        if (pieces) {
            pieces->Clear();
        }
        complete = 0;
        failure = nullptr;
        finished = false;
    }
    FeatureRecord& Current() {
        const size_t index = oneRecord ? 0 : complete;
        if (records.size() <= index) {
            records.emplace_back();
        }
        return records[index];
    }
};

// From a feature of many vertices on, the batch's lines are written by its worker in its turn;
// false when the run stops while it waits.
bool WriteInTurn(Batch& batch, ITextOutput& output, Turns& turns) {
    if (!turns.Wait(batch.sequence)) {
        return false;
    }
    output.WriteLines(batch.lines.Text(0, batch.lines.Count()), batch.lines.Count());
    batch.lines.Clear();
    std::fill(batch.lineEnds.begin(), batch.lineEnds.end(), 0);
    batch.lines.SpillTo(&output, kSpillBytes);
    batch.writtenInTurn = true;
    return true;
}

// `output`, when the writer only writes lines to it, takes the lines of a batch written in turn.
void Process(Batch& batch, const ExportPlan& plan, const FeatureWriter& writer,
             const std::atomic<bool>& cancelled, ITextOutput* output, Turns& turns) {
    // Whether a failure comes from within a feature's reading, rather than from the cursor.
    bool inFeature = false;
    if (!batch.pieces) {
        batch.pieces = writer.NewPieces();
    }
    bool stopped = false;
    auto one = [&](IFeature& feature) {
        FeatureRecord& record = batch.Current();
        inFeature = true;
        ReadFeature(feature, plan, record);
        if (output != nullptr && !batch.writtenInTurn &&
            record.vertices.size() >= kVerticesWrittenInTurn &&
            !WriteInTurn(batch, *output, turns)) {
            stopped = true;
            return;
        }
        writer.FormatInto(plan, record, batch.lines, batch.pieces.get());
        if (batch.writtenInTurn) {
            output->WriteLines(batch.lines.Text(0, batch.lines.Count()), batch.lines.Count());
            batch.lines.Clear();
        }
        inFeature = false;
        if (batch.oneRecord && record.verticesOutsideAreaOfUse > 0) {
            batch.notices.push_back(
                {batch.complete, record.verticesOutsideAreaOfUse, record.identifier});
        }
        batch.lineEnds.push_back(batch.lines.Count());
        ++batch.complete;
    };
    try {
        if (batch.range >= 0) {
            auto cursor = plan.ranges->SearchRange(batch.range);
            for (auto feature = cursor->NextFeature(); feature && !cancelled && !stopped;
                 feature = cursor->NextFeatureReusing(std::move(feature))) {
                one(*feature);
            }
        } else {
            for (size_t k = 0; k < batch.featureCount; ++k) {
                if (cancelled || stopped) {
                    return;
                }
                one(*batch.features[k]);
            }
            if (batch.readFailure) {
                std::rethrow_exception(batch.readFailure);
            }
        }
    } catch (...) {
        if (!inFeature) {
            FeatureRecord& record = batch.Current();
            record.identifierRead = false;
            record.shapePrepared = false;
            record.fieldsRead = 0;
        }
        batch.failure = std::current_exception();
    }
}

// Writes a finished batch's features in order and tells the progress; raises the batch's
// failure after the lines before it.
void PutOut(Batch& batch, const ExportPlan& plan, FeatureWriter& writer, int64_t& done) {
    size_t first = 0;
    if (ITextOutput* output = writer.LinesOutput()) {
        // The complete features' lines in one write, then what each feature's end tells.
        first = batch.complete > 0 ? batch.lineEnds[batch.complete - 1] : 0;
        if (first > 0) {
            output->WriteLines(batch.lines.Text(0, first), first);
        }
        static const FieldValue kNotNeeded;
        auto notice = batch.notices.begin();
        for (size_t k = 0; k < batch.complete; ++k) {
            if (notice != batch.notices.end() && notice->feature == k) {
                FeatureDone(plan, notice->identifier, notice->verticesOutsideAreaOfUse, ++done);
                ++notice;
            } else {
                FeatureDone(plan, kNotNeeded, 0, ++done);
            }
        }
    } else {
        for (size_t k = 0; k < batch.complete; ++k) {
            writer.Put(batch.records[k], batch.lines, first, batch.lineEnds[k] - first, true);
            first = batch.lineEnds[k];
            FeatureDone(plan, batch.records[k], ++done);
        }
        if (batch.pieces) {
            writer.PutPieces(*batch.pieces);
        }
    }
    if (batch.failure) {
        writer.Put(batch.Current(), batch.lines, first, 0, false);
        std::rethrow_exception(batch.failure);
    }
}

// Features read as ranges, each by the worker that claims it. A worker's batches, with their
// records, lines, shapes and values, are made, filled, emptied and freed on that worker only: the
// calling thread reads them to write them out and gives them back to their worker. Memory, and
// the allocator's bins for it, stay with one thread, rather than every record going to any
// worker in turn and being freed where it was not made.
class RangeRun {
public:
    RangeRun(const ExportPlan& plan, FeatureWriter& writer, int64_t rangeCount)
        : plan_(plan), writer_(writer), output_(writer.LinesOutput()),
          oneRecord_(output_ != nullptr), rangeCount_(rangeCount),
          ready_(static_cast<size_t>(rangeCount), nullptr) {}
    // After Run, whose workers are gone: a failed or cancelled run searched fewer ranges than
    // it counted, and what the source holds for the others must not outlive it.
    ~RangeRun() { plan_.ranges->EndRanges(); }
    RangeRun(const RangeRun&) = delete;
    RangeRun& operator=(const RangeRun&) = delete;

    void Run() {
        // Each worker sets up its own reader and projection: no more of them than ranges.
        const auto count = static_cast<size_t>(
            std::min<int64_t>(static_cast<int64_t>(plan_.threads), rangeCount_));
        for (size_t w = 0; w < count; ++w) {
            slots_.push_back(std::make_unique<Slot>());
        }
        Joined joined(*this);
        for (size_t w = 0; w < count; ++w) {
            threads_.emplace_back([this, w] { Work(w); });
        }
        int64_t done = 0;
        for (int64_t range = 0; range < rangeCount_; ++range) {
            Batch* batch = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                batchReady_.wait(lock,
                                 [&] { return ready_[static_cast<size_t>(range)] != nullptr; });
                batch = ready_[static_cast<size_t>(range)];
            }
            PutOut(*batch, plan_, writer_, done);
            turns_.Advance();
            Slot& owner = *slots_[batch->owner];
            {
                std::lock_guard<std::mutex> lock(mutex_);
                owner.free.push_back(batch);
            }
            owner.freed.notify_one();
        }
    }

private:
    struct Slot {
        std::condition_variable freed;
        std::vector<Batch*> free; // guarded by the run's lock
    };

    // Stops the workers however Run ends, before anything they work on is gone.
    class Joined {
    public:
        explicit Joined(RangeRun& run) : run_(run) {}
        ~Joined() {
            {
                std::lock_guard<std::mutex> lock(run_.mutex_);
                run_.stopping_ = true;
            }
            run_.cancelled_ = true;
            run_.turns_.Stop();
            for (auto& slot : run_.slots_) {
                slot->freed.notify_all();
            }
            for (auto& thread : run_.threads_) {
                thread.join();
            }
        }
        Joined(const Joined&) = delete;
        Joined& operator=(const Joined&) = delete;

    private:
        RangeRun& run_;
    };

    void Work(size_t self) {
        Slot& slot = *slots_[self];
        std::vector<std::unique_ptr<Batch>> own;
        for (size_t k = 0; k < kBatchesPerWorker; ++k) {
            own.push_back(std::make_unique<Batch>(oneRecord_));
            own.back()->owner = self;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& batch : own) {
                slot.free.push_back(batch.get());
            }
        }
        for (;;) {
            Batch* batch = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                slot.freed.wait(lock, [&] { return stopping_ || !slot.free.empty(); });
                if (stopping_) {
                    break;
                }
                batch = slot.free.back();
                slot.free.pop_back();
            }
            // Claimed only with a batch to fill: every range claimed and not yet put out is on
            // its way, so the range the writer waits for always comes.
            const int64_t range = failed_ ? rangeCount_ : nextRange_.fetch_add(1);
            if (range >= rangeCount_) {
                std::lock_guard<std::mutex> lock(mutex_);
                slot.free.push_back(batch);
                break;
            }
            batch->Reset();
            batch->range = range;
            batch->sequence = range;
            Process(*batch, plan_, writer_, cancelled_, output_, turns_);
            if (batch->failure) {
                failed_ = true; // nothing after it is put out
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ready_[static_cast<size_t>(range)] = batch;
            }
            batchReady_.notify_one();
        }
        // Its reader closed here, and its batches freed here, where they were made, once the
        // writer has given them all back: not one after another on the calling thread.
        plan_.ranges->LeaveRanges();
        std::unique_lock<std::mutex> lock(mutex_);
        slot.freed.wait(lock, [&] { return stopping_ || slot.free.size() == own.size(); });
        lock.unlock();
        own.clear();
    }

    const ExportPlan& plan_;
    FeatureWriter& writer_;
    ITextOutput* const output_;
    const bool oneRecord_;
    const int64_t rangeCount_;
    Turns turns_;
    std::atomic<int64_t> nextRange_{0};
    std::atomic<bool> failed_{false};
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    bool stopping_ = false;     // guarded by mutex_
    std::vector<Batch*> ready_; // by range, guarded by mutex_
    std::condition_variable batchReady_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::thread> threads_;
};

class Workers {
public:
    Workers(int count, const ExportPlan& plan, const FeatureWriter& writer, ITextOutput* output,
            Turns& turns)
        : count_(static_cast<size_t>(count)), plan_(plan), writer_(writer), output_(output),
          turns_(turns) {}
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        cancelled_ = true;
        turns_.Stop();
        work_.notify_all();
        for (auto& thread : threads_) {
            thread.join();
        }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void Submit(Batch* batch) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(batch);
        }
        // A worker starts with its first batch, so a small layer sets up few of them: each
        // sets up its own projection.
        if (threads_.size() < count_) {
            threads_.emplace_back([this] { Work(plan_, writer_); });
        }
        work_.notify_one();
    }
    bool Finished(const Batch* batch) {
        std::lock_guard<std::mutex> lock(mutex_);
        return batch->finished;
    }
    void Wait(const Batch* batch) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [batch] { return batch->finished; });
    }

private:
    void Work(const ExportPlan& plan, const FeatureWriter& writer) {
        for (;;) {
            Batch* batch = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) {
                    return;
                }
                batch = queue_.front();
                queue_.pop_front();
            }
            Process(*batch, plan, writer, cancelled_, output_, turns_);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                batch->finished = true;
            }
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable finished_;
    std::deque<Batch*> queue_;
    bool stopping_ = false;
    std::atomic<bool> cancelled_{false};
    const size_t count_;
    const ExportPlan& plan_;
    const FeatureWriter& writer_;
    ITextOutput* const output_;
    Turns& turns_;
    std::vector<std::thread> threads_;
};

class ParallelRun {
public:
    ParallelRun(IFeatureCursor& cursor, const ExportPlan& plan, FeatureWriter& writer)
        : cursor_(cursor), plan_(plan), writer_(writer),
          maxInFlight_(kBatchesPerWorker * static_cast<size_t>(plan.threads) + 2),
          batchFeatures_(static_cast<size_t>(std::min<int64_t>(
              kBatchFeatures, RangeFeatures(plan, writer.LinesOutput() == nullptr)))) {}
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;

    void Run() {
        // Destroyed before the batches: no worker outlives what it works on.
        Workers workers(plan_.threads, plan_, writer_, writer_.LinesOutput(), turns_);
        for (;;) {
            if (!inFlight_.empty() && workers.Finished(inFlight_.front())) {
                Batch* head = inFlight_.front();
                PutOut(*head, plan_, writer_, done_);
                turns_.Advance();
                inFlight_.pop_front();
                idle_.push_back(head);
            } else if (!inputDone_ && inFlight_.size() < maxInFlight_) {
                if (Batch* batch = Fill()) {
                    inFlight_.push_back(batch);
                    workers.Submit(batch);
                }
            } else if (inFlight_.empty()) {
                return;
            } else {
                workers.Wait(inFlight_.front());
            }
        }
    }

private:
    Batch* Fill() {
        if (idle_.empty()) {
            batches_.push_back(std::make_unique<Batch>(writer_.LinesOutput() != nullptr));
            idle_.push_back(batches_.back().get());
        }
        Batch* batch = idle_.back();
        idle_.pop_back();
        batch->Reset();
        try {
            while (batch->featureCount < batchFeatures_) {
                if (batch->features.size() == batch->featureCount) {
                    batch->features.emplace_back();
                }
                // The batch came back through the workers' lock: no worker holds its features.
                auto& slot = batch->features[batch->featureCount];
                slot = cursor_.NextFeatureReusing(std::move(slot));
                if (!slot) {
                    inputDone_ = true;
                    break;
                }
                ++batch->featureCount;
            }
        } catch (...) {
            batch->readFailure = std::current_exception();
            inputDone_ = true;
        }
        if (batch->featureCount == 0 && !batch->readFailure) {
            idle_.push_back(batch);
            return nullptr;
        }
        batch->sequence = filled_++;
        return batch;
    }

    IFeatureCursor& cursor_;
    const ExportPlan& plan_;
    FeatureWriter& writer_;
    const size_t maxInFlight_;
    // A range's features where it holds fewer: a workbook's vertex rows.
    const size_t batchFeatures_;
    Turns turns_; // outlives the workers
    int64_t filled_ = 0;
    bool inputDone_ = false;
    int64_t done_ = 0;
    std::vector<std::unique_ptr<Batch>> batches_;
    std::vector<Batch*> idle_;
    std::deque<Batch*> inFlight_;
};

} // namespace

void RunFeatures(IFeatureCursor& cursor, const ExportPlan& plan, FeatureWriter& writer) {
    if (plan.threads <= 1) {
        RunOnThisThread(cursor, plan, writer);
        return;
    }
    const bool keepsRecords = writer.LinesOutput() == nullptr;
    const int64_t rangeCount =
        plan.ranges ? plan.ranges->RangeCount(RangeFeatures(plan, keepsRecords)) : 0;
    if (rangeCount > 0) {
        RangeRun(plan, writer, rangeCount).Run();
        return;
    }
    ParallelRun(cursor, plan, writer).Run();
}

} // namespace tarnwick
