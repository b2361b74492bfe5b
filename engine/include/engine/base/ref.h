#pragma once
// Intrusive reference counting with an autorelease pool drained at the end of every frame.
#include <cstddef>
#include <utility>
#include <vector>
#include <algorithm>

namespace engine {

class Ref {
 public:
  Ref();
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain();
  // Deletes the object when the count reaches zero.
  void release();
  // Hands one reference to the current autorelease pool; the pool releases it when drained.
  Ref* autorelease();
  unsigned refCount() const { return refCount_; }

  // Objects alive right now (leak checks in tests).
  static size_t liveCount();

 private:
  unsigned refCount_ = 1;
};

class AutoreleasePool {
 public:
  static AutoreleasePool& current();
  void add(Ref* object);
  // Releases every object added so far; objects autoreleased while draining wait for the next drain.
  void drain();
  size_t pending() const { return objects_.size(); }
  bool contains(const Ref* object) const;

 private:
  std::vector<Ref*> objects_;
};

// Owning pointer: retains on copy and assignment, releases on destruction.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
  RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
  ~RefPtr() { if (p_) p_->release(); }

  RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
  RefPtr& operator=(RefPtr&& o) noexcept {
    if (this != &o) { T* old = p_; p_ = o.p_; o.p_ = nullptr; if (old) old->release(); }
    return *this;
  }
  RefPtr& operator=(T* p) { reset(p); return *this; }

  void reset(T* p = nullptr) {
    if (p == p_) return;
    if (p) p->retain();
    T* old = p_;
    p_ = p;
    if (old) old->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const RefPtr& o) const { return p_ == o.p_; }
  bool operator==(const T* p) const { return p_ == p; }

 private:
  T* p_ = nullptr;
};

// A vector that retains its members.
template <class T>
class RefVector {
 public:
  RefVector() = default;
  RefVector(const RefVector& o) : v_(o.v_) { for (T* p : v_) p->retain(); }
  RefVector& operator=(const RefVector& o) {
    if (this != &o) { RefVector copy(o); std::swap(v_, copy.v_); }
    return *this;
  }
  RefVector(RefVector&& o) noexcept : v_(std::move(o.v_)) { o.v_.clear(); }
  RefVector& operator=(RefVector&& o) noexcept { std::swap(v_, o.v_); return *this; }
  ~RefVector() { clear(); }

  void pushBack(T* p) { if (!p) return; p->retain(); v_.push_back(p); }
  void insert(size_t index, T* p) {
    if (!p) return;
    p->retain();
    v_.insert(v_.begin() + static_cast<std::ptrdiff_t>(std::min(index, v_.size())), p);
  }
  void erase(size_t index) {
    if (index >= v_.size()) return;
    T* p = v_[index];
    v_.erase(v_.begin() + static_cast<std::ptrdiff_t>(index));
    p->release();
  }
  // Removes the first occurrence; answers whether it was there.
  bool eraseObject(T* p) {
    auto it = std::find(v_.begin(), v_.end(), p);
    if (it == v_.end()) return false;
    v_.erase(it);
    p->release();
    return true;
  }
  T* at(size_t index) const { return index < v_.size() ? v_[index] : nullptr; }
  T* front() const { return v_.empty() ? nullptr : v_.front(); }
  T* back() const { return v_.empty() ? nullptr : v_.back(); }
  size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  bool contains(const T* p) const { return std::find(v_.begin(), v_.end(), p) != v_.end(); }
  ssize_t indexOf(const T* p) const {
    auto it = std::find(v_.begin(), v_.end(), p);
    return it == v_.end() ? -1 : static_cast<ssize_t>(it - v_.begin());
  }
  void clear() {
    std::vector<T*> old;
    std::swap(old, v_);
    for (T* p : old) p->release();
  }
  typename std::vector<T*>::const_iterator begin() const { return v_.begin(); }
  typename std::vector<T*>::const_iterator end() const { return v_.end(); }
  const std::vector<T*>& data() const { return v_; }

 private:
  std::vector<T*> v_;
};

}  // namespace engine
