#pragma once
// A process-wide slot for a service that another layer provides: null until
// that layer installs its implementation (or constant-initialised with a
// default one). Install returns the previous occupant so that a test can put
// it back when it is done.
//
// What is still a slot: the WebP encoder through which a document stores its
// bitmap objects (document/model/ImageEncoder.cpp; tests put in an encoder
// that records the pixels). It keeps no state between calls. Nothing on the
// render path is a slot: a document calls its renderer directly, and each
// render's state lives in its own render context.
template <class T>
class CServiceSlot {
public:
    constexpr CServiceSlot() noexcept = default;
    // A slot that starts with a default occupant (constant-initialised, so it
    // is there before any other static code runs).
    constexpr explicit CServiceSlot(T* initial) noexcept : m_service(initial) {}

    T* Install(T* service) noexcept {
        T* previous = m_service;
        m_service = service;
        return previous;
    }
    T* Get() const noexcept { return m_service; }

private:
    T* m_service = nullptr;
};
