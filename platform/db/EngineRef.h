// Owning pointer to a reference-counted engine object: releases its reference when it goes.
#pragma once

#include <utility>

namespace db {

template <class T>
class EngineRef {
  public:
    EngineRef() = default;
    // Takes over one reference that the caller already holds (as the engine hands them out).
    explicit EngineRef(T* adopted) : p_(adopted) {}
    EngineRef(const EngineRef& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    EngineRef(EngineRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    EngineRef& operator=(EngineRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~EngineRef() { reset(); }

    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

}  // namespace db
