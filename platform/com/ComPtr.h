#pragma once
// Smart pointer that holds one reference to an interface: AddRef on copy, Release on destruction.
#include "platform/com/Unknown.h"

#include <type_traits>
#include <utility>

namespace com {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to p.
    ComPtr(T* p) : p_(p) { addRef(); }
    ComPtr(const ComPtr& other) : p_(other.p_) { addRef(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& other) : p_(other.get())
    {
        addRef();
    }
    ~ComPtr() { release(); }

    ComPtr& operator=(const ComPtr& other)
    {
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p)
    {
        ComPtr(p).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        release();
        return *this;
    }

    // Adopts a reference the caller already owns (no AddRef).
    static ComPtr attach(T* p)
    {
        ComPtr result;
        result.p_ = p;
        return result;
    }
    // Hands the reference to the caller (no Release).
    T* detach() { return std::exchange(p_, nullptr); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // For out parameters: releases what is held and gives the slot to fill.
    T** put()
    {
        release();
        return &p_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    // QueryInterface into another smart pointer.
    template <class Q>
    HRESULT as(ComPtr<Q>& out) const
    {
        if (p_ == nullptr) {
            out = nullptr;
            return E_POINTER;
        }
        return p_->QueryInterface(uuidOf<Q>(), out.putVoid());
    }
    template <class Q>
    ComPtr<Q> as() const
    {
        ComPtr<Q> out;
        as(out);
        return out;
    }
    HRESULT queryInterface(REFIID iid, void** out) const
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return p_ == nullptr ? E_POINTER : p_->QueryInterface(iid, out);
    }

    // Copies the pointer into an out parameter with a reference of its own.
    HRESULT copyTo(T** out) const
    {
        if (out == nullptr)
            return E_POINTER;
        *out = p_;
        if (p_ != nullptr)
            p_->AddRef();
        return S_OK;
    }

    void swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    void addRef()
    {
        if (p_ != nullptr)
            p_->AddRef();
    }
    void release()
    {
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }

    T* p_ = nullptr;
};

// True when both pointers denote the same object (compared by their IUnknown identity).
bool isSameObject(IUnknown* a, IUnknown* b);

} // namespace com
