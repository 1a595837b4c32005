#include "export/FeatureRun.h"

#include "export/ExportRunFrame.h"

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

// A range is read with a statement of its own, whose preparing costs about as much as reading a
// few dozen points: points come in larger ranges. A range is one batch, and every batch in
// flight holds its features' vertices: lines and polygons keep to the batch size, which holds
// the peak at 8 threads near 130 MiB where 1,024 took it to 185.
int64_t RangeFeatures(const ExportPlan& plan) {
    if (plan.kind == LayerKind::Point) {
        return plan.vertices ? 1024 : 2048;
    }
    return 256;
}

void RunOnThisThread(IFeatureCursor& cursor, const ExportPlan& plan, FeatureWriter& writer) {
    FeatureRecord record;
    FeatureLines lines;
    int64_t done = 0;
    // The feature given back at each step, so that the map model may fill it again.
    for (auto feature = cursor.NextFeature(); feature;
         feature = cursor.NextFeatureReusing(std::move(feature))) {
        lines.Clear();
        try {
            ReadFeature(*feature, plan, record);
        } catch (...) {
            writer.Put(record, lines, 0, 0, false);
            throw;
        }
        writer.Format(plan, record, lines);
        writer.Put(record, lines, 0, lines.Count(), true);
        FeatureDone(plan, record, ++done);
    }
}

// Consecutive features: read by the calling thread (features) or by the worker (a range), then
// made into records and lines by the worker.
struct Batch {
    // The first featureCount are this batch's; the objects stay for the next fill to reuse.
    std::vector<std::shared_ptr<IFeature>> features;
    size_t featureCount = 0;
    int64_t range = -1;
    std::exception_ptr readFailure; // reading the feature after the last of features failed

    std::vector<FeatureRecord> records;
    std::vector<size_t> lineEnds; // per complete feature, the line count after its lines
    FeatureLines lines;
    size_t complete = 0;
    std::exception_ptr failure; // of the feature after the complete ones
    bool finished = false;      // guarded by the pool's lock

    void Reset() {
        featureCount = 0;
        range = -1;
        readFailure = nullptr;
        lineEnds.clear();
        lines.Clear();
        complete = 0;
        failure = nullptr;
        finished = false;
    }
    FeatureRecord& Current() {
        if (records.size() <= complete) {
            records.emplace_back();
        }
        return records[complete];
    }
};

void Process(Batch& batch, const ExportPlan& plan, const FeatureWriter& writer,
             const std::atomic<bool>& cancelled) {
    // Whether a failure comes from within a feature's reading, rather than from the cursor.
    bool inFeature = false;
    auto one = [&](IFeature& feature) {
        FeatureRecord& record = batch.Current();
        inFeature = true;
        ReadFeature(feature, plan, record);
        writer.Format(plan, record, batch.lines);
        inFeature = false;
        batch.lineEnds.push_back(batch.lines.Count());
        ++batch.complete;
    };
    try {
        if (batch.range >= 0) {
            auto cursor = plan.ranges->SearchRange(batch.range);
            for (auto feature = cursor->NextFeature(); feature && !cancelled;
                 feature = cursor->NextFeatureReusing(std::move(feature))) {
                one(*feature);
            }
        } else {
            for (size_t k = 0; k < batch.featureCount; ++k) {
                if (cancelled) {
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

class Workers {
public:
    Workers(int count, const ExportPlan& plan, const FeatureWriter& writer)
        : count_(static_cast<size_t>(count)), plan_(plan), writer_(writer) {}
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        cancelled_ = true;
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
            Process(*batch, plan, writer, cancelled_);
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
    std::vector<std::thread> threads_;
};

class ParallelRun {
public:
    ParallelRun(IFeatureCursor& cursor, const ExportPlan& plan, FeatureWriter& writer)
        : cursor_(cursor), plan_(plan), writer_(writer),
          maxInFlight_(kBatchesPerWorker * static_cast<size_t>(plan.threads) + 2) {
        rangeCount_ = plan.ranges ? plan.ranges->RangeCount(RangeFeatures(plan)) : 0;
    }
    // After Run, whose workers are gone: a failed or cancelled run searched fewer ranges than
    // it counted, and what the source holds for the others must not outlive it.
    ~ParallelRun() {
        if (rangeCount_ > 0) {
            plan_.ranges->EndRanges();
        }
    }
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;

    void Run() {
        // Destroyed before the batches: no worker outlives what it works on.
        Workers workers(plan_.threads, plan_, writer_);
        for (;;) {
            if (!inFlight_.empty() && workers.Finished(inFlight_.front())) {
                Batch* head = inFlight_.front();
                PutOut(*head);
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
            batches_.push_back(std::make_unique<Batch>());
            idle_.push_back(batches_.back().get());
        }
        Batch* batch = idle_.back();
        idle_.pop_back();
        batch->Reset();
        if (rangeCount_ > 0) {
            batch->range = nextRange_++;
            inputDone_ = nextRange_ == rangeCount_;
            return batch;
        }
        try {
            while (batch->featureCount < kBatchFeatures) {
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
        return batch;
    }

    void PutOut(Batch& batch) {
        size_t first = 0;
        for (size_t k = 0; k < batch.complete; ++k) {
            writer_.Put(batch.records[k], batch.lines, first, batch.lineEnds[k] - first, true);
            first = batch.lineEnds[k];
            FeatureDone(plan_, batch.records[k], ++done_);
        }
        if (batch.failure) {
            writer_.Put(batch.Current(), batch.lines, first, 0, false);
            std::rethrow_exception(batch.failure);
        }
    }

    IFeatureCursor& cursor_;
    const ExportPlan& plan_;
    FeatureWriter& writer_;
    const size_t maxInFlight_;
    int64_t rangeCount_ = 0;
    int64_t nextRange_ = 0;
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
    ParallelRun(cursor, plan, writer).Run();
}

} // namespace tarnwick
