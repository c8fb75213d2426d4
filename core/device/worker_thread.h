#pragma once

#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

/// A thread that runs jobs one after the other.
///
/// It has a queue of its own instead of an event loop: a caller waiting for a job is let go when the thread stops, and
/// an idle serial port that has hung up cannot keep the thread spinning.
class WorkerThread : public QThread
{
public:
    using Job = std::function<void()>;

    /// Starts the thread.
    explicit WorkerThread(const QString& name);
    ~WorkerThread() override;

    bool isCurrent() const { return currentThread() == this; }

    /// Queues `job`. After `finishWith` it is dropped.
    void post(Job job);
    /// Queues `job` and waits until it has run or been dropped. On the thread itself it runs at once.
    void call(const Job& job);
    /// Queues the last job, after which the thread ends.
    void finishWith(Job job);
    /// Ends the thread by force and drops the jobs that are left.
    void kill();

private:
    void run() override;
    Job nextJob();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool finishing_ = false;
};
