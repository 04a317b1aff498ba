#pragma once
#include <memory>
#include <string>

namespace vt {

/// Shared liveness flag: outlives its object so weak references can tell it is gone.
struct Life {
  bool alive = true;
};

/// Base of everything that lives in a scene (nodes and components).
class Object {
 public:
  explicit Object(std::string name = {}) : name_(std::move(name)) {}
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// True once Destroy was called (it takes effect at the end of the frame).
  bool IsDestroyRequested() const { return destroyRequested_; }
  const std::shared_ptr<Life>& LifeFlag() const { return life_; }

 protected:
  friend class World;
  std::string name_;
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
  bool destroyRequested_ = false;
};

/// Destroys a node (with its subtree) or a component at the end of the frame, or `delay`
/// seconds of game time later.
void Destroy(Object* obj, float delay = 0);

/// A weak reference that compares equal to null once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->LifeFlag() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& o) : ptr_(o.Raw()), life_(o.LifeRaw()) {}

  explicit operator bool() const { return ptr_ && life_ && life_->alive; }
  T* Get() const { return *this ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  bool operator==(std::nullptr_t) const { return !*this; }
  bool operator==(const T* p) const { return Get() == p; }
  template <class U>
  bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }
  void Reset() { ptr_ = nullptr; life_.reset(); }

  // For conversions between reference types only.
  T* Raw() const { return ptr_; }
  const std::shared_ptr<Life>& LifeRaw() const { return life_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Life> life_;
};

}  // namespace vt
