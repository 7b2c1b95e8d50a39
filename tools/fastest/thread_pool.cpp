/*
 * Workers sleep until a generation counter moves, run the job posted under the mutex, then count
 * themselves out so the caller can return. ForEach adds an atomic counter that deals out pieces.
 * Runs must not overlap, as they share one job, count and generation.
 */
#include "tools/fastest/thread_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>

namespace Unit1::fastest {

int UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0)
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(1, CPU_COUNT(&cores));
}

ThreadPool::ThreadPool(int threads) {
  for (int i = 1; i < std::max(1, threads); ++i) workers_.emplace_back([this, i] { Work(i); });
}

ThreadPool::~ThreadPool() {
  {
    // Without the lock, a worker between testing stop_ and sleeping could miss the notify, and
    // join would hang.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ThreadPool::Run(const std::function<void(int)>& job) {
  {
    std::lock_guard lock(mutex_);
    // A bare pointer suffices, as Run outlasts every worker's use of the job.
    job_ = &job;
    busy_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  start_.notify_all();
  job(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
  job_ = nullptr;
}

void ThreadPool::ForEach(std::size_t count, std::size_t grain,
                         const std::function<void(std::size_t, std::size_t, int)>& job) {
  grain = std::max<std::size_t>(1, grain);
  if (Size() == 1 || count <= grain) {
    if (count > 0) job(0, count, 0);
    return;
  }
  // With count 10 and grain 4 the pieces are [0, 4), [4, 8) and [8, 10); later fetches give 12 or
  // more and end each loop.
  std::atomic<std::size_t> taken{0};
  Run([&](int thread) {
    for (std::size_t begin; (begin = taken.fetch_add(grain)) < count;)
      job(begin, std::min(count, begin + grain), thread);
  });
}

void ThreadPool::Work(int index) {
  std::uint64_t seen = 0;
  for (;;) {
    const std::function<void(int)>* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      job = job_;
    }
    (*job)(index);
    {
      std::lock_guard lock(mutex_);
      --busy_;
    }
    done_.notify_one();
  }
}

}  // namespace Unit1::fastest
