/*
 * Runs queued jobs on a thread of its own, in the order they were queued. Callers push under the
 * mutex and wake the thread, which takes one job at a time and runs it with the mutex released, so
 * a job may itself post more. Once the finishing flag is set, jobs already queued still run and
 * later ones are dropped.
 */
#include "core/device/worker_thread.h"

#include <QElapsedTimer>

#include <cstdio>
#include <future>

namespace {

constexpr qint64 kNotableWaitMs = 100;
constexpr int kTerminateWaitMs = 1000;

} // namespace

WorkerThread::WorkerThread(const QString& name)
{
    setObjectName(name);
    start();
}

WorkerThread::~WorkerThread()
{
    finishWith([] {});
    wait();
}

void WorkerThread::post(Job job)
{
    const std::lock_guard guard(mutex_);
    if (finishing_)
        return;
    jobs_.push_back(std::move(job));
    changed_.notify_one();
}

void WorkerThread::call(const Job& job)
{
    if (isCurrent()) {
        job();
        return;
    }

    QElapsedTimer timer;
    timer.start();
    // The future also becomes ready when the task is destroyed without having run.
    auto task = std::make_shared<std::packaged_task<void()>>(std::cref(job));
    const std::future<void> done = task->get_future();
    post([task = std::move(task)] { (*task)(); });
    // The task holds `job` by reference, so returning before it has run or been destroyed would
    // leave it pointing at a dead object.
    done.wait();

    if (timer.elapsed() > kNotableWaitMs && qEnvironmentVariableIsSet("QUARLYN_LOG_TIMING"))
        std::fprintf(stderr, "TIMING blocking wait: %lld ms\n", timer.elapsed());
}

void WorkerThread::finishWith(Job job)
{
    const std::lock_guard guard(mutex_);
    if (std::exchange(finishing_, true))
        return;
    jobs_.push_back(std::move(job));
    changed_.notify_one();
}

void WorkerThread::kill()
{
    terminate();
    wait(kTerminateWaitMs);
    const std::lock_guard guard(mutex_);
    finishing_ = true;
    jobs_.clear();
}

void WorkerThread::run()
{
    while (const Job job = nextJob())
        job();
}

WorkerThread::Job WorkerThread::nextJob()
{
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return finishing_ || !jobs_.empty(); });
    // The wait ended without a job, so the thread is finishing; the empty job tests false and ends
    // the loop in `run`.
    if (jobs_.empty())
        return {};
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}
