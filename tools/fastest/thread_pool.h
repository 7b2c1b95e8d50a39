#pragma once
// Threads made once for a whole run: each Run hands every one of them the
// same job and returns when all have finished it.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Unit1::fastest {

// The cores this process may run on (its affinity, which taskset sets), at
// least 1.
int UsableCores();

class ThreadPool {
 public:
  // `threads` workers in all, the caller of Run being one of them.
  explicit ThreadPool(int threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int Size() const { return static_cast<int>(workers_.size()) + 1; }
  // Runs job(0) on the caller and job(1) to job(Size() - 1) on the workers.
  void Run(const std::function<void(int)>& job);
  // Runs job(begin, end, thread) over [0, count) in pieces of `grain`, each
  // taken by the next thread free, so that uneven pieces even out; on the
  // caller alone when one piece holds it all.
  void ForEach(std::size_t count, std::size_t grain,
               const std::function<void(std::size_t, std::size_t, int)>& job);

 private:
  void Work(int index);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(int)>* job_ = nullptr;
  std::uint64_t generation_ = 0;
  int busy_ = 0;
  bool stop_ = false;
};

}  // namespace Unit1::fastest
